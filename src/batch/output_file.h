// Files that appear whole or not at all.
#pragma once

#include <string>

// A file that appears whole or not at all: written to a temporary file beside the target, then
// renamed over it. "-" stands for standard output, written at commit. The temporary file is made
// at open, so an unwritable place shows before any work starts; it is removed unless committed,
// also when a second interrupt ends the program at once (removeAllTemporaries). A link to a file
// is written through (the file it names is replaced, the link stays); a device or a pipe
// (/dev/null, /dev/stdout, a named pipe) is opened at open and written in place at commit, since
// renaming over it would replace it with a file.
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

    // Async-signal-safe: unlinks every temporary file not yet committed.
    static void removeAllTemporaries();

private:
    std::string path_;
    std::string target_;    // where the temporary file is renamed to: path_ with links resolved
    bool inPlace_ = false;  // a device or a pipe
    int fd_ = -1;
    int slot_ = -1;
    bool open_ = false;
};
