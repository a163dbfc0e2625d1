// What a run stands on: the memory it may take (the system's, the address space's, the
// cgroup's) and the console its lines go to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "console.h"
#include "memory.h"

namespace {

TEST(Console, AFailedWriteIsSaidOnceAndEndsTheProgressLines) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    kestrova::Console console(full);
    testing::internal::CaptureStderr();
    console.progress("\nSorting %d files:\n", 1000);
    console.progress("  Done with sort %d after %f seconds. \n", 0, 0.5);
    console.notice("Out of memory: the run stopped before it made a record.");
    const std::string said = testing::internal::GetCapturedStderr();
    std::fclose(full);
    EXPECT_TRUE(console.failed());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
}

// A name or a field quoted from a file reaches the terminal: it must not be able to set the
// window's title, clear the screen or start a line of its own, and ordinary text must survive.
TEST(Console, TerminalTextKeepsPrintableUtf8AndNeutralisesEveryControl) {
    struct Case {
        const char* name;
        std::string text, shown;
    };
    const Case cases[] = {
        {"plain ASCII", "mergeSort at 1000 keys", "mergeSort at 1000 keys"},
        {"accents, micro sign and dash", "r\xC3\xA9sum\xC3\xA9 1 \xC2\xB5s \xE2\x80\x93 2",
         "r\xC3\xA9sum\xC3\xA9 1 \xC2\xB5s \xE2\x80\x93 2"},
        {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"window title (OSC)", "\x1B]0;owned\x07x", "?]0;owned?x"},
        {"clear screen (CSI)", "\x1B[2J\x1B[H", "?[2J?[H"},
        {"newline, return, tab", "a\nb\rc\td", "a?b?c?d"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a?b?"},
        {"C1 CSI as UTF-8",
         "\xC2\x9B"
         "2J",
         "?2J"},
        {"C1 range ends at U+009F", "\xC2\x80\xC2\x9F\xC2\xA0", "??\xC2\xA0"},
        {"C1 CSI as a lone byte",
         "\x9B"
         "2J",
         "?2J"},
        {"a character cut short", "ab\xC3", "ab?"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrova::terminalText(c.text), c.shown);
    }
}

// The up-front refusal compares a run's estimate with the least of three limits; each reads
// infinity when it does not apply, so that the least is the one in force.
TEST(AvailableMemory, EachLimitGivesItsHeadroomOrInfinity) {
    constexpr double none = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double got, expected;
    };
    const Case cases[] = {
        {"MemAvailable in KiB",
         kestrova::memAvailableBytes("MemTotal:  2048 kB\nMemFree:  100 kB\n"
                                     "MemAvailable:    1024 kB\n"),
         1024.0 * 1024},
        {"no MemAvailable line", kestrova::memAvailableBytes("MemTotal: 2048 kB\n"), none},
        {"no meminfo", kestrova::memAvailableBytes(""), none},
        {"address space, unlimited", kestrova::addressSpaceHeadroom(none, 5e8), none},
        {"address space, headroom", kestrova::addressSpaceHeadroom(1e9, 3e8), 7e8},
        {"address space, overdrawn", kestrova::addressSpaceHeadroom(1e9, 2e9), 0.0},
        {"cgroup, no limit", kestrova::cgroupHeadroom("max\n", "123456\n"), none},
        {"cgroup, unreadable", kestrova::cgroupHeadroom("", ""), none},
        {"cgroup, headroom", kestrova::cgroupHeadroom("1073741824\n", "73741824\n"), 1e9},
        {"cgroup, overdrawn", kestrova::cgroupHeadroom("1000\n", "2000\n"), 0.0},
        {"cgroup v1, no limit", kestrova::cgroupHeadroom("9223372036854771712\n", "557776896\n"),
         none},
        {"cgroup v1, headroom", kestrova::cgroupHeadroom("1073741824\n", "73741824\n"), 1e9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name;
    }
}

// Which groups' limits bind the process: /proc/self/cgroup names its group in each hierarchy,
// /proc/self/mountinfo where each hierarchy is mounted and which group the mount shows at its
// root.
TEST(AvailableMemory, TheLimitsOfTheProcesssGroupAndEveryGroupAboveItAreRead) {
    using Files = std::vector<kestrova::CgroupMemoryFiles>;
    const auto v2 = [](const std::string& dir) {
        return kestrova::CgroupMemoryFiles{dir + "/memory.max", dir + "/memory.current"};
    };
    const auto v1 = [](const std::string& dir) {
        return kestrova::CgroupMemoryFiles{dir + "/memory.limit_in_bytes",
                                           dir + "/memory.usage_in_bytes"};
    };
    const std::string unified =
        "30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
    // systemd's hybrid layout: v1 controllers, v2 beside them under "unified".
    const std::string hybrid =
        "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
        "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
        "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
    struct Case {
        const char* name;
        std::string cgroups, mountinfo;
        Files expected;
    };
    const Case cases[] = {
        {"v2",
         "0::/user.slice/run\n",
         unified,
         {v2("/sys/fs/cgroup/user.slice/run"), v2("/sys/fs/cgroup/user.slice"),
          v2("/sys/fs/cgroup")}},
        {"v1 memory, v2 without controllers at its root",
         "4:memory:/api/job\n1:cpu:/\n0::/\n",
         hybrid,
         {v1("/sys/fs/cgroup/memory/api/job"), v1("/sys/fs/cgroup/memory/api"),
          v1("/sys/fs/cgroup/memory"), v2("/sys/fs/cgroup/unified")}},
        {"v1 memory mounted with other controllers",
         "3:cpu,memory:/a\n",
         "40 23 0:40 / /cg rw - cgroup cgroup rw,cpu,memory\n",
         {v1("/cg/a"), v1("/cg")}},
        {"a container that sees its own group at the mount's root",
         "0::/docker/abc\n",
         "30 23 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {v2("/sys/fs/cgroup")}},
        {"a mount point with a space in its name",
         "0::/\n",
         "30 23 0:26 / /mnt/cgroup\\040two rw - cgroup2 cgroup2 rw\n",
         {v2("/mnt/cgroup two")}},
        {"no memory controller in v1", "3:cpu:/a\n", hybrid, {}},
        {"nothing mounted", "0::/a\n", "", {}},
        {"no cgroup file", "", unified, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Files got = kestrova::cgroupMemoryFiles(c.cgroups, c.mountinfo);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].limit, c.expected[i].limit);
            EXPECT_EQ(got[i].usage, c.expected[i].usage);
        }
    }
}

}  // namespace
