// Routines someone else wrote, measured in the worker process: whatever a plug-in does (crash,
// exit, overflow its stack, print, close descriptors, change the locale, write outside its keys,
// fork, sleep, never return), the outputs stay whole and right, or nothing is written and one
// line names the routine and the size.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "program.h"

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
    Program program(folder, args);
    ASSERT_TRUE(program.awaitStderr("Sorting 10 files", 1)) << readText(folder.stderrPath());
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

// A thread a plug-in forgot spins in the measuring process while the other routines sort: the
// process's CPU clock counts it as theirs, so the clocks alone could not see it. The kernel's
// accounts do: every turn knows it was there, and the summary names who left it.
TEST(Worker, AThreadLeftSpinningIsNamedAndEveryTurnKnowsItWasThere) {
    Folder folder;
    const Outcome o = runProgram(
        folder, {"--lower", "20000", "--upper", "40000", "--points", "2", "--seed", "4", "--quiet",
                 "--careful", "--batches", "3", "--routine", hostile("leftover"), "--routines",
                 "leftoverSort,quickSort", "--json", "t.json"});
    ASSERT_TRUE(endedWith(o, 0));
    EXPECT_EQ(countLines(o.err, "leftoverSort left 1 thread running in the measuring process"), 1)
        << o.err;
    EXPECT_EQ(countLines(o.err, " waited: "), 0) << o.err;
    const nlohmann::json json = nlohmann::json::parse(readText(folder.path("t.json")));
    EXPECT_EQ(json["context"]["threads_left"]["leftoverSort"], 1);
    // Every one of quick sort's batches knows the thread was there when its turn began; whether
    // it ran beside a given turn is the scheduler's choice (the kernel probe's and the judgement's
    // own tests pin that down).
    int batches = 0;
    for (const nlohmann::json& e : json["benchmarks"]) {
        if (e["routine"] != "quickSort" || e["run_type"] != "iteration") continue;
        EXPECT_EQ(e["other_threads"], 1) << e;
        EXPECT_GE(e["other_threads_time"].get<double>(), 0) << e;
        ++batches;
    }
    EXPECT_EQ(batches, 6);
}

TEST(Worker, AComparisonDoesNotMarkTheTimesOfARoutineThatWaitsAsDisturbed) {
    // Its batches run mostly off the processor, as a disturbed point's do; its own run does not
    // mark them, and a comparison of two such runs must not either.
    Folder folder;
    for (const char* run : {"a.json", "b.json"}) {
        const Outcome o =
            runProgram(folder, smallRun("sleeps", {"--careful", "--batches", "2", "--json", run}));
        ASSERT_TRUE(endedWith(o, 0));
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
