#include "batch.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "SortGraph.h"
#include "TextGenerator.h"
#include "analysis.h"
#include "csv.h"
#include "experiment.h"
#include "figures.h"
#include "json_reader.h"
#include "json_writer.h"
#include "key_file.h"
#include "measure.h"
#include "output_file.h"
#include "picture.h"
#include "plugins.h"
#include "run_file.h"
#include "signals.h"
#include "summary.h"

namespace {

// The largest key file --keys reads: 2^31 keys of 25 characters would be more than a run can
// hold anyway.
constexpr std::size_t keyFileLimit = std::size_t{1} << 34;

std::string pngBytes(const Image& image, std::string& error) {
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* memory = open_memstream(&buffer, &length);
    if (memory == nullptr) {
        error = std::strerror(errno);
        return {};
    }
    const bool ok = writePng(image, memory, error);
    std::fclose(memory);
    std::string bytes = ok ? std::string(buffer, length) : std::string();
    std::free(buffer);
    return bytes;
}

// A pipe whose reader does not read makes the commit wait: the first SIGINT or SIGTERM ends
// that wait (and the program) instead of asking for a stop that nothing would notice.
bool commit(OutputFile& file, const std::string& content, std::string& error) {
    if (!file.inPlace()) return file.commit(content, error);
    const StopScope waiting(false);
    return file.commit(content, error);
}

// Draws `sg` as the graph window would and writes it; false after saying why.
bool writePicture(SortGraph& sg, const BatchOptions& o, OutputFile& file) {
    int w = 0, h = 0;
    parseSize(o.size, w, h);
    sg.logScale = !o.linear;
    std::string bytes, error;
    // A large picture's pixels can need more memory than a long run left: that picture is lost,
    // the other outputs stay.
    try {
        Image image;
        if (!renderGraph(sg, w, h, image, error)) {
            usageLine("cannot draw " + file.path() + ": " + error);
            return false;
        }
        bytes = pngBytes(image, error);
    } catch (const std::bad_alloc&) {
        usageLine("cannot draw " + file.path() + ": out of memory");
        return false;
    }
    if (bytes.empty() || !commit(file, bytes, error)) {
        usageLine("cannot write " + file.path() + ": " + error);
        return false;
    }
    return true;
}

// Commits the CSV; false after saying why. The text of a long run can need more memory than the
// run left: that file is lost, the other outputs stay.
bool writeCsv(OutputFile& file, const BatchReport& report) {
    std::string error;
    try {
        if (commit(file, toCsv(report), error)) return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    usageLine("cannot write " + file.path() + ": " + error);
    return false;
}

// Streams the JSON into its file and commits it; false after saying why.
bool writeJsonFile(OutputFile& file, const BatchReport& report) {
    std::string error;
    try {
        // A pipe whose reader does not read makes the writes wait: see commit.
        const std::optional<StopScope> waiting =
            file.inPlace() ? std::optional<StopScope>(std::in_place, false) : std::nullopt;
        if (writeJson(report, [&](const std::string& piece) { return file.write(piece, error); }) &&
            file.commit(error))
            return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    usageLine("cannot write " + file.path() + ": " + error);
    return false;
}

// Draws the run's figure in the format its name asks for and writes it; false after saying why.
bool writeFigure(const BatchReport& report, const BatchOptions& o, OutputFile& file) {
    kestrova::FigureFormat format = kestrova::FigureFormat::svg;
    kestrova::figureFormatFor(o.figure, format);
    int w = 0, h = 0;
    parseSize(o.figureSize, w, h);
    std::string bytes, error;
    try {
        if (!kestrova::renderFigure(figureData(report, o.linear), format, w, h, bytes, error)) {
            usageLine("cannot draw " + file.path() + ": " + error);
            return false;
        }
    } catch (const std::bad_alloc&) {
        usageLine("cannot draw " + file.path() + ": out of memory");
        return false;
    }
    if (!commit(file, bytes, error)) {
        usageLine("cannot write " + file.path() + ": " + error);
        return false;
    }
    return true;
}

// Writes the run's HTML report; false after saying why.
bool writeReport(const BatchReport& report, const BatchOptions& o, OutputFile& file) {
    std::string error;
    try {
        if (commit(file, kestrova::reportHtml(reportPage(report, o)), error)) return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    usageLine("cannot write " + file.path() + ": " + error);
    return false;
}

bool openOutput(OutputFile& file, const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    if (file.open(path, error)) return true;
    usageLine("cannot write " + path + ": " + error);
    return false;
}

// The keys a run sorted, made again from its order and seed: the key file, or for an order made
// per size the largest size's keys, which says so.
bool writeKeys(OutputFile& file, const kestrova::MeasurePlan& plan,
               const std::vector<double>& givenKeys) {
    std::string error;
    try {
        const kestrova::RunInputs& in = plan.inputs;
        const int n = static_cast<int>(in.upper);
        std::vector<double> keys;
        if (plan.givenKeys != nullptr) {
            keys.assign(givenKeys.begin(), givenKeys.begin() + n);
        } else {
            keys.resize(static_cast<std::size_t>(n));
            kestrova::fillKeys(in.order, keys.data(), n, in.upper, *in.seed);
            if (kestrova::orderDependsOnLength(in.order)) {
                const std::vector<int> sizes =
                    kestrova::plannedSizes(plan.spacing, in.lower, in.upper, in.points);
                const int largest = sizes.empty() ? 0 : sizes.back();
                std::vector<double> own(static_cast<std::size_t>(largest));
                kestrova::fillSizeKeys(in.order, own.data(), largest, keys.data(), in.upper,
                                       *in.seed);
                keys = std::move(own);
                std::fprintf(stderr,
                             "%s keys are made per size: %s holds the largest size's, %d keys.\n",
                             kestrova::keyOrderName(in.order), file.path().c_str(), largest);
            }
        }
        if (commit(file, kestrova::formatKeys(keys.data(), static_cast<int>(keys.size())), error))
            return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    usageLine("cannot write " + file.path() + ": " + error);
    return false;
}

// The files a run or a replot writes, opened before the work so that an unwritable path shows
// at once.
struct Outputs {
    OutputFile csv, json, png, figure, html;

    bool open(const BatchOptions& o) {
        return openOutput(csv, o.csv) && openOutput(json, o.json) && openOutput(png, o.png) &&
               openOutput(figure, o.figure) && openOutput(html, o.report);
    }
    // Writes each file asked for; false when any could not be written (the others still are).
    bool write(const BatchReport& report, const BatchOptions& o) {
        bool written = true;
        if (csv.isOpen() && !writeCsv(csv, report)) written = false;
        if (json.isOpen() && !writeJsonFile(json, report)) written = false;
        if (png.isOpen()) {
            std::unique_ptr<SortGraph> record;
            try {
                record = windowRecord(report);
            } catch (const std::bad_alloc&) {
            }
            if (!record || !writePicture(*record, o, png)) written = false;
        }
        if (figure.isOpen() && !writeFigure(report, o, figure)) written = false;
        if (html.isOpen() && !writeReport(report, o, html)) written = false;
        return written;
    }
};

// A picture that cannot be drawn is known before the work, not after it.
bool picturesCanBeDrawn(const BatchOptions& o) {
    if (o.png.empty()) return true;
    int w = 0, h = 0;
    parseSize(o.size, w, h);
    const OffscreenGL probe(w, h);
    if (!probe.ok()) {
        usageLine("cannot draw " + o.png + ": no offscreen OpenGL context: " + probe.error());
        return false;
    }
    const std::string font =
        TextGenerator::fontProblem(SortGraph::labelFont, SortGraph::labelHeight);
    if (font.empty()) return true;
    usageLine("cannot draw " + o.png + ": " + font);
    return false;
}

// The control window's plot shows the five routines and nothing else.
bool pngFitsRoutines(const BatchOptions& o, const BatchReport& report) {
    if (o.png.empty() || report.hasTheFive()) return true;
    usageLine(
        "--png draws the control window's plot, which needs all five routines; this run "
        "has " +
        std::to_string(report.routines.size()) + " of them.");
    return false;
}

int replot(const BatchOptions& o) {
    std::string text;
    std::string why;
    if (!readSavedRun(o.replot, text, why)) {
        usageLine("cannot read " + o.replot + ": " + why);
        return batchUsage;
    }
    BatchReport report;
    std::string reason;
    if (!readReport(text, report, reason)) {
        usageLine(o.replot + " is not a run that kestrova-batch wrote: " + reason + ".");
        return batchUsage;
    }
    text = std::string();
    if (!pngFitsRoutines(o, report)) return batchUsage;
    Outputs files;
    if (!files.open(o) || !picturesCanBeDrawn(o)) return batchFailed;
    analyse(report);
    return files.write(report, o) ? batchDone : batchFailed;
}

// The names --routines lists, or all of them; false after saying why.
bool chooseRoutines(const std::string& list, const std::vector<kestrova::Routine>& all,
                    std::vector<kestrova::Routine>& chosen) {
    chosen.clear();
    if (list.empty()) {
        chosen = all;
        return true;
    }
    std::string known;
    for (const kestrova::Routine& r : all)
        known += (known.empty() ? "" : ", ") + r.name;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma - start);
        const auto at = std::find_if(all.begin(), all.end(),
                                     [&](const kestrova::Routine& r) { return r.name == name; });
        if (at == all.end()) {
            usageLine("--routines: \"" + name + "\" is no routine; the routines are " + known +
                      ".");
            return false;
        }
        if (std::any_of(chosen.begin(), chosen.end(),
                        [&](const kestrova::Routine& r) { return r.name == name; })) {
            usageLine("--routines names " + name + " twice.");
            return false;
        }
        chosen.push_back(*at);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

int runBatch(const BatchOptions& o) {
    if (!o.replot.empty()) return replot(o);

    kestrova::MeasurePlan plan;
    kestrova::RunInputs& in = plan.inputs;
    in.lower = o.lower;
    in.upper = o.upper;
    in.points = o.points;
    in.iterations = o.iterations;
    kestrova::keyOrderFromName(o.order, in.order);
    if (o.seedGiven) in.seed = static_cast<std::uint32_t>(o.seed);
    if (!kestrova::passesGuards(in)) {
        usageLine("--upper must be above --lower and --iterations at least 1.");
        return batchUsage;
    }
    plan.spacing =
        o.spacing == "geometric" ? kestrova::Spacing::geometric : kestrova::Spacing::linear;
    plan.careful = o.careful;
    plan.batches = o.careful ? o.batches : 1;
    plan.counts = o.counts;
    // Plug-ins join the five before anything runs: one that cannot be loaded, lacks its entry
    // point or takes a name already taken is refused now.
    kestrova::Plugins plugins;
    std::vector<std::string> builtinNames;
    std::vector<kestrova::Routine> all = kestrova::builtinRoutines();
    for (const kestrova::Routine& routine : all)
        builtinNames.push_back(routine.name);
    const std::string unloaded = kestrova::loadPlugins(o.plugins, builtinNames, plugins);
    if (!unloaded.empty()) {
        usageLine(unloaded);
        return batchUsage;
    }
    for (const kestrova::PluginRoutine& plugin : plugins.routines())
        all.push_back({plugin.name, -1, plugin.sort});
    if (!chooseRoutines(o.routines, all, plan.routines)) return batchUsage;

    // The user's keys: the sizes are their prefixes.
    std::vector<double> givenKeys;
    if (!o.keys.empty()) {
        const std::string refused = kestrova::readKeyFile(o.keys, keyFileLimit, givenKeys);
        if (!refused.empty()) {
            usageLine(refused);
            return batchUsage;
        }
        const double length = static_cast<double>(givenKeys.size());
        if (!o.upperGiven) in.upper = length;
        if (in.upper >= length + 1) {
            usageLine("--upper " + shortest(in.upper) + " is beyond the " +
                      std::to_string(givenKeys.size()) + " keys of " + o.keys + ".");
            return batchUsage;
        }
        if (!kestrova::passesGuards(in)) {
            usageLine("--upper must be above --lower; " + o.keys + " has " +
                      std::to_string(givenKeys.size()) + " keys.");
            return batchUsage;
        }
        plan.givenKeys = &givenKeys;
        if (o.careful) {
            std::fprintf(stderr,
                         "--careful with --keys: every repetition sorts a copy of the file's keys, "
                         "since fresh keys need an order to make them.\n");
        }
    }

    BatchReport report;
    report.spacing = plan.spacing;
    report.careful = plan.careful;
    report.batchesAsked = plan.batches;
    report.counts = plan.counts;
    report.keysFile = o.keys;
    for (const kestrova::Routine& routine : plan.routines)
        report.routines.push_back(reportRoutine(routine));
    if (!pngFitsRoutines(o, report)) return batchUsage;

    // The fields as the control window checks them; then the memory this run needs.
    const double infinite = std::numeric_limits<double>::infinity();
    std::string refusal =
        kestrova::runRefusal(in.lower, in.upper, in.points, in.iterations, infinite);
    if (refusal.empty()) {
        const double needed = kestrova::measureMemoryEstimate(
            plan, kestrova::plannedSizes(plan.spacing, in.lower, in.upper, in.points));
        const double available = kestrova::availableMemory();
        if (needed > available) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "This run needs about %.0f MiB of memory, but only %.0f MiB are "
                          "available.",
                          std::ceil(needed / 1048576.0), std::floor(available / 1048576.0));
            refusal = line;
        }
    }
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return batchUsage;
    }

    Outputs files;
    OutputFile keysOut;
    if (!files.open(o) || !openOutput(keysOut, o.saveKeys) || !picturesCanBeDrawn(o))
        return batchFailed;

    report.machine = readMachine();
    for (const std::string& warning : noiseWarnings(report.machine))
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (o.careful) {
        // Freed blocks stay with the allocator instead of going back to the system, so a
        // routine's copies and merge sort's halves reuse pages that are already mapped: no page
        // faults left over from an earlier turn inside a timed interval.
        report.mallocKeepsFreedMemory =
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, -1) == 1;
    }

    kestrova::Console console(stderr, !o.quiet);
    plan.progress = o.quiet ? nullptr : stderr;
    plan.progressBar = isatty(STDERR_FILENO) == 1;
    // From here on a first SIGINT or SIGTERM keeps what was measured: the run stops after the
    // sort in progress, and what is complete is written.
    const StopScope measuring(true);
    const kestrova::RunEnd end = kestrova::measure(plan, console, report.measured);
    report.inputs = plan.inputs;
    report.command = o.command;
    // Without --seed, the seed the run took is what repeats it.
    if (!o.seedGiven) report.command += " --seed " + std::to_string(plan.inputs.seed.value_or(0));
    if (end == kestrova::RunEnd::wrongResult) {
        usageLine(report.measured.wrongResult +
                  "; its times mean nothing, and nothing is written.");
        return batchFailed;
    }
    // Nothing complete: nothing to write.
    if (report.measured.sizes.empty() && end != kestrova::RunEnd::completed)
        return end == kestrova::RunEnd::interrupted ? stopStatus() : batchFailed;

    analyse(report);
    bool written = files.write(report, o);
    if (keysOut.isOpen() && !writeKeys(keysOut, plan, givenKeys)) written = false;
    for (const std::string& line : summaryLines(report))
        std::fprintf(stderr, "%s\n", line.c_str());

    // Also when the signal came after the last sort, while the files were written.
    if (stopStatus() != 0) return stopStatus();
    if (end == kestrova::RunEnd::outOfMemory || !written) return batchFailed;
    return batchDone;
}
