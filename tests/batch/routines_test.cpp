// kestrova-batch with routines of the user's own (--routine), every key order, and key files.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "program.h"

#ifndef KESTROVA_PLUGIN_DIR
#error "KESTROVA_PLUGIN_DIR names the folder of the test plug-ins"
#endif
#ifndef KESTROVA_HEAP_SORT
#error "KESTROVA_HEAP_SORT names the heap sort example"
#endif

namespace {

using Json = nlohmann::json;
using Args = std::vector<std::string>;

// The path of the heap sort example library, fixed at build time.
const std::string heapSort = KESTROVA_HEAP_SORT;
// fixture("no_sort"), for instance, gives the plug-in directory followed by "/libno_sort.so".
std::string fixture(const char* name) {
    return std::string(KESTROVA_PLUGIN_DIR) + "/lib" + name + ".so";
}

// Three sizes from 1,000 to 3,000 keys with two iterations each: small enough to be quick, with
// more than one size.
const Args small = {"--lower", "1000", "--upper", "3000", "--points", "3", "--iterations", "2"};

// Takes args by value and returns the extended copy, so the shared small list is never changed.
Args with(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// With no line end, find returns npos and the whole text is returned.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The plug-in's columns follow the five built-ins' time columns and come before the count columns.
TEST(Plugins, APlugInIsTimedAsTheFiveAndAppearsInEveryOutput) {
    Folder folder;
    const Outcome o = runProgram(
        folder, with(small, {"--careful", "--batches", "3", "--counts", "--seed", "2", "--quiet",
                             "--routine", heapSort, "--csv", "t.csv", "--json", "t.json",
                             "--figure", "t.svg", "--report", "t.html"}));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string csv = readText(folder.path("t.csv"));
    // rfind with position 0 can match only at the start, so comparing its result with 0 tests for
    // a prefix.
    EXPECT_EQ(firstLine(csv).rfind("size,insertion_sort,binary_insertion_sort,shell_sort,"
                                   "merge_sort,quick_sort,heap_sort,insertion_sort_count,",
                                   0),
              0u)
        << firstLine(csv);
    EXPECT_EQ(csv.find("heap_sort_count"), std::string::npos) << "a plug-in has no counting twin";
    EXPECT_NE(csv.find("heap_sort_min,heap_sort_max"), std::string::npos);

    const Json json = Json::parse(readText(folder.path("t.json")));
    EXPECT_EQ(json["context"]["routines"].back(), "heapSort");
    int batches = 0;
    for (const Json& e : json["benchmarks"]) {
        if (e["routine"] == "heapSort" && e["run_type"] == "iteration") ++batches;
    }
    // Three careful batches at each of the three sizes in small: 9 iteration entries.
    EXPECT_EQ(batches, 3 * 3) << "three batches at each of three sizes";
    EXPECT_TRUE(json["growth"].contains("heapSort"));
    // Its label where people read it, its name where programs do.
    EXPECT_EQ(json["context"]["routine_labels"].back(), "Heap Sort");
    EXPECT_NE(readText(folder.path("t.svg")).find(">Heap Sort</text>"), std::string::npos);
    EXPECT_NE(readText(folder.path("t.html")).find("Heap Sort"), std::string::npos);
    // The summary goes to standard error; the two leading spaces mark a routine's line in it.
    EXPECT_NE(o.err.find("  heapSort "), std::string::npos) << "its verdict in the summary";

    SCOPED_TRACE("--routines chooses among the five and the plug-ins");
    // The columns follow the order given to --routines, not the built-ins' order.
    const Outcome chosen =
        runProgram(folder, with(small, {"--quiet", "--seed", "2", "--routine", heapSort,
                                        "--routines", "heapSort,quickSort", "--csv", "-"}));
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    // One style of column whoever named the routine.
    EXPECT_EQ(firstLine(chosen.out), "size,heap_sort,quick_sort");
}

TEST(Plugins, ALibraryThatCannotServeIsRefusedBeforeTheRun) {
    struct Case {
        const char* name;
        Args args;
        std::string phrase;
    };
    // Each library is refused while arguments are checked, before any keys are made or anything is
    // timed.
    const Case cases[] = {
        {"no such file", {"--routine", "missing.so"}, "--routine missing.so"},
        {"no kestrova_sort", {"--routine", fixture("no_sort")}, "kestrova_sort"},
        {"a built-in's name", {"--routine", fixture("builtin_name")}, "quick_sort"},
        {"one library twice", {"--routine", heapSort, "--routine", heapSort}, "--routine"},
        {"not a routine of the run", {"--routines", "heapSort"}, "\"heapSort\" is no routine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // A seed and a CSV are added to each case, so the refusal cannot come from a missing
        // output.
        expectOneLine(runProgram(folder, with(c.args, {"--seed", "1", "--csv", "t.csv"})), 2,
                      c.phrase);
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

// Two builds of one routine share their kestrova_name: PATH=NAME sets them apart.
TEST(Plugins, TwoBuildsOfOneRoutineRunSideBySideUnderNamesOfTheirOwn) {
    Folder folder;
    // A copy in the folder: another path to the same code, and so the same kestrova_name, which
    // clashes until each is given a name.
    const std::string copy = folder.path("old-heap.so");
    std::filesystem::copy_file(heapSort, copy);
    const Outcome clash = runProgram(folder, with(small, {"--seed", "1", "--routine", heapSort,
                                                          "--routine", copy, "--csv", "t.csv"}));
    expectOneLine(clash, 2, "--routine PATH=NAME sets the name");

    const Outcome o = runProgram(
        folder, with(small, {"--seed", "1", "--quiet", "--routine", heapSort + "=new", "--routine",
                             copy + "=old", "--routines", "new,old", "--json", "t.json"}));
    ASSERT_EQ(o.status, 0) << o.err;
    const Json json = Json::parse(readText(folder.path("t.json")));
    EXPECT_EQ(json["context"]["routines"], Json::array({"new", "old"}));
    // The given name is the label too (a file keeps no label equal to its name): both builds
    // would otherwise read "Heap Sort".
    EXPECT_FALSE(json["context"].contains("routine_labels")) << json["context"];
    EXPECT_NE(json["context"]["command"].get<std::string>().find(copy + "=old"), std::string::npos);
    // Each by its path as given and the hash anyone can check the file against; the two files
    // hold the same code, and say so. A replot keeps them.
    FILE* sum = popen(("sha256sum '" + heapSort + "'").c_str(), "r");
    ASSERT_NE(sum, nullptr);
    char digest[65] = {};
    ASSERT_EQ(std::fscanf(sum, "%64s", digest), 1);
    pclose(sum);
    // The copy has the same bytes, so both entries carry the same digest.
    const Json libraries = {{"new", {{"path", heapSort}, {"sha256", digest}}},
                            {"old", {{"path", copy}, {"sha256", digest}}}};
    EXPECT_EQ(json["context"]["plugin_libraries"], libraries);
    // A replot must carry the libraries' paths and digests over unchanged.
    ASSERT_EQ(runProgram(folder, {"--replot", "t.json", "--json", "again.json", "--quiet"}).status,
              0);
    EXPECT_EQ(Json::parse(readText(folder.path("again.json")))["context"]["plugin_libraries"],
              libraries);

    SCOPED_TRACE("a name the rule refuses");
    // A space in the given name is refused while arguments are checked.
    expectOneLine(runProgram(folder, with(small, {"--seed", "1", "--routine", heapSort + "=a b",
                                                  "--csv", "u.csv"})),
                  2, "the routine's name \"a b\"");
}

TEST(Plugins, AWrongResultEndsTheRunAndNothingIsWritten) {
    // The first pass gives --quiet twice; the second adds --careful, so both ways of timing meet
    // the wrong sort.
    for (const char* method : {"--quiet", "--careful"}) {
        SCOPED_TRACE(method);
        Folder folder;
        const Outcome o = runProgram(
            folder, with(small, {method, "--quiet", "--seed", "7", "--routine",
                                 fixture("wrong_sort"), "--csv", "t.csv", "--json", "t.json"}));
        EXPECT_EQ(o.status, 1);
        // A careful run's shuffled schedule may meet any size first.
        EXPECT_EQ(countLines(o.err, "kestrova-batch: wrongSort sorted "), 1) << o.err;
        EXPECT_EQ(countLines(o.err, " keys wrongly: position "), 1) << o.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{})
            << "a wrong sort's times mean nothing";
    }
}

TEST(Plugins, ACrashSaysWhichRoutineAndSizeAndLeavesNoFile) {
    // The first size of small, 1,000 keys, is the one named, and status 1 marks the plug-in's
    // fault rather than a usage error.
    Folder folder;
    const Outcome o = runProgram(folder, with(small, {"--quiet", "--seed", "1", "--routine",
                                                      fixture("crash_sort"), "--csv", "t.csv"}));
    EXPECT_EQ(o.status, 1) << "a plug-in's own fault";
    EXPECT_EQ(countLines(o.err,
                         "kestrova-batch: crashSort ended the worker with SIGSEGV while it sorted "
                         "1000 keys (a crash, or a stack overflow); nothing is written."),
              1)
        << o.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// The counts of every size: what a seed, or a key file, must repeat.
std::string counts(const Folder& folder, const Args& args) {
    // One iteration at three sizes from 0 to 2,000 keys, with counts and the CSV on standard
    // output.
    const Outcome o =
        runProgram(folder, with(args, {"--lower", "0", "--upper", "2000", "--points", "3",
                                       "--iterations", "1", "--counts", "--quiet", "--csv", "-"}));
    EXPECT_EQ(o.status, 0) << o.err;
    // The header, the number of line ends and the count cells of every row, joined by '|', so two
    // runs compare as one string.
    return o.out.substr(0, o.out.find("\n")) + "|" +
           std::to_string(std::count(o.out.begin(), o.out.end(), '\n')) + "|" + [&] {
               // The count columns alone: times differ from run to run.
               std::string all;
               for (const std::string& row : split(o.out, '\n')) {
                   const std::vector<std::string> cells = split(row, ',');
                   // Column 0 is the size and columns 1 to 5 are the five routines' times, so from
                   // column 6 on only counts remain.
                   for (std::size_t c = 6; c < cells.size(); ++c)
                       all += cells[c] + ",";
                   all += ";";
               }
               return all;
           }();
}

// The same seed must give the same counts twice, and a careful run of each order must also
// succeed.
TEST(Orders, EveryOrderRunsAndItsSeedRepeatsIt) {
    for (const char* order : {"random", "ordered", "reversed", "nearly-sorted", "few-unique",
                              "organ-pipe", "sawtooth", "equal"}) {
        SCOPED_TRACE(order);
        Folder folder;
        const std::string first = counts(folder, {"--order", order, "--seed", "7"});
        EXPECT_EQ(counts(folder, {"--order", order, "--seed", "7"}), first);
        const Outcome careful = runProgram(
            folder, {"--order", order, "--careful", "--batches", "2", "--seed", "7", "--lower",
                     "100", "--upper", "300", "--points", "3", "--quiet", "--csv", "t.csv"});
        EXPECT_EQ(careful.status, 0) << careful.err;
    }
}

// For each order, the same keys read back from the file must give the same counts as the run that
// saved them.
TEST(Keys, SavedKeysRunAgainAsTheSameKeys) {
    Folder folder;
    for (const char* order : {"few-unique", "random"}) {
        SCOPED_TRACE(order);
        const std::string made =
            counts(folder, {"--order", order, "--seed", "11", "--save-keys", "keys.txt"});
        // --upper 2000 in counts, so the file holds 2,000 keys.
        EXPECT_EQ(split(readText(folder.path("keys.txt")), '\n').size(), 2000u);
        EXPECT_EQ(counts(folder, {"--keys", "keys.txt"}), made) << "the same keys, the same counts";
    }
    SCOPED_TRACE("an order made per size saves its largest size's keys, and says so");
    const Outcome o =
        runProgram(folder, {"--order", "organ-pipe", "--seed", "1", "--lower", "10", "--upper",
                            "100", "--points", "2", "--quiet", "--save-keys", "pipe.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(countLines(o.err,
                         "organ-pipe keys are made per size: pipe.txt holds the largest "
                         "size's, 100 keys."),
              1)
        << o.err;
    const std::vector<std::string> keys = split(readText(folder.path("pipe.txt")), '\n');
    ASSERT_EQ(keys.size(), 100u);
    // Keys rise from 1 to 50 and fall back from 50 to 1: index 0 and 99 hold 1, index 49 and 50
    // hold 50.
    EXPECT_EQ(keys[0], "1");
    EXPECT_EQ(keys[49], "50");
    EXPECT_EQ(keys[50], "50");
    EXPECT_EQ(keys[99], "1");
}

TEST(Keys, AKeyFileThatCannotServeIsRefusedBeforeTheRun) {
    struct Case {
        const char* name;
        std::string text;
        Args args;
        std::string phrase;
    };
    // Each case checks one fault of the file or of the options beside it, refused before any
    // timing.
    const Case cases[] = {
        {"a line that is no number", "1\n2\nthree\n4\n", {}, "line 3"},
        {"an upper bound beyond the file",
         "1\n2\n3\n",
         {"--upper", "5"},
         "--upper 5 is beyond the 3 keys of k.txt"},
        {"an order beside given keys",
         "1\n2\n3\n",
         {"--order", "ordered"},
         "--keys gives the keys, and --order would change nothing"},
        {"saved over itself",
         "1\n2\n3\n",
         {"--save-keys", "./k.txt"},
         "would overwrite the keys that --keys reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        writeText(folder.path("k.txt"), c.text);
        expectOneLine(
            runProgram(folder, with({"--keys", "k.txt", "--lower", "0", "--csv", "t.csv"}, c.args)),
            2, c.phrase);
        // Only the key file itself may remain.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"k.txt"});
    }
    SCOPED_TRACE("careful copies a key file, and says so");
    Folder folder;
    writeText(folder.path("k.txt"), "5\n3\n1\n4\n2\n");
    const Outcome o = runProgram(folder, {"--keys", "k.txt", "--lower", "2", "--careful",
                                          "--batches", "2", "--quiet", "--csv", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(countLines(o.err, "every repetition sorts a copy of the file's keys"), 1) << o.err;
    EXPECT_EQ(split(o.out, '\n').size(), 1u + 10u) << "sizes 2 to 5, all the file's keys";
}

// Keys as people give them: from a pipe, from an editor that opens the text with a byte-order
// mark, or from a file far longer than the run needs, whose lines after those keys are not read
// (a 2.1 GB file took 12 s to read whole for 2,000 keys).
TEST(Keys, StandardInputAByteOrderMarkAndOnlyTheKeysARunNeeds) {
    const Args run = {"--lower", "1",       "--points", "2", "--iterations",
                      "1",       "--quiet", "--csv",    "-"};
    {
        SCOPED_TRACE("a byte-order mark");
        Folder folder;
        // The three bytes are the UTF-8 byte-order mark, in a literal of their own so the \xBF
        // escape does not take in the 3 after it.
        writeText(folder.path("k.txt"),
                  "\xEF\xBB\xBF"
                  "3\n1\n2\n");
        const Outcome o = runProgram(folder, with({"--keys", "k.txt"}, run));
        ASSERT_EQ(o.status, 0) << o.err;
        // A header and two rows, for sizes 1 and 3.
        EXPECT_EQ(split(o.out, '\n').size(), 3u) << "sizes 1 and 3";
    }
    {
        SCOPED_TRACE("lines after the keys --upper needs");
        Folder folder;
        writeText(folder.path("k.txt"), "3\n1\n2\n4\nnot read\n\n");
        const Outcome o = runProgram(folder, with({"--keys", "k.txt", "--upper", "4"}, run));
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(split(o.out, '\n').size(), 3u) << "sizes 1 and 4";
    }
    // Both names must read the pipe through descriptor 0.
    for (const char* name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(std::string("--keys ") + name + " from a pipe");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const std::string keys = "5\n3\n1\n4\n2\n";
        // The ten bytes fit in the pipe's buffer, so the write finishes before the program starts;
        // closing the write end then gives the program end of input after five keys.
        ASSERT_EQ(write(ends[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        close(ends[1]);
        Launch launch;
        launch.descriptors = {{0, ends[0]}};
        Folder folder;
        const Outcome o =
            runProgram(folder, with({"--keys", name, "--json", "t.json"}, run), launch);
        // The test's read end is closed only after the run, once the program has read the keys.
        close(ends[0]);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(split(o.out, '\n').size(), 3u) << "sizes 1 and 5, the pipe's five keys";
        const Json json = Json::parse(readText(folder.path("t.json")));
        // "-" is recorded as "standard input"; any other name is recorded as given.
        EXPECT_EQ(json["context"]["keys"], name == std::string("-") ? "standard input" : name);
    }
}

}  // namespace
