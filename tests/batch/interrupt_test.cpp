// SIGINT and SIGTERM during a run: the first keeps the complete sizes, the second ends at once.
#include "batch_csv.h"
#include "program.h"

namespace {

// A run long enough to interrupt on any machine: reversed keys keep insertion sort quadratic.
const Args longRun = {"--order",      "reversed", "--seed", "2",     "--upper", "60000",
                      "--iterations", "2",        "--csv",  "t.csv", "--json",  "t.json"};

TEST(Interrupt, TheFirstKeepsTheCompleteSizesInWholeFiles) {
    struct Case {
        int number;
        const char* name;
        int status;
    };
    const Case cases[] = {{SIGINT, "SIGINT (Ctrl+C)", 130}, {SIGTERM, "SIGTERM", 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = longRun;
        for (const char* a : {"--lower", "0", "--points", "6"})
            args.push_back(a);
        Program program(folder, args);
        // Size 0 is done when size 12000 starts.
        ASSERT_TRUE(program.awaitStderr("Sorting", 2)) << readText(folder.stderrPath());
        kill(program.pid(), c.number);
        EXPECT_EQ(program.wait(), c.status);
        const std::string err = readText(folder.stderrPath());
        int interrupted = 0;
        for (const std::string& line : split(err, '\n'))
            interrupted += line.rfind("Interrupted:", 0) == 0;
        EXPECT_EQ(interrupted, 1) << err;

        EXPECT_EQ(folder.names(), (std::vector<std::string>{"t.csv", "t.json"}));
        const Csv csv = readCsv(readText(folder.path("t.csv")));
        const std::vector<int> sizes = sizesOf(csv);
        ASSERT_GE(sizes.size(), 1u);
        ASSERT_LT(sizes.size(), 6u);
        const std::vector<int> all{0, 12000, 24000, 36000, 48000, 60000};
        EXPECT_EQ(sizes, std::vector<int>(all.begin(), all.begin() + sizes.size()));
        EXPECT_NE(err.find("keeps " + std::to_string(sizes.size()) + " complete size"),
                  std::string::npos)
            << err;
        const Json json = Json::parse(readText(folder.path("t.json")));
        EXPECT_EQ(json["benchmarks"].size(), routineCount * sizes.size()) << "equal lengths";
    }
}

TEST(Interrupt, TheSecondEndsAtOnceAndLeavesNoFile) {
    Folder folder;
    Args args = longRun;
    for (const char* a : {"--lower", "30000", "--points", "2", "--png", "t.png"})
        args.push_back(a);
    Program program(folder, args);
    ASSERT_TRUE(program.awaitStderr("Sorting", 1)) << readText(folder.stderrPath());
    // Sent one after the other to a running program, the second signal can come after the run
    // that the first one ended has written its files (when the first lands between two sorts, the
    // run ends at once). Stopped, the program takes both together when it goes on. Two SIGINTs
    // would merge into one while it waits, so SIGTERM, its twin, is the second (SIGINT, the
    // lower number, is taken first). The status is the one of the signal that ended it.
    ASSERT_TRUE(program.stop());
    kill(program.pid(), SIGINT);
    kill(program.pid(), SIGTERM);
    kill(program.pid(), SIGCONT);
    EXPECT_EQ(program.wait(), 143);
    const std::string err = readText(folder.stderrPath());
    EXPECT_EQ(countLines(err, "Interrupted:"), 0) << "ended at once";
    EXPECT_EQ(countLines(err,
                         "kestrova-batch: ended by SIGTERM; files not yet complete were "
                         "removed."),
              1)
        << err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no target, no temporary file";
}

}  // namespace
