// Whole-or-nothing files: a temporary file beside the target, renamed over it at commit.
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace kestrova {

namespace {

// Temporary files not yet committed, for removal from a signal handler: fixed buffers, no
// allocation there.
constexpr int maxTemporaries = 8;
char temporaries[maxTemporaries][PATH_MAX];
volatile std::sig_atomic_t temporaryUsed[maxTemporaries];

// Written once, before any output is opened; read by open.
bool stdoutClosed = false;

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary file's name for `base`: ".BASE.XXXXXX", with BASE cut (at a character's start,
// for UTF-8 names) where the whole would pass the longest name the folder `dir` takes.
std::string temporaryName(std::string base, const std::string& dir) {
    const long longest = pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::size_t room = static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX) - 8;
    if (base.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    return "." + base + ".XXXXXX";
}

}  // namespace

bool followLinks(std::string& path, std::string& error) {
    for (int followed = 0; followed <= 40; ++followed) {
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length < 0 || length == static_cast<ssize_t>(sizeof link)) {
            error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string to(link, static_cast<std::size_t>(length));
        // A relative link is read from the folder that holds it.
        const std::size_t slash = path.rfind('/');
        path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
    error = "its links lead round in a loop";
    return false;
}

void OutputFile::standardOutputClosed() {
    stdoutClosed = true;
}

void OutputFile::removeAllTemporaries() {
    for (int i = 0; i < maxTemporaries; ++i) {
        if (temporaryUsed[i]) unlink(temporaries[i]);
    }
}

bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
        if (stdoutClosed) {
            error = "standard output was closed when the program started";
            return false;
        }
        open_ = true;
        return true;
    }
    target_ = path;
    if (!followLinks(target_, error)) return false;
    struct stat target {};
    if (stat(target_.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            error = "it is a folder";
            return false;
        }
        if (!S_ISREG(target.st_mode)) {
            // Without a reader a pipe would block the open until one came: refuse it instead.
            fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0 || fcntl(fd_, F_SETFL, 0) != 0) {
                error = errno == ENXIO ? "it is a pipe that nothing reads" : std::strerror(errno);
                return false;
            }
            inPlace_ = true;
            open_ = true;
            return true;
        }
        if (access(target_.c_str(), W_OK) != 0) {
            error = "it is not writable";
            return false;
        }
        char resolved[PATH_MAX];
        if (realpath(target_.c_str(), resolved) != nullptr) target_ = resolved;
        replaces_ = true;
        mode_ = target.st_mode & 07777;
        owner_ = target.st_uid;
        group_ = target.st_gid;
    } else if (errno != ENOENT) {
        // A name too long, a folder on the way that is not one or cannot be searched: the
        // rename at the end would fail the same way, after the run.
        error = std::strerror(errno);
        return false;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string dir = directoryOf(target_);
    const std::string pattern =
        (dir == "/" ? "" : dir) + "/" +
        temporaryName(slash == std::string::npos ? target_ : target_.substr(slash + 1), dir);
    if (pattern.size() >= PATH_MAX) {
        error = "the path is too long";
        return false;
    }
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
    // The replaced file's mode and owner, or readable like any file the user makes (mkstemp's
    // are private); then durable, then in place.
    if (replaces_) {
        // Owner first: a change of owner clears the set-ID bits, which the mode then restores.
        // Only root may give a file away; a member of the group may still keep the group.
        const bool ownerKept =
            fchown(fd_, owner_, group_) == 0 ||
            (fchown(fd_, static_cast<uid_t>(-1), group_) == 0 && owner_ == geteuid());
        fchmod(fd_, ownerKept ? mode_ : mode_ & 0777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    if (fsync(fd_) != 0 || close(fd_) != 0) {
        error = std::strerror(errno);
        fd_ = -1;
        return false;
    }
    fd_ = -1;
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

}  // namespace kestrova
