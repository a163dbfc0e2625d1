// --png: the graph window's plot of the five, drawn offscreen by the window's own code.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SortGraph.h"
#include "output_formats.h"
#include "picture.h"
#include "window_record.h"

namespace kestrova {

namespace {

// An image's PNG bytes, encoded into memory.
std::string pngBytes(const Image& image, std::string& error) {
    // open_memstream grows the buffer as writePng writes, and buffer and length are final only
    // after fclose, so the copy comes after it and the buffer is released with free. Failure gives
    // empty bytes and a reason in `error`.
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

class PngOutput : public Output {
public:
    PngOutput(const OutputChoice& picture, bool linear) : picture_(picture), linear_(linear) {}
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        // Null when the run cannot give the window's plot; the message puts that down to the five
        // routines.
        const std::unique_ptr<SortGraph> record = windowRecord(run.record);
        if (!record) {
            problem = "cannot draw " + file.path() + ": the graph window's plot needs the five";
            return false;
        }
        // The plot's time axis is logarithmic unless --linear was given.
        record->logScale = !linear_;
        Image image;
        std::string error;
        if (!renderGraph(*record, picture_.width, picture_.height, image, error)) {
            problem = "cannot draw " + file.path() + ": " + error;
            return false;
        }
        const std::string bytes = pngBytes(image, error);
        // pngBytes reports its failures as empty bytes.
        if (bytes.empty()) {
            problem = "cannot write " + file.path() + ": " + error;
            return false;
        }
        return commitBytes(file, bytes, problem);
    }

private:
    OutputChoice picture_;
    bool linear_;
};

}  // namespace

// Needs the font, OpenGL and the five routines, is sized like the window by --size and may go to
// standard output; takes holds toStdout alone, so it is neither repeatable nor written for
// --compare.
extern const OutputFormat pngFormat = {
    "--png",
    "the graph window's plot as PNG",
    "FILE",
    ".png",
    "Write the plot as PNG to FILE",
    needsFont | needsOpenGL | needsTheFive,
    OutputPicture::window,
    toStdout,
    {"--size", "--linear"},
    [](const OutputChoice& choice, const OutputRequest& request) -> std::unique_ptr<Output> {
        return std::make_unique<PngOutput>(choice, request.linear);
    }};

}  // namespace kestrova
