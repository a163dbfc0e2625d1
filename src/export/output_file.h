// Files that appear whole or not at all.
#pragma once

#include <sys/types.h>

#include <string>

namespace kestrova {

struct OutputTemporary;

// A file that appears whole or not at all: written to a file without a name (O_TMPFILE) in the
// target's folder, given a temporary name there at commit and renamed over the target, so that
// a program killed at any moment before the commit leaves nothing. Where the file system cannot
// make a file without a name, a named temporary file beside the target stands in for it. The
// folder is held open from the start, and the file is put where the folder is at commit, also when
// it was renamed meanwhile. "-" stands for standard output, written at commit. The temporary
// file is made at open, so an unwritable place shows before any work starts; a named one is
// removed unless committed, also when a signal ends the program at once (removeAllTemporaries). A
// replaced file keeps its permissions, and its owner where the user may give it. A link is written
// through, also when the file it names does not exist yet (the file it names is replaced or made,
// the link stays); links that lead round in a loop are refused. A device or a pipe (/dev/null, a
// named pipe) is opened at open and written in place at commit, since renaming over it would
// replace it with a file. A name of one of the program's descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N: descriptorNamed) is written through that descriptor, as "-" is: `>> log` appends
// to the log instead of replacing it, and a pipe (`| head`, `>(wc -c)`) gets the bytes. The
// temporary file's name is shortened where the target's name leaves no room for it, so any name the
// file system takes works.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& path, std::string& error);
    // Appends to what the file will hold; standard output gets it at once.
    bool write(const std::string& piece, std::string& error);
    // Puts what was written in place.
    bool commit(std::string& error);
    // write, then commit.
    bool commit(const std::string& content, std::string& error) {
        return write(content, error) && commit(error);
    }
    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }
    // Standard output, a descriptor, a device or a pipe: commit may wait for a reader.
    bool inPlace() const { return inPlace_ || path_ == "-"; }

    // Async-signal-safe: unlinks every temporary file not yet committed.
    static void removeAllTemporaries();
    // Called first in main, before any file is opened: the descriptors the program was given,
    // which alone may be written through by name (not one it opened itself, such as another
    // output's temporary file), and which of 0, 1 and 2 it found closed (bit n, as
    // reserveStandardDescriptors gives them to /dev/null). "-" and the names of a descriptor
    // that was closed are refused at open instead of losing the data they would carry. Without
    // this call every open descriptor may be named.
    static void programStarted(int closedStandardDescriptors);

private:
    bool openDescriptor(int descriptor, std::string& error);

    std::string path_;
    std::string target_;   // where the temporary file is renamed to: path_ with links resolved
    std::string name_;     // target_'s last part, in folder_
    std::string pattern_;  // the temporary file's name, its last 6 characters to be chosen
    int folder_ = -1;      // target_'s folder, held from open on
    OutputTemporary* temporary_ = nullptr;  // the named temporary file, while there is one
    bool replaces_ = false;  // target_ exists: its mode and owner go to the temporary file
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool inPlace_ = false;  // a descriptor, a device or a pipe
    int fd_ = -1;
    bool open_ = false;
};

// Follows the links that `path` names, one after the other, to the name that is no link: the file
// an OutputFile for `path` replaces or makes. False with a reason for links that lead round in a
// loop (or more of them than the kernel itself follows in one lookup, 40).
bool followLinks(std::string& path, std::string& error);

// The descriptor of this process that `path` names, directly or through links: /dev/stdout (1),
// /dev/stderr (2), /dev/stdin (0), /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and
// /proc/PID/fd/N with this process's PID. -1 for any other name. Followed as a file, such a name
// leads to the file behind the descriptor (which renaming over would replace) or to a pipe's
// "pipe:[...]", which is no file at all.
int descriptorNamed(const std::string& path);

}  // namespace kestrova
