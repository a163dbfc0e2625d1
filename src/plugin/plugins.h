// Sort routines from shared libraries (--routine PATH.so): loading, the checks that refuse a
// library before any run, and the libraries' lifetime.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestrova {

// kestrova_sort's type (kestrova/routine.h): sorts keys[0, n) ascending in place.
using SortFunction = void (*)(double* keys, int n);

// What --routine asked for: a library, and the name to give its routine instead of its own
// (--routine PATH=NAME), or empty for kestrova_name's.
struct PluginChoice {
    std::string path;
    std::string name;
};

struct PluginRoutine {
    // The name given with --routine PATH=NAME, kestrova_name's text, or defaultRoutineName(path);
    // always valid.
    std::string name;
    // kestrova_label's text, or the name (always the name given with --routine, since two builds
    // of one routine renamed apart would otherwise read the same)
    std::string label;
    std::string path;    // as --routine gave it
    std::string sha256;  // of the file that was loaded, 64 lowercase hex digits
    SortFunction sort;   // callable while the Plugins that loaded it lives
};

// The loaded plug-ins, in the order they were loaded. Owns the libraries: they are closed, last
// first, when this object ends, and with them every PluginRoutine::sort.
class Plugins {
public:
    Plugins() = default;
    ~Plugins();
    Plugins(const Plugins&) = delete;
    Plugins& operator=(const Plugins&) = delete;

    // Loads the library at `path` with dlopen (RTLD_NOW | RTLD_LOCAL) and adds its routine.
    // A path without a slash means the file in the current folder ("./" is put before it), never
    // one found in the system's library path. Empty on success; otherwise one line for a status-2
    // refusal, starting "--routine PATH", and nothing is added. Refused: a file that cannot be
    // found or is not a regular file, one without an ELF header, one that is no shared object (a
    // program, an object file) or is built for another processor, word size or byte order (its
    // ELF header says which), a file that cannot be read, a library dlopen cannot load (its reason
    // follows), one without kestrova_sort, a name that routineNameProblem refuses, a name that
    // clashes (routineNamesClash) with one of `builtinNames` or an earlier plug-in, and a file
    // already loaded, under any path (the same device and inode). The file is opened once: its
    // checks, its SHA-256 and the loading all read that one file. `name`, when not empty, is the
    // routine's name instead of kestrova_name's, under the same rules.
    std::string load(const std::string& path, const std::vector<std::string>& builtinNames,
                     const std::string& name = {});

    const std::vector<PluginRoutine>& routines() const { return routines_; }

    // A library another process loaded (each plug-in may be measured in a process of its own),
    // under the routine name it took: load refuses the same file and a clashing name as it
    // refuses those of a library loaded here.
    void loadedElsewhere(const std::string& path, const std::string& name);

private:
    // load's work: its message, or empty once the routine is added.
    std::string refusal(const std::string& path, const std::vector<std::string>& builtinNames,
                        const std::string& givenName);

    struct Library {
        void* handle;
        dev_t device;
        ino_t inode;
    };
    std::vector<PluginRoutine> routines_;
    std::vector<Library> libraries_;          // routines_[i] comes from libraries_[i]
    std::vector<std::string> loadedThrough_;  // the names dlopen was given, each once
    // Loaded by another process: the routine (its sort null) and the file.
    std::vector<PluginRoutine> elsewhere_;
    std::vector<Library> elsewhereFiles_;
};

// True when `text` is a SHA-256 as PluginRoutine::sha256 holds it: 64 lowercase hex digits.
bool isSha256Hex(const std::string& text);

// Loads each path in order into `plugins`; the first refusal ends the loading and is returned
// (empty when all loaded). The caller stops before any run when it is not empty.
std::string loadPlugins(const std::vector<std::string>& paths,
                        const std::vector<std::string>& builtinNames, Plugins& plugins);

}  // namespace kestrova
