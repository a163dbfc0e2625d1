// Routines someone else wrote, measured in the worker process: whatever a plug-in does (crash,
// exit, overflow its stack, print, close descriptors, change the locale, write outside its keys,
// fork, sleep, never return), the outputs stay whole and right, or nothing is written and one
// line names the routine and the size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "key_source.h"
#include "keys.h"
#include "program.h"
#include "sizes.h"

namespace {

std::string hostile(const std::string& behaviour) {
    return std::string(KESTROVA_PLUGIN_DIR) + "/libhostile_" + behaviour + ".so";
}

using Args = std::vector<std::string>;

// Three sizes of a few keys: enough turns, quickly.
Args smallRun(const std::string& behaviour, Args more = {}) {
    Args args = {"--lower",
                 "10",
                 "--upper",
                 "30",
                 "--points",
                 "3",
                 "--iterations",
                 "2",
                 "--seed",
                 "4",
                 "--quiet",
                 "--routine",
                 hostile(behaviour),
                 "--routines",
                 behaviour + "Sort,quickSort"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Entries the program left in its folder that are no output asked for: temporary files.
std::vector<std::string> leftovers(const Folder& folder) {
    std::vector<std::string> left;
    for (const std::string& name : folder.names()) {
        if (name[0] == '.') left.push_back(name);
    }
    return left;
}

TEST(Worker, AFaultOfTheRoutineEndsTheRunWithOneLineThatNamesItAndNothingIsWritten) {
    struct Case {
        const char* name;
        Args args;
        std::string line;
        Launch launch;
    };
    // A megabyte of stack overflows at a depth of some ten thousand calls: quickly.
    Launch smallStack;
    smallStack.stack = 1u << 20;
    const Case cases[] = {
        {"a stack overflow",
         {"--lower", "199999", "--upper", "200000", "--points", "1", "--iterations", "1", "--order",
          "ordered", "--quiet", "--routine", hostile("deep"), "--routines", "deepSort"},
         "kestrova-batch: deepSort ended the worker with SIGSEGV while it sorted 199999 keys (a "
         "crash, or a stack overflow); nothing is written.",
         smallStack},
        {"exit(0)",
         smallRun("exit0"),
         "kestrova-batch: exit0Sort called exit(0) while it sorted 10 keys: a routine must "
         "return, not end the process; nothing is written.",
         {}},
        {"_exit(3)",
         smallRun("exit3"),
         "kestrova-batch: exit3Sort called exit(3) while it sorted 10 keys: a routine must "
         "return, not end the process; nothing is written.",
         {}},
        {"one key past the end",
         smallRun("past1"),
         "kestrova-batch: past1Sort wrote outside the 10 keys it was given: 1 key past the end "
         "of them; its times mean nothing, and nothing is written.",
         {}},
        {"two keys past the end",
         smallRun("past2"),
         "kestrova-batch: past2Sort wrote outside the 10 keys it was given: 2 keys past the end "
         "of them; its times mean nothing, and nothing is written.",
         {}},
        {"a crash in its constructor",
         smallRun("ctorcrash"),
         "kestrova-batch: --routine " + hostile("ctorcrash") +
             " ended the worker with SIGSEGV while it was loaded (in its constructors or "
             "kestrova_name) (a crash, or a stack overflow); nothing is written.",
         {}},
        {"a crash in kestrova_name",
         smallRun("namecrash"),
         "kestrova-batch: --routine " + hostile("namecrash") +
             " ended the worker with SIGSEGV while it was loaded (in its constructors or "
             "kestrova_name) (a crash, or a stack overflow); nothing is written.",
         {}},
        {"a turn that never ends",
         smallRun("spins", {"--turn-limit", "0.5"}),
         "kestrova-batch: spinsSort's turn at 10 keys lasted more than --turn-limit 0.5 s, and "
         "it was stopped; nothing is written.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* method : {"size by size", "careful"}) {
            SCOPED_TRACE(method);
            Folder folder;
            Args args = c.args;
            args.insert(args.end(), {"--csv", "t.csv", "--json", "t.json", "--figure", "t.svg"});
            if (std::string(method) == "careful")
                args.insert(args.end(), {"--careful", "--batches", "2"});
            const Outcome o = runProgram(folder, args, c.launch);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_EQ(countLines(o.err, c.line), 1) << o.err;
            EXPECT_EQ(countLines(o.err, "kestrova-batch: "), 1) << o.err;
            EXPECT_EQ(folder.names(), std::vector<std::string>{})
                << "nothing, not even a temporary";
            EXPECT_EQ(o.out, "");
        }
    }
}

// True once process `pid` is gone (or a zombie no one reaped yet, which holds nothing open),
// polled for half a minute at most.
bool processGone(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A thread a plug-in left crashes its cell whenever the scheduler runs it: inside the routine's
// turn or between its turns. Either way the cell is the routine's alone, so the line names it.
TEST(Worker, ACellThatDiesIsNamedByItsRoutineWhenEverItDies) {
    for (const char* method : {"size by size", "careful"}) {
        SCOPED_TRACE(method);
        Folder folder;
        Args args = smallRun("crashlater", {"--csv", "t.csv"});
        // One sort a turn: the crash comes after the first turn, or in the second at the latest.
        *(std::find(args.begin(), args.end(), "--iterations") + 1) = "1";
        if (std::string(method) == "careful")
            args.insert(args.end(), {"--careful", "--batches", "2"});
        const Outcome o = runProgram(folder, args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(
            countLines(o.err, "kestrova-batch: crashlaterSort ended the worker with SIGSEGV "), 1)
            << o.err;
        EXPECT_EQ(countLines(o.err, "kestrova-batch: "), 1) << o.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

// The process ids of `pid`'s children.
std::vector<pid_t> childrenOf(pid_t pid) {
    const std::string id = std::to_string(pid);
    std::vector<pid_t> children;
    for (const std::string& word :
         split(readText("/proc/" + id + "/task/" + id + "/children"), ' '))
        if (!word.empty()) children.push_back(static_cast<pid_t>(std::atoi(word.c_str())));
    return children;
}

// Every cell ends with the run, however it ends: stopped cells (the spinning plug-in's, while the
// others sort) as well as the one sorting, and with them whatever their groups hold.
TEST(Worker, AStopOrAnEndOfTheProgramEndsEveryCell) {
    struct Case {
        int number;
        const char* name;
        int status;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {SIGINT, "SIGINT: the complete sizes are kept", 130, {"t.csv"}},
        {SIGTERM, "SIGTERM: the same", 143, {"t.csv"}},
        {SIGHUP, "SIGHUP: ended at once", 129, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // Reversed keys keep the insertion sorts quadratic: long enough to stop on any machine.
        const Args args = {"--order",    "reversed",
                           "--lower",    "0",
                           "--upper",    "40000",
                           "--points",   "5",
                           "--seed",     "2",
                           "--routine",  hostile("leftover"),
                           "--routine",  std::string(KESTROVA_PLUGIN_DIR) + "/libgood_sort.so",
                           "--routines", "leftoverSort,goodSort,insertionSort",
                           "--csv",      "t.csv"};
        Program program(folder, args);
        // Size 0 is complete when the next one starts.
        ASSERT_TRUE(program.awaitStderr("Sorting", 2)) << readText(folder.stderrPath());
        const std::vector<pid_t> cells = childrenOf(program.pid());
        EXPECT_EQ(cells.size(), 3u) << "the five's cell and one for each plug-in";
        kill(program.pid(), c.number);
        EXPECT_EQ(program.wait(), c.status) << readText(folder.stderrPath());
        for (const pid_t cell : cells) {
            const bool gone = processGone(cell);
            if (!gone) kill(cell, SIGKILL);
            EXPECT_TRUE(gone) << "cell " << cell << " outlived the run";
        }
        EXPECT_EQ(folder.names(), c.files);
    }
}

// A plug-in finds the worker's pipe among its descriptors and writes well-formed messages into
// it: each is weighed against the plan before it reaches the record, and the first that no run
// could send ends the run with one line naming the routine that was running, nothing written.
TEST(Worker, AMessageNoRunCanSendEndsTheRunAndNamesWhoMayHaveWrittenIt) {
    struct Case {
        const char* behaviour;
        std::string what;
    };
    const Case cases[] = {
        {"forgeturn", "a turn of routine 100000 of 2"},
        {"forgesize", "a turn at size index 11 of 3"},
        {"forgeended", "the run's end after 0 of its "},
        // Well-formed and within the plan, but not the turn its cell was asked for.
        {"forgeother", "a turn of routine 1 at size index 0 in round 0 where routine 0's at size "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        for (const char* method : {"size by size", "careful"}) {
            SCOPED_TRACE(method);
            Folder folder;
            Args args = smallRun(c.behaviour, {"--csv", "t.csv", "--json", "t.json"});
            if (std::string(method) == "careful")
                args.insert(args.end(), {"--careful", "--batches", "2"});
            const Outcome o = runProgram(folder, args);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_EQ(countLines(o.err, "kestrova-batch: the worker sent " + c.what), 1) << o.err;
            EXPECT_EQ(
                countLines(o.err, ", which no run can send: routine " + std::string(c.behaviour) +
                                      "Sort may have written to it; nothing is written."),
                1)
                << o.err;
            EXPECT_EQ(countLines(o.err, "kestrova-batch: "), 1) << o.err;
            EXPECT_EQ(folder.names(), std::vector<std::string>{})
                << "nothing, not even a temporary";
        }
    }
}

// Names come from the worker too: one that the loader would have refused (a comma, which would
// add a column to the CSV's header and to none of its rows) ends the run before it starts.
TEST(Worker, APluginNameTheLoaderWouldRefuseEndsTheRun) {
    Folder folder;
    const Outcome o =
        runProgram(folder, {"--lower", "10", "--upper", "30", "--points", "3", "--seed", "4",
                            "--quiet", "--routine", hostile("forgehello"), "--csv", "t.csv"});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(
        countLines(o.err,
                   "kestrova-batch: the worker sent a plug-in name \"evil,name\", "
                   "which no run can send: --routine " +
                       hostile("forgehello") + " may have written to it; nothing is written."),
        1)
        << o.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// The worker's record of what it is doing is memory a plug-in can write: one that marks itself
// idle and never returns is still stopped, by the limit kept on kestrova-batch's own clock.
TEST(Worker, TheTurnLimitKeepsItsOwnClock) {
    for (const char* method : {"size by size", "careful"}) {
        SCOPED_TRACE(method);
        Folder folder;
        Args args = smallRun("idles", {"--turn-limit", "0.5", "--csv", "t.csv"});
        if (std::string(method) == "careful")
            args.insert(args.end(), {"--careful", "--batches", "2"});
        Program program(folder, args);
        ASSERT_TRUE(program.awaitEnd()) << "a routine that marked itself idle was never stopped";
        const std::string err = readText(folder.stderrPath());
        EXPECT_EQ(program.wait(), 1) << err;
        EXPECT_EQ(countLines(err,
                             "kestrova-batch: idlesSort's turn at 10 keys lasted more than "
                             "--turn-limit 0.5 s, and it was stopped; nothing is written."),
                  1)
            << err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

// A routine that never returns, without a turn limit: a stop is asked of the worker, which would
// stop after the sort in progress, that is never. It is given a few seconds and then ended.
TEST(Worker, AStopDoesNotWaitForARoutineThatNeverReturns) {
    Folder folder;
    Args args = smallRun("spins", {"--csv", "t.csv"});
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    // The progress line comes before the plug-in's cell is handed its turn; a stop asked for
    // then is honoured before the routine starts. The stop must come while it spins.
    const std::string spinning = folder.beside("spinning");
    Launch launch;
    launch.environment = {"KESTROVA_TEST_SPINNING=" + spinning};
    Program program(folder, args, launch);
    ASSERT_TRUE(program.awaitStderr("Sorting 10 files", 1)) << readText(folder.stderrPath());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (access(spinning.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(access(spinning.c_str(), F_OK), 0) << "the routine never started";
    ASSERT_TRUE(program.awaitHandler(SIGTERM));
    kill(program.pid(), SIGTERM);
    ASSERT_TRUE(program.awaitEnd()) << "a stop waited for a sort that never ends";
    const std::string err = readText(folder.stderrPath());
    EXPECT_EQ(program.wait(), 143) << err;
    EXPECT_EQ(countLines(err,
                         "kestrova-batch: the worker did not stop within 5 s of the "
                         "request, and it was ended; the run keeps what had arrived "
                         "complete."),
              1)
        << err;
    EXPECT_EQ(countLines(err, "Interrupted: the run stopped before any size was complete"), 1)
        << err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// A copy of the worker made with a raw clone() runs no fork handler and holds the pipe open after
// the worker ends: the worker's end is seen through its process, and every process of its group
// ends with it, so the run neither waits for the copy nor leaves it behind.
TEST(Worker, ACopyOfTheWorkerNeitherKeepsTheRunWaitingNorOutlivesIt) {
    struct Case {
        const char* behaviour;
        int status;
        std::string line;  // empty: none
    };
    const Case cases[] = {
        {"clonecrash", 1,
         "kestrova-batch: clonecrashSort ended the worker with SIGSEGV while it sorted 10 keys (a "
         "crash, or a stack overflow); nothing is written."},
        {"clonereturns", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Folder folder;
        const std::string pidFile = folder.beside("copy.pid");
        Launch launch;
        launch.environment = {"KESTROVA_TEST_COPY_PID=" + pidFile};
        pid_t copy = 0;
        {
            Program program(folder, smallRun(c.behaviour, {"--csv", "t.csv"}), launch);
            const bool ended = program.awaitEnd();
            copy = static_cast<pid_t>(std::atoi(readText(pidFile).c_str()));
            ASSERT_GT(copy, 0) << "the plug-in made its copy";
            if (!ended) kill(copy, SIGKILL);
            ASSERT_TRUE(ended) << "the run waited for the copy";
            const std::string err = readText(folder.stderrPath());
            EXPECT_EQ(program.wait(), c.status) << err;
            if (!c.line.empty()) {
                EXPECT_EQ(countLines(err, c.line), 1) << err;
                EXPECT_EQ(folder.names(), std::vector<std::string>{});
            } else {
                EXPECT_EQ(folder.names(), std::vector<std::string>{"t.csv"});
            }
        }
        const bool gone = processGone(copy);
        if (!gone) kill(copy, SIGKILL);
        EXPECT_TRUE(gone) << "the copy outlived kestrova-batch";
    }
}

// A thread the routine left running writes into the keys it was given long after it returned:
// those keys are its own for the whole run, so the fault comes back to it, never to another
// routine.
TEST(Worker, LateWritesAreTheRoutinesOwnFault) {
    Folder folder;
    const Outcome o = runProgram(folder, smallRun("late", {"--csv", "t.csv"}));
    EXPECT_EQ(countLines(o.err, "kestrova-batch: quickSort"), 0) << o.err;
    if (o.status != 0) {
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(countLines(o.err, "kestrova-batch: lateSort "), 1) << o.err;
    }
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
}

// Two plug-ins whose threads write late, beside quick sort, at sizes that grow page by page: each
// late write lands in the keys its own routine sorts next, wherever the sizes have gone, so the
// run ends at that routine's next turn, and no other routine (nor the worker) is ever blamed.
TEST(Worker, LateWritesStayInTheirRoutinesOwnMemoryAsTheSizesGrow) {
    struct Case {
        const char* name;
        const char* routines;
        Args more;
        std::vector<std::string> culprits;  // the late writer that may be named: either of these
        const char* size;                   // where it is caught; null: any size
    };
    const Case cases[] = {
        {"size by size", "lateA,lateB,quickSort", {}, {"lateA"}, "2000"},
        {"size by size, the other first", "quickSort,lateB,lateA", {}, {"lateB"}, "2000"},
        {"careful",
         "lateA,lateB,quickSort",
         {"--careful", "--batches", "2"},
         {"lateA", "lateB"},
         nullptr},
    };
    const std::string wrongly = " keys wrongly: position 0 holds 1.0000000000000001e+300 where ";
    for (const Case& c : cases) {
        for (const char* seed : {"1", "2", "3", "4", "5"}) {
            SCOPED_TRACE(std::string(c.name) + ", --seed " + seed);
            Folder folder;
            Args args = {"--lower", "1000",         "--upper",  "5000",   "--points",
                         "5",       "--iterations", "1",        "--seed", seed,
                         "--quiet", "--routines",   c.routines, "--csv",  "t.csv"};
            // Two files, since one library is loaded once.
            for (const char* name : {"lateA", "lateB"}) {
                const std::string copy = folder.beside(std::string(name) + ".so");
                writeText(copy, readText(hostile("late")));
                args.insert(args.end(), {"--routine", copy + "=" + name});
            }
            args.insert(args.end(), c.more.begin(), c.more.end());
            const Outcome o = runProgram(folder, args);
            EXPECT_EQ(o.status, 1) << o.err;
            int named = 0;
            for (const std::string& culprit : c.culprits) {
                const std::string at = c.size != nullptr ? std::string(c.size) + wrongly : "";
                named += countLines(o.err, "kestrova-batch: " + culprit + " sorted " + at);
            }
            EXPECT_EQ(named, 1) << o.err;
            EXPECT_EQ(countLines(o.err, wrongly), 1) << o.err;
            EXPECT_EQ(countLines(o.err, "quickSort"), 0) << o.err;
            EXPECT_EQ(countLines(o.err, "worker"), 0) << o.err;
            EXPECT_EQ(folder.names(), std::vector<std::string>{});
        }
    }
}

// What a routine prints, closes or forks stays in the worker: the data on stdout and in the files
// is whole and right.
TEST(Worker, ThePluginsPrintsClosedDescriptorsAndForksNeverReachTheOutputs) {
    for (const char* behaviour : {"prints", "closes", "forks"}) {
        SCOPED_TRACE(behaviour);
        Folder folder;
        const Outcome o =
            runProgram(folder, smallRun(behaviour, {"--csv", "-", "--json", "t.json"}));
        EXPECT_EQ(o.status, 0) << o.err;
        const std::vector<std::string> rows = split(o.out, '\n');
        ASSERT_EQ(rows.size(), 4u) << o.out;
        EXPECT_EQ(rows[0], std::string("size,") + behaviour + "_sort,quick_sort");
        for (std::size_t r = 1; r < rows.size(); ++r)
            EXPECT_EQ(split(rows[r], ',').size(), 3u) << rows[r];
        const nlohmann::json json =
            nlohmann::json::parse(readText(folder.path("t.json")), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << "the JSON holds nothing but itself";
        EXPECT_EQ(json["benchmarks"].size(), 6u);
        if (std::string(behaviour) == "prints") {
            EXPECT_GE(countLines(o.err, "hello from the constructor"), 1)
                << "said where a person sees it";
        }
    }
}

TEST(Worker, TheWorkerHoldsNoOutputFileAndNoDescriptorOfTheCaller) {
    Folder folder;
    const Outcome o = runProgram(folder, smallRun("fds", {"--csv", "t.csv", "--json", "t.json"}));
    EXPECT_EQ(o.status, 0) << o.err;
    int descriptors = 0;
    for (const std::string& line : split(o.err, '\n')) {
        if (line.rfind("descriptor ", 0) != 0) continue;
        // The library being loaded, read through a descriptor of its own while dlopen loads it,
        // so that the file hashed is the file loaded.
        if (line.size() > hostile("fds").size() &&
            line.compare(line.size() - hostile("fds").size(), std::string::npos, hostile("fds")) ==
                0)
            continue;
        ++descriptors;
        EXPECT_EQ(line.find(folder.work()), std::string::npos) << line;
    }
    // Standard input, output and error, the two pipes, and the directory being listed.
    EXPECT_LE(descriptors, 6) << o.err;
}

// A routine that sets the locale from the environment would write "1,5" for 1.5: the worker keeps
// its own, and kestrova-batch never takes one. Every number reads the same.
TEST(Worker, AnotherLocaleChangesNoNumberTheProgramWrites) {
    Folder folder;
    const std::string locales = folder.beside("locales");
    mkdir(locales.c_str(), 0755);
    const std::string make = "localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 2>/dev/null";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no de_DE locale source to build from";
    Launch launch;
    launch.environment = {"LOCPATH=" + locales, "LC_ALL=de_DE.UTF-8"};
    Args args = smallRun("locale", {"--figure", "t.svg", "--csv", "t.csv", "--json", "t.json"});
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    const Outcome o = runProgram(folder, args, launch);
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& line : split(o.err, '\n')) {
        if (line.rfind("  Done with sort ", 0) == 0) {
            EXPECT_NE(line.find('.'), std::string::npos) << line;
        }
        if (line.find("exponent") != std::string::npos) {
            EXPECT_EQ(line.find(','), std::string::npos) << line;
        }
    }
    const std::string svg = readText(folder.path("t.svg"));
    for (std::size_t at = svg.find(" d=\""); at != std::string::npos;
         at = svg.find(" d=\"", at + 1)) {
        const std::string path = svg.substr(at, svg.find('"', at + 4) - at);
        EXPECT_EQ(path.find(','), std::string::npos) << path;
    }
    EXPECT_FALSE(
        nlohmann::json::parse(readText(folder.path("t.json")), nullptr, false).is_discarded());
}

TEST(Worker, ARoutineThatWaitsIsSaidToInTheSummary) {
    Folder folder;
    Args args = smallRun("sleeps", {"--careful", "--batches", "2", "--csv", "t.csv"});
    const Outcome o = runProgram(folder, args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(countLines(o.err, "sleepsSort waited"), 1) << o.err;
    EXPECT_EQ(countLines(o.err, "quickSort waited"), 0) << o.err;
}

// "n hash" for keys[0, n), as the records fixture writes it: FNV-1a over the keys' bytes.
std::string keyLine(const std::vector<double>& keys) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(keys.data());
    for (std::size_t i = 0; i < keys.size() * sizeof(double); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    char line[48];
    std::snprintf(line, sizeof line, "%zu %016llx", keys.size(),
                  static_cast<unsigned long long>(hash));
    return line;
}

// A plug-in in a cell of its own sorts exactly the keys the run loop makes for its turns in one
// process, from the same seed: every copy of every size and round, and nothing else (a warm-up
// and a rerun sort a round's keys again).
TEST(Worker, APluginsCellSortsTheKeysOfItsTurns) {
    struct Case {
        const char* name;
        const char* order;
        kestrova::KeyOrder keyOrder;
        bool careful;
    };
    const Case cases[] = {
        {"careful, fresh random keys", "random", kestrova::KeyOrder::random, true},
        {"careful, fresh nearly sorted keys", "nearly-sorted", kestrova::KeyOrder::nearlySorted,
         true},
        {"size by size, the key file's prefixes", "random", kestrova::KeyOrder::random, false},
        {"careful, a size's own keys", "organ-pipe", kestrova::KeyOrder::organPipe, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = {"--lower",
                     "100",
                     "--upper",
                     "400",
                     "--points",
                     "4",
                     "--seed",
                     "7",
                     "--quiet",
                     "--order",
                     c.order,
                     "--iterations",
                     "3",
                     "--routine",
                     hostile("records"),
                     "--routines",
                     "recordsSort,quickSort",
                     "--csv",
                     "t.csv"};
        if (c.careful) args.insert(args.end(), {"--careful", "--batches", "3"});
        Launch launch;
        launch.environment = {"KESTROVA_TEST_KEYS=" + folder.beside("keys")};
        ASSERT_TRUE(endedWith(runProgram(folder, args, launch), 0));

        kestrova::RunInputs inputs;
        inputs.lower = 100;
        inputs.upper = 400;
        inputs.points = 4;
        inputs.iterations = 3;
        inputs.order = c.keyOrder;
        inputs.seed = 7;
        const std::vector<int> sizes =
            kestrova::plannedSizes(kestrova::Spacing::linear, 100, 400, 4);
        const kestrova::KeyFileRelease release;
        kestrova::makeKeyFile(c.keyOrder, 400, 7);
        kestrova::KeySource keys(inputs, 7, nullptr, c.careful, sizes, 3);
        std::set<std::string> expected;
        for (int k = 0; k < static_cast<int>(sizes.size()); ++k) {
            for (int b = 0; b < (c.careful ? 3 : 1); ++b) {
                for (int r = 0; r < 3; ++r)
                    expected.insert(keyLine(keys.input(k, b, r)));
            }
        }
        std::set<std::string> sorted;
        for (const std::string& line : split(readText(folder.beside("keys")), '\n')) {
            if (!line.empty()) sorted.insert(line);
        }
        EXPECT_EQ(sorted, expected);
    }
}

// A thread a plug-in forgot spins in its cell for the rest of the run. The cell is stopped while
// any other routine sorts, so that routine's turns have the processor and their process to
// themselves: no other thread in their kernel accounts, and every thread of the stopped cell in
// state T whenever another plug-in looks. The summary still names who left the thread.
TEST(Worker, AThreadLeftSpinningIsStoppedWhileEveryOtherRoutineSorts) {
    struct Case {
        const char* name;
        std::vector<std::string> behaviours;  // the plug-ins, besides quick sort
    };
    const Case cases[] = {
        {"beside quick sort", {"leftover"}},
        {"beside quick sort and another plug-in", {"leftover", "observes"}},
        {"loaded after the other plug-in", {"observes", "leftover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = {"--lower",   "1000",   "--upper", "2000",    "--points",
                     "2",         "--seed", "4",       "--quiet", "--careful",
                     "--batches", "3",      "--json",  "t.json"};
        std::string routines;
        for (const std::string& behaviour : c.behaviours) {
            args.insert(args.end(), {"--routine", hostile(behaviour)});
            routines += behaviour + "Sort,";
        }
        args.insert(args.end(), {"--routines", routines + "quickSort"});
        Launch launch;
        launch.environment = {"KESTROVA_TEST_CELL_PID=" + folder.beside("cell.pid"),
                              "KESTROVA_TEST_SEEN=" + folder.beside("seen")};
        const Outcome o = runProgram(folder, args, launch);
        ASSERT_TRUE(endedWith(o, 0));
        EXPECT_EQ(countLines(o.err, "leftoverSort left 1 thread running in the measuring process"),
                  1)
            << o.err;
        const nlohmann::json json = nlohmann::json::parse(readText(folder.path("t.json")));
        EXPECT_EQ(json["context"]["threads_left"]["leftoverSort"], 1);
        int batches = 0;
        for (const nlohmann::json& e : json["benchmarks"]) {
            if (e["routine"] == "leftoverSort" || e["run_type"] != "iteration") continue;
            EXPECT_EQ(e["other_threads"], 0) << e;
            ++batches;
        }
        EXPECT_EQ(batches, 6 * static_cast<int>(c.behaviours.size()));
        if (c.behaviours.size() < 2) continue;
        // The observer's every sort saw the spinning cell stopped, its thread and all.
        const std::vector<std::string> seen = split(readText(folder.beside("seen")), '\n');
        int looks = 0;
        for (const std::string& states : seen) {
            if (states.empty()) continue;
            ++looks;
            // One thread before its first sort, two after.
            EXPECT_TRUE(states == "T" || states == "TT") << states;
        }
        EXPECT_GE(looks, 6);
    }
}

TEST(Worker, AComparisonDoesNotMarkTheTimesOfARoutineThatWaitsAsDisturbed) {
    // Its batches run mostly off the processor, as a disturbed point's do; its own run does not
    // mark them, and a comparison of two such runs must not either.
    Folder folder;
    for (const char* run : {"a.json", "b.json"}) {
        const Outcome o =
            runProgram(folder, smallRun("sleeps", {"--careful", "--batches", "2", "--json", run}));
        ASSERT_TRUE(endedWith(o, 0));
        // On a busy machine a thread that wakes from its sleep may wait for a processor longer
        // than it slept, and is then rightly called disturbed. What is tested here is the sleep
        // alone: the runs are kept as a quiet machine would have recorded them.
        nlohmann::json json = nlohmann::json::parse(readText(folder.path(run)));
        for (nlohmann::json& e : json["benchmarks"]) {
            for (const char* waited : {"run_queue_time", "steal_time", "other_threads_time"})
                if (e.contains(waited)) e[waited] = 0.0;
            if (e.contains("involuntary_switches")) e["involuntary_switches"] = 0;
        }
        writeText(folder.path(run), json.dump());
    }
    ASSERT_TRUE(
        endedWith(runProgram(folder, {"--compare", "a.json", "b.json", "--report", "c.html"}), 0));
    // The table's rows of sizes, sleepsSort's cell first in each.
    const std::string html = readText(folder.path("c.html"));
    const std::string row = "<tr><th scope=\"row\">";
    int sizes = 0;
    for (std::size_t at = html.find(row); at != std::string::npos; at = html.find(row, at + 1)) {
        const std::size_t head = at + row.size();
        if (!std::isdigit(static_cast<unsigned char>(html[head]))) continue;
        ++sizes;
        const std::size_t cell = html.find("<td>", head);
        const std::string sleeps = html.substr(cell, html.find("</td>", cell) - cell);
        EXPECT_EQ(sleeps.find("class=\"mark\""), std::string::npos) << sleeps;
    }
    EXPECT_EQ(sizes, 3);
}

}  // namespace
