// Whole-or-nothing files: a file without a name in the target's folder, named and renamed over the
// target at commit.
#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace kestrova {

// Named temporary files not yet in place, for removal from a signal handler. A list, not an
// array, so that any number of outputs can be open: a node is filled before it is linked in and
// is never freed, only marked unused and taken again, so the handler never reads freed memory.
// Each name is relative to the descriptor of its folder, which stays right when the folder is
// renamed during the run.
struct OutputTemporary {
    volatile std::sig_atomic_t used;
    int folder;
    char name[NAME_MAX + 1];
    OutputTemporary* next;
};

namespace {

using Temporary = OutputTemporary;
Temporary* volatile temporaries = nullptr;

// An unused node, or a new one at the head of the list.
Temporary* takeTemporary() {
    for (Temporary* t = temporaries; t != nullptr; t = t->next) {
        if (!t->used) return t;
    }
    Temporary* t = new Temporary{0, -1, {}, temporaries};
    temporaries = t;
    return t;
}

// A fresh name ".BASE.XXXXXX" made in `folder` by `make` (which creates it, or fails with EEXIST
// for a name taken); the node holds it from before it exists, so a signal that comes meanwhile
// removes it. Returns make's result; the node is released when make fails.
template <typename Make>
int makeNamed(Temporary* t, int folder, const std::string& pattern, Make make) {
    static unsigned long long state = 0;
    if (state == 0)
        state = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull ^
                static_cast<unsigned long long>(time(nullptr));
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(t->name, sizeof t->name, "%s", pattern.c_str());
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            t->name[i] = letters[state % (sizeof letters - 1)];
        }
        t->folder = folder;
        t->used = 1;
        const int result = make(t->name);
        if (result >= 0) return result;
        t->used = 0;
        if (errno != EEXIST) return result;
    }
    return -1;
}

// Written once by programStarted, before any output is opened; read by open.
int closedAtStart = 0;          // bit n: descriptor n (0 to 2) was closed
bool descriptorsKnown = false;  // `given` holds the descriptors the program was given
std::vector<int> given;         // sorted

// A descriptor as a message names it.
std::string descriptorWords(int descriptor) {
    const char* const standard[] = {"standard input", "standard output", "standard error"};
    return descriptor <= 2 ? standard[descriptor] : "descriptor " + std::to_string(descriptor);
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The descriptor that `path` names without following it: an entry of this process's
// /proc/PID/fd (or of one of its threads', /proc/PID/task/TID/fd), however the folder is reached
// (/dev/fd, /proc/self/fd, /proc/thread-self/fd); -1 otherwise.
int descriptorEntry(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    char real[PATH_MAX];
    if (realpath(directoryOf(path).c_str(), real) == nullptr) return -1;
    const std::string folder = real;
    const std::string own = "/proc/" + std::to_string(getpid()) + "/";
    if (folder.compare(0, own.size(), own) != 0) return -1;
    const std::string rest = folder.substr(own.size());
    const bool thread = rest.size() > 8 && rest.compare(0, 5, "task/") == 0 &&
                        rest.compare(rest.size() - 3, 3, "/fd") == 0 &&
                        rest.find_first_not_of("0123456789", 5) == rest.size() - 3;
    if (rest != "fd" && !thread) return -1;
    return std::atoi(name.c_str());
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

enum class LinkStep { notALink, followed, unreadable };

// `path` made what its link points to, when it is a link; `error` is the errno of a link that
// cannot be read.
LinkStep followOneLink(std::string& path, int& error) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return LinkStep::notALink;
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof link)) {
        error = length < 0 ? errno : ENAMETOOLONG;
        return LinkStep::unreadable;
    }
    const std::string to(link, static_cast<std::size_t>(length));
    // A relative link is read from the folder that holds it.
    const std::size_t slash = path.rfind('/');
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    return LinkStep::followed;
}

}  // namespace

bool followLinks(std::string& path, std::string& error) {
    for (int followed = 0; followed <= 40; ++followed) {
        int number = 0;
        switch (followOneLink(path, number)) {
            case LinkStep::notALink:
                return true;
            case LinkStep::unreadable:
                error = std::strerror(number);
                return false;
            case LinkStep::followed:
                break;
        }
    }
    error = "its links lead round in a loop";
    return false;
}

int descriptorNamed(const std::string& path) {
    std::string at = path;
    for (int followed = 0; followed <= 40; ++followed) {
        const int descriptor = descriptorEntry(at);
        if (descriptor >= 0) return descriptor;
        int ignored = 0;
        if (followOneLink(at, ignored) != LinkStep::followed) return -1;
    }
    return -1;
}

void OutputFile::programStarted(int closedStandardDescriptors) {
    closedAtStart = closedStandardDescriptors;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return;  // unknown: every open descriptor may be named
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int descriptor = std::atoi(name.c_str());
        if (descriptor != own) given.push_back(descriptor);
    }
    closedir(dir);
    std::sort(given.begin(), given.end());
    descriptorsKnown = true;
}

bool OutputFile::openDescriptor(int descriptor, std::string& error) {
    const std::string which = descriptorWords(descriptor);
    if (descriptor <= 2 && (closedAtStart & (1 << descriptor)) != 0) {
        error = which + " was closed when the program started";
        return false;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0) {
        error = which + " is not open";
        return false;
    }
    // Another output's temporary file, say: written through, it would be corrupted.
    if (descriptorsKnown && !std::binary_search(given.begin(), given.end(), descriptor)) {
        error = which + " is one of the program's own files, not one it was given";
        return false;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        error = which + " is open for reading only";
        return false;
    }
    // A copy of its own, so that the commit's close leaves the descriptor to its owner.
    fd_ = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    inPlace_ = true;
    open_ = true;
    return true;
}

void OutputFile::removeAllTemporaries() {
    for (Temporary* t = temporaries; t != nullptr; t = t->next) {
        if (t->used) unlinkat(t->folder, t->name, 0);
    }
}

bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
        if ((closedAtStart & (1 << 1)) != 0) {
            error = "standard output was closed when the program started";
            return false;
        }
        open_ = true;
        return true;
    }
    const int descriptor = descriptorNamed(path);
    if (descriptor >= 0) return openDescriptor(descriptor, error);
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
    name_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // Held from now on: the file is put where the folder is at commit, also when it was renamed
    // meanwhile.
    folder_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    pattern_ = temporaryName(name_, dir);
    // A file without a name, that a killed program cannot leave behind; it is given one at
    // commit. File systems that cannot make one get a named temporary file instead.
    fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = std::strerror(errno);
        return false;
    }
    if (fd_ < 0) {
        temporary_ = takeTemporary();
        const int folder = folder_;
        fd_ = makeNamed(temporary_, folder_, pattern_, [folder](const char* name) {
            return openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
        if (fd_ < 0) {
            error = std::strerror(errno);
            temporary_ = nullptr;
            return false;
        }
    }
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
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor another program made non-blocking: wait until the reader takes more.
            pollfd ready{fd_, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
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
    if (fsync(fd_) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // A file without a name gets a temporary one in its folder, renamed over the target as a
    // named temporary file is: rename replaces at once, where a link to the target's own name
    // would fail on a file that exists.
    if (temporary_ == nullptr) {
        temporary_ = takeTemporary();
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        const int file = fd_, folder = folder_;
        const int linked = makeNamed(temporary_, folder_, pattern_, [&](const char* name) {
            // Without the capability that AT_EMPTY_PATH asks for, through the descriptor's
            // name in /proc, which any process may follow to its own files.
            if (linkat(file, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
            if (errno == EEXIST) return -1;
            return linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW);
        });
        if (linked < 0) {
            error = std::strerror(errno);
            temporary_ = nullptr;
            return false;
        }
    }
    if (close(fd_) != 0) {
        error = std::strerror(errno);
        fd_ = -1;
        return false;
    }
    fd_ = -1;
    if (renameat(folder_, temporary_->name, folder_, name_.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    temporary_->used = 0;
    temporary_ = nullptr;
    return true;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (temporary_ != nullptr && temporary_->used) {
        unlinkat(folder_, temporary_->name, 0);
        temporary_->used = 0;
    }
    if (folder_ >= 0) close(folder_);
}

}  // namespace kestrova
