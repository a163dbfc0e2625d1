// Reading a saved run's file: a regular file, read without waiting, parsed as it is read.
#include "run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "json_reader.h"

namespace kestrova {

namespace {

// Why `entry` is no saved run to read; empty when it is one.
std::string notASavedRun(const struct stat& entry) {
    if (S_ISDIR(entry.st_mode)) return "it is a directory";
    if (S_ISFIFO(entry.st_mode)) return "it is a named pipe, not a regular file";
    if (!S_ISREG(entry.st_mode)) return "it is a device or a socket, not a regular file";
    return {};
}

}  // namespace

RunFileRead readSavedRun(const std::string& path, RunRecord& record, std::string& why) {
    struct stat entry {};
    why = stat(path.c_str(), &entry) != 0 ? std::strerror(errno) : notASavedRun(entry);
    // Opened without waiting, and looked at again: the name may lead elsewhere by now.
    const int fd = why.empty() ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (why.empty() && fd < 0) why = std::strerror(errno);
    if (why.empty()) why = fstat(fd, &entry) != 0 ? std::strerror(errno) : notASavedRun(entry);
    if (!why.empty()) {
        if (fd >= 0) close(fd);
        return RunFileRead::unreadable;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    int readError = 0;
    const TextSource source = [&](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t got = read(fd, buffer, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
            readError = errno;
            return 0;
        }
    };
    const bool isRun = readRecord(source, record, why);
    // A failed read ends the text early: the parser's complaint would be about the cut.
    if (readError != 0) {
        why = std::strerror(readError);
        return RunFileRead::unreadable;
    }
    return isRun ? RunFileRead::read : RunFileRead::notARun;
}

}  // namespace kestrova
