// Files that appear whole or not at all.
#pragma once

#include <sys/types.h>

#include <string>

namespace kestrova {

// A file that appears whole or not at all: written to a temporary file beside the target, then
// renamed over it. "-" stands for standard output, written at commit. The temporary file is made
// at open, so an unwritable place shows before any work starts; it is removed unless committed,
// also when a signal ends the program at once (removeAllTemporaries). A replaced file keeps its
// permissions, and its owner where the user may give it. A link is written through, also when
// the file it names does not exist yet (the file it names is replaced or made, the link stays);
// links that lead round in a loop are refused. A device or a pipe (/dev/null, /dev/stdout, a
// named pipe) is opened at open and written in place at commit, since renaming over it would
// replace it with a file. The temporary file's name is shortened where the target's name leaves
// no room for it, so any name the file system takes works.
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
    // Standard output, a device or a pipe: commit may wait for a reader.
    bool inPlace() const { return inPlace_ || path_ == "-"; }

    // Async-signal-safe: unlinks every temporary file not yet committed.
    static void removeAllTemporaries();
    // Standard output was closed when the program started (and now leads to /dev/null): "-" is
    // refused at open instead of losing the data it would carry.
    static void standardOutputClosed();

private:
    std::string path_;
    std::string target_;     // where the temporary file is renamed to: path_ with links resolved
    bool replaces_ = false;  // target_ exists: its mode and owner go to the temporary file
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool inPlace_ = false;  // a device or a pipe
    int fd_ = -1;
    int slot_ = -1;
    bool open_ = false;
};

// Follows the links that `path` names, one after the other, to the name that is no link: the file
// an OutputFile for `path` replaces or makes. False with a reason for links that lead round in a
// loop (or more of them than the kernel itself follows in one lookup, 40).
bool followLinks(std::string& path, std::string& error);

}  // namespace kestrova
