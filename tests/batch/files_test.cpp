// The CSV and the JSON a run writes: the record it made, and every batch of a careful run.
#include <charconv>
#include <cmath>
#include <map>

#include "batch_csv.h"
#include "program.h"

namespace {

// timesHeader is followed by one "_count" column per routine when counts is set, then a "_min" and
// a "_max" column per routine when careful is set.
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
    // 64 characters is far beyond the longest shortest form of a double; the returned ptr marks
    // where the written text ends.
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The bounds a record's recording rule leaves after these times, taken size by size in sort
// index order.
struct Bounds {
    // The starting values are checked against what the run recorded. Because the branches are
    // exclusive, a time that raises max is not tried as a min, and a time that lowers min is not
    // tried as minNonZero. For the times 0.2, 0.1 and 0.3, max ends at 0.3, min at 0.1, and
    // minNonZero stays 3000.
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

TEST(Files, CsvAndJsonHoldTheRecordTheRunMade) {
    struct Case {
        const char* name;
        Args args;
        std::string order;
        double lower, upper;
        std::vector<int> sizes;
        std::string title;
    };
    // Eleven points over 0 to 5 repeat sizes. The fractional bounds still give sizes 1000, 2000
    // and 3000 and a title with whole numbers, while the JSON context keeps 1000.7 and 3000.9.
    const Case cases[] = {
        {"repeated sizes",
         {"--order", "ordered", "--seed", "3", "--lower", "0", "--upper", "5", "--points", "11"},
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
         {"--order", "reversed", "--seed", "3", "--lower", "1000.7", "--upper", "3000.9",
          "--points", "3"},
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
        // --counts adds the count columns, and --quiet keeps stderr short; both outputs go to
        // named files.
        for (const char* a :
             {"--iterations", "2", "--counts", "--quiet", "--csv", "t.csv", "--json", "t.json"})
            args.push_back(a);
        const Outcome o = runProgram(folder, args);
        ASSERT_EQ(o.status, 0) << o.err;
        // Only the two requested outputs are made, with no temporary file left behind.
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
        EXPECT_EQ(context["points"], static_cast<double>(c.sizes.size()));
        EXPECT_EQ(context["iterations"], 2.0);
        // Only the random case checks the seed's value; each case requires the seed to be an
        // unsigned number.
        if (c.order == "random") {
            EXPECT_EQ(context["seed"], 77);
        }
        EXPECT_TRUE(context["seed"].is_number_unsigned());
        EXPECT_EQ(json["record"]["title"], c.title);

        const Json& benchmarks = json["benchmarks"];
        // There is one benchmark entry per size and routine, stored size by size, so the entry for
        // size k and routine i sits at k * routineCount + i.
        ASSERT_EQ(benchmarks.size(), routineCount * n);
        Bounds replay;
        for (std::size_t k = 0; k < n; ++k) {
            for (int i = 0; i < routineCount; ++i) {
                SCOPED_TRACE("size " + std::to_string(k) + ", " + routines[i]);
                // Column 0 holds the size, the times follow at 1 + i, and the counts come after
                // them at 1 + routineCount + i.
                const std::string timeText = csv.rows[k][1 + i];
                const double time = std::stod(timeText);
                // The CSV must hold the shortest text that reads back as the same double.
                EXPECT_EQ(shortestText(time), timeText);
                EXPECT_GE(time, 0.0);
                // Times go into replay in size order and then in sort index order, the order
                // Bounds assumes.
                replay.add(time);
                const Json& e = benchmarks[k * routineCount + i];
                EXPECT_EQ(e["size_index"], k);
                EXPECT_EQ(e["sort_index"], i);
                EXPECT_EQ(e["size"], c.sizes[k]);
                EXPECT_EQ(e["run_type"], "iteration");
                EXPECT_EQ(e["iterations"], 2);
                EXPECT_EQ(e["time_unit"], "ns") << "Google Benchmark's unit";
                // The division must match the CSV exactly, with no tolerance.
                EXPECT_EQ(e["real_time"].get<double>() / 1e9, time)
                    << "the CSV's seconds are the nanoseconds over 1e9, bit for bit";
                EXPECT_EQ(e["count"], std::stoll(csv.rows[k][1 + routineCount + i]));
            }
        }
        const Json& record = json["record"];
        // The record's three bounds must equal what replaying the CSV times gives.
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
    // Three batches of two iterations each are run over the sizes 0, 500 and 1000.
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string csvText = readText(folder.path("t.csv"));
    EXPECT_EQ(csvText.substr(0, csvText.find('\n')), header(true, true));
    const Csv csv = readCsv(csvText);
    ASSERT_EQ(sizesOf(csv), (std::vector<int>{0, 500, 1000}));

    const Json json = Json::parse(readText(folder.path("t.json")));
    EXPECT_EQ(json["context"]["method"], "careful");
    EXPECT_EQ(json["context"]["batches"], 3);
    for (std::size_t k = 0; k < csv.rows.size(); ++k) {
        for (int i = 0; i < routineCount; ++i) {
            SCOPED_TRACE("size " + std::to_string(k) + ", " + routines[i]);
            std::vector<double> batches;
            std::map<std::string, double> aggregates;
            // Every entry is scanned for this size and routine. Iteration entries are the batches,
            // in repetition order; the other entries are aggregates, keyed by aggregate_name.
            for (const Json& e : json["benchmarks"]) {
                if (e["size_index"] != k || e["sort_index"] != i) continue;
                if (e["run_type"] == "iteration") {
                    // The repetition_index must equal the number of batches seen so far, so the
                    // batches come in the order 0, 1, 2.
                    EXPECT_EQ(e["repetition_index"], batches.size());
                    EXPECT_EQ(e["iterations"], 2);
                    batches.push_back(e["real_time"]);
                } else {
                    aggregates[e["aggregate_name"]] = e["real_time"];
                }
            }
            ASSERT_EQ(batches.size(), 3u);
            ASSERT_EQ(aggregates.size(), 6u) << "mean, median, stddev, cv, min and max";
            // After sorting, the middle of the three is the median; for example, 5, 3, 4 sorts to
            // 3, 4, 5, giving median 4, min 3 and max 5.
            std::sort(batches.begin(), batches.end());
            EXPECT_EQ(aggregates["median"], batches[1]);
            EXPECT_EQ(aggregates["min"], batches[0]);
            EXPECT_EQ(aggregates["max"], batches[2]);
            const double mean = (batches[0] + batches[1] + batches[2]) / 3;
            EXPECT_DOUBLE_EQ(aggregates["mean"], mean);
            double squares = 0;
            for (double b : batches)
                squares += (b - mean) * (b - mean);
            // This is the sample deviation, dividing by n - 1 = 2, with a tolerance that grows
            // with the mean.
            EXPECT_NEAR(aggregates["stddev"], std::sqrt(squares / 2), 1e-9 * mean);
            // The cv is checked only when the mean is above zero, since it divides by the mean.
            if (mean > 0) {
                EXPECT_NEAR(aggregates["cv"], aggregates["stddev"] / mean, 1e-12);
            }
            const std::string r = routines[i];
            // The CSV's recorded time is the median batch in seconds, and its min and max columns
            // come from the min and max aggregates.
            EXPECT_EQ(csv.number(k, r), aggregates["median"] / 1e9) << "the recorded time";
            EXPECT_EQ(csv.number(k, r + "_min"), aggregates["min"] / 1e9);
            EXPECT_EQ(csv.number(k, r + "_max"), aggregates["max"] / 1e9);
        }
    }
}

}  // namespace
