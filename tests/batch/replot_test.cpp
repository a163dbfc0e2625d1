// What --replot agrees to read: a regular file, nothing that waits or never ends; whatever a run
// writes, and nothing that no run could have written.
#include <sys/stat.h>

#include <cctype>

#include <nlohmann/json.hpp>

#include "program.h"

namespace {

// The first "nan" or "inf" that stands as a word of its own (as a NaN or an infinity prints, with
// or without a sign), with what surrounds it; empty when there is none. Words such as
// "nanoseconds" or "information" are not numbers. (Without <regex>: GCC 12 warns of its own
// internals under the sanitizers.)
std::string notANumberIn(const std::string& text) {
    // The cast to unsigned char is needed because isalpha on a negative char, such as a byte of a
    // UTF-8 sequence, is undefined.
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    // Writing the bound as at + 3 <= size avoids the unsigned wrap of size - 3 on texts shorter
    // than three bytes; such texts, the empty one included, return "".
    for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
        std::string word = text.substr(at, 3);
        // Lowercased, so "NaN", "INF" and "Inf" all match.
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word != "nan" && word != "inf") continue;
        // A letter on either side makes it part of a longer word; a sign or a digit does not, so
        // "-inf" and "nan," count. "nanoseconds" is skipped for the 'o' that follows, and
        // "information" for its 'o'.
        if ((at > 0 && letter(text[at - 1])) || (at + 3 < text.size() && letter(text[at + 3])))
            continue;
        // Up to 20 bytes before the match; 43 is those 20, the three letters and 20 after. At
        // position 5, for instance, from is 0 and the quote starts at the text's start; substr
        // clips at the end.
        const std::size_t from = at >= 20 ? at - 20 : 0;
        return "..." + text.substr(from, 43) + "...";
    }
    return "";
}

using Json = nlohmann::json;
using Args = std::vector<std::string>;

// The program must check the kind of file before opening it, since opening a FIFO with no writer
// blocks and reading /dev/zero never ends.
TEST(Replot, OnlyARegularFileIsRead) {
    struct Case {
        const char* name;
        // Null is never passed: the device case gives a lambda that makes nothing and names
        // /dev/zero instead.
        void (*setUp)(const Folder&);  // makes in.json in the folder
        std::string input;
        std::string phrase;
    };
    const Case cases[] = {
        {"a directory",
         [](const Folder& f) { std::filesystem::create_directory(f.path("in.json")); }, "in.json",
         "cannot read in.json: it is a directory"},
        // Opening it to read would wait for a writer that never comes.
        {"a named pipe without a writer",
         [](const Folder& f) { mkfifo(f.path("in.json").c_str(), 0644); }, "in.json",
         "cannot read in.json: it is a named pipe, not a regular file"},
        {"a link to a named pipe",
         [](const Folder& f) {
             // The link's target "pipe" is relative, so it resolves inside the folder; the refusal
             // shows the program judges the file the link leads to, not the link itself. The
             // symlink's result is discarded on purpose.
             mkfifo(f.path("pipe").c_str(), 0644);
             (void)symlink("pipe", f.path("in.json").c_str());
         },
         "in.json", "cannot read in.json: it is a named pipe, not a regular file"},
        // Read to its end, it would take all memory.
        {"a device without end", [](const Folder&) {}, "/dev/zero",
         "cannot read /dev/zero: it is a device or a socket, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // Setup runs before the snapshot, so whatever it made counts as the baseline.
        c.setUp(folder);
        const std::vector<std::string> before = folder.names();
        // Program rather than runProgram, so a read that blocks is caught by awaitEnd instead of
        // hanging the test.
        Program program(folder, {"--replot", c.input, "--png", "t.png"});
        ASSERT_TRUE(program.awaitEnd()) << "no wait, no endless read";
        expectOneLine(
            {program.wait(), readText(folder.stdoutPath()), readText(folder.stderrPath())}, 2,
            c.phrase);
        // Equal to the baseline: no picture and no temporary file were added.
        EXPECT_EQ(folder.names(), before) << "no picture, no temporary file";
    }
}

// A small careful run of the five, saved; the base the cases below change.
Json savedRun(const Folder& folder, const Args& more = {}) {
    // Three sizes from 0 to 60 in two careful batches with seed 4: quick, yet with every field a
    // careful run writes. run.csv is kept so a replot's CSV can be compared with it byte for byte.
    Args args = {"--lower", "0",        "--upper", "60",        "--points",  "3",
                 "--seed",  "4",        "--quiet", "--careful", "--batches", "2",
                 "--json",  "run.json", "--csv",   "run.csv"};
    // Appended last, so a caller adds options such as a goal on top of these.
    args.insert(args.end(), more.begin(), more.end());
    const Outcome o = runProgram(folder, args);
    // EXPECT, not ASSERT: GoogleTest's ASSERT macros work only in functions returning void.
    EXPECT_EQ(o.status, 0) << o.err;
    return Json::parse(readText(folder.path("run.json")));
}

// Each block replots a file and compares the result with what the first run wrote.
TEST(Replot, WhatEveryRunWritesReadsBackInAnyOrderOfItsMembers) {
    Folder folder;
    {
        SCOPED_TRACE("a run of given keys (order \"given\")");
        // 41 is prime and 37 is not a multiple of it, so the 40 keys are 40 distinct values from 0
        // to 40 in scrambled order: i = 1 gives 37, i = 2 gives 33, and 4, the value for i = 40,
        // is the one left out.
        std::string keys;
        for (int i = 0; i < 40; ++i)
            keys += std::to_string((i * 37) % 41) + "\n";
        writeText(folder.path("keys.txt"), keys);
        ASSERT_EQ(runProgram(folder, {"--keys", "keys.txt", "--lower", "10", "--points", "3",
                                      "--quiet", "--csv", "given.csv", "--json", "given.json"})
                      .status,
                  0);
        // The CSV goes to standard output so it can be compared with given.csv directly.
        const Outcome o =
            runProgram(folder, {"--replot", "given.json", "--csv", "-", "--json", "again.json"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.out == readText(folder.path("given.csv")));
        const Json again = Json::parse(readText(folder.path("again.json")));
        // The context must keep the run's given order and the key file's name through the replot.
        EXPECT_EQ(again["context"]["order"], "given");
        EXPECT_EQ(again["context"]["keys"], "keys.txt");
    }
    {
        SCOPED_TRACE("a run with a goal keeps what it reached and why it stopped");
        // A precision of 50% and half a second: a goal easy enough that the run stops quickly,
        // whichever of the three reasons stops it.
        const Json run = savedRun(folder, {"--precision", "50", "--time-budget", "0.5"});
        const Json& goal = run["context"]["goal"];
        ASSERT_TRUE(goal.is_object());
        EXPECT_EQ(goal["precision_percent"], 50);
        EXPECT_EQ(goal["time_budget_seconds"], 0.5);
        EXPECT_TRUE(goal["stopped"] == "most rounds" || goal["stopped"] == "time budget" ||
                    goal["stopped"] == "reached")
            << goal["stopped"];
        const Outcome o = runProgram(folder, {"--replot", "run.json", "--json", "again.json"});
        ASSERT_EQ(o.status, 0) << o.err;
        // The whole goal object must come back unchanged, including why the run stopped.
        EXPECT_EQ(Json::parse(readText(folder.path("again.json")))["context"]["goal"], goal);
    }
    {
        // Python's json.dump(sort_keys=True) and nlohmann::json put "benchmarks" before "context".
        SCOPED_TRACE("members in alphabetical order");
        const Json run = savedRun(folder);
        // nlohmann's default json keeps object members sorted by key, so this dump lists
        // "benchmarks" first.
        const std::string sorted = run.dump(1);
        // The assertion proves the order really differs from the one a run writes before the
        // replot is tried.
        ASSERT_LT(sorted.find("\"benchmarks\""), sorted.find("\"context\""));
        writeText(folder.path("sorted.json"), sorted);
        const Outcome o = runProgram(folder, {"--replot", "sorted.json", "--csv", "-"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.out == readText(folder.path("run.csv")));
    }
}

// Each case changes one field of a valid run, so the refusal can only come from that field and
// must name it.
TEST(Replot, WhatNoRunCouldHaveWrittenIsRefusedNamingTheField) {
    Folder saved;
    // Checked up front, so that the renames by index below hit built-in routines.
    const Json run = savedRun(saved);
    ASSERT_EQ(run["benchmarks"][0]["routine"], "insertionSort");
    // Works on a copy, so each case starts again from the unchanged run.
    const auto context = [&](const char* key, Json value) {
        Json j = run;
        j["context"][key] = value;
        return j;
    };
    // `j` with the routine at `index` renamed, in the context and in its entries.
    const auto renamed = [](Json j, std::size_t index, const std::string& name) {
        // The old name is read before it is overwritten, so the matching entries can be found and
        // renamed with it; the file stays consistent and only the name itself is at fault.
        const std::string old = j["context"]["routines"][index];
        j["context"]["routines"][index] = name;
        for (Json& e : j["benchmarks"]) {
            if (e["routine"] == old) e["routine"] = name;
        }
        return j;
    };
    struct Case {
        const char* name;
        Json file;
        std::string phrase;
    };
    // 1e308 seconds is 1e317 nanoseconds, beyond the largest double of about 1.8e308, so the
    // conversion alone would give infinity.
    Json infinite = run;
    infinite["benchmarks"][0]["real_time"] = 1e308;
    infinite["benchmarks"][0]["time_unit"] = "s";
    // 2e6 lies above the 1,000,000 cap and 3e9 above 2^31, 2147483648. The refusal shows the line
    // end as '?', so the quoted name stays on one line. Renaming index 0 to heapSort and index 1
    // to heap-sort makes two plug-in names that clash with each other rather than with a built-in.
    const Case cases[] = {
        // Infinite in nanoseconds: the CSV would say "inf" and the JSON null.
        {"a time beyond nanoseconds", infinite,
         "benchmark 1's \"real_time\" is too large for a time"},
        {"iterations below one", context("iterations", -5),
         "the context's \"iterations\" is below 1"},
        {"iterations beyond the cap", context("iterations", 2e6),
         "Sort Iterations must be at most 1000000"},
        {"a negative lower bound", context("lower", -1), "File Lower Bound must be 0 or more"},
        {"upper not above lower", context("upper", 0),
         "the context's \"upper\" is not above its \"lower\""},
        {"no points", context("points", 0), "the context's \"points\" is below 1"},
        {"sizes beyond an int", context("upper", 3e9), "File Upper Bound must be below 2147483648"},
        {"geometric sizes from zero", context("spacing", "geometric"),
         "the context's spacing is geometric, which needs a \"lower\" of at least 1"},
        {"more batches than a run takes", context("batches", 1001),
         "the context's \"batches\" is out of range"},
        {"a goal of nothing", context("goal", Json{{"stopped", "reached"}}),
         "the context's goal asks for no precision and no time budget a run takes"},
        {"a goal that is no object", context("goal", 2), "the context's goal is not an object"},
        // Each would break the CSV's header or the columns.
        {"a comma in a name", renamed(run, 0, "a,b"), "routine name \"a,b\" contains ','"},
        {"a quote in a name", renamed(run, 0, "a\"b"), "routine name \"a\"b\" contains '\"'"},
        {"a line end in a name", renamed(run, 0, "a\nb"),
         "routine name \"a?b\" contains byte 0x0a"},
        {"an empty name", renamed(run, 0, ""), "routine name \"\" is empty"},
        {"a built-in's name in another case", renamed(run, 1, "MergeSort"),
         "the context's routine MergeSort clashes with the built-in mergeSort"},
        {"a plug-in that takes a built-in's column", renamed(run, 0, "quick_sort"),
         "the context's routine quick_sort clashes with the built-in quickSort"},
        {"two plug-ins that clash", renamed(renamed(run, 0, "heapSort"), 1, "heap-sort"),
         "the context's routines heapSort and heap-sort clash"},
    };
    // A fresh folder per case; the check at the end allows only the input file to remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        writeText(folder.path("in.json"), c.file.dump(2));
        expectOneLine(
            runProgram(folder, {"--replot", "in.json", "--csv", "t.csv", "--json", "t.json"}), 2,
            c.phrase);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.json"}) << "no file written";
    }
}

// `run` with every batch of `routine` timed `ns` nanoseconds, wall and CPU.
Json timedAs(Json run, const std::string& routine, double ns) {
    // Only iteration entries are changed; entries of any other run type keep their values.
    for (Json& e : run["benchmarks"]) {
        if (e["routine"] != routine || e["run_type"] != "iteration") continue;
        // The unit is set to ns so that the value given is read as nanoseconds whatever the saved
        // unit was.
        e["time_unit"] = "ns";
        e["real_time"] = ns;
        e["cpu_time"] = ns;
    }
    // run is taken by value, so the caller's run is unchanged and calls can be nested.
    return run;
}

TEST(Replot, ATimeNoAxisCanPlaceIsRefusedAndEveryOtherIsDrawnWithoutNaN) {
    Folder saved;
    const Json run = savedRun(saved);
    // Every kind of output at once, so a time that slips past one writer's checks cannot pass
    // unnoticed.
    const Args outputs = {"--csv",    "t.csv", "--json", "t.json", "--figure", "t.svg",
                          "--figure", "t.png", "--png",  "w.png",  "--report", "t.html"};
    struct Refused {
        const char* name;
        Json file;
        std::string phrase;
    };
    // 1e-310 is below the least normal double, about 2.2e-308; squared, 1e-200 gives 1e-400, which
    // underflows to zero, and 1e200 gives 1e400, which overflows to infinity.
    const Refused refused[] = {
        {"a subnormal time", timedAs(run, "insertionSort", 1e-310),
         "\"real_time\" is too small for a time"},
        {"a time whose square underflows", timedAs(run, "mergeSort", 1e-200),
         "\"real_time\" is too small for a time"},
        {"a time whose square overflows", timedAs(run, "quickSort", 1e200),
         "\"real_time\" is too large for a time"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        Folder folder;
        writeText(folder.path("in.json"), c.file.dump(2));
        Args args = {"--replot", "in.json"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        expectOneLine(runProgram(folder, args), 2, c.phrase);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.json"}) << "no file written";
    }
    {
        // 1e-30 and 1e30 square to 1e-60 and 1e60, both well inside a double's range, so each must
        // be drawn.
        SCOPED_TRACE("the least and the greatest times read, in one run");
        Folder folder;
        writeText(folder.path("in.json"),
                  timedAs(timedAs(run, "insertionSort", 1e-30), "quickSort", 1e30).dump(2));
        Args args = {"--replot", "in.json"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        const Outcome o = runProgram(folder, args);
        ASSERT_EQ(o.status, 0) << o.err;
        // Only the text outputs are searched; the PNGs are checked just for being non-empty.
        for (const char* name : {"t.svg", "t.html", "t.csv", "t.json"}) {
            const std::string at = notANumberIn(readText(folder.path(name)));
            EXPECT_EQ(at, "") << name;
        }
        EXPECT_GT(readText(folder.path("t.png")).size(), 0u);
        EXPECT_GT(readText(folder.path("w.png")).size(), 0u);
    }
}

// The refusal quotes the file; a terminal that shows it must not take its escapes as commands
// (set the window's title, clear the screen) nor its line ends as new lines.
TEST(Replot, ControlCharactersOfAFileNeverReachTheTerminal) {
    Folder saved;
    const Json run = savedRun(saved);
    // Split into two literals because a \x escape takes every hex digit that follows it: without
    // the split, the digits 3 and 1 would join the escape before them.
    const std::string hostile =
        "\x1b]0;owned\x07\x1b[2J\xc2\x9b"
        "31m\r\nnext";
    struct Case {
        const char* name;
        // For "routines" the key is unused: the first routine's name is replaced instead.
        const char* where;  // the context's field, or "" for the first entry's time unit
        const char* key;
    };
    const Case cases[] = {
        {"the order", "context", "order"},
        {"the method", "context", "method"},
        {"the spacing", "context", "spacing"},
        {"a routine's name", "routines", ""},
        {"an entry's time unit", "benchmarks", "time_unit"},
        {"an entry's routine", "benchmarks", "routine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = run;
        const std::string where = c.where;
        if (where == "context") j["context"][c.key] = hostile;
        if (where == "routines") j["context"]["routines"][0] = hostile;
        if (where == "benchmarks") j["benchmarks"][0][c.key] = hostile;
        Folder folder;
        // dump() writes control characters as JSON escapes, so in.json is plain text and it is the
        // program's own parsing that yields the raw bytes.
        writeText(folder.path("in.json"), j.dump());
        const Outcome o = runProgram(folder, {"--replot", "in.json", "--csv", "t.csv"});
        // Not asserted, so the checks below still run when the status is wrong.
        EXPECT_EQ(o.status, 2);
        ASSERT_FALSE(o.err.empty());
        // The first line end must be the last byte: exactly one line.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        // Stopping one short leaves out the closing line end and keeps err[i + 1] in range for the
        // check below.
        for (std::size_t i = 0; i + 1 < o.err.size(); ++i) {
            const unsigned char byte = static_cast<unsigned char>(o.err[i]);
            // No C0 control byte and no DEL may reach the terminal.
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "byte " << int(byte) << " at " << i;
            // In UTF-8, 0xc2 followed by 0x80 to 0x9f encodes the C1 controls, so a lead byte of
            // 0xc2 must be followed by 0xa0 or more.
            if (byte == 0xc2) {
                EXPECT_GE(static_cast<unsigned char>(o.err[i + 1]), 0xa0) << "no C1 control";
            }
        }
        // The printable rest of the text must still appear, so the test cannot pass by dropping
        // the quoted value whole.
        EXPECT_NE(o.err.find("]0;owned"), std::string::npos) << "the rest of the text is shown";
    }
}

// Thousands of routines in a saved careful run, all of whose ranges overlap: every pair would make
// millions of overlaps (4,000 routines took 2.1 GB for --report); neighbours by median make at most
// one pair fewer than the routines at each size, and every output is written.
TEST(Replot, ManyRoutinesCostLinearTimeAndMemoryInEveryOutput) {
    Folder folder;
    Json run = savedRun(folder);
    // 3,000 routines times 3 sizes times 2 batches: 18,000 entries.
    constexpr int routineCount = 3000, sizeCount = 3;
    Json names = Json::array(), entries = Json::array();
    for (int i = 0; i < routineCount; ++i)
        names.push_back("r" + std::to_string(i));
    for (int k = 0; k < sizeCount; ++k) {
        for (int i = 0; i < routineCount; ++i) {
            for (int b = 0; b < 2; ++b) {
                // Medians apart, ranges all overlapping one another.
                const double t = (b == 0 ? 1000.0 : 5000.0) + i * 0.25 + k * 10;
                entries.push_back({{"name", "r"},
                                   {"routine", names[i]},
                                   {"size_index", k},
                                   {"size", 10 * (k + 1)},
                                   {"run_type", "iteration"},
                                   {"repetitions", 2},
                                   {"repetition_index", b},
                                   {"iterations", 1},
                                   {"real_time", t},
                                   {"cpu_time", t},
                                   {"time_unit", "ns"}});
            }
        }
    }
    // The context must list every routine the entries name.
    run["context"]["routines"] = names;
    // Set to false, so no count columns are expected and the CSV has only times.
    run["context"]["counts"] = false;
    run["benchmarks"] = entries;
    // The saved overlaps are erased, so the replot must compute them itself.
    run.erase("overlaps");
    writeText(folder.path("many.json"), run.dump());

    const Outcome o = runProgram(folder, {"--replot", "many.json", "--csv", "many.csv", "--json",
                                          "again.json", "--report", "many.html"});
    ASSERT_EQ(o.status, 0) << o.err;
    // One header line and one row per size: 4 lines.
    EXPECT_EQ(split(readText(folder.path("many.csv")), '\n').size(), 1u + sizeCount);
    const Json again = Json::parse(readText(folder.path("again.json")));
    ASSERT_TRUE(again["overlaps"].is_array());
    // At most one pair fewer than the routines at each size: 2,999 times 3, 8,997.
    EXPECT_LE(again["overlaps"].size(), static_cast<std::size_t>((routineCount - 1) * sizeCount));
    // Since every neighbouring pair overlaps, there are at least 2,999 pairs, one size's worth.
    EXPECT_GE(again["overlaps"].size(), static_cast<std::size_t>(routineCount - 1))
        << "every neighbour overlaps";
    // The two lowest medians come first.
    EXPECT_EQ(again["overlaps"][0]["routines"], Json::array({"r0", "r1"}));
    EXPECT_EQ(again["overlaps_compare"],
              "routines next to each other in the order of their medians");
    EXPECT_NE(readText(folder.path("many.html"))
                  .find("only those next to each other in the order of their medians"),
              std::string::npos);
}

}  // namespace
