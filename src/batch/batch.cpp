#include "batch.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SortGraph.h"
#include "TextGenerator.h"
#include "analysis.h"
#include "csv.h"
#include "experiment.h"
#include "json_reader.h"
#include "json_writer.h"
#include "output_file.h"
#include "picture.h"
#include "signals.h"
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

// Commits the text `make` gives for the report; false after saying why. The text of a long run
// can need more memory than the run left: that file is lost, the other outputs stay.
bool writeText(OutputFile& file, std::string (*make)(const BatchReport&),
               const BatchReport& report) {
    std::string error;
    try {
        if (commit(file, make(report), error)) return true;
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

// The largest file --replot reads: a saved run takes kilobytes to a few megabytes, and the
// parsed text needs several times its size in memory.
constexpr std::size_t replotLimit = 64u << 20;
const char* const tooLarge = "it is larger than 64 MiB, more than a saved run holds";

// Why `entry` is no file --replot reads; empty when it is one.
std::string notASavedRun(const struct stat& entry) {
    if (S_ISDIR(entry.st_mode)) return "it is a directory";
    if (S_ISFIFO(entry.st_mode)) return "it is a named pipe, not a regular file";
    if (!S_ISREG(entry.st_mode)) return "it is a device or a socket, not a regular file";
    if (static_cast<std::size_t>(entry.st_size) > replotLimit) return tooLarge;
    return {};
}

// The text of the saved run --replot names; false after saying why. Only a regular file is
// read (opening a named pipe would wait for a writer, /dev/zero never ends), and at most
// replotLimit bytes of it.
bool readSavedRun(const std::string& path, std::string& text) {
    struct stat entry {};
    std::string why = stat(path.c_str(), &entry) != 0 ? std::strerror(errno) : notASavedRun(entry);
    // Opened without waiting, and looked at again: the name may lead elsewhere by now.
    const int fd = why.empty() ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (why.empty() && fd < 0) why = std::strerror(errno);
    if (why.empty()) why = fstat(fd, &entry) != 0 ? std::strerror(errno) : notASavedRun(entry);
    char chunk[65536];
    while (why.empty()) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = std::strerror(errno);
        if (got <= 0) break;
        // The file may have grown since it was looked at.
        if (text.size() + static_cast<std::size_t>(got) > replotLimit) {
            why = tooLarge;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (fd >= 0) close(fd);
    if (why.empty()) return true;
    usageLine("cannot read " + path + ": " + why);
    return false;
}

int replot(const BatchOptions& o) {
    std::string text;
    if (!readSavedRun(o.replot, text)) return batchUsage;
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

    OutputFile csv, json, png;
    if (!openOutput(csv, o.csv) || !openOutput(json, o.json) || !openOutput(png, o.png))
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
        const std::string font =
            TextGenerator::fontProblem(SortGraph::labelFont, SortGraph::labelHeight);
        if (!font.empty()) {
            usageLine("cannot draw " + o.png + ": " + font);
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
    // From here on a first SIGINT or SIGTERM keeps what was measured: the run stops after the
    // sort in progress, and its complete sizes are written.
    const StopScope measuring(true);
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
    for (const std::string& line : summaryLines(report))
        std::fprintf(stderr, "%s\n", line.c_str());

    // Also when the signal came after the last sort, while the files were written.
    if (stopStatus() != 0) return stopStatus();
    if (end == kestrova::RunEnd::outOfMemory || !written) return batchFailed;
    return batchDone;
}
