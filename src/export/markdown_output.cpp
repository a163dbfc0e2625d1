// --markdown: a run, its verdicts or saved runs compared as GitHub-flavoured Markdown, for a CI
// job summary or a pull-request comment: the gate's result first, then tables whose columns are
// padded to line up, so the file reads as well in a terminal as rendered.
#include <cmath>
#include <cstdio>

#include "output_formats.h"
#include "run_words.h"
#include "units.h"

namespace kestrova {

namespace {

// Text safe in a table cell and outside one: the characters Markdown would read as markup are
// escaped, '_' only where it could open or close emphasis (heap_sort stays as it is).
std::string escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto word = [](char x) {
            return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || (x >= '0' && x <= '9');
        };
        const bool inWord = i > 0 && i + 1 < text.size() && word(text[i - 1]) && word(text[i + 1]);
        if (std::string("\\|*`<>[]~").find(c) != std::string::npos || (c == '_' && !inWord))
            out += '\\';
        out += c;
    }
    return out;
}

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
std::size_t columns(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// A GFM table with every column padded to its widest cell; numbers right-aligned.
struct Table {
    std::vector<std::string> head;
    std::vector<bool> right;  // per column
    std::vector<std::vector<std::string>> rows;

    std::string text() const {
        std::vector<std::size_t> width(head.size(), 3);
        for (std::size_t j = 0; j < head.size(); ++j)
            width[j] = std::max(width[j], columns(head[j]));
        for (const auto& row : rows) {
            for (std::size_t j = 0; j < row.size(); ++j)
                width[j] = std::max(width[j], columns(row[j]));
        }
        const auto line = [&](const std::vector<std::string>& cells) {
            std::string out = "|";
            for (std::size_t j = 0; j < cells.size(); ++j) {
                const std::string pad(width[j] - columns(cells[j]), ' ');
                out += " " + (right[j] ? pad + cells[j] : cells[j] + pad) + " |";
            }
            return out + "\n";
        };
        std::string out = line(head) + "|";
        for (std::size_t j = 0; j < head.size(); ++j)
            out += right[j] ? " " + std::string(width[j] - 1, '-') + ": |"
                            : " " + std::string(width[j], '-') + " |";
        out += "\n";
        for (const auto& row : rows)
            out += line(row);
        return out + "\n";
    }
};

std::string seconds(double nanoseconds) {
    return formatSeconds(nanoseconds * 1e-9);
}

// The 95 % interval of a ratio: "×1.09–×1.15"; "n/a" where there is none.
std::string interval(const SizeVerdict& v) {
    if (!std::isfinite(v.ratio.low) || !std::isfinite(v.ratio.high)) return "n/a";
    return formatRatio(v.ratio.low) + enDash + formatRatio(v.ratio.high);
}

// "by 12 % (9–15 %)" of a verdict's phrase: how much longer the slower one takes.
std::string byHowMuch(const SizeVerdict& v) {
    const std::string phrase = verdictPhrase(v);
    const std::size_t by = phrase.find("by ");
    return by == std::string::npos ? phrase : phrase.substr(by);
}

// The gate (--fail-if-slower) as its status judges it: each routine and size slower beyond the
// bound, and the sizes no test could judge, which never pass as if judged.
struct Gate {
    std::vector<std::string> slower;
    std::vector<std::string> unjudged;
};

// "1 point (a routine at a size)", "6 points".
std::string points(std::size_t n) {
    return n == 1 ? "1 point (a routine at a size)" : std::to_string(n) + " points";
}

std::string gateText(const Gate& gate, double percent) {
    char bound[64];
    std::snprintf(bound, sizeof bound, "%g %%", percent);
    const std::string beyond = bound;
    std::string text = "## Gate: slower than the base by more than " + beyond + "\n\n";
    if (!gate.slower.empty()) {
        text += "**Failed**: slower beyond " + beyond + ", the whole 95 % interval beyond it, at " +
                points(gate.slower.size()) + ":\n\n";
        for (const std::string& s : gate.slower)
            text += "- " + s + "\n";
        text += "\n";
    } else if (!gate.unjudged.empty()) {
        text += "**Not judged everywhere**: no routine slower beyond " + beyond + ", but " +
                points(gate.unjudged.size()) +
                " could not be judged (too few batches there, or times that cannot be "
                "times).\n\n";
    } else {
        text += "**Passed**: no routine slower beyond " + beyond + " at any size.\n\n";
    }
    if (!gate.unjudged.empty()) {
        text += "Not judged: ";
        for (std::size_t i = 0; i < gate.unjudged.size(); ++i)
            text += (i > 0 ? ", " : "") + gate.unjudged[i];
        text += ".\n\n";
    }
    return text;
}

std::string at(const std::string& routine, int size) {
    return escaped(routine) + " at " + formatCount(size) + " keys";
}

// Every routine's time at every size, and the fastest where a test tells.
std::string timesTable(const RunRecord& r, const RecordAnalysis& a) {
    Table t;
    t.head = {"Size (keys)"};
    t.right = {true};
    for (const RecordRoutine& routine : r.routines) {
        t.head.push_back(escaped(routine.label));
        t.right.push_back(true);
    }
    // Only where routines were tested against each other: a run of one batch tells none apart.
    const bool fastest = !a.pairs.empty() && a.fastest.size() == r.sizes.size();
    if (fastest) {
        t.head.push_back("Fastest");
        t.right.push_back(false);
    }
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        std::vector<std::string> row = {formatCount(r.sizes[k])};
        for (std::size_t i = 0; i < r.routines.size(); ++i)
            row.push_back(seconds(r.recorded(static_cast<int>(i), static_cast<int>(k))));
        if (fastest)
            row.push_back(a.fastest[k] >= 0 ? escaped(r.routines[a.fastest[k]].label)
                                            : "none told apart");
        t.rows.push_back(row);
    }
    return t.text();
}

// Each compared pair at each size: which is faster and by how much, as the summary says it.
std::string pairsTable(const RunRecord& r, const RecordAnalysis& a) {
    Table t;
    t.head = {"Size (keys)", "Routines", "Which is faster"};
    t.right = {true, false, false};
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        for (const RecordAnalysis::Pair& pair : a.pairs) {
            const SizeVerdict& v = pair.sizes[k];
            const std::string& first = r.routines[pair.first].label;
            const std::string& second = r.routines[pair.second].label;
            std::string verdict = verdictWords(v.verdict);
            if (v.verdict == Verdict::faster) verdict = escaped(second) + " faster " + byHowMuch(v);
            if (v.verdict == Verdict::slower) verdict = escaped(first) + " faster " + byHowMuch(v);
            t.rows.push_back(
                {formatCount(r.sizes[k]), escaped(first) + " and " + escaped(second), verdict});
        }
    }
    return t.text();
}

// Every routine against the reference at every size: the ratio, its interval and the verdict.
std::string relativeTable(const RunRecord& r, const RecordAnalysis& a) {
    Table t;
    t.head = {"Routine", "Size (keys)", "Ratio", "95 % interval", "Verdict"};
    t.right = {false, true, true, true, false};
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (static_cast<int>(i) == a.reference) continue;
        for (std::size_t k = 0; k < r.sizes.size(); ++k) {
            const SizeVerdict& v = a.relative[i][k];
            t.rows.push_back({escaped(r.routines[i].label), formatCount(r.sizes[k]),
                              formatRatio(v.ratio.ratio), interval(v), verdictPhrase(v)});
        }
    }
    return t.text();
}

std::string runMarkdown(const RunView& run) {
    const RunRecord& r = run.record;
    const RecordAnalysis& a = run.analysis;
    std::string text = "# " + escaped(runTitle(r)) + "\n\n" + escaped(runSubtitle(r)) + "\n\n";
    if (run.request.failIfSlower && a.reference >= 0) {
        const double percent = *run.request.failIfSlower;
        Gate gate;
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            if (static_cast<int>(i) == a.reference) continue;
            for (std::size_t k = 0; k < r.sizes.size(); ++k) {
                const SizeVerdict& v = a.relative[i][k];
                if (changedBeyond(v, percent, true))
                    gate.slower.push_back(at(r.routines[i].name, r.sizes[k]) + ", " +
                                          verdictPhrase(v));
                if (v.verdict == Verdict::untested)
                    gate.unjudged.push_back(at(r.routines[i].name, r.sizes[k]));
            }
        }
        text += gateText(gate, percent);
    }
    const std::string median = r.batches > 1 ? "median " : "";
    text +=
        "## Time per sort\n\nThe " + median + "wall time of one sort, per routine and size.\n\n";
    text += timesTable(r, a);
    if (a.reference >= 0) {
        text += "## Against " + escaped(r.routines[a.reference].label) +
                "\n\nEach routine's time over " + escaped(r.routines[a.reference].label) +
                "'s in the same round, with its 95 % interval and a signed-rank test over the "
                "rounds (Holm-corrected across the sizes).\n\n";
        text += relativeTable(r, a);
    }
    if (!a.pairs.empty()) {
        text +=
            "## Which is faster\n\nMann-Whitney U over the batches, Holm-corrected across the "
            "sizes; \"by 12 %\": the other takes 12 % longer (95 % interval).\n\n";
        text += pairsTable(r, a);
    }
    return text;
}

std::string comparisonMarkdown(const RunView& run) {
    const ComparisonSet& set = *run.comparison;
    std::string text = "# Runs compared with " + escaped(set.labels.front()) + "\n\n";
    if (run.request.failIfSlower) {
        const double percent = *run.request.failIfSlower;
        Gate gate;
        for (const RoutineChange& c : changesBeyond(set, percent, true))
            gate.slower.push_back(at(c.routine, c.size) + " in " + escaped(c.run) + ", " +
                                  verdictPhrase(c.verdict));
        for (const RunComparison& c : set.comparisons) {
            for (const RoutineComparison& rc : c.routines) {
                // The yardstick against itself is 1 by construction: nothing to judge there.
                if (rc.routine == c.yardstick) continue;
                for (std::size_t k = 0; k < rc.sizes.size() && k < rc.verdicts.size(); ++k) {
                    if (rc.verdicts[k].verdict == Verdict::untested)
                        gate.unjudged.push_back(at(rc.routine, rc.sizes[k]) + " in " +
                                                escaped(c.nextLabel));
                }
            }
        }
        text += gateText(gate, percent);
    }
    for (const RunComparison& c : set.comparisons) {
        text += "## " + escaped(c.nextLabel) + " against " + escaped(c.baseLabel) + "\n\n";
        text += c.yardstick == "none"
                    ? std::string("The times were divided by nothing first: no verdicts.\n\n")
                    : "Each run's times divided, round by round, by " +
                          (c.yardstick == "calibration" ? std::string("the calibration turn")
                                                        : escaped(c.yardstick)) +
                          " of the same round first; a U test per size, Holm-corrected.\n\n";
        Table t;
        t.head = {"Routine", "Size (keys)", "Base", "New", "Ratio", "95 % interval", "Verdict"};
        t.right = {false, true, true, true, true, true, false};
        for (const RoutineComparison& rc : c.routines) {
            for (std::size_t k = 0; k < rc.sizes.size(); ++k) {
                const SizeVerdict& v = rc.verdicts[k];
                t.rows.push_back({escaped(rc.label), formatCount(rc.sizes[k]), seconds(rc.base[k]),
                                  seconds(rc.next[k]), formatRatio(v.ratio.ratio), interval(v),
                                  verdictPhrase(v)});
            }
        }
        text += t.text();
        for (const std::string& left : c.leftOut)
            text += "- Left out: " + escaped(left) + "\n";
        for (const std::string& caution : c.cautions)
            text += "- Caution: " + escaped(caution) + "\n";
        if (!c.leftOut.empty() || !c.cautions.empty()) text += "\n";
    }
    return text;
}

class MarkdownOutput : public Output {
public:
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        const std::string text =
            run.comparison != nullptr ? comparisonMarkdown(run) : runMarkdown(run);
        // One line ending the file: the tables' blank line after them is not kept twice.
        return commitBytes(file, text.substr(0, text.find_last_not_of('\n') + 1) + "\n", problem);
    }
};

}  // namespace

extern const OutputFormat markdownFormat = {
    "--markdown",
    "Markdown for a CI job summary",
    "FILE",
    ".md",
    "Write the times, which routine is faster, and with --relative-to or --compare each ratio "
    "with its interval and verdict (the --fail-if-slower result first) as GitHub-flavoured "
    "Markdown to FILE (- for stdout; a job summary: \"$GITHUB_STEP_SUMMARY\")",
    needsNothing,
    OutputPicture::none,
    forComparison | toStdout,
    {},
    [](const OutputChoice&, const OutputRequest&) -> std::unique_ptr<Output> {
        return std::make_unique<MarkdownOutput>();
    }};

}  // namespace kestrova
