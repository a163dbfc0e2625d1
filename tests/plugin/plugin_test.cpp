// Plug-in routines through the loader: the ones it loads sort right under their names, and the
// ones it refuses are refused with one line before any run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "check.h"
#include "folder.h"
#include "keys.h"
#include "plugins.h"
#include "routine.h"

namespace {

using kestrova::Plugins;

const std::vector<std::string> builtins = [] {
    std::vector<std::string> names;
    for (const kestrova::Routine& r : kestrova::builtinRoutines())
        names.push_back(r.name);
    return names;
}();

std::string fixture(const std::string& file) {
    return std::string(KESTROVA_FIXTURE_DIR) + "/lib" + file + ".so";
}

// Empty when `sort` sorts every key order at sizes around its edge cases; otherwise the first
// failure.
std::string sortsEveryOrder(kestrova::SortFunction sort) {
    for (kestrova::KeyOrder order : kestrova::allKeyOrders) {
        for (int n : {0, 1, 2, 3, 4, 7, 100, 1000, 4097}) {
            std::vector<double> keys(n);
            kestrova::fillKeys(order, keys.data(), n, 1000, 11);
            const std::vector<double> reference = kestrova::sortedReference(keys.data(), n);
            sort(keys.data(), n);
            const int wrong = kestrova::firstWrongPosition(reference.data(), keys.data(), n);
            if (wrong >= 0) {
                return std::string(kestrova::keyOrderName(order)) + " n " + std::to_string(n) +
                       " wrong at " + std::to_string(wrong);
            }
        }
    }
    return "";
}

// What coreutils' sha256sum says of the file at `path`: 64 hex digits, or empty.
std::string sha256sum(const std::string& path) {
    const std::string command = "sha256sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char digest[65] = {};
    const bool read = std::fscanf(pipe, "%64s", digest) == 1;
    pclose(pipe);
    return read ? digest : "";
}

TEST(PluginLoader, LoadsRoutinesThatSortUnderTheirNames) {
    struct Case {
        const char* name;
        std::string path;
        std::string routine;
    };
    const Case cases[] = {
        {"named by kestrova_name", fixture("good_sort"), "goodSort"},
        {"named by its file", fixture("nameless_sort"), "nameless_sort"},
        {"a name of 32 characters", fixture("longest_name"), "a2345678901234567890123456789012"},
        {"the heap sort example", KESTROVA_HEAP_SORT, "heapSort"},
        {"the program's own quick sort", KESTROVA_QUICK_SORT_PLUGIN, "quickSortPlugin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plugins plugins;
        ASSERT_EQ(plugins.load(c.path, builtins), "");
        ASSERT_EQ(plugins.routines().size(), 1u);
        const kestrova::PluginRoutine& routine = plugins.routines()[0];
        EXPECT_EQ(routine.name, c.routine);
        EXPECT_EQ(routine.path, c.path);
        // The file's own hash, as anyone can check it: the code that was timed.
        EXPECT_EQ(routine.sha256, sha256sum(c.path));
        EXPECT_TRUE(kestrova::isSha256Hex(routine.sha256)) << routine.sha256;
        EXPECT_EQ(sortsEveryOrder(routine.sort), "");
    }
}

// The run's check must catch what a plug-in gets wrong; the fixture keeps the result ascending.
TEST(PluginLoader, AWrongPluginIsCaughtByTheCheck) {
    Plugins plugins;
    ASSERT_EQ(plugins.load(fixture("wrong_sort"), builtins), "");
    std::vector<double> keys = {5, 3, 9, 1};
    const kestrova::KeyPrint print = kestrova::keyPrint(keys.data(), 4);
    const std::vector<double> reference = kestrova::sortedReference(keys.data(), 4);
    plugins.routines()[0].sort(keys.data(), 4);
    EXPECT_FALSE(kestrova::looksSorted(keys.data(), 4, print));
    EXPECT_EQ(kestrova::firstWrongPosition(reference.data(), keys.data(), 4), 0);
}

TEST(PluginLoader, RefusesWithOneLineBeforeAnyRun) {
    Folder folder;
    const std::string dir = folder.work();
    writeText(dir + "/libnotes.so",
              "Not a shared library: only text, in a file whose name ends in .so, longer than the "
              "header of a shared library, so that the loader reads it as one and refuses it.\n");
    writeText(dir + "/libempty.so", "");
    std::filesystem::create_symlink(fixture("good_sort"), dir + "/liblink.so");
    // Opened for reading with no writer, a FIFO would hold the loader for ever.
    ASSERT_EQ(mkfifo((dir + "/libpipe.so").c_str(), 0600), 0);
    const std::string viaDots = std::string(KESTROVA_FIXTURE_DIR) + "/../" +
                                std::filesystem::path(KESTROVA_FIXTURE_DIR).filename().string() +
                                "/libgood_sort.so";
    const char* const advice = "(names differing only in letter case, '_', '-' or '.' clash";
    struct Case {
        const char* name;
        std::vector<std::string> before;  // loaded first, all accepted
        std::string path;
        std::vector<std::string> parts;  // of the refusal
    };
    const Case cases[] = {
        {"missing", {}, dir + "/libnone.so", {"--routine " + dir + "/libnone.so: No such file"}},
        {"a newline in the path", {}, dir + "/lib\nnone.so", {"/lib?none.so: No such file"}},
        {"a directory", {}, dir, {"--routine " + dir + " is a directory"}},
        {"a device", {}, "/dev/null", {"--routine /dev/null is not a regular file"}},
        {"a FIFO", {}, dir + "/libpipe.so", {"libpipe.so is not a regular file"}},
        {"not a shared library",
         {},
         dir + "/libnotes.so",
         {"--routine " + dir + "/libnotes.so is not a shared library: it has no ELF header"}},
        {"an empty file", {}, dir + "/libempty.so", {"libempty.so is not a shared library"}},
        {"no kestrova_sort",
         {},
         fixture("no_sort"),
         {"libno_sort.so has no function kestrova_sort(double* keys, int n)"}},
        {"a null name", {}, fixture("null_name"), {"kestrova_name returned a null pointer"}},
        {"an empty name", {}, fixture("empty_name"), {"name \"\" is empty"}},
        {"a comma", {}, fixture("comma_name"), {"name \"bad,name\" contains ','"}},
        {"a quote", {}, fixture("quote_name"), {"name \"bad\"name\" contains '\"'"}},
        {"a space", {}, fixture("space_name"), {"name \"heap sort\" contains a space"}},
        {"a tab, shown as ?", {}, fixture("control_name"), {"\"tab?sort\" contains byte 0x09"}},
        {"a terminal escape in the label",
         {},
         fixture("control_label"),
         {"label \"Heap?]0;x?Sort\" contains a control character"}},
        {"a label too long", {}, fixture("long_label"), {"label \"A label of fifty bytes"}},
        {"a leading dash",
         {},
         fixture("dash_name"),
         {"\"-sort\" does not start with a letter or a digit"}},
        {"too long", {}, fixture("long_name"), {"is longer than 32 characters"}},
        {"a built-in's name",
         {},
         fixture("builtin_name"),
         {"name \"quick_sort\" clashes with the built-in quickSort", advice}},
        {"another plug-in's name",
         {fixture("twin_a")},
         fixture("twin_b"),
         {"--routine " + fixture("twin_b") +
              ": the routine's name \"Twin-Sort\" clashes with \"twinSort\" of --routine " +
              fixture("twin_a"),
          advice}},
        {"the same path twice",
         {fixture("good_sort")},
         fixture("good_sort"),
         {"is the library loaded already by --routine " + fixture("good_sort")}},
        {"the same file by another path",
         {fixture("good_sort")},
         viaDots,
         {"--routine " + viaDots + " is the library loaded already"}},
        {"the same file through a link",
         {fixture("good_sort")},
         dir + "/liblink.so",
         {"liblink.so is the library loaded already"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plugins plugins;
        for (const std::string& path : c.before)
            ASSERT_EQ(plugins.load(path, builtins), "");
        const std::string refusal = plugins.load(c.path, builtins);
        for (const std::string& part : c.parts)
            EXPECT_NE(refusal.find(part), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(plugins.routines().size(), c.before.size()) << "nothing added";
    }
}

// The first bytes of an ELF file: e_ident, then e_type, e_machine and e_version in its byte order,
// padded to the 64 bytes of a 64-bit header.
std::string elfHeader(unsigned char elfClass, unsigned char data, int type, int machine) {
    std::string h = {'\x7f', 'E', 'L', 'F', static_cast<char>(elfClass), static_cast<char>(data),
                     1};
    h.resize(16, '\0');
    for (const int value : {type, machine, 1}) {
        const char low = static_cast<char>(value & 0xff), high = static_cast<char>(value >> 8);
        h += data == 1 ? std::string{low, high} : std::string{high, low};
    }
    h.resize(64, '\0');
    return h;
}

// dlopen says "No such file or directory" of a library built for another processor: the loader
// reads the header first and says what the library is built for.
TEST(PluginLoader, ALibraryForAnotherProcessorOrWordSizeIsNamedAsSuch) {
#if defined(__x86_64__)
    const int host = 62, foreign = 183;
    const std::string hostName = "x86-64", foreignName = "AArch64";
#elif defined(__aarch64__)
    const int host = 183, foreign = 62;
    const std::string hostName = "AArch64", foreignName = "x86-64";
#else
    GTEST_SKIP() << "the cases name x86-64 and AArch64";
    const int host = 0, foreign = 0;
    const std::string hostName, foreignName;
#endif
    constexpr int dyn = 3, exec = 2, rel = 1;
    struct Case {
        const char* name;
        std::string header;
        std::string refusal;  // what follows "--routine PATH"
    };
    const Case cases[] = {
        {"another processor", elfHeader(2, 1, dyn, foreign),
         " is built for " + foreignName + " (64-bit), not for this " + hostName + " processor"},
        {"i386", elfHeader(1, 1, dyn, 3),
         " is built for i386 (32-bit), not for this " + hostName + " processor"},
        {"RISC-V", elfHeader(2, 1, dyn, 243),
         " is built for RISC-V (64-bit), not for this " + hostName + " processor"},
        {"another word size", elfHeader(1, 1, dyn, host),
         " is a 32-bit library, and this program is 64-bit: build it for 64-bit"},
        {"another byte order", elfHeader(2, 2, dyn, host),
         " is built big-endian, and this processor is little-endian"},
        {"a program", elfHeader(2, 1, exec, host),
         " is a program, not a shared library: build it with -shared"},
        {"an object file", elfHeader(2, 1, rel, host),
         " is an object file, not a shared library: link it with -shared"},
        {"a damaged header", elfHeader(7, 1, dyn, host),
         " is not a shared library: its ELF header is damaged"},
        {"a header cut short", elfHeader(2, 1, dyn, host).substr(0, 18),
         " is not a shared library: it has no ELF header"},
    };
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path("libcrafted.so");
        writeText(path, c.header);
        Plugins plugins;
        EXPECT_EQ(plugins.load(path, builtins), "--routine " + path + c.refusal);
        EXPECT_TRUE(plugins.routines().empty());
    }
}

TEST(PluginLoader, LoadingStopsAtTheFirstRefusal) {
    Plugins plugins;
    const std::string refusal = kestrova::loadPlugins(
        {fixture("good_sort"), fixture("no_sort"), fixture("twin_a")}, builtins, plugins);
    EXPECT_NE(refusal.find("libno_sort.so has no function"), std::string::npos) << refusal;
    ASSERT_EQ(plugins.routines().size(), 1u);
    EXPECT_EQ(plugins.routines()[0].name, "goodSort");
    EXPECT_EQ(kestrova::loadPlugins({fixture("twin_a"), KESTROVA_HEAP_SORT}, builtins, plugins),
              "");
    EXPECT_EQ(plugins.routines().size(), 3u);
}

// A bare file name is the file in the current folder, never a library found in the system's
// library path: dlopen("libc.so.6") alone would load the C library.
TEST(PluginLoader, ABareNameIsTheFileInTheCurrentFolder) {
    const std::string here = std::filesystem::current_path();
    Folder empty;
    struct Case {
        const char* name;
        std::string folder;
        const char* path;
        std::string refusal;  // part of it; empty: loads
    };
    const Case cases[] = {
        {"a plug-in here", KESTROVA_FIXTURE_DIR, "libgood_sort.so", ""},
        {"a system library's name", empty.work(), "libc.so.6",
         "--routine libc.so.6: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chdir(c.folder.c_str()), 0);
        Plugins plugins;
        const std::string refusal = plugins.load(c.path, builtins);
        ASSERT_EQ(chdir(here.c_str()), 0);
        if (c.refusal.empty()) {
            EXPECT_EQ(refusal, "");
            ASSERT_EQ(plugins.routines().size(), 1u);
            EXPECT_EQ(plugins.routines()[0].path, c.path);
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

}  // namespace
