// What kestrova-batch says on stderr: progress, --quiet, the summary, and a bar on a terminal.
#include <pty.h>

#include "batch_csv.h"
#include "program.h"

namespace {

// Each case runs the same three-size run with its CSV on standard output; only the extra arguments
// differ, so the expected counts show what --quiet removes from stderr.
TEST(Console, QuietSilencesProgressButNotTheSummary) {
    struct Case {
        const char* name;
        Args args;
        // Expected numbers of stderr lines holding "Sorting " and "Done with sort"; 15 is five
        // lines per size for the three sizes.
        int sortingLines, doneLines;
    };
    const Case cases[] = {
        {"progress", {}, 3, 15},
        {"quiet", {"--quiet"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // Bounds 0 and 100 with three points give the sizes 0, 50 and 100 checked below, and
        // "--csv -" sends the CSV to standard output.
        Args args = {"--lower", "0",      "--upper", "100",   "--points",
                     "3",       "--seed", "5",       "--csv", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = runProgram(folder, args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(countLines(o.err, "Sorting "), c.sortingLines);
        EXPECT_EQ(countLines(o.err, "Done with sort"), c.doneLines);
        // The seed line and the growth summary are expected once in both cases, so --quiet leaves
        // them in place.
        EXPECT_EQ(countLines(o.err, "seed 5 (--seed 5 repeats these keys)"), 1) << o.err;
        EXPECT_EQ(countLines(o.err, "growth of the time per sort"), 1);
        // Standard output carries the CSV and nothing else.
        EXPECT_EQ(sizesOf(readCsv(o.out)), (std::vector<int>{0, 50, 100}));
        EXPECT_EQ(o.out.substr(0, o.out.find('\n')), timesHeader);
        // The folder stays empty because the only output went to standard output.
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

// Runs the program with its stderr on a terminal of its own; returns what the terminal showed.
std::string onTerminal(const Args& args) {
    int master = -1, slave = -1;
    // Returning text instead of failing lets the callers' find checks fail with this text printed.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    std::vector<std::string> words = programWords(args);
    std::vector<char*> argv = argvOf(words);
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard input and output go to /dev/null, so only stderr is on a terminal.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit ends the forked child without running the parent's
        // exit handlers.
        _exit(127);
    }
    // The parent drops its copy of the slave, so no writer end stays open once the child has
    // exited, and the read loop can end.
    close(slave);
    std::string shown;
    char chunk[4096];
    // Once the program has ended and the terminal is drained, reading fails with EIO.
    for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, static_cast<std::size_t>(got));
    close(master);
    // The child is reaped only after the terminal is drained.
    waitpid(pid, nullptr, 0);
    return shown;
}

TEST(Console, ACarefulRunShowsABarOnATerminalAndALinePerRoundElsewhere) {
    const Args run = {"--careful", "--batches", "3", "--lower", "10", "--upper",
                      "20",        "--points",  "2", "--seed",  "1"};
    Folder folder;
    const Outcome lines = runProgram(folder, run);
    ASSERT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(countLines(lines.err, "round "), 3) << lines.err;
    EXPECT_EQ(countLines(lines.err, "round 3 of 3 done: 30 of 30 turns"), 1) << lines.err;
    // When stderr is captured into a file, no carriage return appears.
    EXPECT_EQ(lines.err.find('\r'), std::string::npos) << "no bar drawn into a file";

    Args quiet = run;
    quiet.push_back("--quiet");
    const Outcome silent = runProgram(folder, quiet);
    EXPECT_EQ(countLines(silent.err, "round "), 0) << silent.err;
    EXPECT_EQ(countLines(silent.err, "careful: 3 of 3 rounds"), 1) << "the summary stays";

    const std::string shown = onTerminal(run);
    EXPECT_NE(shown.find("] 30/30 turns"), std::string::npos) << shown;
    // A carriage return right before "[" means the bar is drawn again from the start of the line.
    EXPECT_NE(shown.find("\r["), std::string::npos) << "redrawn in place";
    EXPECT_EQ(shown.find("round 1 of 3"), std::string::npos) << "a bar instead of lines";
    // The quiet run's terminal output must not contain any "/30 turns" bar text.
    EXPECT_EQ(onTerminal(quiet).find("/30 turns"), std::string::npos) << "--quiet silences the bar";
}

}  // namespace
