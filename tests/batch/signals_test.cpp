// kestrova-batch and the signals that end it: each leaves no unfinished file and reports
// 128 + its number; a wait other than a sort ends at the first SIGINT or SIGTERM.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <filesystem>

#include "program.h"

namespace {

using Args = std::vector<std::string>;

// A run long enough to signal on any machine: reversed keys keep insertion sort quadratic.
const Args longRun = {"--order", "reversed", "--seed",   "2",      "--lower",      "30000",
                      "--upper", "60000",    "--points", "2",      "--iterations", "2",
                      "--csv",   "t.csv",    "--json",   "t.json", "--png",        "t.png"};

std::string lastLine(const std::string& text) {
    const std::vector<std::string> lines = split(text, '\n');
    return lines.empty() ? "" : lines.back();
}

TEST(Signals, EveryOneThatEndsTheProgramRemovesItsUnfinishedFilesAndReports128PlusItsNumber) {
    struct Case {
        int number;
        std::string name;
    };
    const Case cases[] = {
        {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
        {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
        {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
        {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"},
        {SIGPWR, "SIGPWR"},   {SIGRTMIN + 2, "signal " + std::to_string(SIGRTMIN + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Program program(folder, longRun);
        // The outputs' temporary files are made before the first size starts.
        ASSERT_TRUE(program.awaitStderr("Sorting", 1)) << readText(folder.stderrPath());
        kill(program.pid(), c.number);
        EXPECT_EQ(program.wait(), 128 + c.number);
        const std::string err = readText(folder.stderrPath());
        EXPECT_EQ(lastLine(err),
                  "kestrova-batch: ended by " + c.name + "; files not yet complete were removed.")
            << err;
        EXPECT_EQ(countLines(err, "ended by"), 1);
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no target, no temporary file";
    }
}

TEST(Signals, TheFirstSigintOrSigtermEndsAWaitForAReader) {
    // An output that is a named pipe whose reader reads nothing: the program waits in its write
    // once the pipe is full. Only a sort is worth finishing; this wait ends at once.
    Folder saved;
    ASSERT_EQ(runProgram(saved, {"--upper", "1100", "--points", "2", "--iterations", "1", "--seed",
                                 "3", "--quiet", "--json", "run.json"})
                  .status,
              0);
    struct Case {
        const char* name;
        Args args;
        int number;
        std::string signalName;
    };
    const Case cases[] = {
        {"a redraw, its picture into the pipe",
         {"--replot", "run.json", "--png", "t.fifo", "--size", "1600x800"},
         SIGINT,
         "SIGINT"},
        {"a run, its JSON into the pipe",
         {"--upper", "1100", "--points", "4", "--iterations", "1", "--seed", "3", "--quiet",
          "--json", "t.fifo"},
         SIGTERM,
         "SIGTERM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        writeText(folder.path("run.json"), readText(saved.path("run.json")));
        ASSERT_EQ(mkfifo(folder.path("t.fifo").c_str(), 0644), 0);
        const int reader = open(folder.path("t.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // The smallest pipe, a page: both outputs are larger.
        const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
        ASSERT_GT(capacity, 0);
        Program program(folder, c.args);
        bool full = false;
        for (int i = 0; i < 60000 && !full && !program.ended(); ++i) {
            int queued = 0;
            full = ioctl(reader, FIONREAD, &queued) == 0 && queued == capacity;
            if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(full) << "the program fills the pipe, then waits: "
                          << readText(folder.stderrPath());
        kill(program.pid(), c.number);
        ASSERT_TRUE(program.awaitEnd()) << "the wait went on";
        close(reader);
        EXPECT_EQ(program.wait(), 128 + c.number);
        EXPECT_EQ(
            lastLine(readText(folder.stderrPath())),
            "kestrova-batch: ended by " + c.signalName + "; files not yet complete were removed.");
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"run.json", "t.fifo"}));
    }
}

TEST(Interrupt, TheFirstAbandonsACountInProgress) {
    // On ordered keys the timed routines are quick, while the insertion sort counting variant
    // searches forward for every key: at a million keys it would count for hours.
    Folder folder;
    Program program(
        folder, {"--order", "ordered", "--seed", "1", "--lower", "1000000", "--upper", "1000001",
                 "--points", "1", "--iterations", "1", "--counts", "--csv", "t.csv"});
    // The fifth routine's time is taken: the counts come next.
    ASSERT_TRUE(program.awaitStderr("Done with sort 4", 1)) << readText(folder.stderrPath());
    ASSERT_TRUE(program.stop());
    kill(program.pid(), SIGTERM);
    kill(program.pid(), SIGCONT);
    ASSERT_TRUE(program.awaitEnd()) << "the count went on";
    EXPECT_EQ(program.wait(), 143);
    const std::string err = readText(folder.stderrPath());
    EXPECT_EQ(countLines(err,
                         "Interrupted: the run stopped before any size was complete; "
                         "nothing is written."),
              1)
        << err;
    // The size whose count was abandoned is not recorded, and it was the only one.
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

TEST(Outputs, AFileSizeLimitFailsTheWriteWithOneLineAndLeavesNoFile) {
    // ulimit -f: past the limit a write raises SIGXFSZ, whose default action would end the
    // program with a partial temporary file beside the target.
    Folder folder;
    Launch launch;
    launch.fileSize = 4096;  // above the few lines of stderr, below the JSON
    const Outcome o = runProgram(folder,
                                 {"--upper", "1100", "--points", "20", "--iterations", "1",
                                  "--seed", "1", "--quiet", "--json", "t.json"},
                                 launch);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(countLines(o.err, "kestrova-batch: cannot write t.json: File too large"), 1) << o.err;
    EXPECT_EQ(countLines(o.err, "kestrova-batch:"), 1) << o.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no target, no temporary file";
}

TEST(Outputs, ARunKilledWithSigkillLeavesNoFile) {
    // SIGKILL cannot be caught: only files that never had a name are sure to go with the program.
    Folder folder;
    Args args = longRun;
    args.insert(args.end(), {"--figure", "t.svg", "--report", "t.html", "--save-keys", "k.txt"});
    Program program(folder, args);
    ASSERT_TRUE(program.awaitStderr("Sorting", 1)) << readText(folder.stderrPath());
    kill(program.pid(), SIGKILL);
    EXPECT_EQ(program.wait(), -SIGKILL);
    EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no target, no temporary file";
}

TEST(Outputs, AFolderRenamedDuringTheRunReceivesTheOutputs) {
    Folder folder;
    std::filesystem::create_directory(folder.path("out"));
    Program program(folder, {"--order", "reversed", "--seed", "2", "--lower", "2000", "--upper",
                             "4000", "--points", "2", "--iterations", "1", "--csv", "out/t.csv",
                             "--json", "out/t.json", "--figure", "out/t.svg"});
    // Held while the folder moves: the outputs are open, nothing is written yet.
    ASSERT_TRUE(program.awaitStderr("Sorting", 1)) << readText(folder.stderrPath());
    ASSERT_TRUE(program.stop());
    std::filesystem::rename(folder.path("out"), folder.path("moved"));
    kill(program.pid(), SIGCONT);
    ASSERT_TRUE(program.awaitEnd()) << readText(folder.stderrPath());
    ASSERT_EQ(program.wait(), 0) << readText(folder.stderrPath());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"moved"});
    std::vector<std::string> moved;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("moved")))
        moved.push_back(entry.path().filename().string());
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"t.csv", "t.json", "t.svg"}));
    EXPECT_EQ(readText(folder.path("moved/t.csv")).rfind("size,", 0), 0u);
}

}  // namespace
