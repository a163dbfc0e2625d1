/*
 * Maps a BatchReport onto the plain figure and report data types: titles, series with colours,
 * table rows, verdicts, overlap notes, method facts and a repeat command. figureData builds the
 * series, converting recorded nanoseconds to seconds. reportPage reuses that data to draw a
 * log-time and a linear-time SVG at the page's fixed size. It then fills the page's rows, notes
 * and verdicts from the same report. The wording helpers in the anonymous namespace are shared by
 * the figure, the page and the command.
 */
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

// The five by the window's names, a plug-in by its own.
std::string displayName(const ReportRoutine& routine) {
    // A non-negative index picks the built-in's entry in displayNames and must be below
    // routineCount. A negative one marks a plug-in, shown under its own name.
    return routine.index >= 0 ? displayNames[routine.index] : routine.name;
}

// The five in the window's colours whichever of them a run chose; plug-ins in the colours after.
kestrova::Colour colourOf(const BatchReport& r, std::size_t i) {
    // Built-ins are coloured by sort index, so Merge Sort keeps its colour in any subset. Plug-ins
    // are numbered by how many plug-ins come before them. For [plugA, Merge Sort, plugB], plugA
    // gets colour routineCount + 0, Merge Sort colour 3, and plugB colour routineCount + 1.
    if (r.routines[i].index >= 0) return kestrova::seriesColour(r.routines[i].index);
    int plugIn = 0;
    for (std::size_t j = 0; j < i; ++j)
        plugIn += r.routines[j].index < 0 ? 1 : 0;
    return kestrova::seriesColour(routineCount + plugIn);
}

// The report's figure: as wide as the page's column, so that its text reads at the page's size.
constexpr int reportFigureWidth = 1000, reportFigureHeight = 625;

const char* const dot = " \xC2\xB7 ";
const char* const enDash = "\xE2\x80\x93";

// "random keys", "reverse-ordered keys", "the keys of run.keys".
std::string keyWords(const BatchReport& r) {
    // A keys file wins over the order, since its keys were read rather than generated.
    if (!r.keysFile.empty()) return "the keys of " + r.keysFile;
    if (r.inputs.order == kestrova::KeyOrder::reversed) return "reverse-ordered keys";
    return std::string(kestrova::keyOrderName(r.inputs.order)) + " keys";
}

const char* orderOption(kestrova::KeyOrder order) {
    return kestrova::keyOrderName(order);
}

// A raw input as typed: whole numbers without a point, others in full.
std::string number(double value) {
    char text[64];
    // Whole values below 1e15 print with no fraction, so 1000 reads "1000". Fractions and larger
    // magnitudes get 17 significant digits, enough to read back the same double.
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.17g", value);
    }
    return text;
}

// "1 sort", "4 sorts".
std::string sortCount(double iterations) {
    // Only exactly 1 is singular; 0 and 2.5 both read "sorts".
    return number(iterations) + (iterations == 1 ? " sort" : " sorts");
}

std::string keyRange(const std::vector<int>& sizes) {
    // Uses the first and last sizes as stored, so one size reads "N keys" with no range.
    if (sizes.empty()) return "no sizes";
    const std::string first = kestrova::formatCount(sizes.front());
    if (sizes.size() == 1) return first + " keys";
    return first + " to " + kestrova::formatCount(sizes.back()) + " keys";
}

std::string title(const BatchReport& r) {
    return "Time per sort of " + keyWords(r) + ", " + keyRange(r.measured.sizes);
}

bool hasRanges(const BatchReport& r) {
    // Ranges need the careful method and more than one measured batch; a single batch has no
    // spread to draw.
    return r.careful && r.measured.batches > 1;
}

std::string methodWords(const BatchReport& r) {
    const std::string sorts = sortCount(r.inputs.iterations);
    if (!r.careful) {
        return "The control window's way: one batch of " + sorts + " of identical copies per point";
    }
    // Counts the batches actually kept, not the number asked for; with one batch there is no
    // median to speak of.
    const int batches = r.measured.batches;
    if (batches == 1) return "Careful: 1 batch of " + sorts + " per point";
    return "Careful: " + std::to_string(batches) + " batches \xC3\x97 " + sorts +
           " per point, median with min" + enDash + "max";
}

// "2025-01-31T12:00:00+01:00" reads "2025-01-31 12:00".
std::string shortDate(const std::string& iso) {
    // Needs at least 16 characters with 'T' at position 10. The offset is dropped, not converted,
    // and any other text is shown unchanged.
    if (iso.size() >= 16 && iso[10] == 'T') return iso.substr(0, 10) + " " + iso.substr(11, 5);
    return iso;
}

std::string subtitle(const BatchReport& r) {
    std::string text = methodWords(r);
    // The seed is shown only for generated keys whose order uses one; an absent seed reads as 0.
    if (r.keysFile.empty() && kestrova::orderUsesSeed(r.inputs.order))
        text += dot + std::string("seed ") + std::to_string(r.inputs.seed.value_or(0));
    if (!r.machine.date.empty()) text += dot + shortDate(r.machine.date);
    if (!r.machine.cpuModel.empty()) text += dot + r.machine.cpuModel;
    return text;
}

// The verdict with n^2 written as a square.
std::string prettyVerdict(std::string text) {
    // Each pass searches from the start again; the replacement holds no "n^2", so the loop ends.
    for (std::size_t at; (at = text.find("n^2")) != std::string::npos;)
        text.replace(at, 3, "n\xC2\xB2");
    return text;
}

std::string verdict(const std::string& subject, const GrowthFit& f) {
    char text[320];
    // A fit that failed gives only its verdict and, in parentheses, how many points it had.
    if (!f.valid) {
        std::snprintf(text, sizeof text, "%s: %s (%d).", subject.c_str(),
                      prettyVerdict(f.verdict).c_str(), f.points);
        return text;
    }
    // Two points fix the line exactly: there is no error to give.
    char error[32] = "";
    // With three or more points the ± error is appended; otherwise error stays empty. Output
    // longer than the 320-byte buffer is cut off by snprintf.
    if (f.points > 2) std::snprintf(error, sizeof error, " \xC2\xB1 %.3f", f.exponentError);
    std::snprintf(text, sizeof text, "%s: %s; exponent %.3f%s.", subject.c_str(),
                  prettyVerdict(f.verdict).c_str(), f.exponent, error);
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
    // MiB only for exact multiples of 1 MiB; anything else is whole KiB rounded down, so 32768
    // reads "32 KiB" and 1536 bytes reads "1 KiB".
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
    // A careful run reports measured against asked batches and the number of reruns, plus the
    // allocator setting. A plain run gives one line.
    if (r.careful) {
        facts.push_back(
            {"Method",
             "careful: " + std::to_string(r.measured.batches) + " of " +
                 std::to_string(r.batchesAsked) + " rounds, each one batch of " + sorts +
                 " per routine and size in an order shuffled by the seed, after a warm-up; every "
                 "sort of random keys has keys of its own; the median batch is recorded, with "
                 "the fastest and the slowest beside it; " +
                 std::to_string(r.measured.reruns) +
                 " turns run again because other work interrupted them"});
        facts.push_back({"Allocator", r.mallocKeepsFreedMemory
                                          ? "keeps freed memory, so no turn pays for page "
                                            "faults left by an earlier one"
                                          : "default settings"});
    } else {
        facts.push_back({"Method", "the control window's: one batch of " + sorts +
                                       " of identical copies per routine and size"});
    }
    std::string keys = keyWords(r);
    // Seed 0 stands for a run that recorded none, matching what subtitle and repeatCommand show.
    const unsigned seed = r.inputs.seed.value_or(0);
    if (r.keysFile.empty()) {
        keys += kestrova::orderUsesSeed(r.inputs.order)
                    ? ", seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) +
                          " repeats them)"
                    : " (no seed needed)";
    }
    facts.push_back({"Keys", keys});
    facts.push_back({"Sizes", std::to_string(r.measured.sizes.size()) + ", " +
                                  keyRange(r.measured.sizes) +
                                  (r.spacing == kestrova::Spacing::geometric ? ", at equal ratios"
                                                                             : ", evenly spaced")});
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
    // The set drops the governor repeated for each processor and sorts the rest, so "performance"
    // appears once.
    const std::set<std::string> governors(m.governors.begin(), m.governors.end());
    std::string scaling;
    for (const std::string& g : governors)
        scaling += (scaling.empty() ? "" : ", ") + g;
    facts.push_back({"Frequency governor", scaling.empty() ? "not reported" : scaling});
    for (const std::string& warning : noiseWarnings(m))
        facts.push_back({"Warning", warning.substr(warning.find(':') + 2)});
    // The version and build type are string literals joined into one at compile time.
    facts.push_back(
        {"Program", "kestrova-batch " KESTROVA_VERSION " (" KESTROVA_BUILD_TYPE " build)"});
    return facts;
}

std::string reportSvg(kestrova::FigureData data) {
    // The page's heading carries the title and the method already.
    data.title.clear();
    data.subtitle.clear();
    const kestrova::FigureLayout layout =
        kestrova::layoutFigure(data, reportFigureWidth, reportFigureHeight);
    // The figure is laid out at the page's fixed 1000 by 625 size, whatever size the run asked for
    // its own figure.
    return kestrova::svgDocument(layout, "", false);
}

}  // namespace

kestrova::FigureData figureData(const BatchReport& r, bool linear) {
    kestrova::FigureData data;
    data.title = title(r);
    data.subtitle = subtitle(r);
    data.logTime = !linear;
    // Key sizes use a log axis only when they were spaced at equal ratios.
    data.logKeys = r.spacing == kestrova::Spacing::geometric;
    const bool ranges = hasRanges(r);
    if (ranges) {
        data.bandLabel = std::string("min") + enDash + "max of " +
                         std::to_string(r.measured.batches) + " batches";
    }
    const std::vector<int>& sizes = r.measured.sizes;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        kestrova::FigureSeries s;
        s.name = displayName(r.routines[i]);
        s.colour = colourOf(r, i);
        // Every series shares the same x values, the measured sizes in their stored order.
        s.x.assign(sizes.begin(), sizes.end());
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // Recorded nanoseconds become seconds. Low and high are filled only when ranges exist,
            // otherwise they stay empty.
            s.y.push_back(r.recorded(static_cast<int>(i), static_cast<int>(k)) / 1e9);
            if (ranges) {
                s.low.push_back(r.stats[i][k].min / 1e9);
                s.high.push_back(r.stats[i][k].max / 1e9);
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
    // Both figures come from one FigureData with only logTime flipped; linearFirst decides which
    // the page shows first.
    page.figureLog = reportSvg(figure);
    figure.logTime = false;
    page.figureLinear = reportSvg(figure);
    page.linearFirst = o.linear;
    for (const ReportRoutine& routine : r.routines)
        page.routines.push_back(displayName(routine));

    const bool ranges = hasRanges(r);
    for (std::size_t k = 0; k < r.measured.sizes.size(); ++k) {
        kestrova::ReportRow row;
        row.size = r.measured.sizes[k];
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            kestrova::ReportTime t;
            t.median = r.recorded(static_cast<int>(i), static_cast<int>(k)) / 1e9;
            if (ranges) {
                t.low = r.stats[i][k].min / 1e9;
                t.high = r.stats[i][k].max / 1e9;
                t.hasRange = true;
            }
            row.times.push_back(t);
            // Unlike the CSV, every routine gets a count entry here, plug-ins included, so counts
            // stay aligned with times by position.
            if (r.counts) row.counts.push_back(static_cast<double>(r.measured.points[i][k].count));
        }
        page.rows.push_back(std::move(row));
    }
    const std::string sorts = sortCount(r.inputs.iterations);
    page.timesNote = ranges ? "Each cell: the median of " + std::to_string(r.measured.batches) +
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

    for (std::size_t i = 0; i < r.routines.size(); ++i)
        page.verdicts.push_back(verdict(displayName(r.routines[i]), r.timeFits[i]));
    if (r.counts) {
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            if (r.routines[i].index < 0) continue;
            page.verdicts.push_back(
                verdict(displayName(r.routines[i]) + "'s operation count", r.countFits[i]));
        }
    }
    // Three cases: no ranges measured, ranges that never overlap, or one line per overlapping pair
    // with its sizes.
    if (!r.careful) {
        page.overlaps.push_back(
            "This run measured one batch per point, so it has no ranges to compare. --careful "
            "measures several and names the sizes where two routines' ranges overlap.");
    } else if (r.overlaps.empty()) {
        page.overlaps.push_back(std::string("No two routines' min") + enDash +
                                "max ranges overlap at any size.");
    } else {
        for (const BatchReport::Overlap& overlap : r.overlaps) {
            // overlap.first and overlap.second are positions in r.routines.
            page.overlaps.push_back(displayName(r.routines[overlap.first]) + " and " +
                                    displayName(r.routines[overlap.second]) + " at " +
                                    sizeList(overlap.sizes) + " keys.");
        }
    }
    page.method = methodFacts(r);
    page.command = repeatCommand(r, o);
    page.readingNotes = kestrova::readingNotes(r.careful, r.measured.batches);
    page.generator = "Written by kestrova-batch " KESTROVA_VERSION ".";
    return page;
}

std::string repeatCommand(const BatchReport& r, const BatchOptions& o) {
    // The command as it was given, with the seed the run took; a file of 0.2 kept none, and then
    // its inputs and these outputs stand for it.
    if (!r.command.empty()) return r.command;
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
    // The seed is added only when the order uses one, as in the Keys fact.
    if (kestrova::orderUsesSeed(r.inputs.order))
        words.insert(words.end(), {"--seed", std::to_string(r.inputs.seed.value_or(0))});
    if (r.careful)
        words.insert(words.end(), {"--careful", "--batches", std::to_string(r.batchesAsked)});
    if (r.counts) words.push_back("--counts");
    const auto output = [&](const char* option, const std::string& path) {
        if (!path.empty()) words.insert(words.end(), {option, path});
    };
    output("--csv", o.csv);
    output("--json", o.json);
    output("--png", o.png);
    // --size applies only to the PNG and --figure-size only to the figure, so each is written only
    // with its output.
    if (!o.png.empty()) output("--size", o.size);
    output("--figure", o.figure);
    if (!o.figure.empty()) output("--figure-size", o.figureSize);
    output("--report", o.report);
    if (o.linear) words.push_back("--linear");
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + shellQuoted(word);
    return command;
}
