// The writers of the CSV, the JSON, the graph window's PNG, the figures and the report.
#include "writers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OffscreenGL.h"
#include "SortGraph.h"
#include "TextGenerator.h"
#include "comparison_view.h"
#include "csv.h"
#include "figure_data.h"
#include "json_writer.h"
#include "picture.h"
#include "report_data.h"
#include "window_record.h"

namespace kestrova {

namespace {

class CsvOutput : public Output {
public:
    // A comparison writes its own CSV; a single run writes its record.
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        return commitBytes(
            file, run.comparison != nullptr ? comparisonCsv(*run.comparison) : toCsv(run.record),
            problem);
    }
};

class JsonOutput : public Output {
public:
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        std::string error;
        // Comparison JSON is built whole, while a single run's JSON is streamed piece by piece.
        if (run.comparison != nullptr)
            return commitBytes(file, comparisonJson(*run.comparison), problem);
        // Commits only after every piece is written. A failure in either step leaves its text in
        // `error`, which becomes the problem.
        if (writeJson(run.record, run.analysis,
                      [&](const std::string& piece) { return file.write(piece, error); }) &&
            file.commit(error))
            return true;
        problem = "cannot write " + file.path() + ": " + error;
        return false;
    }
};

// An image's PNG bytes, encoded into memory.
std::string pngBytes(const Image& image, std::string& error) {
    // open_memstream grows a malloc'd buffer as the PNG is written. The buffer is freed here
    // whether or not encoding succeeded.
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* memory = open_memstream(&buffer, &length);
    if (memory == nullptr) {
        error = std::strerror(errno);
        return {};
    }
    const bool ok = writePng(image, memory, error);
    // The stream is closed before buffer and length are read, since open_memstream sets them on
    // flush or close.
    std::fclose(memory);
    std::string bytes = ok ? std::string(buffer, length) : std::string();
    std::free(buffer);
    return bytes;
}

class PngOutput : public Output {
public:
    PngOutput(const PictureRequest& picture, bool linear) : picture_(picture), linear_(linear) {}
    const char* makes() const override { return "draw"; }
    // Checks for an offscreen OpenGL context at the picture's size, and then the label font,
    // before any measuring work starts.
    std::string problemBeforeWork() const override {
        const OffscreenGL probe(picture_.width, picture_.height);
        if (!probe.ok()) return "no offscreen OpenGL context: " + probe.error();
        return TextGenerator::fontProblem(SortGraph::labelFont, SortGraph::labelHeight);
    }
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        const std::unique_ptr<SortGraph> record = windowRecord(run.record);
        // A null record fails the write with a message naming the five.
        if (!record) {
            problem = "cannot draw " + file.path() + ": the graph window's plot needs the five";
            return false;
        }
        // The plot is log-scaled unless linear was asked for.
        record->logScale = !linear_;
        Image image;
        std::string error;
        if (!renderGraph(*record, picture_.width, picture_.height, image, error)) {
            problem = "cannot draw " + file.path() + ": " + error;
            return false;
        }
        const std::string bytes = pngBytes(image, error);
        // An empty result is how pngBytes reports a failure; its reason is in `error`.
        if (bytes.empty()) {
            problem = "cannot write " + file.path() + ": " + error;
            return false;
        }
        return commitBytes(file, bytes, problem);
    }

private:
    PictureRequest picture_;
    bool linear_;
};

class FigureOutput : public Output {
public:
    explicit FigureOutput(const FigureRequest& figure) : figure_(figure) {}
    const char* makes() const override { return "draw"; }
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        std::string bytes, error;
        if (!renderFigure(figureOf(run), figure_.format, figure_.picture.width,
                          figure_.picture.height, bytes, error)) {
            problem = "cannot draw " + file.path() + ": " + error;
            return false;
        }
        return commitBytes(file, bytes, problem);
    }

private:
    // Runs compared: their ratios (or times overlaid); a run against one of its routines: the
    // ratio view; any other run: its times.
    FigureData figureOf(const RunView& run) const {
        // Chosen in order: a comparison first, then a run with a reference routine, then any other
        // run.
        if (run.comparison != nullptr)
            return comparisonFigure(*run.comparison, run.request, figure_.style);
        if (run.analysis.reference >= 0)
            return ratioFigureData(run.record, run.analysis, run.request, figure_.style);
        return figureData(run.record, run.analysis, run.request, figure_.style);
    }

    FigureRequest figure_;
};

class ReportOutput : public Output {
public:
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        const std::string page = run.comparison != nullptr
                                     ? comparisonHtml(comparisonPage(*run.comparison, run.request))
                                     : reportHtml(reportPage(run));
        return commitBytes(file, page, problem);
    }
};

}  // namespace

std::unique_ptr<Output> csvOutput() {
    return std::make_unique<CsvOutput>();
}
std::unique_ptr<Output> jsonOutput() {
    return std::make_unique<JsonOutput>();
}
// The picture request and the linear flag are stored and used on every write.
std::unique_ptr<Output> pngOutput(const PictureRequest& picture, bool linear) {
    return std::make_unique<PngOutput>(picture, linear);
}
std::unique_ptr<Output> figureOutput(const FigureRequest& figure) {
    return std::make_unique<FigureOutput>(figure);
}
std::unique_ptr<Output> reportOutput() {
    return std::make_unique<ReportOutput>();
}

}  // namespace kestrova
