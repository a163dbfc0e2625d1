// The control window driven as a user drives it: "Run Sorts" with every kind of input, the
// records and lines it makes, and the same lines from kestrova-batch.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "harness.h"
#include "program.h"
#include "run_loop.h"
#include "turn.h"
#include "window_sink.h"

namespace {

// Every run of digits as #, for messages that name amounts of this machine's memory.
std::string maskDigits(const std::string& text) {
    // Collapses each run of digits into one #, so "needs about 1234 MiB" becomes "needs about #
    // MiB" whatever this machine's memory.
    std::string masked;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            masked += c;
        } else if (masked.empty() || masked.back() != '#') {
            masked += '#';
        }
    }
    return masked;
}

// Copies the record's key sizes into a vector<int> so EXPECT_EQ can compare them with a case's
// list.
std::vector<int> keySizesOf(const SortGraph& sg) {
    return std::vector<int>(sg.keySizes.begin(), sg.keySizes.end());
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Sizes step from the lower bound by (upper − lower) / (points − 1) and are truncated. With 100 to
// 600 over 20 points the step is about 26.3, so the last size is 599.99… truncated to 599. With 0
// to 5 over 11 points the step is 0.5, so every size but 5 appears twice.
TEST(Run, SamplesSizesAndListsOneSelectedRecordPerRun) {
    struct Case {
        const char* name;
        Inputs in;
        const char* title;
        const char* line;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"defaults",
         {},
         "Sort Times for Randomly Ordered Files in Range 1000 to 10000",
         "Random: 1000 to 10000",
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}},
        {"last size one short of the upper bound",
         {100, 600, 20, 4, Order::Ordered},
         "Sort Times for Ordered Files in Range 100 to 600",
         "Ordered: 100 to 600",
         {100, 126, 152, 178, 205, 231, 257, 284, 310, 336,
          363, 389, 415, 442, 468, 494, 521, 547, 573, 599}},
        {"step below 1 repeats sizes, from an empty file on",
         {0, 5, 11, 4, Order::Reverse},
         "Sort Times for Reverse-Ordered Files in Range 0 to 5",
         "Reversed: 0 to 5",
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5}},
        {"fractional point count stops short",
         {1000, 10000, 10.5, 1, Order::Ordered},
         "Sort Times for Ordered Files in Range 1000 to 10000",
         "Ordered: 1000 to 10000",
         {1000, 1947, 2894, 3842, 4789, 5736, 6684, 7631, 8578, 9526}},
        {"point count between 1 and 2", {1000, 10000, 1.5, 4}, nullptr, nullptr, {1000}},
        {"exactly one point", {1000, 10000, 1, 4}, nullptr, nullptr, {1000}},
        {"two points", {10.7, 20.2, 2, 4, Order::Ordered}, nullptr, nullptr, {10, 19}},
        {"point count below 1 still makes a record", {1000, 10000, 0.5, 4}, nullptr, nullptr, {}},
        {"negative point count", {1000, 10000, -3, 4}, nullptr, nullptr, {}},
        {"fractional iterations truncate", {100, 200, 3, 1.9}, nullptr, nullptr, {100, 150, 200}},
        {"fractional bounds truncate toward zero",
         {10.7, 20.2, 10, 4, Order::Random},
         "Sort Times for Randomly Ordered Files in Range 10 to 20",
         "Random: 10 to 20",
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInputs(c.in);
        // Records pile up across cases until discardRecords at the end, so each case counts the
        // records already there and expects exactly one more.
        const int before = static_cast<int>(kestrova::sortGraphs.size());
        const std::string console = runCaptured();

        // Only the times differ between runs, so they are masked and the rest must match the
        // console built from the sizes.
        EXPECT_EQ(maskTimes(console), expectedConsole(c.sizes));
        ASSERT_EQ(kestrova::sortGraphs.size(), before + 1u);
        const SortGraph& sg = *kestrova::sortGraphs.back();
        // Line n of the browser belongs to record n - 1, and the new line is the selected one.
        ASSERT_EQ(kestrova::graphBrowser->size(), before + 1);
        // Browser lines are numbered from 1, so the new record at index before is line before + 1,
        // and it must be the selected one.
        EXPECT_EQ(kestrova::graphBrowser->value(), before + 1);
        if (c.title) {
            EXPECT_STREQ(sg.title, c.title);
        }
        if (c.line) {
            EXPECT_STREQ(kestrova::graphBrowser->text(before + 1), c.line);
        }
        EXPECT_EQ(keySizesOf(sg), c.sizes);
        expectEqualLengths(sg, c.sizes.size());
        expectBoundsReplay(sg);
        // A record with no sizes keeps its bounds at 0 for the maximum and 3000 for both minimums.
        if (c.sizes.empty()) {
            EXPECT_EQ(sg.maxTime, 0.0);
            EXPECT_EQ(sg.minTime, 3000.0);
            EXPECT_EQ(sg.minNonZeroTime, 3000.0);
        }
        EXPECT_TRUE(sg.logScale);
        // Each run must free its key file, leaving the data pointer null for the next case.
        EXPECT_EQ(kestrova::data, nullptr) << "the key file outlived its run";
    }
    discardRecords();
}

// Every case here must leave no record, no browser line and no key file. Only the message printed
// differs.
TEST(Run, MakesNothingForInputsItCannotHonour) {
    struct Case {
        const char* name;
        Inputs in;
        std::string console;  // # stands for a number that depends on the machine
    };
    // The first four cases refuse silently. The "silent guard" case has both a negative lower
    // bound and iterations below 1, and it prints nothing. So the iterations check comes before
    // the lower-bound message.
    const Case cases[] = {
        {"equal bounds", {5000, 5000, 10, 4}, ""},
        {"upper below lower", {10000, 1000, 10, 4}, ""},
        {"iterations below 1", {1000, 10000, 10, 0.5}, ""},
        {"silent guard before the refusals", {-5, 10000, 10, 0.999}, ""},
        {"negative lower bound", {-5, 10000, 10, 4}, "File Lower Bound must be 0 or more.\n"},
        {"lower bound between -1 and 0",
         {-0.5, 100, 10, 4},
         "File Lower Bound must be 0 or more.\n"},
        {"infinite upper bound", {1000, inf, 10, 4}, "File Upper Bound must be a finite number.\n"},
        {"upper bound not a number",
         {1000, nan, 10, 4},
         "File Upper Bound must be a finite number.\n"},
        {"lower bound not a number",
         {nan, 10000, 10, 4},
         "File Lower Bound must be a finite number.\n"},
        {"infinite point count", {1000, 10000, inf, 4}, "n Data Points must be a finite number.\n"},
        {"iterations not a number",
         {1000, 10000, 10, nan},
         "Sort Iterations must be a finite number.\n"},
        {"upper bound past the 32-bit range",
         {1000, 2147483648.0, 10, 4},
         "File Upper Bound must be below 2147483648.\n"},
        {"point count past the 32-bit range",
         {1000, 10000, 3e9, 4},
         "n Data Points must lie between -2147483648 and 2147483647.\n"},
        {"point count below the 32-bit range",
         {1000, 10000, -3e9, 4},
         "n Data Points must lie between -2147483648 and 2147483647.\n"},
        {"iterations past the cap",
         {1000, 10000, 10, 1000001},
         "Sort Iterations must be at most 1000000: each iteration sorts its own copy of the "
         "file, and a routine's copies are all held at once.\n"},
        {"more memory than the machine has",
         {0, 2e9, 2, 1000000},
         "File Upper Bound #, n Data Points # and Sort Iterations # need about # MiB of memory, "
         "but only # MiB are available.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInputs(c.in);
        const std::string console = runCaptured();
        // Cases whose expected text holds # name machine-dependent amounts, so both sides are
        // compared with digits masked.
        const bool masked = c.console.find('#') != std::string::npos;
        EXPECT_EQ(masked ? maskDigits(console) : console, c.console);
        EXPECT_TRUE(kestrova::sortGraphs.empty());
        EXPECT_EQ(kestrova::graphBrowser->size(), 0);
        EXPECT_EQ(kestrova::data, nullptr);
    }
    discardRecords();
}

// Ordered keys are 1 up to the truncated upper bound, and reversed keys run back down from it. An
// upper bound of 20.2 makes 20 keys.
TEST(Generators, FillTheKeyFileFromTheUpperBound) {
    struct Case {
        const char* name;
        double upper;
        void (*generate)();
        int size;
        std::vector<double> head;  // the first keys
    };
    const Case cases[] = {
        {"ordered", 10000, genOrdered, 10000, {1, 2, 3, 4}},
        {"reverse-ordered", 10000, genReverse, 10000, {10000, 9999, 9998, 9997}},
        {"fractional upper bound", 20.2, genOrdered, 20, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInputs({0, c.upper, 10, 4});
        c.generate();
        ASSERT_EQ(kestrova::dataSize, c.size);
        const std::vector<double> head(kestrova::data, kestrova::data + c.head.size());
        EXPECT_EQ(head, c.head);
        // Every prefix is the same order: the size-s file is the first s keys.
        const bool reverse = c.generate == genReverse;
        for (int k = 0; k < c.size; ++k) {
            // Key k must be k + 1 when ordered and size − k when reversed. Every prefix is then
            // itself an ordered or reversed file.
            ASSERT_EQ(kestrova::data[k], reverse ? c.size - k : k + 1.0) << k;
        }
        // The generator leaves its allocation in place, and nothing else frees it here. The test
        // frees it and nulls the pointer so later null checks hold.
        delete[] kestrova::data;
        kestrova::data = nullptr;
    }
}

// With an upper bound of 20.2, the 20 random keys must each lie between 0 and 20.2 inclusive.
TEST(Generators, GenRandomScalesItsKeysToTheUpperBound) {
    const double upper = 20.2;
    setInputs({0, upper, 10, 4});
    genRandom();
    ASSERT_EQ(kestrova::dataSize, 20);
    for (int k = 0; k < 20; ++k) {
        EXPECT_GE(kestrova::data[k], 0.0);
        EXPECT_LE(kestrova::data[k], upper);
    }
    delete[] kestrova::data;
    kestrova::data = nullptr;
}

}  // namespace

namespace {

// The window's run and kestrova-batch's measure size by size through one loop: the same lines,
// the same sizes. kestrova-batch is given the window's inputs.
TEST(Edges, ControlWindowAndBatchPrintTheSameLines) {
    struct Case {
        const char* name;
        Inputs in;
        const char* order;
    };
    const Case cases[] = {
        {"ordered, repeated sizes from an empty file", {0, 5, 11, 2, Order::Ordered}, "ordered"},
        {"random, fractional inputs", {10.7, 200.2, 4.5, 1.9, Order::Random}, "random"},
        {"reversed, no size at all", {100, 200, 0.5, 3, Order::Reverse}, "reversed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInputs(c.in);
        const std::string window = runCaptured();
        // Formats each input with 17 significant digits so a double such as 10.7 reaches
        // kestrova-batch as the same double.
        const auto number = [](double v) {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", v);
            return std::string(text);
        };
        Folder folder;
        const Outcome batch =
            runProgram(folder, {"--lower", number(c.in.lower), "--upper", number(c.in.upper),
                                "--points", number(c.in.points), "--iterations",
                                number(c.in.iterations), "--order", c.order, "--seed", "1"});
        // kestrova-batch says more after the run: its seed and verdicts.
        std::string lines;
        // Splitting the window's "\nSorting …" lines on newlines yields empty lines too. So the
        // filter keeps empty lines along with the "Sorting" and "Done with sort" lines, and drops
        // the seed and verdict lines.
        for (const std::string& line : split(batch.err, '\n')) {
            if (line.empty() || line.rfind("Sorting ", 0) == 0 ||
                line.rfind("  Done with sort ", 0) == 0)
                lines += line + "\n";
        }
        // The two runs time their sorts separately, so both sides are masked before comparing.
        EXPECT_EQ(maskTimes(lines), maskTimes(window));
        discardRecords();
    }
}

// An interruption keeps the record's complete sizes only, with the bounds they left, and says so.
TEST(Run, AnInterruptionKeepsTheCompleteSizesOnly) {
    // The inputs 10 to 40 over 4 points give four sizes: 10, 20, 30 and 40. The flag rises before
    // size interruptAt is measured, so only the interruptAt sizes before it complete. That is why
    // kept equals interruptAt.
    struct Case {
        const char* name;
        int interruptAt;  // the size index at which the flag goes up, before it is measured
        std::size_t kept;
        const char* line;
    };
    const Case cases[] = {
        {"before the first size", 0, 0,
         "Interrupted: the run stopped; its record keeps 0 complete file sizes.\n"},
        {"during the second size", 1, 1,
         "Interrupted: the run stopped; its record keeps 1 complete file size.\n"},
        {"during the last size", 3, 3,
         "Interrupted: the run stopped; its record keeps 3 complete file sizes.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop is driven directly with a WindowSink rather than through run, so the test can
        // hook onSize and read the sink's record.
        buildControlWindowOnce();
        kestrova::RunPlan plan;
        plan.inputs.lower = 10;
        plan.inputs.upper = 40;
        plan.inputs.points = 4;
        plan.inputs.iterations = 3;
        plan.inputs.order = kestrova::KeyOrder::reversed;
        plan.checkResults = false;
        kestrova::WindowSink sink(plan.inputs);
        testing::internal::CaptureStdout();
        kestrova::RunLoop loop(plan, kestrova::windowConsole(), sink);
        int index = 0;
        // index counts sizes as the loop reaches them. The flag is raised just before the chosen
        // size's measureSize call, so that size never completes.
        loop.onSize = [&](int) {
            if (index++ == c.interruptAt) kestrova::interruptRequested = 1;
            loop.measureSize(3);
        };
        const kestrova::RunEnd end = loop.run();
        // The flag is process-wide, so it is cleared at once, or later cases and tests would stop
        // at their first size.
        kestrova::interruptRequested = 0;
        const std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(end, kestrova::RunEnd::interrupted);
        ASSERT_NE(sink.record(), nullptr);
        expectEqualLengths(*sink.record(), c.kept);
        // The replay checks that the kept bounds come from the kept sizes alone.
        expectBoundsReplay(*sink.record());
        // The interruption message must be the last text printed. The size check keeps substr from
        // reading before the start.
        ASSERT_GE(text.size(), std::string(c.line).size());
        EXPECT_EQ(text.substr(text.size() - std::string(c.line).size()), c.line);
        EXPECT_EQ(kestrova::data, nullptr);
        discardRecords();
    }
}

}  // namespace
