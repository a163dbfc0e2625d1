// A run record written as JSON and read back in-process: what the machine says goes into the
// JSON whatever bytes it is made of, and a saved run of any length is read without its text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "failing_new.h"
#include "json_reader.h"
#include "json_writer.h"
#include "record_analysis.h"
#include "run_file.h"

namespace {

using namespace kestrova;

// A record of one routine at two sizes, one batch each.
RunRecord smallRecord() {
    RunRecord r;
    r.inputs.lower = 10;
    r.inputs.upper = 20;
    r.inputs.points = 2;
    r.inputs.iterations = 1;
    r.inputs.seed = 3;
    r.routines.push_back(recordRoutine(builtinRoutines()[4]));
    r.sizes = {10, 20};
    r.batches = 1;
    r.points.assign(1, std::vector<PointRecord>(2));
    r.points[0][0].wall = {100};
    r.points[0][0].cpu = {90};
    r.points[0][1].wall = {250};
    r.points[0][1].cpu = {240};
    return r;
}

TEST(Json, TextFromTheMachineThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    struct Case {
        const char* name;
        std::string host, cpu;
        std::string hostRead, cpuRead;
    };
    const Case cases[] = {
        {"plain", "vm", "Xeon", "vm", "Xeon"},
        {"a byte that starts no character", "host\xff", "Xeon", "host\xEF\xBF\xBD", "Xeon"},
        {"a character cut short", "host", "Xeon \xC3", "host", "Xeon \xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord r = smallRecord();
        r.machine.hostName = c.host;
        r.machine.cpuModel = c.cpu;
        std::string text;
        ASSERT_NO_THROW(text = toJson(r, analyseRecord(r)));
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(json.is_discarded());
        EXPECT_EQ(json["context"]["host_name"], c.hostRead);
        EXPECT_EQ(json["context"]["cpu_model"], c.cpuRead);
        RunRecord back;
        std::string reason;
        EXPECT_TRUE(readRecord(text, back, reason)) << reason;
        EXPECT_EQ(back.machine.hostName, c.hostRead);
    }
}

// A careful run of the five at 40 sizes and 100 batches, its JSON (aggregates included) some
// megabytes long: the reader keeps the times and drops each entry's text once it is read, so its
// memory stays far below the text's size; a reader of the whole text needs more than the text.
TEST(RunFile, ALongSavedRunIsReadWithoutHoldingItsText) {
    RunRecord r = smallRecord();
    r.careful = true;
    r.inputs = {10, 400, 40, 1, KeyOrder::random, 3};
    r.routines.clear();
    for (const Routine& routine : builtinRoutines())
        r.routines.push_back(recordRoutine(routine));
    r.batchesAsked = r.batches = 100;
    r.sizes.clear();
    for (int k = 0; k < 40; ++k)
        r.sizes.push_back(10 + 10 * k);
    r.points.assign(5, std::vector<PointRecord>(40));
    for (std::size_t i = 0; i < 5; ++i) {
        for (std::size_t k = 0; k < 40; ++k) {
            for (int b = 0; b < 100; ++b) {
                r.points[i][k].wall.push_back(1000.0 * (i + 1) + k + b * 0.25);
                r.points[i][k].cpu.push_back(900.0 * (i + 1) + k + b * 0.5);
            }
        }
    }
    const std::string path = testing::TempDir() + "kestrova-long-run.json";
    std::size_t textBytes = 0;
    {
        std::ofstream out(path, std::ios::binary);
        writeJson(r, analyseRecord(r), [&](const std::string& piece) {
            textBytes += piece.size();
            return static_cast<bool>(out << piece);
        });
    }
    ASSERT_GT(textBytes, 8u << 20);

    RunRecord back;
    std::string why;
    failingNew::peakBytes = failingNew::liveBytes;
    const long long before = failingNew::liveBytes;
    const RunFileRead read = readSavedRun(path, back, why);
    const long long peak = failingNew::peakBytes - before;
    std::remove(path.c_str());
    ASSERT_EQ(read, RunFileRead::read) << why;
    EXPECT_EQ(back.sizes, r.sizes);
    for (std::size_t i = 0; i < 5; ++i) {
        for (std::size_t k = 0; k < 40; ++k) {
            EXPECT_EQ(back.points[i][k].wall, r.points[i][k].wall);
            EXPECT_EQ(back.points[i][k].cpu, r.points[i][k].cpu);
        }
    }
    EXPECT_LT(peak, static_cast<long long>(textBytes / 8))
        << "at most an eighth of the text's " << textBytes << " bytes";
}

}  // namespace

namespace {

// A bench as github-action-benchmark's Google Benchmark reader ("googlecpp") makes one of every
// entry of "benchmarks", whatever its run_type: its name, real_time as the value, and time_unit
// followed by "/iter" as the unit.
struct Bench {
    std::string name;
    double value;
    std::string unit;
};

std::vector<Bench> asCharted(const nlohmann::json& json) {
    std::vector<Bench> benches;
    for (const nlohmann::json& b : json.at("benchmarks")) {
        benches.push_back({b.at("name").get<std::string>(), b.at("real_time").get<double>(),
                           b.at("time_unit").get<std::string>() + "/iter"});
    }
    return benches;
}

// Two routines at two sizes, `batches` batches each; the second routine's times spread widely.
RunRecord spreadRecord(int batches) {
    RunRecord r = smallRecord();
    r.routines.push_back(recordRoutine(builtinRoutines()[3]));
    r.batches = batches;
    r.careful = batches > 1;
    r.points.assign(2, std::vector<PointRecord>(2));
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            for (int b = 0; b < batches; ++b) {
                const double t = 1000.0 * (k + 1) * (1 + (i == 1 ? 0.5 : 0.01) * b);
                r.points[i][k].wall.push_back(t);
                r.points[i][k].cpu.push_back(0.9 * t);
            }
        }
    }
    return r;
}

TEST(AggregatesJson, ChartsOneSeriesPerRoutineAndSizeWithItsMedianAsATime) {
    struct Case {
        const char* name;
        int batches;
    };
    const Case cases[] = {{"a careful run", 9}, {"two batches", 2}, {"one batch", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunRecord r = spreadRecord(c.batches);
        const RecordAnalysis a = analyseRecord(r);
        const nlohmann::json json = nlohmann::json::parse(toAggregatesJson(r, a));
        const std::vector<Bench> benches = asCharted(json);
        // The full file, for the medians it writes.
        std::map<std::string, double> medians;
        const nlohmann::json full = nlohmann::json::parse(toJson(r, a));
        for (const nlohmann::json& e : full.at("benchmarks")) {
            if (e.contains("aggregate_name") && e["aggregate_name"] == "median")
                medians[e.at("name").get<std::string>()] = e.at("real_time").get<double>();
        }
        ASSERT_EQ(benches.size(), r.routines.size() * r.sizes.size());
        std::set<std::string> names;
        for (std::size_t n = 0; n < benches.size(); ++n) {
            const Bench& b = benches[n];
            const nlohmann::json& e = json["benchmarks"][n];
            SCOPED_TRACE(b.name);
            EXPECT_TRUE(names.insert(b.name).second) << "one series per name";
            EXPECT_EQ(b.unit, "ns/iter");
            const int i = r.routineIndex(e.at("routine").get<std::string>());
            ASSERT_GE(i, 0);
            const int k = e.at("size_index").get<int>();
            EXPECT_EQ(b.name, r.routines[i].name + "/" + std::to_string(r.sizes[k]) + "_median");
            EXPECT_EQ(b.value, r.recorded(i, k)) << "the time the run records";
            if (c.batches > 1) {
                EXPECT_EQ(b.value, medians.at(b.name)) << "as the full file";
            }
            EXPECT_EQ(e.at("run_type"), "aggregate");
            EXPECT_EQ(e.at("aggregate_name"), "median");
            // The spread stays beside the time, a fraction where it is one: no reader takes it
            // for a time of its own.
            EXPECT_EQ(e.contains("cv"), c.batches > 1);
            if (e.contains("cv")) {
                EXPECT_GT(e.at("cv").get<double>(), 0);
                EXPECT_LT(e.at("cv").get<double>(), 1);
            }
        }
        EXPECT_EQ(json["context"]["routines"].size(), r.routines.size());
    }
}

// A plug-in's library, by path and hash, comes back as it was written; a file whose libraries
// name no plug-in of the run is refused, not half-read.
TEST(Json, APlugInsLibraryIsReadBackAndOneNamingNoPlugInIsRefused) {
    RunRecord r = smallRecord();
    RecordRoutine heap = recordRoutine(std::string("heapSort"));
    heap.path = "./lib heap_sort.so";
    heap.sha256 = std::string(64, 'a');
    r.routines.push_back(heap);
    r.points.push_back(r.points[0]);
    const std::string text = toJson(r, analyseRecord(r));
    RunRecord back;
    std::string reason;
    ASSERT_TRUE(readRecord(text, back, reason)) << reason;
    ASSERT_EQ(back.routines.size(), 2u);
    EXPECT_EQ(back.routines[1].path, heap.path);
    EXPECT_EQ(back.routines[1].sha256, heap.sha256);
    EXPECT_EQ(back.routines[0].sha256, "") << "a built-in has no library";

    const struct {
        const char* name;
        nlohmann::json libraries;
        const char* reason;
    } cases[] = {
        {"a built-in", {{"quickSort", {{"path", "x.so"}, {"sha256", "a"}}}}, "names no plug-in"},
        {"a routine the run lacks",
         {{"tim", {{"path", "x.so"}, {"sha256", "a"}}}},
         "names no plug-in"},
        {"not an object", nlohmann::json::array(), "is not an object"},
        {"a library without its hash", {{"heapSort", {{"path", "x.so"}}}}, "sha256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json json = nlohmann::json::parse(text);
        json["context"]["plugin_libraries"] = c.libraries;
        RunRecord refused;
        std::string why;
        EXPECT_FALSE(readRecord(json.dump(), refused, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
