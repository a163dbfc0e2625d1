// The set of a run's outputs: opened before the work, each written whole or not at all after it.
#include "outputs.h"

#include <new>

#include "writers.h"

namespace kestrova {

bool commitBytes(OutputFile& file, const std::string& bytes, std::string& problem) {
    std::string error;
    if (file.commit(bytes, error)) return true;
    problem = "cannot write " + file.path() + ": " + error;
    return false;
}

Outputs::Outputs(const OutputRequest& request) {
    const auto add = [&](const std::string& path, std::unique_ptr<Output> output) {
        auto entry = std::make_unique<Entry>();
        entry->path = path;
        entry->output = std::move(output);
        entries_.push_back(std::move(entry));
    };
    if (!request.csv.empty()) add(request.csv, csvOutput());
    if (!request.json.empty()) add(request.json, jsonOutput());
    if (request.png) add(request.png->path, pngOutput(*request.png, request.linear));
    for (const FigureRequest& figure : request.figures)
        add(figure.picture.path, figureOutput(figure));
    if (!request.report.empty()) add(request.report, reportOutput());
}

Outputs::~Outputs() = default;

bool Outputs::open(std::string& problem) {
    for (const auto& entry : entries_) {
        std::string error;
        if (!entry->file.open(entry->path, error)) {
            problem = "cannot write " + entry->path + ": " + error;
            return false;
        }
    }
    for (const auto& entry : entries_) {
        const std::string why = entry->output->problemBeforeWork();
        if (!why.empty()) {
            problem = "cannot draw " + entry->path + ": " + why;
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
            problem = std::string("cannot ") + entry->output->makes() + " " + entry->path +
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
