// Reading a saved run's file: a regular file of bounded size, read without waiting.
#include "run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrova {

namespace {

// The largest saved run read: one takes kilobytes to a few megabytes, and the
// parsed text needs several times its size in memory.
constexpr std::size_t savedRunLimit = 64u << 20;
const char* const tooLarge = "it is larger than 64 MiB, more than a saved run holds";

// Why `entry` is no saved run to read; empty when it is one.
std::string notASavedRun(const struct stat& entry) {
    if (S_ISDIR(entry.st_mode)) return "it is a directory";
    if (S_ISFIFO(entry.st_mode)) return "it is a named pipe, not a regular file";
    if (!S_ISREG(entry.st_mode)) return "it is a device or a socket, not a regular file";
    if (static_cast<std::size_t>(entry.st_size) > savedRunLimit) return tooLarge;
    return {};
}

}  // namespace

bool readSavedRun(const std::string& path, std::string& text, std::string& why) {
    struct stat entry {};
    why = stat(path.c_str(), &entry) != 0 ? std::strerror(errno) : notASavedRun(entry);
    // Opened without waiting, and looked at again: the name may lead elsewhere by now.
    const int fd = why.empty() ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (why.empty() && fd < 0) why = std::strerror(errno);
    if (why.empty()) why = fstat(fd, &entry) != 0 ? std::strerror(errno) : notASavedRun(entry);
    char chunk[65536];
    while (why.empty()) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = std::strerror(errno);
        if (got <= 0) break;
        // The file may have grown since it was looked at.
        if (text.size() + static_cast<std::size_t>(got) > savedRunLimit) {
            why = tooLarge;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (fd >= 0) close(fd);
    return why.empty();
}

}  // namespace kestrova
