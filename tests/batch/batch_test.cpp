// kestrova-batch from the outside: the real program in a private folder, its status, its stderr
// lines and the files it leaves.
#include <pty.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "program.h"

using Json = nlohmann::json;
using Args = std::vector<std::string>;

// The program under test is built with the same flags as this test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__ under -fsanitize=address, while Clang reports it through
// __has_feature. That macro is tested only where it exists, so another compiler still parses the
// #if.
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
// Neither test matched, so the Memory test runs under its address-space limit.
constexpr bool addressSanitizer = false;
#endif

namespace {

// The order is the sort index. The CSV's time columns follow it at 1+i, and the JSON entries
// follow it at k*routineCount+i.
const char* const routines[] = {"insertion_sort", "binary_insertion_sort", "shell_sort",
                                "merge_sort", "quick_sort"};
// Must equal the number of names above; the JSON index arithmetic and the count-column offsets use
// it.
constexpr int routineCount = 5;
// The header of a run asked for neither --counts nor --careful. header() extends it, and the
// Console test expects it unchanged on standard output.
const std::string timesHeader =
    "size,insertion_sort,binary_insertion_sort,shell_sort,merge_sort,quick_sort";

// A CSV as kestrova-batch writes it: LF line ends, a header, one row per size.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // Linear search returning the first match, or -1 for a name the header lacks.
    int column(const std::string& name) const {
        const auto at = std::find(header.begin(), header.end(), name);
        return at == header.end() ? -1 : static_cast<int>(at - header.begin());
    }
    std::vector<std::string> columnText(const std::string& name) const {
        std::vector<std::string> values;
        const int c = column(name);
        for (const auto& row : rows)
            values.push_back(c >= 0 && c < static_cast<int>(row.size()) ? row[c] : "");
        return values;
    }
    double number(std::size_t row, const std::string& name) const {
        // at() with a column of -1 turns into a huge size_t and throws std::out_of_range, so an
        // unknown name ends the test instead of reading out of bounds.
        return std::stod(rows.at(row).at(column(name)));
    }
};

// The EXPECTs record a malformed CSV but parsing goes on, so the caller's later checks still get a
// Csv to compare.
Csv readCsv(const std::string& text) {
    EXPECT_EQ(text.find('\r'), std::string::npos) << "CSV lines end in LF only";
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << "the last line ends in LF";
    Csv csv;
    const std::vector<std::string> lines = split(text, '\n');
    if (lines.empty()) return csv;
    csv.header = split(lines[0], ',');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        csv.rows.push_back(split(lines[i], ','));
        EXPECT_EQ(csv.rows.back().size(), csv.header.size()) << "row " << i;
    }
    return csv;
}

// std::stoi throws on an empty or non-numeric cell, which ends the test with an exception rather
// than a mismatch.
std::vector<int> sizesOf(const Csv& csv) {
    std::vector<int> sizes;
    for (const std::string& text : csv.columnText("size"))
        sizes.push_back(std::stoi(text));
    return sizes;
}

// Builds the header a run should write. The five times come first, then one _count column per
// routine if counts is set, then a _min and _max pair per routine if careful is set. For example,
// header(true, false) ends in ",quick_sort,insertion_sort_count,…,quick_sort_count".
std::string header(bool counts, bool careful) {
    std::string h = timesHeader;
    for (const char* r : routines)
        h += counts ? std::string(",") + r + "_count" : "";
    for (const char* r : routines)
        h += careful ? std::string(",") + r + "_min," + r + "_max" : "";
    return h;
}

// The text std::to_chars gives a double: the shortest that reads back as the same value.
std::string shortestText(double value) {
    // 64 bytes holds any shortest double form. to_chars writes no terminator, so the string is
    // built from the range up to the returned ptr.
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The bounds a record's recording rule leaves after these times, taken size by size in sort
// index order.
struct Bounds {
    // The else-if chain means a time that raises max is never tested against min, and a time that
    // lowers min is never tested against minNonZero. Worked through: times 2, 1, 4 leave max 4,
    // min 1 and minNonZero 3000. Times 0 then 3 leave max 3, min 0 and minNonZero 3000.
    double max = 0, min = 3000, minNonZero = 3000;
    void add(double t) {
        if (t > max) {
            max = t;
        } else if (t < min) {
            min = t;
        } else if (t < minNonZero && t != 0) {
            minNonZero = t;
        }
    }
};

// Asking for all three files shows that a refusal creates none of them, nor any temporary file
// beside them.
const Args outputs = {"--csv", "t.csv", "--json", "t.json", "--png", "t.png"};

// Each case must end with status 2 and a single line holding its phrase, and the private folder
// must stay empty.
TEST(Usage, EachRefusalSaysWhyInOneLineWithStatusTwoAndWritesNothing) {
    struct Case {
        const char* name;
        Args args;
        bool withOutputs;  // also ask for the three files, which must not appear
        std::string phrase;
    };
    // Cases that are themselves about outputs, or about options needing or forbidding an output,
    // leave withOutputs false so the added files don't change what is refused.
    const Case cases[] = {
        {"unknown option", {"--sideways"}, true, "--sideways"},
        {"order not one of three", {"--order", "sideways"}, true, "sideways not in"},
        {"upper not above lower",
         {"--lower", "10", "--upper", "10"},
         true,
         "--upper must be above --lower"},
        {"iterations below one", {"--iterations", "0.5"}, true, "--iterations must be at least 1"},
        {"negative lower bound", {"--lower", "-5"}, true, "File Lower Bound must be 0 or more."},
        {"upper bound not a number",
         {"--upper", "nan"},
         true,
         "File Upper Bound must be a finite number."},
        {"upper bound beyond 32 bits",
         {"--upper", "3e9"},
         true,
         "File Upper Bound must be below 2147483648."},
        {"too many iterations",
         {"--iterations", "2000000"},
         true,
         "Sort Iterations must be at most 1000000"},
        {"points beyond 32 bits",
         {"--points", "1e10"},
         true,
         "n Data Points must lie between -2147483648 and 2147483647."},
        {"picture narrower than the window",
         {"--size", "599x300"},
         true,
         "below the graph window's least size, 600x300"},
        {"picture lower than the window",
         {"--size", "600x299"},
         true,
         "below the graph window's least size, 600x300"},
        {"picture size not WxH", {"--size", "garbage"}, true, "--size must look like 800x400"},
        {"picture side that wraps in an int",
         {"--size", "4294967896x300"},
         true,
         "--size must be at most 16384x16384"},
        {"batches without careful", {"--batches", "3"}, true, "--batches requires --careful"},
        {"seed below zero", {"--seed", "-1"}, true, "--seed: Value -1 not in range"},
        {"seed beyond 32 bits",
         {"--seed", "4294967296"},
         true,
         "--seed: Value 4294967296 not in range"},
        {"replot without an output", {"--replot", "run.json"}, false, "--replot needs an output"},
        {"replot with a run's option",
         {"--replot", "run.json", "--png", "t.png", "--routines", "quickSort"},
         false,
         "takes no --routines"},
        {"a routine that is not there",
         {"--routines", "mergeSort,bogoSort"},
         true,
         "\"bogoSort\" is no routine; the routines are insertionSort, binaryInsertionSort, "
         "shellSort, mergeSort, quickSort"},
        {"a routine twice", {"--routines", "quickSort,quickSort"}, true, "names quickSort twice"},
        {"the window's plot without all five",
         {"--routines", "mergeSort,quickSort", "--png", "t.png"},
         false,
         "--png draws the control window's plot, which needs all five routines"},
        {"geometric sizes from zero",
         {"--spacing", "geometric", "--lower", "0"},
         true,
         "--spacing geometric needs --lower of at least 1"},
        {"spacing neither way", {"--spacing", "log"}, true, "log not in"},
        {"two outputs to stdout",
         {"--csv", "-", "--json", "-"},
         false,
         "only one output can go to standard output"},
        {"standard output under two names",
         {"--csv", "-", "--json", "/dev/stdout"},
         false,
         "only one output can go to standard output"},
        {"one descriptor under two names",
         {"--csv", "/dev/fd/2", "--json", "/proc/self/fd/2"},
         false,
         "two outputs go to descriptor 2, /dev/fd/2 and /proc/self/fd/2."},
        {"one file twice",
         {"--csv", "t.out", "--json", "t.out"},
         false,
         "two outputs name the same file"},
        {"one file under two spellings",
         {"--csv", "t.out", "--png", "./t.out"},
         false,
         "two outputs name the same file"},
        {"empty file name", {"--csv", "", "--json", "t.json"}, false, "--csv needs a file name"},
        {"empty number of points", {"--points", ""}, true, "--points needs a number."},
        {"empty lower bound", {"--lower", ""}, true, "--lower needs a number."},
        {"no points", {"--points", "0"}, true, "--points must be at least 1; nothing would be"},
        {"points below zero", {"--points", "-1"}, true, "--points must be at least 1;"},
        {"half a point", {"--points", "0.5"}, true, "--points must be at least 1;"},
        {"infinite lower bound",
         {"--lower", "inf"},
         true,
         "File Lower Bound must be a finite number."},
        {"seed that is no number", {"--seed", "text"}, true, "--seed: \"text\" is not a whole"},
        {"linear scale without a picture",
         {"--linear", "--csv", "t.csv"},
         false,
         "--linear changes only a picture, and none is asked for (--png, --figure or --report)."},
        {"picture size without a picture",
         {"--size", "800x400", "--json", "t.json"},
         false,
         "--size changes only a picture, and none is asked for (--png)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = c.args;
        if (c.withOutputs) args.insert(args.end(), outputs.begin(), outputs.end());
        expectOneLine(runProgram(folder, args), 2, c.phrase);
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no file, no temporary file";
    }
}

// The sizes and the count columns of a seeded run: what a seed must repeat.
std::vector<std::vector<std::string>> seededCounts(const std::string& order, const char* seed) {
    // Fixed bounds and three points give sizes 0, 1000 and 2000. The returned columns are the
    // sizes first, then the five count columns in sort-index order.
    Folder folder;
    const Outcome o = runProgram(
        folder, {"--order", order, "--seed", seed, "--lower", "0", "--upper", "2000", "--points",
                 "3", "--iterations", "1", "--counts", "--quiet", "--csv", "t.csv"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The seed is reported either way; it says whether the keys used it.
    EXPECT_EQ(countLines(o.err, std::string("seed ") + seed +
                                    (order == "random" ? " (--seed " + std::string(seed)
                                                       : " (unused: " + order + " keys")),
              1)
        << o.err;
    const Csv csv = readCsv(readText(folder.path("t.csv")));
    std::vector<std::vector<std::string>> columns{csv.columnText("size")};
    for (const char* r : routines)
        columns.push_back(csv.columnText(std::string(r) + "_count"));
    // Three points over 0 to 2000 are the two ends and the midpoint.
    EXPECT_EQ(columns[0], (std::vector<std::string>{"0", "1000", "2000"}));
    return columns;
}

TEST(Seed, TheSameSeedRepeatsSizesAndCountsAndAnotherChangesThem) {
    const auto first = seededCounts("random", "12345");
    EXPECT_EQ(seededCounts("random", "12345"), first);
    const auto other = seededCounts("random", "54321");
    // Index 1+4 skips the size column and lands on quick sort, the fifth routine; its counts must
    // differ between seeds.
    EXPECT_NE(other[1 + 4], first[1 + 4]) << "quick sort's counts depend on the keys";
    // Ordered and reversed keys take nothing from the seed, so seeds 1 and 2 must give identical
    // columns.
    for (const char* order : {"ordered", "reversed"}) {
        SCOPED_TRACE(order);
        EXPECT_EQ(seededCounts(order, "1"), seededCounts(order, "2")) << "no seed in these keys";
    }
}

TEST(Files, CsvAndJsonHoldTheRecordTheRunMade) {
    struct Case {
        const char* name;
        Args args;
        std::string order;
        double lower, upper;
        std::vector<int> sizes;
        std::string title;
    };
    // Eleven points over 0 to 5 fall every 0.5; the expected sizes are those steps with the
    // fraction dropped: 0, 0, 1, 1, …, 5. Bounds 1000.7 to 3000.9 give 1000, 2000 and 3000. The
    // title shows whole numbers, while the JSON context keeps the fractions.
    const Case cases[] = {
        {"repeated sizes",
         {"--order", "ordered", "--lower", "0", "--upper", "5", "--points", "11"},
         "ordered",
         0,
         5,
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5},
         "Sort Times for Ordered Files in Range 0 to 5"},
        {"random keys",
         {"--order", "random", "--seed", "77", "--lower", "1000", "--upper", "3000", "--points",
          "3"},
         "random",
         1000,
         3000,
         {1000, 2000, 3000},
         "Sort Times for Randomly Ordered Files in Range 1000 to 3000"},
        {"reversed keys, fractional bounds",
         {"--order", "reversed", "--lower", "1000.7", "--upper", "3000.9", "--points", "3"},
         "reversed",
         1000.7,
         3000.9,
         {1000, 2000, 3000},
         "Sort Times for Reverse-Ordered Files in Range 1000 to 3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = c.args;
        for (const char* a :
             {"--iterations", "2", "--counts", "--quiet", "--csv", "t.csv", "--json", "t.json"})
            args.push_back(a);
        const Outcome o = runProgram(folder, args);
        ASSERT_EQ(o.status, 0) << o.err;
        // Exactly the two asked-for files remain, so no temporary file outlived the run.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"t.csv", "t.json"}));

        const std::string csvText = readText(folder.path("t.csv"));
        EXPECT_EQ(csvText.substr(0, csvText.find('\n')), header(true, false));
        const Csv csv = readCsv(csvText);
        EXPECT_EQ(sizesOf(csv), c.sizes);
        const std::size_t n = csv.rows.size();

        const Json json = Json::parse(readText(folder.path("t.json")));
        const Json& context = json["context"];
        EXPECT_EQ(context["order"], c.order);
        EXPECT_EQ(context["lower"], c.lower);
        EXPECT_EQ(context["upper"], c.upper);
        // The context stores points as a double, so the expected count is converted before
        // comparing.
        EXPECT_EQ(context["points"], static_cast<double>(c.sizes.size()));
        EXPECT_EQ(context["iterations"], 2.0);
        if (c.order == "random") {
            EXPECT_EQ(context["seed"], 77);
        }
        // A seed is recorded as an unsigned number even for ordered and reversed keys, which do
        // not use it.
        EXPECT_TRUE(context["seed"].is_number_unsigned());
        EXPECT_EQ(json["record"]["title"], c.title);

        const Json& benchmarks = json["benchmarks"];
        ASSERT_EQ(benchmarks.size(), routineCount * n);
        // Replays the recording rule over the CSV's times, sizes in row order and routines in
        // column order. The stored bounds must match it exactly.
        Bounds replay;
        for (std::size_t k = 0; k < n; ++k) {
            for (int i = 0; i < routineCount; ++i) {
                SCOPED_TRACE("size " + std::to_string(k) + ", " + routines[i]);
                // Column 0 is the size, so routine i's time is at 1+i.
                const std::string timeText = csv.rows[k][1 + i];
                const double time = std::stod(timeText);
                // A time written with more digits than its shortest round-trip form fails here,
                // even if it reads back as the same value.
                EXPECT_EQ(shortestText(time), timeText);
                EXPECT_GE(time, 0.0);
                replay.add(time);
                // Entries are size-major: size k's five routines occupy k*5 through k*5+4.
                const Json& e = benchmarks[k * routineCount + i];
                EXPECT_EQ(e["size_index"], k);
                EXPECT_EQ(e["sort_index"], i);
                EXPECT_EQ(e["size"], c.sizes[k]);
                EXPECT_EQ(e["run_type"], "iteration");
                EXPECT_EQ(e["iterations"], 2);
                EXPECT_EQ(e["time_unit"], "ns") << "Google Benchmark's unit";
                EXPECT_EQ(e["real_time"].get<double>() / 1e9, time)
                    << "the CSV's seconds are the nanoseconds over 1e9, bit for bit";
                // The count columns follow the five times, at 1+routineCount+i.
                EXPECT_EQ(e["count"], std::stoll(csv.rows[k][1 + routineCount + i]));
            }
        }
        const Json& record = json["record"];
        EXPECT_EQ(record["max_time"].get<double>(), replay.max);
        EXPECT_EQ(record["min_time"].get<double>(), replay.min);
        EXPECT_EQ(record["min_non_zero_time"].get<double>(), replay.minNonZero);
    }
}

TEST(Files, CarefulRecordsTheMedianBatchAndKeepsEveryBatch) {
    Folder folder;
    const Outcome o =
        runProgram(folder, {"--careful", "--batches", "3", "--iterations", "2", "--lower", "0",
                            "--upper", "1000", "--points", "3", "--seed", "9", "--counts",
                            "--quiet", "--csv", "t.csv", "--json", "t.json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string csvText = readText(folder.path("t.csv"));
    EXPECT_EQ(csvText.substr(0, csvText.find('\n')), header(true, true));
    const Csv csv = readCsv(csvText);
    // Three points over 0 to 1000 give 0, 500 and 1000.
    ASSERT_EQ(sizesOf(csv), (std::vector<int>{0, 500, 1000}));

    const Json json = Json::parse(readText(folder.path("t.json")));
    EXPECT_EQ(json["context"]["method"], "careful");
    EXPECT_EQ(json["context"]["batches"], 3);
    for (std::size_t k = 0; k < csv.rows.size(); ++k) {
        for (int i = 0; i < routineCount; ++i) {
            SCOPED_TRACE("size " + std::to_string(k) + ", " + routines[i]);
            std::vector<double> batches;
            std::map<std::string, double> aggregates;
            // Each size and routine pair is gathered from the whole list. Its iteration entries
            // must carry repetition_index 0, 1, 2 in the order they appear.
            for (const Json& e : json["benchmarks"]) {
                if (e["size_index"] != k || e["sort_index"] != i) continue;
                if (e["run_type"] == "iteration") {
                    EXPECT_EQ(e["repetition_index"], batches.size());
                    EXPECT_EQ(e["iterations"], 2);
                    batches.push_back(e["real_time"]);
                } else {
                    aggregates[e["aggregate_name"]] = e["real_time"];
                }
            }
            ASSERT_EQ(batches.size(), 3u);
            // Besides the three batches, each size and routine pair has exactly six aggregate
            // entries.
            ASSERT_EQ(aggregates.size(), 6u) << "mean, median, stddev, cv, min and max";
            // Sorted, three batches put the median at index 1 and the extremes at 0 and 2.
            std::sort(batches.begin(), batches.end());
            EXPECT_EQ(aggregates["median"], batches[1]);
            EXPECT_EQ(aggregates["min"], batches[0]);
            EXPECT_EQ(aggregates["max"], batches[2]);
            const double mean = (batches[0] + batches[1] + batches[2]) / 3;
            // EXPECT_DOUBLE_EQ allows a few ULPs, since the mean need not be summed in this order.
            EXPECT_DOUBLE_EQ(aggregates["mean"], mean);
            double squares = 0;
            for (double b : batches)
                squares += (b - mean) * (b - mean);
            // Sample deviation with n-1 = 2: batches 1, 2, 3 give mean 2, squares 2 and deviation
            // 1. The tolerance scales with the mean, because times vary between runs.
            EXPECT_NEAR(aggregates["stddev"], std::sqrt(squares / 2), 1e-9 * mean);
            // The cv check runs only for a positive mean: a mean of 0 would divide by zero.
            if (mean > 0) {
                EXPECT_NEAR(aggregates["cv"], aggregates["stddev"] / mean, 1e-12);
            }
            const std::string r = routines[i];
            // The CSV records the median batch in seconds, and the _min and _max columns the
            // extremes, each exactly the nanoseconds over 1e9.
            EXPECT_EQ(csv.number(k, r), aggregates["median"] / 1e9) << "the recorded time";
            EXPECT_EQ(csv.number(k, r + "_min"), aggregates["min"] / 1e9);
            EXPECT_EQ(csv.number(k, r + "_max"), aggregates["max"] / 1e9);
        }
    }
}

TEST(Replot, ASavedRunRedrawsToTheSamePicture) {
    struct Case {
        const char* name;
        Args drawing;
    };
    const Case cases[] = {
        {"log scale", {}},
        {"linear scale, larger", {"--linear", "--size", "800x400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args run = {"--lower", "0", "--upper", "3000",   "--points", "4",     "--iterations", "1",
                    "--seed",  "5", "--quiet", "--json", "run.json", "--png", "run.png"};
        // The drawing options go to both the run and the replot, since the picture depends on
        // them.
        run.insert(run.end(), c.drawing.begin(), c.drawing.end());
        ASSERT_EQ(runProgram(folder, run).status, 0);
        Args replot = {"--replot", "run.json", "--png", "again.png"};
        replot.insert(replot.end(), c.drawing.begin(), c.drawing.end());
        const Outcome o = runProgram(folder, replot);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        const std::string picture = readText(folder.path("run.png"));
        // A PNG starts with this fixed eight-byte signature.
        EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // Comparing with == inside EXPECT_TRUE means a failure does not print both binary files.
        EXPECT_TRUE(readText(folder.path("again.png")) == picture) << "the same PNG bytes";
    }
}

TEST(Replot, AFileThatIsNotASavedRunIsRefusedAndNothingIsDrawn) {
    Folder saved;
    ASSERT_EQ(
        runProgram(saved, {"--lower", "0", "--upper", "5", "--points", "3", "--careful",
                           "--batches", "2", "--quiet", "--json", "run.json", "--csv", "run.csv"})
            .status,
        0);
    // The exact bytes are kept for the last check, that a refused overwrite left the run
    // untouched.
    const std::string savedText = readText(saved.path("run.json"));
    const Json run = Json::parse(savedText);
    // Entry 0 is an iteration, entry 2 the first aggregate (mean).
    ASSERT_EQ(run["benchmarks"][0]["run_type"], "iteration");
    ASSERT_EQ(run["benchmarks"][2]["run_type"], "aggregate");
    struct Case {
        const char* name;
        std::string text;  // the file given to --replot; empty: no file
        std::string phrase;
    };
    // Copies the saved run, applies one change and returns it as indented JSON text for a case.
    const auto changed = [&](auto change) {
        Json j = run;
        change(j);
        return j.dump(2);
    };
    // value is captured by copy, since the inner lambda runs inside changed() after setField's own
    // copy would be gone.
    const auto setField = [&](int entry, const char* key, Json value) {
        return changed([=](Json& j) { j["benchmarks"][entry][key] = value; });
    };
    // Messages count entries from 1: entry 0 is "benchmark 1" and entry 2 is "benchmark 3". An
    // empty text writes no in.json, giving the read error.
    const Case cases[] = {
        {"no such file", "", "cannot read in.json"},
        {"a CSV", readText(saved.path("run.csv")), "it is not JSON"},
        {"JSON without a context", changed([](Json& j) { j.erase("context"); }),
         "the file has no \"context\""},
        {"an entry without its time",
         changed([](Json& j) { j["benchmarks"][2].erase("real_time"); }),
         "benchmark 3 has no \"real_time\""},
        {"one routine's last size dropped", changed([](Json& j) {
             Json kept = Json::array();
             for (const Json& e : j["benchmarks"]) {
                 // Drops only quickSort's entries at size index 2, so quick sort ends one size
                 // short of the other routines.
                 if (e["size_index"] != 2 || e["routine"] != "quickSort") kept.push_back(e);
             }
             j["benchmarks"] = kept;
         }),
         "unequal numbers of sizes"},
        {"one batch dropped", changed([](Json& j) { j["benchmarks"].erase(0); }), "lacks a batch"},
        {"a size index far beyond the entries", setField(0, "size_index", 99999999),
         "benchmark 1's \"size_index\" is out of range"},
        {"repetitions in words", setField(0, "repetitions", "one"),
         "benchmark 1's \"repetitions\" is not a whole number"},
        {"repetitions null", setField(0, "repetitions", nullptr),
         "benchmark 1's \"repetitions\" is not a whole number"},
        {"repetitions a list", setField(0, "repetitions", Json::array({1})),
         "benchmark 1's \"repetitions\" is not a whole number"},
        {"an aggregate named by a number", setField(2, "aggregate_name", 7),
         "benchmark 3's \"aggregate_name\" is not a string"},
        {"a time in words", setField(0, "real_time", "fast"),
         "benchmark 1's \"real_time\" is not a number"},
        {"a unit Google Benchmark never writes", setField(0, "time_unit", "weeks"),
         "time_unit \"weeks\" is none of ns, us, ms and s"},
        {"the seed in words", changed([](Json& j) { j["context"]["seed"] = "42"; }),
         "the context's \"seed\" is not a whole number"},
        {"an order it cannot have", changed([](Json& j) { j["context"]["order"] = "sideways"; }),
         "order \"sideways\" is unknown"},
        {"sizes that decrease", changed([](Json& j) {
             for (Json& e : j["benchmarks"]) {
                 // Size index 1 holds 2 here, so giving every entry at index 2 the size 1 makes
                 // the sizes fall.
                 if (e["size_index"] == 2) e["size"] = 1;
             }
         }),
         "its sizes decrease at size 2 (1 after 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        if (!c.text.empty()) writeText(folder.path("in.json"), c.text);
        expectOneLine(runProgram(folder, {"--replot", "in.json", "--png", "t.png"}), 2, c.phrase);
        // Only the written input may remain, with no picture and no temporary beside it.
        EXPECT_EQ(folder.names(),
                  c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{"in.json"})
            << "no picture, no temporary file";
    }

    SCOPED_TRACE("the picture over the run it redraws");
    // "./run.json" is another spelling of the file --replot reads, so the refusal must see through
    // the spelling. The saved bytes are then compared to show nothing was written over them.
    expectOneLine(runProgram(saved, {"--replot", "run.json", "--png", "./run.json"}), 2,
                  "would overwrite the run that --replot reads");
    EXPECT_EQ(readText(saved.path("run.json")), savedText);
}

TEST(Replot, ARunThatSampledASizeTwiceReadsBack) {
    // Three points between 0 and 2 keys fall on 0, 1 and 2; five fall on 0, 0, 1, 1, 2.
    Folder folder;
    ASSERT_EQ(runProgram(folder, {"--lower", "0", "--upper", "2", "--points", "5", "--quiet",
                                  "--csv", "run.csv", "--json", "run.json"})
                  .status,
              0);
    // "-" sends the CSV to standard output, where it must match the run's own CSV byte for byte,
    // repeated sizes included.
    const Outcome o = runProgram(folder, {"--replot", "run.json", "--csv", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(sizesOf(readCsv(o.out)), (std::vector<int>{0, 0, 1, 1, 2}));
    EXPECT_TRUE(o.out == readText(folder.path("run.csv")));
}

TEST(Replot, EveryOutputComesBackAsTheRunWroteIt) {
    Folder folder;
    ASSERT_EQ(runProgram(folder, {"--lower", "0", "--upper", "2000", "--points", "5", "--careful",
                                  "--batches", "3", "--counts", "--seed", "8", "--quiet", "--csv",
                                  "run.csv", "--json", "run.json", "--png", "run.png"})
                  .status,
              0);
    const Outcome o = runProgram(folder, {"--replot", "run.json", "--csv", "again.csv", "--json",
                                          "again.json", "--png", "again.png"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(readText(folder.path("again.csv")) == readText(folder.path("run.csv")))
        << "the CSV byte for byte";
    EXPECT_TRUE(readText(folder.path("again.png")) == readText(folder.path("run.png")));
    // The JSON again, but for what says when and where it was written.
    Json first = Json::parse(readText(folder.path("run.json")));
    Json again = Json::parse(readText(folder.path("again.json")));
    EXPECT_EQ(again["benchmarks"], first["benchmarks"]);
    EXPECT_EQ(again["growth"], first["growth"]);
    EXPECT_EQ(again["record"], first["record"]);
    EXPECT_EQ(again["context"]["command"], first["context"]["command"]);

    // The figure and the report come from a saved run as from the run itself.
    const Outcome drawn = runProgram(
        folder, {"--replot", "run.json", "--figure", "again.svg", "--report", "again.html"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_NE(readText(folder.path("again.svg")).find("<text"), std::string::npos);
    EXPECT_NE(
        readText(folder.path("again.html")).find(first["context"]["command"].get<std::string>()),
        std::string::npos)
        << "the command that repeats the run it read";

    // Any unit Google Benchmark writes reads as the same times.
    struct Unit {
        const char* name;
        double perNs;
    };
    // perNs turns nanoseconds into the unit: 1e-3 for us and 1e-6 for ms, applied to both
    // real_time and cpu_time. The tolerance is relative to the time, plus 1e-15 for a time of 0.
    for (const Unit& u : {Unit{"us", 1e-3}, Unit{"ms", 1e-6}}) {
        SCOPED_TRACE(u.name);
        Json scaled = first;
        for (Json& e : scaled["benchmarks"]) {
            e["time_unit"] = u.name;
            for (const char* key : {"real_time", "cpu_time"})
                e[key] = e[key].get<double>() * u.perNs;
        }
        writeText(folder.path("scaled.json"), scaled.dump());
        ASSERT_EQ(runProgram(folder, {"--replot", "scaled.json", "--csv", "scaled.csv"}).status, 0);
        const Csv a = readCsv(readText(folder.path("run.csv")));
        const Csv b = readCsv(readText(folder.path("scaled.csv")));
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t k = 0; k < a.rows.size(); ++k) {
            for (const char* r : routines)
                EXPECT_NEAR(b.number(k, r), a.number(k, r), 1e-12 * a.number(k, r) + 1e-15);
        }
    }
}

// A run long enough to interrupt on any machine: reversed keys keep insertion sort quadratic.
const Args longRun = {"--order", "reversed", "--upper", "60000",  "--iterations",
                      "2",       "--csv",    "t.csv",   "--json", "t.json"};

TEST(Interrupt, TheFirstKeepsTheCompleteSizesInWholeFiles) {
    struct Case {
        int number;
        const char* name;
        int status;
    };
    // The expected statuses are 128 plus the signal number: 2 gives 130 and 15 gives 143.
    const Case cases[] = {{SIGINT, "SIGINT (Ctrl+C)", 130}, {SIGTERM, "SIGTERM", 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = longRun;
        // Six points over 0 to 60000 fall every 12000, the list the kept sizes are checked
        // against.
        for (const char* a : {"--lower", "0", "--points", "6"})
            args.push_back(a);
        Program program(folder, args);
        // Size 0 is done when size 12000 starts.
        ASSERT_TRUE(program.awaitStderr("Sorting", 2)) << readText(folder.stderrPath());
        kill(program.pid(), c.number);
        EXPECT_EQ(program.wait(), c.status);
        const std::string err = readText(folder.stderrPath());
        int interrupted = 0;
        // rfind from position 0 tests only a prefix, so just lines that begin with "Interrupted:"
        // are counted, exactly once.
        for (const std::string& line : split(err, '\n'))
            interrupted += line.rfind("Interrupted:", 0) == 0;
        EXPECT_EQ(interrupted, 1) << err;

        EXPECT_EQ(folder.names(), (std::vector<std::string>{"t.csv", "t.json"}));
        const Csv csv = readCsv(readText(folder.path("t.csv")));
        const std::vector<int> sizes = sizesOf(csv);
        ASSERT_GE(sizes.size(), 1u);
        // At least one size was complete, and at least one was cut off, when the signal came.
        ASSERT_LT(sizes.size(), 6u);
        const std::vector<int> all{0, 12000, 24000, 36000, 48000, 60000};
        // The kept sizes must be a leading run of the full list, with no gaps.
        EXPECT_EQ(sizes, std::vector<int>(all.begin(), all.begin() + sizes.size()));
        EXPECT_NE(err.find("keeps " + std::to_string(sizes.size()) + " complete size"),
                  std::string::npos)
            << err;
        const Json json = Json::parse(readText(folder.path("t.json")));
        // Each kept size has all five routines' entries, so the JSON's routines have equal
        // lengths.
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
    // SIGTERM's 15 plus 128. The status comes from the second signal, the one that ended the
    // program.
    EXPECT_EQ(program.wait(), 143);
    const std::string err = readText(folder.stderrPath());
    // No "Interrupted:" line means the first signal's orderly stop never reported; the second
    // ended the program at once.
    EXPECT_EQ(countLines(err, "Interrupted:"), 0) << "ended at once";
    EXPECT_EQ(countLines(err,
                         "kestrova-batch: ended by SIGTERM; files not yet complete were "
                         "removed."),
              1)
        << err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no target, no temporary file";
}

TEST(Memory, AnAddressSpaceLimitTooSmallForTheRunIsRefusedUpFront) {
    if (addressSanitizer) {
        GTEST_SKIP()
            << "AddressSanitizer's shadow memory does not fit under an address-space limit";
    }
    Folder folder;
    // 2,000,000 keys and four copies of each file need about 153 MiB; 100 MiB are allowed.
    Args args = {"--lower", "1000000", "--upper", "2000000",      "--points",
                 "2",       "--order", "ordered", "--iterations", "4"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    Launch launch;
    // 100 shifted left by 20 is 104,857,600 bytes, 100 MiB.
    launch.addressSpace = 100u << 20;
    // The refusal must come before the run, with status 2 and a line quoting the MiB needed
    // against the limit.
    expectOneLine(runProgram(folder, args, launch), 2, "MiB of memory, but only");
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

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
        Args args = {"--upper", "3000", "--points", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = runProgram(folder, args);
        // Status 1, not the 2 of a usage refusal: the options are valid, but a file cannot be
        // opened.
        expectOneLine(o, 1, c.phrase);
        // No "Sorting" line shows every output was checked before any sort started, even when the
        // first two files could be opened.
        EXPECT_EQ(countLines(o.err, "Sorting"), 0) << "nothing ran";
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no file, no temporary file";
    }
}

TEST(Outputs, APipeOrALinkIsWrittenThroughAndStaysWhatItIs) {
    // Renaming a finished file over an output would replace a pipe or a device (as root, even
    // /dev/null) with a plain file, and a link with a copy. A named pipe stands for the devices
    // here: a mistake then replaces a file in the test's folder, not one of the system's.
    const Args run = {"--upper", "1001", "--points", "2", "--quiet", "--csv"};
    // lstat reports a link as a link rather than its target; a missing path gives 0.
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
        // Reads until EOF, when the writer has closed, or until read fails, since O_NONBLOCK makes
        // an empty pipe fail at once.
        for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;)
            got.append(chunk, static_cast<std::size_t>(n));
        close(reader);
        EXPECT_EQ(sizesOf(readCsv(got)), (std::vector<int>{1000, 1001}));
        // The path is still a pipe, so the CSV was written through it and not renamed over it.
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
        EXPECT_EQ(runProgram(folder, args).status, 0);
        // The link is still a link, and its target now holds the run's CSV in place of "old".
        EXPECT_EQ(kind(folder.path("link.csv")), S_IFLNK);
        EXPECT_EQ(sizesOf(readCsv(readText(folder.path("real.csv")))),
                  (std::vector<int>{1000, 1001}));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.csv", "real.csv"}));
    }
}

TEST(Console, QuietSilencesProgressButNotTheSummary) {
    struct Case {
        const char* name;
        Args args;
        int sortingLines, doneLines;
    };
    // Three sizes give one "Sorting" line each, and fifteen "Done with sort" lines, one per size
    // and routine. --quiet removes both.
    const Case cases[] = {
        {"progress", {}, 3, 15},
        {"quiet", {"--quiet"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = {"--lower", "0",      "--upper", "100",   "--points",
                     "3",       "--seed", "5",       "--csv", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = runProgram(folder, args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(countLines(o.err, "Sorting "), c.sortingLines);
        EXPECT_EQ(countLines(o.err, "Done with sort"), c.doneLines);
        // The seed and growth summary lines stay under --quiet.
        EXPECT_EQ(countLines(o.err, "seed 5 (--seed 5 repeats these keys)"), 1) << o.err;
        EXPECT_EQ(countLines(o.err, "growth of the time per sort"), 1);
        // Standard output carries the CSV and nothing else.
        EXPECT_EQ(sizesOf(readCsv(o.out)), (std::vector<int>{0, 50, 100}));
        EXPECT_EQ(o.out.substr(0, o.out.find('\n')), timesHeader);
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

}  // namespace

namespace {

// Runs the program with its stderr on a terminal of its own; returns what the terminal showed.
std::string onTerminal(const Args& args) {
    // Only standard error is a terminal: standard input and output go to /dev/null, so the
    // program's own terminal test can pick stderr alone.
    int master = -1, slave = -1;
    // On failure the returned text is what callers search, so their checks fail with this message
    // shown.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    std::vector<std::string> words = programWords(args);
    std::vector<char*> argv = argvOf(words);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the forked test process's exit handlers and
        // buffered output.
        _exit(127);
    }
    // The parent must close its copy of the slave. Otherwise the terminal stays open after the
    // child exits, and read on the master blocks instead of failing.
    close(slave);
    std::string shown;
    char chunk[4096];
    // Once the program has ended and the terminal is drained, reading fails with EIO.
    for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, static_cast<std::size_t>(got));
    close(master);
    // Reaps the child once its output is drained; its status is not needed.
    waitpid(pid, nullptr, 0);
    return shown;
}

}  // namespace

TEST(Console, ACarefulRunShowsABarOnATerminalAndALinePerRoundElsewhere) {
    const Args run = {"--careful", "--batches", "3", "--lower", "10", "--upper",
                      "20",        "--points",  "2", "--seed",  "1"};
    Folder folder;
    const Outcome lines = runProgram(folder, run);
    ASSERT_EQ(lines.status, 0) << lines.err;
    // Three batches, two sizes and five routines make 3 × 2 × 5 = 30 turns. The expected lines are
    // one per round, the last reading 30 of 30.
    EXPECT_EQ(countLines(lines.err, "round "), 3) << lines.err;
    EXPECT_EQ(countLines(lines.err, "round 3 of 3 done: 30 of 30 turns"), 1) << lines.err;
    // Without a terminal there must be no carriage return, so the bar is not redrawn in place in a
    // file.
    EXPECT_EQ(lines.err.find('\r'), std::string::npos) << "no bar drawn into a file";

    Args quiet = run;
    quiet.push_back("--quiet");
    const Outcome silent = runProgram(folder, quiet);
    EXPECT_EQ(countLines(silent.err, "round "), 0) << silent.err;
    EXPECT_EQ(countLines(silent.err, "careful: 3 of 3 rounds"), 1) << "the summary stays";

    const std::string shown = onTerminal(run);
    EXPECT_NE(shown.find("] 30/30 turns"), std::string::npos) << shown;
    // On a terminal the bar is redrawn after a carriage return, in place of the per-round lines.
    EXPECT_NE(shown.find("\r["), std::string::npos) << "redrawn in place";
    EXPECT_EQ(shown.find("round 1 of 3"), std::string::npos) << "a bar instead of lines";
    EXPECT_EQ(onTerminal(quiet).find("/30 turns"), std::string::npos) << "--quiet silences the bar";
}
