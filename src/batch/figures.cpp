#include "figures.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "SortGraph.h"
#include "layout.h"
#include "machine.h"
#include "report.h"
#include "report_page.h"
#include "svg_writer.h"
#include "units.h"

using kestrova::routineCount;

namespace {

// The routines as the graph window's legend names them, in sort index order.
const char* const displayNames[routineCount] = {"Insertion Sort", "Binary Insertion Sort",
                                                "Shell Sort", "Merge Sort", "Quick Sort"};

// The report's figure: as wide as the page's column, so that its text reads at the page's size.
constexpr int reportFigureWidth = 1000, reportFigureHeight = 625;

const char* const dot = " \xC2\xB7 ";
const char* const enDash = "\xE2\x80\x93";

const char* orderWords(kestrova::KeyOrder order) {
    switch (order) {
        case kestrova::KeyOrder::ordered:
            return "ordered";
        case kestrova::KeyOrder::reversed:
            return "reverse-ordered";
        default:
            return "random";
    }
}

const char* orderOption(kestrova::KeyOrder order) {
    switch (order) {
        case kestrova::KeyOrder::ordered:
            return "ordered";
        case kestrova::KeyOrder::reversed:
            return "reversed";
        default:
            return "random";
    }
}

// A raw input as typed: whole numbers without a point, others in full.
std::string number(double value) {
    char text[64];
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.17g", value);
    }
    return text;
}

// "1 sort", "4 sorts".
std::string sortCount(double iterations) {
    return number(iterations) + (iterations == 1 ? " sort" : " sorts");
}

std::string keyRange(const SortGraph& sg) {
    if (sg.keySizes.empty()) return "no sizes";
    const std::string first = kestrova::formatCount(sg.keySizes.front());
    if (sg.keySizes.size() == 1) return first + " keys";
    return first + " to " + kestrova::formatCount(sg.keySizes.back()) + " keys";
}

std::string title(const BatchReport& r) {
    return std::string("Time per sort of ") + orderWords(r.inputs.order) + " keys, " +
           keyRange(*r.record);
}

bool hasRanges(const BatchReport& r) {
    return r.method.careful && r.method.batches > 1 && r.sizes != nullptr &&
           r.sizes->size() == r.record->keySizes.size();
}

std::string methodWords(const BatchReport& r) {
    const std::string sorts = sortCount(r.inputs.iterations);
    if (!r.method.careful) {
        return "The control window's way: one batch of " + sorts + " of identical copies per point";
    }
    if (r.method.batches == 1) return "Careful: 1 batch of " + sorts + " per point";
    return "Careful: " + std::to_string(r.method.batches) + " batches \xC3\x97 " + sorts +
           " per point, median with min" + enDash + "max";
}

// "2025-01-31T12:00:00+01:00" reads "2025-01-31 12:00".
std::string shortDate(const std::string& iso) {
    if (iso.size() >= 16 && iso[10] == 'T') return iso.substr(0, 10) + " " + iso.substr(11, 5);
    return iso;
}

std::string subtitle(const BatchReport& r) {
    std::string text = methodWords(r);
    if (r.inputs.order == kestrova::KeyOrder::random)
        text += dot + std::string("seed ") + std::to_string(r.inputs.seed.value_or(0));
    if (!r.machine.date.empty()) text += dot + shortDate(r.machine.date);
    if (!r.machine.cpuModel.empty()) text += dot + r.machine.cpuModel;
    return text;
}

std::string growthClass(const std::string& best) {
    return best == "n^2" ? "n\xC2\xB2" : best;
}

std::string verdict(const std::string& subject, const GrowthFit& f) {
    char text[256];
    if (!f.valid) {
        std::snprintf(text, sizeof text, "%s: too few sizes to fit (%d).", subject.c_str(),
                      f.points);
        return text;
    }
    // Two points fix the line exactly: there is no error to give.
    char error[32] = "";
    if (f.points > 2) std::snprintf(error, sizeof error, " \xC2\xB1 %.3f", f.exponentError);
    std::snprintf(text, sizeof text, "%s: %s fits best (rms %.1f %%); exponent %.3f%s.",
                  subject.c_str(), growthClass(f.best).c_str(), 100.0 * f.rms, f.exponent, error);
    return text;
}

// "1,000", "1,000 and 2,000", "1,000, 2,000 and 3,000".
std::string sizeList(const std::vector<int>& sizes) {
    std::string text;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) text += i + 1 == sizes.size() ? " and " : ", ";
        text += kestrova::formatCount(sizes[i]);
    }
    return text;
}

std::string bytesWords(long long bytes) {
    char text[32];
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) {
        std::snprintf(text, sizeof text, "%lld MiB", bytes / (1024 * 1024));
    } else {
        std::snprintf(text, sizeof text, "%lld KiB", bytes / 1024);
    }
    return text;
}

std::vector<kestrova::ReportFact> methodFacts(const BatchReport& r) {
    std::vector<kestrova::ReportFact> facts;
    const std::string sorts = sortCount(r.inputs.iterations);
    if (r.method.careful) {
        facts.push_back(
            {"Method", "careful: " + std::to_string(r.method.batches) + " batches of " + sorts +
                           " per routine and size, interleaved over the routines; every "
                           "sort of random keys has keys of its own; the median batch is "
                           "recorded, with the fastest and the slowest beside it"});
        facts.push_back({"Allocator", r.mallocKeepsFreedMemory
                                          ? "keeps freed memory, so no turn pays for page "
                                            "faults left by an earlier one"
                                          : "default settings"});
    } else {
        facts.push_back({"Method", "the control window's: one batch of " + sorts +
                                       " of identical copies per routine and size"});
    }
    std::string keys = orderWords(r.inputs.order);
    const unsigned seed = r.inputs.seed.value_or(0);
    keys += r.inputs.order == kestrova::KeyOrder::random
                ? ", seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) +
                      " repeats them)"
                : " (no seed needed)";
    facts.push_back({"Keys", keys});
    facts.push_back(
        {"Sizes", std::to_string(r.record->keySizes.size()) + ", " + keyRange(*r.record)});
    facts.push_back({"Time", "wall time (steady clock) of each batch, divided by its sorts"});
    const MachineInfo& m = r.machine;
    if (!m.date.empty()) facts.push_back({"Date", m.date});
    std::string processor = m.cpuModel.empty() ? "unknown model" : m.cpuModel;
    if (m.cpus > 0) processor += ", " + std::to_string(m.cpus) + " processors";
    if (m.mhz > 0) processor += " at " + kestrova::formatCount(m.mhz) + " MHz";
    facts.push_back({"Processor", processor});
    if (!m.caches.empty()) {
        std::string caches;
        for (const CacheInfo& c : m.caches) {
            caches += (caches.empty() ? "" : ", ") + std::string("L") + std::to_string(c.level) +
                      " " + c.type + " " + bytesWords(c.size);
        }
        facts.push_back({"Caches", caches});
    }
    char load[64];
    std::snprintf(load, sizeof load, "%.2f, %.2f, %.2f", m.load[0], m.load[1], m.load[2]);
    facts.push_back({"Load average", load});
    const std::set<std::string> governors(m.governors.begin(), m.governors.end());
    std::string scaling;
    for (const std::string& g : governors)
        scaling += (scaling.empty() ? "" : ", ") + g;
    facts.push_back({"Frequency governor", scaling.empty() ? "not reported" : scaling});
    for (const std::string& warning : noiseWarnings(m))
        facts.push_back({"Warning", warning.substr(warning.find(':') + 2)});
    facts.push_back(
        {"Program", "kestrova-batch " KESTROVA_VERSION " (" KESTROVA_BUILD_TYPE " build)"});
    return facts;
}

// One word of a POSIX shell command, quoted when it holds anything the shell would read.
std::string shellWord(const std::string& word) {
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"
                                                "WXYZ0123456789_./=:,+-@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string reportSvg(kestrova::FigureData data) {
    // The page's heading carries the title and the method already.
    data.title.clear();
    data.subtitle.clear();
    const kestrova::FigureLayout layout =
        kestrova::layoutFigure(data, reportFigureWidth, reportFigureHeight);
    return kestrova::svgDocument(layout, "", false);
}

}  // namespace

kestrova::FigureData figureData(const BatchReport& r, bool linear) {
    kestrova::FigureData data;
    data.title = title(r);
    data.subtitle = subtitle(r);
    data.logTime = !linear;
    const bool ranges = hasRanges(r);
    if (ranges) {
        data.bandLabel =
            std::string("min") + enDash + "max of " + std::to_string(r.method.batches) + " batches";
    }
    const SortGraph& sg = *r.record;
    for (int i = 0; i < routineCount; ++i) {
        kestrova::FigureSeries s;
        s.name = displayNames[i];
        s.colour = kestrova::seriesColour(i);
        s.x.assign(sg.keySizes.begin(), sg.keySizes.end());
        s.y = timesOf(sg, i);
        s.y.resize(s.x.size(), NAN);
        if (ranges) {
            for (const kestrova::SizeMeasurement& m : *r.sizes) {
                s.low.push_back(m.minWall[i]);
                s.high.push_back(m.maxWall[i]);
            }
        }
        data.series.push_back(std::move(s));
    }
    return data;
}

kestrova::ReportPage reportPage(const BatchReport& r, const BatchOptions& o) {
    kestrova::ReportPage page;
    page.title = title(r);
    page.subtitle = subtitle(r);
    kestrova::FigureData figure = figureData(r, false);
    page.figureLog = reportSvg(figure);
    figure.logTime = false;
    page.figureLinear = reportSvg(figure);
    page.linearFirst = o.linear;
    for (const char* name : displayNames)
        page.routines.push_back(name);

    const SortGraph& sg = *r.record;
    const bool ranges = hasRanges(r);
    const bool counts =
        r.method.counts && r.sizes != nullptr && r.sizes->size() == sg.keySizes.size();
    for (std::size_t k = 0; k < sg.keySizes.size(); ++k) {
        kestrova::ReportRow row;
        row.size = sg.keySizes[k];
        for (int i = 0; i < routineCount; ++i) {
            kestrova::ReportTime t;
            const std::vector<double>& times = timesOf(sg, i);
            t.median = k < times.size() ? times[k] : NAN;
            if (ranges) {
                t.low = (*r.sizes)[k].minWall[i];
                t.high = (*r.sizes)[k].maxWall[i];
                t.hasRange = true;
            }
            row.times.push_back(t);
            if (counts) row.counts.push_back(static_cast<double>((*r.sizes)[k].counts[i]));
        }
        page.rows.push_back(std::move(row));
    }
    const std::string sorts = sortCount(r.inputs.iterations);
    page.timesNote = ranges ? "Each cell: the median of " + std::to_string(r.method.batches) +
                                  " batches of " + sorts +
                                  ", and under it the fastest and the slowest batch. The "
                                  "fastest routine at each size is in bold."
                            : "Each cell: one batch of " + sorts +
                                  ", divided by their number. The fastest routine at each "
                                  "size is in bold.";
    page.countsNote =
        "Each routine's operation tally for one sort, from its counting twin run untimed on the "
        "same keys. The insertion and Shell sort counting variants search forward from the start "
        "of the sorted part, so their tallies grow as n\xC2\xB2 even on ordered keys, where the "
        "timed routines are linear.";

    for (int i = 0; i < routineCount; ++i)
        page.verdicts.push_back(verdict(displayNames[i], r.timeFits[i]));
    if (r.method.counts) {
        for (int i = 0; i < routineCount; ++i) {
            page.verdicts.push_back(
                verdict(std::string(displayNames[i]) + "'s operation count", r.countFits[i]));
        }
    }
    if (!r.method.careful) {
        page.overlaps.push_back(
            "This run measured one batch per point, so it has no ranges to compare. --careful "
            "measures several and names the sizes where two routines' ranges overlap.");
    } else if (r.overlaps.empty()) {
        page.overlaps.push_back(std::string("No two routines' min") + enDash +
                                "max ranges overlap at any size.");
    } else {
        for (const BatchReport::Overlap& overlap : r.overlaps) {
            page.overlaps.push_back(std::string(displayNames[overlap.first]) + " and " +
                                    displayNames[overlap.second] + " at " +
                                    sizeList(overlap.sizes) + " keys.");
        }
    }
    page.method = methodFacts(r);
    page.command = repeatCommand(r, o);
    page.readingNotes = kestrova::readingNotes(r.method.careful, r.method.batches);
    page.generator = "Written by kestrova-batch " KESTROVA_VERSION ".";
    return page;
}

std::string repeatCommand(const BatchReport& r, const BatchOptions& o) {
    std::vector<std::string> words = {"kestrova-batch",
                                      "--lower",
                                      number(r.inputs.lower),
                                      "--upper",
                                      number(r.inputs.upper),
                                      "--points",
                                      number(r.inputs.points),
                                      "--iterations",
                                      number(r.inputs.iterations),
                                      "--order",
                                      orderOption(r.inputs.order)};
    if (r.inputs.order == kestrova::KeyOrder::random)
        words.insert(words.end(), {"--seed", std::to_string(r.inputs.seed.value_or(0))});
    if (r.method.careful)
        words.insert(words.end(), {"--careful", "--batches", std::to_string(r.method.batches)});
    if (r.method.counts) words.push_back("--counts");
    const auto output = [&](const char* option, const std::string& path) {
        if (!path.empty()) words.insert(words.end(), {option, path});
    };
    output("--csv", o.csv);
    output("--json", o.json);
    output("--png", o.png);
    if (!o.png.empty()) output("--size", o.size);
    output("--figure", o.figure);
    if (!o.figure.empty()) output("--figure-size", o.figureSize);
    output("--report", o.report);
    if (o.linear) words.push_back("--linear");
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + shellWord(word);
    return command;
}
