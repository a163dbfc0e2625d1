#include "batch.h"

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SortGraph.h"
#include "analysis.h"
#include "csv.h"
#include "experiment.h"
#include "figures.h"
#include "json_reader.h"
#include "json_writer.h"
#include "output_file.h"
#include "picture.h"
#include "summary.h"

namespace {

kestrova::KeyOrder keyOrder(const std::string& name) {
    if (name == "ordered") return kestrova::KeyOrder::ordered;
    if (name == "reversed") return kestrova::KeyOrder::reversed;
    return kestrova::KeyOrder::random;
}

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
    if (bytes.empty() || !file.commit(bytes, error)) {
        usageLine("cannot write " + file.path() + ": " + error);
        return false;
    }
    return true;
}

// Commits the text `make` gives for the report; false after saying why. The text of a long run
// can need more memory than the run left: that file is lost, the other outputs stay.
bool writeText(OutputFile& file, std::string (*make)(const BatchReport&),
               const BatchReport& report) {
    std::string error;
    try {
        if (file.commit(make(report), error)) return true;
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
    if (!file.commit(bytes, error)) {
        usageLine("cannot write " + file.path() + ": " + error);
        return false;
    }
    return true;
}

// Writes the run's HTML report; false after saying why.
bool writeReport(const BatchReport& report, const BatchOptions& o, OutputFile& file) {
    std::string error;
    try {
        if (file.commit(kestrova::reportHtml(reportPage(report, o)), error)) return true;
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

int replot(const BatchOptions& o) {
    std::string text;
    std::FILE* in = std::fopen(o.replot.c_str(), "rb");
    if (in == nullptr) {
        usageLine("cannot read " + o.replot + ": " + std::strerror(errno));
        return batchUsage;
    }
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        text.append(chunk, got);
    std::fclose(in);
    std::string reason;
    std::unique_ptr<SortGraph> sg = recordFromJson(text, reason);
    if (!sg) {
        usageLine(o.replot + " is not a run that kestrova-batch wrote: " + reason + ".");
        return batchUsage;
    }
    OutputFile png;
    if (!openOutput(png, o.png)) return batchFailed;
    return writePicture(*sg, o, png) ? batchDone : batchFailed;
}

}  // namespace

int runBatch(const BatchOptions& o) {
    if (!o.replot.empty()) return replot(o);

    kestrova::RunInputs in;
    in.lower = o.lower;
    in.upper = o.upper;
    in.points = o.points;
    in.iterations = o.iterations;
    in.order = keyOrder(o.order);
    if (o.seedGiven) in.seed = static_cast<std::uint32_t>(o.seed);
    if (!kestrova::passesGuards(in)) {
        usageLine("--upper must be above --lower and --iterations at least 1.");
        return batchUsage;
    }
    const std::string refusal = kestrova::runRefusal(in.lower, in.upper, in.points, in.iterations,
                                                     kestrova::availableMemory());
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return batchUsage;
    }

    OutputFile csv, json, png, figure, html;
    if (!openOutput(csv, o.csv) || !openOutput(json, o.json) || !openOutput(png, o.png) ||
        !openOutput(figure, o.figure) || !openOutput(html, o.report))
        return batchFailed;
    if (!o.png.empty()) {
        // A picture that cannot be drawn is known now, not after the run.
        int w = 0, h = 0;
        parseSize(o.size, w, h);
        const OffscreenGL probe(w, h);
        if (!probe.ok()) {
            usageLine("cannot draw " + o.png + ": no offscreen OpenGL context: " + probe.error());
            return batchFailed;
        }
    }

    BatchReport report;
    report.machine = readMachine();
    for (const std::string& warning : noiseWarnings(report.machine))
        std::fprintf(stderr, "%s\n", warning.c_str());
    report.method.careful = o.careful;
    report.method.batches = o.careful ? o.batches : 1;
    report.method.counts = o.counts;
    if (o.careful) {
        // Freed blocks stay with the allocator instead of going back to the system, so a
        // routine's copies and merge sort's halves reuse pages that are already mapped: no page
        // faults left over from an earlier turn inside a timed interval.
        report.mallocKeepsFreedMemory =
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, -1) == 1;
    }

    kestrova::Console console(stderr, !o.quiet);
    kestrova::Experiment experiment(in, console, kestrova::shellGaps(), report.method);
    const kestrova::RunEnd end = experiment.perform();
    if (end == kestrova::RunEnd::refused) return batchUsage;
    std::unique_ptr<SortGraph> record = experiment.takeRecord();
    if (!record) return batchFailed;  // out of memory before anything was measured

    report.record = record.get();
    report.sizes = &experiment.measurements();
    report.inputs = experiment.inputs();
    analyse(report);

    bool written = true;
    if (csv.isOpen() && !writeText(csv, toCsv, report)) written = false;
    if (json.isOpen() && !writeText(json, toJson, report)) written = false;
    if (png.isOpen() && !writePicture(*record, o, png)) written = false;
    if (figure.isOpen() && !writeFigure(report, o, figure)) written = false;
    if (html.isOpen() && !writeReport(report, o, html)) written = false;
    for (const std::string& line : summaryLines(report))
        std::fprintf(stderr, "%s\n", line.c_str());

    if (end == kestrova::RunEnd::interrupted) return batchInterrupted;
    if (end == kestrova::RunEnd::outOfMemory || !written) return batchFailed;
    return batchDone;
}
