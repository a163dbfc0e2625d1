// The summary a run ends with on stderr: its seed and method, how much other work disturbed it,
// each routine's growth, what its batches can resolve, and which routine is faster than which.
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "rounds_goal.h"
#include "units.h"

namespace kestrova {

namespace {

// The sizes of each verdict of b against a, and at those where one is faster, how much longer
// the other takes, in %.
struct VerdictSizes {
    // faster and fasterBy grow together, one entry per size, and so do slower and slowerBy;
    // amountWords is therefore never handed an empty list where a size list is non-empty.
    std::vector<int> faster, slower, alike, untested;
    std::vector<double> fasterBy, slowerBy;
};

// Walks verdicts and sizes in step and stops at the shorter of the two, so a verdict without a
// size is dropped. Each list keeps the order of `sizes`.
VerdictSizes sizesByVerdict(const std::vector<int>& sizes,
                            const std::vector<SizeVerdict>& verdicts) {
    VerdictSizes by;
    for (std::size_t k = 0; k < verdicts.size() && k < sizes.size(); ++k) {
        const SizeVerdict& v = verdicts[k];
        switch (v.verdict) {
            // A ratio below 1 means b takes less time; 1 / ratio − 1 restates that as how much
            // longer a takes. A ratio of 0.8 gives 100 * (1.25 − 1) = 25 %.
            case Verdict::faster:
                by.faster.push_back(sizes[k]);
                by.fasterBy.push_back(100 * (1 / v.ratio.ratio - 1));
                break;
            // Here the ratio itself is b over a: 1.12 gives 12 %, which is how much longer b
            // takes.
            case Verdict::slower:
                by.slower.push_back(sizes[k]);
                by.slowerBy.push_back(100 * (v.ratio.ratio - 1));
                break;
            case Verdict::alike:
                by.alike.push_back(sizes[k]);
                break;
            case Verdict::untested:
                by.untested.push_back(sizes[k]);
                break;
        }
    }
    return by;
}

// Where verdicts were tested on on-processor times, since other work disturbed the wall times
// there: "; from on-processor time at 1,000 and 2,000", or nothing.
std::string onProcessorNote(const std::vector<int>& sizes,
                            const std::vector<SizeVerdict>& verdicts) {
    // Only sizes that were both tested and tested on on-processor time count. An untested size
    // never earns the note.
    std::vector<int> at;
    for (std::size_t k = 0; k < verdicts.size() && k < sizes.size(); ++k) {
        if (verdicts[k].onProcessor && verdicts[k].verdict != Verdict::untested)
            at.push_back(sizes[k]);
    }
    if (at.empty()) return "";
    // "all sizes" needs every verdict to be on-processor and more than one of them. Three
    // on-processor verdicts out of three read "at all sizes"; one of one reads "at 1,000".
    return std::string("; from on-processor time ") +
           (at.size() == verdicts.size() && at.size() > 1 ? "at all sizes"
                                                          : "at " + countList(at, 5)) +
           " (other work disturbed the wall times there)";
}

// "at all 10 sizes", or "at 1,000, 2,000 and 3 more".
std::string whereAmong(const std::vector<int>& at, std::size_t all) {
    // The all > 1 test keeps a single size from reading "at all 1 sizes"; it falls through to the
    // plain list.
    return at.size() == all && all > 1 ? "at all " + std::to_string(all) + " sizes"
                                       : "at " + countList(at, 5);
}

// Per routine whose batches other work touched, what the kernel says happened to them.
void addCauses(const RunRecord& r, const RecordAnalysis& a, std::vector<std::string>& lines) {
    // The per-routine causes are kernel accounts, so a run without them adds no cause lines at
    // all.
    if (!a.fromKernel) return;
    // Bounded by both vectors, so a causes list shorter than the routines leaves the rest out.
    for (std::size_t i = 0; i < r.routines.size() && i < a.causes.size(); ++i) {
        const RecordAnalysis::Causes& c = a.causes[i];
        // A routine that neither lost the processor nor shared it gets no line. One that only
        // shared it still reads "0 waited for a processor".
        if (c.preempted == 0 && c.otherThreads == 0) continue;
        std::string text = "  " + r.routines[i].name + ": of its " + std::to_string(c.batches) +
                           " batches " + std::to_string(c.preempted) + " waited for a processor";
        if (c.otherThreads > 0)
            text += ", " + std::to_string(c.otherThreads) + " shared it with threads left running";
        if (c.slept > 0) text += ", " + std::to_string(c.slept) + " slept of its own accord";
        lines.push_back(text);
    }
}

// Adds the lines about lost time: first the note on missing kernel accounts, then the share other
// work took, then the machine's load and per-routine causes.
void addDisturbance(const RunRecord& r, const RecordAnalysis& a, std::vector<std::string>& lines) {
    char line[512];
    // A record with no batches gets nothing, not even the clocks-only note.
    if (a.batchesRecorded == 0) return;
    if (!a.fromKernel) {
        lines.push_back(
            "lost time judged by the clocks alone: the run kept no kernel accounts of its turns "
            "(no /proc/thread-self/schedstat where it ran, or a file of an older version), so a "
            "routine that sleeps cannot be told from one that lost the processor");
    }
    // With no disturbed point, the share is given to one decimal and the function returns before
    // any load or cause line.
    if (a.disturbed == 0) {
        std::snprintf(line, sizeof line,
                      "other work took %.1f %% of the measured time; no point is disturbed",
                      100 * a.lostShare);
        lines.push_back(line);
        return;
    }
    // Disturbed points exist here, so the share is rounded to a whole percent and the counts
    // follow.
    std::snprintf(line, sizeof line,
                  "other work took %.0f %% of the measured time: %d of %d points are disturbed "
                  "(most of their batches lost the processor), marked in every output",
                  100 * a.lostShare, a.disturbed, a.points);
    std::string text = line;
    // The machine's facts, where they explain what the run saw.
    if (r.machine.cpus > 0) {
        std::snprintf(line, sizeof line, "; the load average was %.2f on %d processors",
                      r.machine.load[0], r.machine.cpus);
        text += line;
    }
    lines.push_back(text);
    addCauses(r, a, lines);
}

// The routines whose turns left threads running in the measuring process, and what that did.
void addLeftThreads(const RunRecord& r, const RecordAnalysis& a, std::vector<std::string>& lines) {
    // The sum covers every routine's points. Each routine that left threads reports this run-wide
    // count, not a count of its own.
    int shared = 0;
    for (int points : a.otherThreadPoints)
        shared += points;
    for (const RecordRoutine& routine : r.routines) {
        // Routines that left no thread running are skipped; a routine with one thread reads "1
        // thread" and "1 point" without the plural s.
        if (routine.threadsLeft <= 0) continue;
        char line[400];
        std::snprintf(line, sizeof line,
                      "%s left %d thread%s running in the measuring process; %d point%s of the "
                      "run shared the processor with them, marked disturbed and judged by their "
                      "own on-processor time",
                      routine.name.c_str(), routine.threadsLeft,
                      routine.threadsLeft == 1 ? "" : "s", shared, shared == 1 ? "" : "s");
        lines.push_back(line);
    }
}

// Why the batches fell into two speed states, as far as the run's own evidence tells.
std::string speedCauseWords(const RecordAnalysis& a) {
    // Each known cause returns its own sentence. unknown, and any value the switch does not list,
    // falls through to the generic hint after it.
    char text[256];
    switch (a.speedCause) {
        case SpeedCause::machine:
            std::snprintf(text, sizeof text,
                          "the machine switched speed meanwhile: the calibration turns of the "
                          "rounds of %d of the %d slower batches were slow too",
                          a.slowBatchesSlowCalibration, a.slowBatches);
            return text;
        case SpeedCause::otherWork:
            std::snprintf(text, sizeof text,
                          "other work took the processor: %d of the %d slower batches lost it",
                          a.slowBatchesDisturbed, a.slowBatches);
            return text;
        case SpeedCause::notTheMachine:
            std::snprintf(text, sizeof text,
                          "not the machine's speed: the calibration turns of those rounds were "
                          "slow for only %d of the %d slower batches, and other work is not "
                          "seen in them either",
                          a.slowBatchesSlowCalibration, a.slowBatches);
            return text;
        case SpeedCause::unknown:
            break;
    }
    return "the machine may have switched speed meanwhile (a run with calibration turns tells)";
}

// fits is read in step with r.routines by index, so it must not be longer than the routine list.
// With `counts` set, routines whose sortIndex is negative are skipped.
void addFits(const char* heading, const RunRecord& r, const RecordAnalysis& a,
             const std::vector<GrowthFit>& fits, bool counts, std::vector<std::string>& lines) {
    char line[512];
    lines.push_back(heading);
    for (std::size_t i = 0; i < fits.size(); ++i) {
        if (counts && r.routines[i].sortIndex < 0) continue;
        const GrowthFit& f = fits[i];
        const char* name = r.routines[i].name.c_str();
        // An invalid fit prints its verdict text and the number of points it had, with no
        // exponent.
        if (!f.valid) {
            std::snprintf(line, sizeof line, "  %-20s %s (%d)", name, f.verdict.c_str(), f.points);
        } else if (f.points > 2) {
            std::snprintf(line, sizeof line, "  %-20s %-28s exponent %.3f +- %.3f", name,
                          f.verdict.c_str(), f.exponent, f.exponentError);
        } else {
            // Two points fix the line exactly: there is no error to give.
            std::snprintf(line, sizeof line, "  %-20s %-28s exponent %.3f", name, f.verdict.c_str(),
                          f.exponent);
        }
        std::string text = line;
        // Only time fits can come from on-processor time; the counts heading never gets this note.
        // fitFromCpu and disturbedPoints are indexed like the routines.
        if (!counts && a.fitFromCpu[i]) {
            std::snprintf(line, sizeof line,
                          " (from on-processor time: other work disturbed %d of its %zu points)",
                          a.disturbedPoints[i], r.sizes.size());
            text += line;
        }
        lines.push_back(text);
    }
}

// Gives each routine's resolution at the median size, then any two-speed finding with its cause
// and the hints that follow from it.
void addResolution(const RunRecord& r, const RecordAnalysis& a, std::vector<std::string>& lines) {
    // Below two batches there is no spread to resolve, so the whole section is left out.
    if (r.batches < 2) return;
    char line[256];
    lines.push_back("what the batches can tell apart (95 %), at the median size and over all:");
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        // A routine with no percentages is skipped. The front and back entries are printed as the
        // two ends of the range by size.
        const std::vector<double> percents = resolutionPercents(a, static_cast<int>(i));
        if (percents.empty()) continue;
        std::snprintf(line, sizeof line, "  %-20s %.1f %% (%.1f to %.1f %% by size)",
                      r.routines[i].name.c_str(), median(percents), percents.front(),
                      percents.back());
        lines.push_back(line);
    }
    if (a.twoSpeedPoints > 0) {
        std::snprintf(line, sizeof line,
                      "at %d of %d points the batches fell into two speed states, typically %.0f "
                      "%% apart: ",
                      a.twoSpeedPoints, a.points, 100 * (a.speedStep - 1));
        std::string text = line + speedCauseWords(a);
        std::snprintf(line, sizeof line,
                      "; more batches (--batches %d) keep the median on the usual one",
                      std::max(21, 2 * r.batches + 1));
        text += line;
        const std::string governor = scalingGovernor(r.machine);
        // The governor hint is left out when other work, not the machine's speed, explains the two
        // states.
        if (!governor.empty() && a.speedCause != SpeedCause::otherWork)
            text += "; frequency scaling is on (governor " + governor + ")";
        lines.push_back(text);
    }
}

// How much faster (or slower) over some sizes, from percentages of the other's time: " by 4.2 to
// 9.8 %" below twice, ", 2.1 to 5.3 times as fast" (`as` "fast" or "long") from there on, so
// that a routine 120 times slower does not read "by 11900 %".
std::string amountWords(std::vector<double> percents, const char* as) {
    // percents is taken by value because it is sorted here. Every caller passes a non-empty list,
    // which back() and front() require.
    std::sort(percents.begin(), percents.end());
    char text[160];
    // Times mode starts once the largest percentage reaches 100, that is, when the other takes at
    // least twice as long. Then both ends are converted. For {50, 300}: low 1.5 and high 4.0 give
    // ", 1.5 to 4.0 times as fast".
    const bool times = percents.back() >= 100;
    const double low = times ? 1 + percents.front() / 100 : percents.front();
    const double high = times ? 1 + percents.back() / 100 : percents.back();
    const std::string unit = times ? std::string(" times as ") + as : " %";
    const char* lead = times ? ", " : " by ";
    // A single value, or two ends within 0.05 of each other, is printed as one number instead of a
    // range.
    if (percents.size() == 1 || std::fabs(high - low) < 0.05) {
        std::snprintf(text, sizeof text, "%s%.1f%s", lead, low, unit.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s%.1f to %.1f%s", lead, low, high, unit.c_str());
    }
    return text;
}

// For each compared pair: where one is faster, by how much, and where they cannot be told apart.
void addPairs(const RunRecord& r, const RecordAnalysis& a, std::vector<std::string>& lines) {
    // Only careful runs compare routines pairwise.
    if (!r.careful) return;
    // With no pairs, the reason is only explained when there were too few batches; otherwise
    // nothing is said here.
    if (a.pairs.empty()) {
        if (r.batches < minVerdictBatches) {
            lines.push_back("with " + std::to_string(r.batches) +
                            " batches per point no test can tell routines apart (it needs " +
                            std::to_string(minVerdictBatches) + ")");
        }
        return;
    }
    lines.push_back(
        "which is faster (Mann-Whitney U over the batches, Holm-corrected across the sizes; "
        "\"by 12 %\": the other takes 12 % longer, 95 % interval):");
    for (const RecordAnalysis::Pair& pair : a.pairs) {
        const std::string& first = r.routines[pair.first].name;
        const std::string& second = r.routines[pair.second].name;
        // The verdicts are the second routine's against the first's: where it is slower, the
        // first is the faster.
        const VerdictSizes by = sizesByVerdict(r.sizes, pair.sizes);
        // For a pair, untested sizes are reported together with the alike ones as "cannot be told
        // apart".
        std::vector<int> alike;
        std::merge(by.alike.begin(), by.alike.end(), by.untested.begin(), by.untested.end(),
                   std::back_inserter(alike));
        // The pair's own verdict count decides when a list reads "at all N sizes".
        const std::size_t all = pair.sizes.size();
        const auto where = [&](const std::vector<int>& at) { return whereAmong(at, all); };
        const auto part = [&](const std::string& winner, const std::string& loser,
                              const std::vector<int>& at, const std::vector<double>& amounts) {
            return winner + " faster than " + loser + " " + where(at) +
                   amountWords(amounts, "fast");
        };
        std::string text = "  ";
        // by.slower holds the sizes where the second is slower, so there the first is named as the
        // winner.
        if (!by.slower.empty()) text += part(first, second, by.slower, by.slowerBy);
        if (!by.faster.empty()) {
            // More than the two-space indent means an earlier part was written, so the parts are
            // joined with "; ".
            if (text.size() > 2) text += "; ";
            text += part(second, first, by.faster, by.fasterBy);
        }
        if (!alike.empty()) {
            if (text.size() > 2) text += "; ";
            text += first + " and " + second + " cannot be told apart " + where(alike);
        }
        // The on-processor note closes the line and covers all the pair's sizes at once.
        lines.push_back(text + onProcessorNote(r.sizes, pair.sizes));
    }
}

// One routine against its base over the sizes: where it is faster or slower and by how much,
// where they cannot be told apart, where no test was possible.
std::string changeOverSizes(const std::vector<int>& sizes,
                            const std::vector<SizeVerdict>& verdicts) {
    // Unlike addPairs, untested sizes get a part of their own here. Parts come in the order
    // slower, faster, alike, untested.
    const VerdictSizes by = sizesByVerdict(sizes, verdicts);
    std::string text;
    // The first part is written bare; each later one is preceded by "; ".
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    const auto where = [&](const std::vector<int>& at) { return whereAmong(at, verdicts.size()); };
    // "long" makes a large slowdown read ", 2.0 times as long" instead of "as fast".
    if (!by.slower.empty()) add("slower " + where(by.slower) + amountWords(by.slowerBy, "long"));
    if (!by.faster.empty()) add("faster " + where(by.faster) + amountWords(by.fasterBy, "fast"));
    if (!by.alike.empty()) add("cannot be told apart " + where(by.alike));
    if (!by.untested.empty()) add("not tested " + where(by.untested));
    return text + onProcessorNote(sizes, verdicts);
}

// The lines of changes beyond `percent`, from the ratio of a routine to its base.
std::string changeLine(const std::string& what, const std::string& routine, int size,
                       const SizeVerdict& v) {
    // Builds one indented line naming the routine and the size in keys; the verdict's own wording
    // follows.
    return "  " + what + ": " + routine + " at " + formatCount(size) + " keys, " + verdictPhrase(v);
}

// Per routine, the sizes a gate was asked to judge and could not.
using Unjudged = std::vector<std::pair<std::string, std::vector<int>>>;

// The sizes of `verdicts` that no test judged, as an entry of `unjudged` for `who`.
void addUnjudged(const std::string& who, const std::vector<int>& sizes,
                 const std::vector<SizeVerdict>& verdicts, Unjudged& unjudged) {
    // Collects only the untested sizes, walking verdicts and sizes in step up to the shorter.
    std::vector<int> at;
    for (std::size_t k = 0; k < verdicts.size() && k < sizes.size(); ++k) {
        if (verdicts[k].verdict == Verdict::untested) at.push_back(sizes[k]);
    }
    // A routine with every size judged adds no entry, so unjudged names only routines with at
    // least one gap.
    if (!at.empty()) unjudged.emplace_back(who, at);
}

// The count of changes beyond `percent` after `lead` ("against X, " or nothing), then each
// regression and each improvement, then in one line the sizes that could not be judged.
void addChangesBeyond(const std::string& lead, double percent,
                      const std::vector<std::string>& regressions,
                      const std::vector<std::string>& improvements, const Unjudged& unjudged,
                      std::vector<std::string>& lines, GateOutcome& gate) {
    // notJudged counts sizes over all entries, not entries. Two routines with three gaps each
    // count 6.
    std::size_t notJudged = 0;
    std::string which;
    for (const auto& [who, sizes] : unjudged) {
        notJudged += sizes.size();
        which += (which.empty() ? "" : "; ") + who + " at " + countList(sizes, 5);
    }
    char line[200];
    // %g keeps the threshold short: 5 prints "5" and 2.5 prints "2.5".
    std::snprintf(line, sizeof line, "%sbeyond %g %%: %zu slower, %zu faster, %zu not judged",
                  lead.c_str(), percent, regressions.size(), improvements.size(), notJudged);
    lines.push_back(line);
    // Regressions are listed before improvements, each in the order its caller collected them.
    lines.insert(lines.end(), regressions.begin(), regressions.end());
    lines.insert(lines.end(), improvements.begin(), improvements.end());
    if (notJudged > 0) {
        lines.push_back("  not judged (too few batches there, or times that cannot be times): " +
                        which);
    }
    // Both gate fields are overwritten: slower is set exactly when any regression line exists, and
    // unjudged holds the count of unjudged sizes.
    gate.slower = !regressions.empty();
    gate.unjudged = static_cast<int>(notJudged);
}

}  // namespace

// a.reference must index a routine, since its name leads the count line. a.relative holds one
// verdict per size for each routine.
std::vector<std::string> relativeChangeLines(const RunRecord& r, const RecordAnalysis& a,
                                             double percent, GateOutcome& gate) {
    std::vector<std::string> lines, regressions, improvements;
    Unjudged unjudged;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        // The reference against itself is not judged.
        if (static_cast<int>(i) == a.reference) continue;
        addUnjudged(r.routines[i].name, r.sizes, a.relative[i], unjudged);
        for (std::size_t k = 0; k < r.sizes.size(); ++k) {
            const SizeVerdict& v = a.relative[i][k];
            // Each size is tested for both directions independently, so one size could appear
            // among both regressions and improvements only if changedBeyond accepts it both ways.
            if (changedBeyond(v, percent, true))
                regressions.push_back(changeLine("slower", r.routines[i].name, r.sizes[k], v));
            if (changedBeyond(v, percent, false))
                improvements.push_back(changeLine("faster", r.routines[i].name, r.sizes[k], v));
        }
    }
    addChangesBeyond("against " + r.routines[a.reference].name + ", ", percent, regressions,
                     improvements, unjudged, lines, gate);
    return lines;
}

// Prints every comparison first; the threshold lines are added only when a percentage was given.
std::vector<std::string> comparisonLines(const ComparisonSet& set,
                                         const std::optional<double>& percent, GateOutcome& gate) {
    std::vector<std::string> lines;
    for (const RunComparison& c : set.comparisons) {
        // The yardstick decides the wording: "calibration" and "none" have fixed phrases, and any
        // other value is taken as a routine's name.
        const std::string divided = c.yardstick == "calibration" ? "each round's calibration turn"
                                    : c.yardstick == "none"      ? "nothing (no verdicts)"
                                                            : c.yardstick + " of the same round";
        lines.push_back(c.nextLabel + " against " + c.baseLabel + " (the times divided by " +
                        divided + " first; a U test per size, Holm-corrected):");
        for (const RoutineComparison& rc : c.routines) {
            char name[64];
            std::snprintf(name, sizeof name, "  %-20s ", rc.routine.c_str());
            lines.push_back(name + changeOverSizes(rc.sizes, rc.verdicts));
        }
        for (const std::string& left : c.leftOut)
            lines.push_back("  left out: " + left);
        for (const std::string& caution : c.cautions)
            lines.push_back("  caution: " + caution);
    }
    // The gate is reset before the early return, so a call without a threshold leaves it at its
    // defaults.
    gate = GateOutcome{};
    if (!percent) return lines;
    std::vector<std::string> regressions, improvements;
    Unjudged unjudged;
    for (const RunComparison& c : set.comparisons) {
        for (const RoutineComparison& rc : c.routines) {
            // The yardstick against itself is 1 by construction: nothing to judge there.
            if (rc.routine == c.yardstick) continue;
            // The run's label is appended so the same routine in different runs stays apart in the
            // unjudged list.
            addUnjudged(rc.routine + " in " + c.nextLabel, rc.sizes, rc.verdicts, unjudged);
        }
    }
    // The changes come from the whole set at once, each carrying the run it belongs to.
    for (const RoutineChange& c : changesBeyond(set, *percent, true))
        regressions.push_back(changeLine("slower in " + c.run, c.routine, c.size, c.verdict));
    for (const RoutineChange& c : changesBeyond(set, *percent, false))
        improvements.push_back(changeLine("faster in " + c.run, c.routine, c.size, c.verdict));
    addChangesBeyond("", *percent, regressions, improvements, unjudged, lines, gate);
    return lines;
}

// Lines come in a fixed order: keys or seed, careful rounds, disturbance, growth fits, waiting,
// left threads, resolution, goal, pairs, reference, left-out count, then overlaps.
std::vector<std::string> summaryLines(const RunRecord& r, const RecordAnalysis& a) {
    std::vector<std::string> lines;
    char line[512];
    // A record without a seed prints 0.
    const unsigned seed = r.inputs.seed.value_or(0);
    // A keys file takes precedence over any seed; the count given is the upper bound of the
    // inputs.
    if (!r.keysFile.empty()) {
        std::snprintf(line, sizeof line, "keys from %s (%d of them sorted at most)",
                      r.keysFile.c_str(), static_cast<int>(r.inputs.upper));
    } else if (orderUsesSeed(r.inputs.order)) {
        std::snprintf(line, sizeof line, "seed %u (--seed %u repeats these keys)", seed, seed);
    } else {
        std::snprintf(line, sizeof line, "seed %u (unused: %s keys need none)", seed,
                      keyOrderName(r.inputs.order));
    }
    lines.push_back(line);
    // "at most" appears only when a rounds goal was asked, since the run may then stop before
    // batchesAsked.
    if (r.careful) {
        const int done = r.batches;
        std::snprintf(line, sizeof line,
                      "careful: %d of %s%d rounds, median wall time of %d batch%s per point; %lld "
                      "turn%s run again after other work interrupted them",
                      done, r.goal.asked() ? "at most " : "", r.batchesAsked, done,
                      done == 1 ? "" : "es", r.reruns, r.reruns == 1 ? "" : "s");
        lines.push_back(line);
    }
    addDisturbance(r, a, lines);
    addFits("growth of the time per sort (class the data allow; exponent b of t ~ n^b):", r, a,
            a.timeFits, false, lines);
    // The count fits are shown only for runs that counted operations.
    if (r.counts) {
        addFits("growth of the operation counts (insertion and Shell counts search forward):", r, a,
                a.countFits, true, lines);
    }
    // Only routines marked as waiting get a line.
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (!a.waited[i]) continue;
        // The kernel's evidence takes out what other work took; the clocks alone cannot.
        const char* share = a.fromKernel ? "it used the processor %.0f %% of the time other work "
                                           "left it, so its times are mostly its own waiting"
                                         : "its CPU time was %.0f %% of its wall time, so its "
                                           "times are mostly waiting";
        char amount[160];
        std::snprintf(amount, sizeof amount, share, 100 * a.cpuShare[i]);
        std::snprintf(line, sizeof line,
                      "%s waited: in its median batch %s (sleeping, or waiting for other threads)",
                      r.routines[i].name.c_str(), amount);
        lines.push_back(line);
    }
    addLeftThreads(r, a, lines);
    addResolution(r, a, lines);
    // The goal line is added only when goalLine gives a non-empty one.
    if (const std::string goal = goalLine(r); !goal.empty()) lines.push_back(goal);
    if (r.careful && a.neighboursOnly) {
        lines.push_back("of " + std::to_string(r.routines.size()) +
                        " routines, only those next in the order of their medians are compared");
    }
    addPairs(r, a, lines);
    // A negative reference means no routine was chosen as the base, and the section is left out.
    if (a.reference >= 0) {
        lines.push_back("against " + r.routines[a.reference].name +
                        (r.careful ? " (its time divided into each other routine's, round "
                                     "by round; a signed-rank test per size, Holm-corrected):"
                                   : " (its time divided into each other routine's; a U test "
                                     "per size, Holm-corrected):"));
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            if (static_cast<int>(i) == a.reference) continue;
            char name[64];
            std::snprintf(name, sizeof name, "  %-20s ", r.routines[i].name.c_str());
            lines.push_back(name + changeOverSizes(r.sizes, a.relative[i]));
        }
    }
    // Left-out batch times are summed over both the pairwise verdicts and the verdicts against the
    // reference.
    int leftOut = 0;
    for (const RecordAnalysis::Pair& pair : a.pairs)
        for (const SizeVerdict& v : pair.sizes)
            leftOut += v.leftOut;
    for (const std::vector<SizeVerdict>& verdicts : a.relative)
        for (const SizeVerdict& v : verdicts)
            leftOut += v.leftOut;
    if (leftOut > 0) {
        lines.push_back(std::to_string(leftOut) +
                        " batch times that cannot be times (0, or not finite) were left out of "
                        "the tests; a size left with too few batches is not tested");
    }
    // Min-max overlaps stand in for the tests only in a careful run that made no pair comparisons.
    if (r.careful && a.pairs.empty()) {
        if (a.overlaps.empty()) {
            lines.push_back("no two routines' min-max ranges overlap at any size");
        } else {
            lines.push_back("overlapping min-max ranges (the plot cannot tell these apart there):");
            for (const auto& o : a.overlaps) {
                std::string sizes;
                for (int s : o.sizes)
                    sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
                lines.push_back("  " + r.routines[o.first].name + " and " +
                                r.routines[o.second].name + " at " + sizes);
            }
        }
    }
    return lines;
}

}  // namespace kestrova
