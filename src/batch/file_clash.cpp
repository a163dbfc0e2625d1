// The files of a request that would meet: an output over an input, or two outputs in one file.
#include <filesystem>

#include "options.h"
#include "output_file.h"

namespace kestrova {

namespace {

// "./a.csv", "sub/../a.csv" and a link to a.csv are one file, also while a.csv does not exist.
// Empty when it cannot be resolved.
std::filesystem::path resolved(const std::string& name) {
    namespace fs = std::filesystem;
    std::string target = name, loop;
    if (!followLinks(target, loop)) target = name;
    std::error_code error;
    const fs::path place = fs::weakly_canonical(fs::absolute(target, error), error);
    return error ? fs::path() : place;
}

// True when two names reach one file. "-" (standard output) matches only itself.
bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return a == b;
    const std::filesystem::path pa = resolved(a), pb = resolved(b);
    return pa.empty() || pb.empty() ? a == b : pa == pb;
}

struct NamedFile {
    std::string option;  // "--csv"
    std::string path;
};

}  // namespace

std::string fileClash(const Request& request) {
    std::vector<NamedFile> outputs;
    const OutputRequest& o = request.outputs;
    const auto output = [&](const char* option, const std::string& path) {
        if (!path.empty()) outputs.push_back({option, path});
    };
    output("--csv", o.csv);
    output("--json", o.json);
    if (o.png) output("--png", o.png->path);
    for (const FigureRequest& figure : o.figures)
        output("--figure", figure.picture.path);
    output("--report", o.report);
    output("--save-keys", request.run.saveKeys);

    // An output written over what the run reads would destroy it, or be read half-made.
    std::vector<NamedFile> inputs;
    if (!request.replot.empty()) inputs.push_back({"the run that --replot reads", request.replot});
    if (!request.run.keys.empty()) inputs.push_back({"the keys that --keys reads", request.run.keys});
    for (const std::string& plugin : request.run.plugins)
        inputs.push_back({"the library that --routine " + plugin + " loads", plugin});
    for (const NamedFile& in : inputs) {
        for (const NamedFile& out : outputs) {
            if (out.path != "-" && sameFile(in.path, out.path))
                return out.option + " " + out.path + " would overwrite " + in.option + ".";
        }
    }
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            if (sameFile(outputs[a].path, outputs[b].path)) {
                return outputs[a].path == "-"
                           ? "only one output can go to standard output (-)."
                           : "two outputs name the same file, " + outputs[b].path + ".";
            }
        }
    }
    return {};
}

}  // namespace kestrova
