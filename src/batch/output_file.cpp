/*
 * Implements OutputFile with writing split from committing. open chooses the destination: standard
 * output, a device or pipe opened in place, or a hidden temporary beside the target. write can
 * then be called any number of times to append, and commit puts the result in place by closing, or
 * by fsync and rename. Uncommitted temporary paths sit in fixed file-scope slots so a signal
 * handler can unlink them without allocating.
 */
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Temporary files not yet committed, for removal from a signal handler: fixed buffers, no
// allocation there.
constexpr int maxTemporaries = 8;
char temporaries[maxTemporaries][PATH_MAX];
volatile std::sig_atomic_t temporaryUsed[maxTemporaries];

// "a.csv" gives ".", "/a.csv" gives "/" and "out/a.csv" gives "out".
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void OutputFile::removeAllTemporaries() {
    for (int i = 0; i < maxTemporaries; ++i) {
        if (temporaryUsed[i]) unlink(temporaries[i]);
    }
}

bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
        open_ = true;
        return true;
    }
    target_ = path;
    struct stat target {};
    if (stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            error = "it is a folder";
            return false;
        }
        if (!S_ISREG(target.st_mode)) {
            // Without a reader a pipe would block the open until one came: refuse it instead.
            fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0 || fcntl(fd_, F_SETFL, 0) != 0) {
                error = errno == ENXIO ? "it is a pipe that nothing reads" : std::strerror(errno);
                return false;
            }
            inPlace_ = true;
            open_ = true;
            return true;
        }
        if (access(path.c_str(), W_OK) != 0) {
            error = "it is not writable";
            return false;
        }
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) target_ = resolved;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string dir = directoryOf(target_);
    const std::string pattern = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    if (pattern.size() >= PATH_MAX) {
        error = "the path is too long";
        return false;
    }
    // Takes the first free slot, which limits the program to maxTemporaries (8) open temporaries.
    for (slot_ = 0; slot_ < maxTemporaries && temporaryUsed[slot_]; ++slot_) {
    }
    if (slot_ == maxTemporaries) {
        error = "too many output files";
        return false;
    }
    std::snprintf(temporaries[slot_], PATH_MAX, "%s", pattern.c_str());
    fd_ = mkstemp(temporaries[slot_]);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    temporaryUsed[slot_] = 1;
    open_ = true;
    return true;
}

// For "-", each piece is written and flushed to stdout at once. For other files, write is looped
// until every byte is out, retrying on EINTR and reporting ENOSPC for a zero-byte write. Nothing
// is in place until commit.
bool OutputFile::write(const std::string& content, std::string& error) {
    if (path_ == "-") {
        if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() ||
            std::fflush(stdout) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd_, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Standard output already holds every piece, so nothing is left to do for "-".
bool OutputFile::commit(std::string& error) {
    if (path_ == "-") return true;
    if (inPlace_) {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    // Readable like any file the user makes (mkstemp's are private), then durable, then in place.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    if (fsync(fd_) != 0 || close(fd_) != 0) {
        error = std::strerror(errno);
        fd_ = -1;
        return false;
    }
    fd_ = -1;
    // On failure the slot stays marked, so the destructor or removeAllTemporaries unlinks the
    // temporary.
    if (rename(temporaries[slot_], target_.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    temporaryUsed[slot_] = 0;
    return true;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (slot_ >= 0 && slot_ < maxTemporaries && temporaryUsed[slot_]) {
        unlink(temporaries[slot_]);
        temporaryUsed[slot_] = 0;
    }
}
