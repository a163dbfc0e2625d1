// The files of a request that would meet: an output over an input, or two outputs in one file.
#include <sys/stat.h>

#include <filesystem>

#include "options.h"
#include "output_file.h"
#include "output_formats.h"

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

// True when two names reach one file. Neither is written through a descriptor.
bool sameFile(const std::string& a, const std::string& b) {
    const std::filesystem::path pa = resolved(a), pb = resolved(b);
    return pa.empty() || pb.empty() ? a == b : pa == pb;
}

struct NamedFile {
    std::string option;  // "--csv"
    std::string path;
    int descriptor = -1;  // an output written through a descriptor: "-" is 1 (descriptorNamed)
};

// The regular file behind `f`: its descriptor's when it has one, else its name's (links
// followed). False for anything else, and for a name that does not exist yet.
bool regularFile(const NamedFile& f, struct stat& s) {
    return (f.descriptor >= 0 ? fstat(f.descriptor, &s) : stat(f.path.c_str(), &s)) == 0 &&
           S_ISREG(s.st_mode);
}

// True when an output reaches the very file an input is, whatever names the two go by: a
// descriptor the shell opened on a saved run (`1<>run.json`, `3>>b.json`) writes into it as
// surely as its name does.
bool sameIdentity(const NamedFile& in, const NamedFile& out) {
    struct stat si {};
    struct stat so {};
    return regularFile(in, si) && regularFile(out, so) && si.st_dev == so.st_dev &&
           si.st_ino == so.st_ino;
}

// True when two outputs, one of them written through a descriptor, reach one file: the same
// descriptor, or one regular file under two descriptors or a descriptor and a name. Two
// descriptors of one terminal or pipe each get their bytes in turn, as the shell's 2>&1 does.
bool sameOutput(const NamedFile& a, const NamedFile& b) {
    if (a.descriptor >= 0 && a.descriptor == b.descriptor) return true;
    struct stat sa {};
    struct stat sb {};
    return regularFile(a, sa) && regularFile(b, sb) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::string fileClash(const Request& request) {
    std::vector<NamedFile> outputs;
    const OutputRequest& o = request.outputs;
    const auto output = [&](const char* option, const std::string& path) {
        if (!path.empty())
            outputs.push_back({option, path, path == "-" ? 1 : descriptorNamed(path)});
    };
    for (const OutputChoice& file : o.files)
        output(file.format->option, file.path);
    output("--save-keys", request.run.saveKeys);

    // An output written over what the run reads would destroy it, or be read half-made.
    std::vector<NamedFile> inputs;
    if (!request.replot.empty()) inputs.push_back({"the run that --replot reads", request.replot});
    // --keys - reads standard input: a file the shell gave there is an input like any other.
    if (!request.run.keys.empty()) {
        const std::string& keys = request.run.keys;
        inputs.push_back(
            {"the keys that --keys reads", keys, keys == "-" ? 0 : descriptorNamed(keys)});
    }
    for (const PluginChoice& plugin : request.run.plugins)
        inputs.push_back({"the library that --routine " + plugin.path + " loads", plugin.path});
    for (const std::string& run : request.compare.files)
        inputs.push_back({"the run " + run + " that --compare reads", run});
    for (const NamedFile& in : inputs) {
        for (const NamedFile& out : outputs) {
            // By name, for the paths that resolve to one place; by identity, for a descriptor
            // on either side, which no name comparison can see through.
            const bool byName =
                in.descriptor < 0 && out.descriptor < 0 && sameFile(in.path, out.path);
            if (byName || sameIdentity(in, out))
                return out.option + " " + out.path + " would overwrite " + in.option + ".";
        }
    }
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            const NamedFile &first = outputs[a], &second = outputs[b];
            const bool through = first.descriptor >= 0 || second.descriptor >= 0;
            if (through ? !sameOutput(first, second) : !sameFile(first.path, second.path)) continue;
            if (first.descriptor == 1 && second.descriptor == 1)
                return "only one output can go to standard output (-, /dev/stdout).";
            if (first.descriptor >= 0 && first.descriptor == second.descriptor) {
                return "two outputs go to descriptor " + std::to_string(first.descriptor) + ", " +
                       first.path + " and " + second.path + ".";
            }
            return "two outputs name the same file, " + second.path + ".";
        }
    }
    return {};
}

}  // namespace kestrova
