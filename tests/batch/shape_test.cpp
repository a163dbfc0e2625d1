// What a seeded run writes, less what the machine measured: the CSV's columns and sizes, every
// field of the JSON, the console and summary lines. Kept in tests/batch/shapes/, so that a change
// of any of them is a decision, not an accident; KESTROVA_UPDATE_SHAPES=1 writes them anew.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "program.h"

#ifndef KESTROVA_SHAPES_DIR
#error "KESTROVA_SHAPES_DIR names the folder of the kept shapes"
#endif

namespace {

using Json = nlohmann::ordered_json;

// Fields whose values the machine, the clock or the build decide.
const std::set<std::string> measuredFields = {"real_time",
                                              "cpu_time",
                                              "date",
                                              "host_name",
                                              "cpu_model",
                                              "num_cpus",
                                              "mhz_per_cpu",
                                              "cpu_scaling_enabled",
                                              "caches",
                                              "load_avg",
                                              "library_build_type",
                                              "kestrova_version",
                                              "sha256",
                                              "compiler",
                                              "os",
                                              "kernel",
                                              "reruns",
                                              "warm_up_seconds",
                                              "malloc_keeps_freed_memory",
                                              "max_time",
                                              "min_time",
                                              "min_non_zero_time",
                                              "exponent",
                                              "exponent_stderr",
                                              "best",
                                              "coefficient",
                                              "rms",
                                              "verdict",
                                              "consistent",
                                              "overlaps",
                                              "disturbance",
                                              "preempted_batches",
                                              "disturbed",
                                              "resolution",
                                              "two_speeds",
                                              "speed_ratio",
                                              "from",
                                              "pairs",
                                              "fastest",
                                              "run_queue_time",
                                              "other_threads_time",
                                              "steal_time",
                                              "voluntary_switches",
                                              "involuntary_switches",
                                              "other_threads",
                                              "threads_left",
                                              "stddev",
                                              "cv"};

// `j` with each measured value replaced by the name of its type.
Json shapeOf(const Json& j) {
    if (j.is_object()) {
        Json out = Json::object();
        for (const auto& [key, value] : j.items())
            out[key] = measuredFields.count(key) > 0
                           ? Json(std::string("<") + value.type_name() + ">")
                           : shapeOf(value);
        return out;
    }
    if (j.is_array()) {
        Json out = Json::array();
        for (const Json& value : j)
            out.push_back(shapeOf(value));
        return out;
    }
    return j;
}

// The header as it is; per row the size and the counts as they are, every time as "t".
std::string csvShape(const std::string& csv) {
    const std::vector<std::string> rows = split(csv, '\n');
    if (rows.empty()) return "";
    const std::vector<std::string> header = split(rows[0], ',');
    std::string out = rows[0] + "\n";
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string> cells = split(rows[r], ',');
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const bool exact =
                c == 0 || (c < header.size() && header[c].size() > 6 &&
                           header[c].compare(header[c].size() - 6, 6, "_count") == 0);
            out += (c > 0 ? "," : "") + (exact ? cells[c] : std::string("t"));
        }
        out += "\n";
    }
    return out;
}

// Every decimal number ("0.000123", "1.98") as T.
std::string maskDecimals(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t j = i;
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
            ++j;
        if (j > i && j + 1 < line.size() && line[j] == '.' &&
            std::isdigit(static_cast<unsigned char>(line[j + 1]))) {
            ++j;
            while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
                ++j;
            out += "T";
        } else {
            out.append(line, i, j > i ? j - i : 1);
            j = j > i ? j : i + 1;
        }
        i = j;
    }
    return out;
}

// stderr with what the clock decides masked: decimals, the count of turns run again, each
// routine's verdict after its name, which routines overlap where, and how much other work took
// and whether it disturbed a point, with what happened to each routine's batches, which the
// machine's load decides. Warnings about the machine
// are left out, and so are a routine said to have waited (on a loaded machine a routine of a few
// microseconds can lose the processor in most of its batches) and batches in two speed states.
std::string stderrShape(const std::string& err) {
    std::string out;
    bool verdicts = false, overlaps = false;
    for (const std::string& line : split(err, '\n')) {
        if (line.rfind("warning: ", 0) == 0 || line.find(" waited: ") != std::string::npos ||
            line.find(" two speed states") != std::string::npos ||
            (line.rfind("  ", 0) == 0 && line.find(" waited for a processor") != std::string::npos))
            continue;
        if (overlaps && line.rfind("  ", 0) == 0) continue;
        overlaps = false;
        if (verdicts && line.rfind("  ", 0) == 0) {
            const std::size_t end = line.find(' ', 2);
            out += line.substr(0, end) + " ...\n";
            continue;
        }
        verdicts = line.rfind("growth of ", 0) == 0;
        if (line.rfind("overlapping min-max ranges", 0) == 0 ||
            line.rfind("no two routines'", 0) == 0) {
            out += "<overlaps>\n";
            overlaps = true;
            continue;
        }
        if (line.rfind("other work took ", 0) == 0) {
            out += "other work took <share and disturbed points>\n";
            continue;
        }
        std::string masked = maskDecimals(line);
        // A round's line: what is left is a guess from the pace so far.
        const std::size_t left = masked.find(", about ");
        if (masked.rfind("round ", 0) == 0 && left != std::string::npos)
            masked = masked.substr(0, left) + ", about T s left";
        const std::size_t turns = masked.find(" turns run again");
        const std::size_t turn = masked.find(" turn run again");
        const std::size_t at = turns != std::string::npos ? turns : turn;
        if (at != std::string::npos) {
            std::size_t start = masked.rfind(' ', at - 1) + 1;
            masked =
                masked.substr(0, start) + "N turns" + masked.substr(masked.find(" run again", at));
        }
        out += masked + "\n";
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    bool plugin;  // copies the heap sort example into the folder first
};

std::string shapeOfRun(const Case& c, const Folder& folder) {
    if (c.plugin) std::filesystem::copy_file(KESTROVA_HEAP_SORT, folder.path("libheap_sort.so"));
    const Outcome o = runProgram(folder, c.args);
    std::string shape = "status " + std::to_string(o.status) + "\n";
    shape += "--- stdout\n" + (o.out.rfind("size,", 0) == 0 ? csvShape(o.out) : o.out);
    shape += "--- stderr\n" + stderrShape(o.err);
    for (const std::string& name : folder.names()) {
        const std::string text = readText(folder.path(name));
        shape += "--- " + name + "\n";
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
            shape += csvShape(text);
        } else if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
            shape += shapeOf(Json::parse(text)).dump(2) + "\n";
        } else if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) {
            shape += "(the plug-in)\n";
        } else {
            shape += text;
        }
    }
    return shape;
}

TEST(OutputShape, ASeededRunWritesTheSameColumnsFieldsAndLines) {
    const Case cases[] = {
        {"default",
         {"--lower", "100", "--upper", "400", "--points", "4", "--iterations", "2", "--seed", "3",
          "--counts", "--csv", "t.csv", "--json", "t.json", "--save-keys", "k.txt"},
         false},
        {"careful",
         {"--lower", "100", "--upper", "400", "--points", "4", "--iterations", "1", "--careful",
          "--batches", "3", "--seed", "5", "--csv", "t.csv", "--json", "t.json",
          "--json-aggregates", "medians.json"},
         false},
        {"plugin-geometric",
         {"--routine",  "libheap_sort.so",
          "--routines", "heapSort,quickSort,mergeSort",
          "--spacing",  "geometric",
          "--lower",    "10",
          "--upper",    "1000",
          "--points",   "4",
          "--careful",  "--batches",
          "2",          "--seed",
          "9",          "--counts",
          "--quiet",    "--csv",
          "-",          "--json",
          "t.json"},
         true},
        {"ordered",
         {"--lower", "0", "--upper", "6", "--points", "3", "--order", "ordered", "--seed", "1",
          "--quiet", "--csv", "t.csv"},
         false},
    };
    const bool update = std::getenv("KESTROVA_UPDATE_SHAPES") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const std::string shape = shapeOfRun(c, folder);
        const std::string kept = std::string(KESTROVA_SHAPES_DIR) + "/" + c.name + ".txt";
        if (update) writeText(kept, shape);
        EXPECT_EQ(shape, readText(kept));
    }
}

}  // namespace
