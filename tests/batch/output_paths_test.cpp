// Where the outputs go: a path that cannot be written ends the run before it starts; a pipe or a
// link is written through.
#include <sys/stat.h>

#include "batch_csv.h"
#include "program.h"

namespace {

TEST(Outputs, AnUnwritablePathEndsBeforeTheRunAndLeavesNoFile) {
    struct Case {
        const char* name;
        Args args;
        std::string phrase;
    };
    const Case cases[] = {
        {"CSV in a missing folder",
         {"--csv", "/nonexistent/dir/x.csv", "--json", "t.json", "--png", "t.png"},
         "cannot write /nonexistent/dir/x.csv: No such file or directory"},
        {"JSON that is a folder",
         {"--csv", "t.csv", "--json", ".", "--png", "t.png"},
         "cannot write .: it is a folder"},
        {"picture in a missing folder, after the others are open",
         {"--csv", "t.csv", "--json", "t.json", "--png", "missing/t.png"},
         "cannot write missing/t.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = {"--upper", "3000", "--points", "3", "--seed", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = runProgram(folder, args);
        expectOneLine(o, 1, c.phrase);
        EXPECT_EQ(countLines(o.err, "Sorting"), 0) << "nothing ran";
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no file, no temporary file";
    }
}

TEST(Outputs, APipeOrALinkIsWrittenThroughAndStaysWhatItIs) {
    // Renaming a finished file over an output would replace a pipe or a device (as root, even
    // /dev/null) with a plain file, and a link with a copy. A named pipe stands for the devices
    // here: a mistake then replaces a file in the test's folder, not one of the system's.
    const Args run = {"--upper", "1001", "--points", "2", "--seed", "1", "--quiet", "--csv"};
    const auto kind = [](const std::string& path) {
        struct stat s {};
        return lstat(path.c_str(), &s) != 0 ? 0 : s.st_mode & S_IFMT;
    };
    {
        SCOPED_TRACE("a named pipe with a reader");
        Folder folder;
        ASSERT_EQ(mkfifo(folder.path("t.fifo").c_str(), 0644), 0);
        // Opened before the program, without waiting for a writer; the CSV fits its buffer.
        const int reader = open(folder.path("t.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        Args args = run;
        args.push_back("t.fifo");
        const Outcome o = runProgram(folder, args);
        EXPECT_EQ(o.status, 0) << o.err;
        std::string got;
        char chunk[4096];
        for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;)
            got.append(chunk, static_cast<std::size_t>(n));
        close(reader);
        EXPECT_EQ(sizesOf(readCsv(got)), (std::vector<int>{1000, 1001}));
        EXPECT_EQ(kind(folder.path("t.fifo")), S_IFIFO);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"t.fifo"});
    }
    {
        SCOPED_TRACE("a named pipe that nothing reads");
        Folder folder;
        ASSERT_EQ(mkfifo(folder.path("t.fifo").c_str(), 0644), 0);
        Args args = run;
        args.push_back("t.fifo");
        // Refused before the run: a writer's open would wait for a reader forever.
        expectOneLine(runProgram(folder, args), 1,
                      "cannot write t.fifo: it is a pipe that nothing reads");
        EXPECT_EQ(kind(folder.path("t.fifo")), S_IFIFO);
    }
    {
        SCOPED_TRACE("a link to a file");
        Folder folder;
        writeText(folder.path("real.csv"), "old\n");
        ASSERT_EQ(symlink("real.csv", folder.path("link.csv").c_str()), 0);
        Args args = run;
        args.push_back("link.csv");
        EXPECT_TRUE(endedWith(runProgram(folder, args), 0));
        EXPECT_EQ(kind(folder.path("link.csv")), S_IFLNK);
        EXPECT_EQ(sizesOf(readCsv(readText(folder.path("real.csv")))),
                  (std::vector<int>{1000, 1001}));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.csv", "real.csv"}));
    }
}

TEST(Outputs, AnyNumberOfOutputsIsWritten) {
    // A figure per style and size for a talk, a paper and a poster: more files than signals
    // once had room to clean up.
    Folder folder;
    ASSERT_EQ(runProgram(folder, {"--upper", "1100", "--points", "2", "--iterations", "1", "--seed",
                                  "3", "--quiet", "--json", "run.json"})
                  .status,
              0);
    Args args = {"--replot", "run.json", "--csv", "t.csv"};
    std::vector<std::string> expected = {"run.json", "t.csv"};
    for (int i = 0; i < 12; ++i) {
        const std::string name = "f" + std::to_string(10 + i) + ".svg";
        args.insert(args.end(), {"--figure", name});
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    const Outcome o = runProgram(folder, args);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(folder.names(), expected);
}

}  // namespace
