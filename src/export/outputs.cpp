// The set of a run's outputs: opened before the work, each written whole or not at all after it.
#include "outputs.h"

#include <new>

#include "OffscreenGL.h"
#include "SortGraph.h"
#include "TextGenerator.h"
#include "output_formats.h"

namespace kestrova {

bool commitBytes(OutputFile& file, const std::string& bytes, std::string& problem) {
    std::string error;
    if (file.commit(bytes, error)) return true;
    problem = "cannot write " + file.path() + ": " + error;
    return false;
}

namespace {

// Empty when what a format needs is there; otherwise why it cannot be made.
std::string missing(const OutputChoice& choice) {
    const unsigned needs = choice.format->needs;
    if ((needs & needsOpenGL) != 0) {
        const OffscreenGL probe(choice.width, choice.height);
        if (!probe.ok()) return "no offscreen OpenGL context: " + probe.error();
    }
    if ((needs & needsFont) != 0)
        return TextGenerator::fontProblem(SortGraph::labelFont, SortGraph::labelHeight);
    return {};
}

// What a format's failure before any byte is.
const char* makes(const OutputChoice& choice) {
    return choice.format->picture == OutputPicture::none ? "write" : "draw";
}

}  // namespace

Outputs::Outputs(const OutputRequest& request) {
    for (const OutputChoice& choice : request.files) {
        auto entry = std::make_unique<Entry>();
        entry->choice = choice;
        entry->output = choice.format->make(choice, request);
        entries_.push_back(std::move(entry));
    }
}

Outputs::~Outputs() = default;

bool Outputs::open(std::string& problem) {
    for (const auto& entry : entries_) {
        std::string error;
        if (!entry->file.open(entry->choice.path, error)) {
            problem = "cannot write " + entry->choice.path + ": " + error;
            return false;
        }
    }
    for (const auto& entry : entries_) {
        const std::string why = missing(entry->choice);
        if (!why.empty()) {
            problem = std::string("cannot ") + makes(entry->choice) + " " + entry->choice.path +
                      ": " + why;
            return false;
        }
    }
    return true;
}

bool Outputs::write(const RunView& run, const WaitNotice& waiting,
                    const std::function<void(const std::string&)>& say) {
    bool written = true;
    for (const auto& entry : entries_) {
        std::string problem;
        // A pipe whose reader does not read makes the commit wait.
        const bool waits = entry->file.inPlace();
        if (waits && waiting) waiting(true);
        bool ok = false;
        try {
            ok = entry->output->write(run, entry->file, problem);
        } catch (const std::bad_alloc&) {
            // The text or the pixels of a long run can need more memory than the run left:
            // that file is lost, the other outputs stay.
            problem = std::string("cannot ") + makes(entry->choice) + " " + entry->choice.path +
                      ": out of memory";
        }
        if (waits && waiting) waiting(false);
        if (!ok) {
            say(problem);
            written = false;
        }
    }
    return written;
}

}  // namespace kestrova
