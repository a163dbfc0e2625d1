// Plug-in routines loaded with dlopen: the checks that refuse a library, and its lifetime.
#include "plugins.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "kestrova/routine.h"
#include "routine.h"
#include "routine_name.h"

namespace kestrova {

namespace {

using NameFunction = const char* (*)();
static_assert(std::is_same<SortFunction, decltype(&kestrova_sort)>::value &&
                  std::is_same<NameFunction, decltype(&kestrova_name)>::value,
              "the loader calls the functions as kestrova/routine.h declares them");

// What every name refusal ends with: the rule and the way out.
const char* const nameAdvice =
    " (names differing only in letter case, '_', '-' or '.' clash; kestrova_name or --routine "
    "PATH=NAME sets the name)";

// The library's own reason, without the path that dlerror puts in front of it: the message
// names the path already.
std::string dlopenReason(const std::string& loadPath) {
    const char* text = dlerror();
    std::string reason = text ? text : "unknown reason";
    const std::string prefix = loadPath + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return reason;
}

// dlsym's result as a function pointer. POSIX guarantees that the conversion works; C++ calls it
// conditionally supported, and memcpy says it without a cast between object and function.
template <typename Function>
Function symbol(void* handle, const char* name) {
    void* address = dlsym(handle, name);
    Function f = nullptr;
    static_assert(sizeof f == sizeof address, "function and object pointers differ in size");
    std::memcpy(&f, &address, sizeof f);
    return f;
}

// Closes a library unless it is kept.
class OpenLibrary {
public:
    explicit OpenLibrary(void* handle) : handle_(handle) {}
    ~OpenLibrary() {
        if (handle_) dlclose(handle_);
    }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    void* get() const { return handle_; }
    void* keep() {
        void* h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    void* handle_;
};

// The processors a library may be built for, by their ELF machine number.
struct Machine {
    int number;
    const char* name;
};
constexpr Machine machines[] = {
    {EM_X86_64, "x86-64"}, {EM_AARCH64, "AArch64"},  {EM_386, "i386"},         {EM_ARM, "ARM"},
    {EM_RISCV, "RISC-V"},  {EM_PPC64, "PowerPC 64"}, {EM_PPC, "PowerPC"},      {EM_S390, "IBM Z"},
    {EM_MIPS, "MIPS"},     {258, "LoongArch"},       {EM_SPARCV9, "SPARC V9"}, {EM_SPARC, "SPARC"},
    {EM_IA_64, "IA-64"},   {EM_PARISC, "PA-RISC"},   {EM_SH, "SuperH"},        {EM_68K, "m68k"},
    {0x9026, "Alpha"},
};

// This program's own processor, word size and byte order, as its compiler built it.
#if defined(__x86_64__)
constexpr int hostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int hostMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int hostMachine = EM_386;
#elif defined(__arm__)
constexpr int hostMachine = EM_ARM;
#elif defined(__riscv)
constexpr int hostMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr int hostMachine = EM_PPC64;
#elif defined(__powerpc__)
constexpr int hostMachine = EM_PPC;
#elif defined(__s390__)
constexpr int hostMachine = EM_S390;
#elif defined(__loongarch__)
constexpr int hostMachine = 258;
#elif defined(__mips__)
constexpr int hostMachine = EM_MIPS;
#else
constexpr int hostMachine = -1;  // unknown here: dlopen alone judges the processor
#endif
constexpr unsigned char hostClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char hostData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

std::string machineName(int number) {
    for (const Machine& m : machines) {
        if (m.number == number) return m.name;
    }
    return "machine number " + std::to_string(number);
}

// Why the file open at `fd` is no shared library this program can load, from its ELF header;
// empty when it may be one. dlopen reads the same header, but says "No such file or directory"
// for a library built for another processor and "invalid ELF header" for any other file.
std::string elfProblem(int fd) {
    unsigned char header[20];
    const ssize_t got = pread(fd, header, sizeof header, 0);
    if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, ELFMAG, SELFMAG) != 0)
        return " is not a shared library: it has no ELF header";
    const unsigned char elfClass = header[EI_CLASS], data = header[EI_DATA];
    if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) ||
        (data != ELFDATA2LSB && data != ELFDATA2MSB))
        return " is not a shared library: its ELF header is damaged";
    // e_type and e_machine follow e_ident, in the file's byte order.
    const auto half = [&](int at) {
        return data == ELFDATA2LSB ? header[at] | header[at + 1] << 8
                                   : header[at] << 8 | header[at + 1];
    };
    const int type = half(EI_NIDENT), machine = half(EI_NIDENT + 2);
    const std::string bits = elfClass == ELFCLASS64 ? "64-bit" : "32-bit";
    const std::string hostBits = hostClass == ELFCLASS64 ? "64-bit" : "32-bit";
    if (hostMachine >= 0 && machine != hostMachine) {
        return " is built for " + machineName(machine) + " (" + bits + "), not for this " +
               machineName(hostMachine) + " processor";
    }
    if (elfClass != hostClass) {
        return " is a " + bits + " library, and this program is " + hostBits + ": build it for " +
               hostBits;
    }
    if (data != hostData) {
        return std::string(" is built ") + (data == ELFDATA2MSB ? "big" : "little") +
               "-endian, and this processor is " + (hostData == ELFDATA2MSB ? "big" : "little") +
               "-endian";
    }
    if (type == ET_EXEC) return " is a program, not a shared library: build it with -shared";
    if (type == ET_REL) return " is an object file, not a shared library: link it with -shared";
    if (type == ET_CORE) return " is a core dump, not a shared library";
    if (type != ET_DYN) return " is not a shared library: its ELF type is " + std::to_string(type);
    return "";
}

// The SHA-256 of the whole file open at `fd`, in lowercase hex; empty when it cannot be read.
std::string sha256Hex(int fd) {
    sha256_ctx context;
    sha256_init(&context);
    unsigned char block[64 * 1024];
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(fd, block, sizeof block, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return "";
        if (got == 0) break;
        sha256_update(&context, static_cast<std::size_t>(got), block);
        at += got;
    }
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    std::string hex;
    for (unsigned char byte : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

// Closes a descriptor when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A message on one line whatever the path or the library's text hold: control characters as '?'.
std::string oneLine(std::string message) {
    for (char& c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return message;
}

}  // namespace

Plugins::~Plugins() {
    for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it)
        dlclose(it->handle);
}

void Plugins::loadedElsewhere(const std::string& path, const std::string& name) {
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    struct stat file {};
    if (stat(loadPath.c_str(), &file) != 0) file = {};
    elsewhere_.push_back({name, name, path, {}, nullptr});
    elsewhereFiles_.push_back({nullptr, file.st_dev, file.st_ino});
}

std::string Plugins::load(const std::string& path, const std::vector<std::string>& builtinNames,
                          const std::string& name) {
    return oneLine(refusal(path, builtinNames, name));
}

std::string Plugins::refusal(const std::string& path, const std::vector<std::string>& builtinNames,
                             const std::string& givenName) {
    const std::string head = "--routine " + path;
    // dlopen looks a name without a slash up in the library path (LD_LIBRARY_PATH, the system's
    // folders): a user who names libheap_sort.so means the file here.
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;

    // The file is opened once, and everything after reads that one: its checks, its hash and
    // dlopen (through /proc/self/fd), so a library put in its place meanwhile is neither
    // hashed nor loaded. O_NONBLOCK: a FIFO at the path must not hold the open.
    const OpenFile fd(open(loadPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return head + ": " + std::strerror(errno);
    struct stat file;
    if (fstat(fd.get(), &file) != 0) return head + ": " + std::strerror(errno);
    if (S_ISDIR(file.st_mode)) return head + " is a directory";
    if (!S_ISREG(file.st_mode)) return head + " is not a regular file";
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        if (libraries_[i].device == file.st_dev && libraries_[i].inode == file.st_ino)
            return head + " is the library loaded already by --routine " + routines_[i].path;
    }
    for (std::size_t i = 0; i < elsewhereFiles_.size(); ++i) {
        if (elsewhereFiles_[i].device == file.st_dev && elsewhereFiles_[i].inode == file.st_ino)
            return head + " is the library loaded already by --routine " + elsewhere_[i].path;
    }
    const std::string notLoadable = elfProblem(fd.get());
    if (!notLoadable.empty()) return head + notLoadable;
    std::string sha256 = sha256Hex(fd.get());
    if (sha256.empty()) return head + " cannot be read: " + std::strerror(errno);

    // Without /proc (a chroot, a container without it) the path is loaded again: the same file
    // unless it was replaced in the moment between. dlopen knows a library by the name it was
    // first given, and the descriptor's number is free again once this one is loaded: a name
    // used before is spelled anew ("/proc/self/fd/./3"), or the next library opened as 3 would
    // be taken for this one.
    std::string byDescriptor = "/proc/self/fd/";
    const std::string number = std::to_string(fd.get());
    while (std::find(loadedThrough_.begin(), loadedThrough_.end(), byDescriptor + number) !=
           loadedThrough_.end())
        byDescriptor += "./";
    byDescriptor += number;
    const bool throughDescriptor = access(byDescriptor.c_str(), F_OK) == 0;
    const std::string& opened = throughDescriptor ? byDescriptor : loadPath;
    dlerror();  // a reason left from an earlier call would read as this one's
    OpenLibrary library(dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library.get()) return head + " cannot be loaded: " + dlopenReason(opened);
    // Kept even if the library is refused below: one that cannot be unloaded keeps its name.
    if (throughDescriptor) loadedThrough_.push_back(byDescriptor);

    const auto sort = symbol<SortFunction>(library.get(), "kestrova_sort");
    if (!sort) {
        return head +
               " has no function kestrova_sort(double* keys, int n) to time"
               " (see kestrova/routine.h)";
    }

    // The user's name for it, where given: two builds of one routine can be timed side by side.
    std::string name = givenName;
    if (name.empty()) {
        if (const auto nameFunction = symbol<NameFunction>(library.get(), "kestrova_name")) {
            const char* text = nameFunction();
            if (!text) return head + ": kestrova_name returned a null pointer";
            // Read no further than a name may be long: the text is the library's, and a name
            // too long is refused anyway.
            name.assign(text, strnlen(text, maxRoutineNameLength + 1));
        } else {
            name = defaultRoutineName(path);
        }
    }
    const std::string problem = routineNameProblem(name);
    if (!problem.empty()) {
        return head + ": the routine's name \"" + printableName(name) + "\" " + problem + " (" +
               routineNameRule + "; kestrova_name or --routine PATH=NAME sets the name)";
    }
    for (const std::string& builtin : builtinNames) {
        if (routineNamesClash(name, builtin)) {
            return head + ": the routine's name \"" + name + "\" clashes with the built-in " +
                   builtin + nameAdvice;
        }
    }
    std::vector<const PluginRoutine*> others;
    for (const PluginRoutine& other : elsewhere_)
        others.push_back(&other);
    for (const PluginRoutine& other : routines_)
        others.push_back(&other);
    for (const PluginRoutine* o : others) {
        const PluginRoutine& other = *o;
        if (routineNamesClash(name, other.name)) {
            return head + ": the routine's name \"" + name + "\" clashes with \"" + other.name +
                   "\" of --routine " + other.path + nameAdvice;
        }
    }

    std::string label = name;
    const auto labelFunction = symbol<NameFunction>(library.get(), "kestrova_label");
    if (givenName.empty() && labelFunction) {
        const char* text = labelFunction();
        if (!text) return head + ": kestrova_label returned a null pointer";
        label.assign(text, strnlen(text, maxRoutineLabelBytes + 1));
        const std::string why = routineLabelProblem(label);
        if (!why.empty()) {
            return head + ": the routine's label \"" + printableName(label) + "\" " + why +
                   " (1 to 48 bytes of printable UTF-8)";
        }
    }

    // Room first: once the library is kept, no allocation may fail before it is recorded.
    routines_.reserve(routines_.size() + 1);
    libraries_.reserve(libraries_.size() + 1);
    routines_.push_back({std::move(name), std::move(label), path, std::move(sha256), sort});
    libraries_.push_back({library.keep(), file.st_dev, file.st_ino});
    return "";
}

bool isSha256Hex(const std::string& text) {
    if (text.size() != 2 * SHA256_DIGEST_SIZE) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string loadPlugins(const std::vector<std::string>& paths,
                        const std::vector<std::string>& builtinNames, Plugins& plugins) {
    for (const std::string& path : paths) {
        std::string refusal = plugins.load(path, builtinNames);
        if (!refusal.empty()) return refusal;
    }
    return "";
}

}  // namespace kestrova
