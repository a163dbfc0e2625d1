// Comparisons: saved runs against a base (--compare), routines against one of them
// (--relative-to), and the gate (--fail-if-slower, status 3). The saved runs are a real careful
// run and copies of it with chosen times, so that every verdict here is known beforehand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "occurrences.h"
#include "program.h"

namespace {

using Json = nlohmann::json;
using Args = std::vector<std::string>;

// A batch's kernel evidence as a quiet machine's: no queue, no sleep, no other thread.
void quiet(Json& e) {
    for (const char* field : {"run_queue_time", "other_threads_time", "steal_time",
                              "voluntary_switches", "involuntary_switches", "other_threads"})
        e[field] = 0;
}

// One careful run of two routines, five batches (or `batches`): enough for a test at each size.
// Its file is a real run's, its times are set here: each batch within 2 % of its point's time,
// each round's calibration within 1 % of the others, so that every verdict below is known
// beforehand.
Json careful(int batches) {
    Folder folder;
    const Outcome o =
        runProgram(folder, {"--careful", "--batches", std::to_string(batches), "--seed", "3",
                            "--quiet", "--lower", "500", "--upper", "1500", "--points", "3",
                            "--routines", "mergeSort,quickSort", "--json", "base.json"});
    EXPECT_EQ(o.status, 0) << o.err;
    Json json = Json::parse(readText(folder.path("base.json")));
    for (Json& e : json["benchmarks"]) {
        const double perKey = e["routine"] == "mergeSort" ? 10 : 9;
        const int batch = e.value("repetition_index", 0);
        const double time = e["size"].get<double>() * perKey * (1 + 0.01 * (batch % 5 - 2));
        e["real_time"] = time;
        e["cpu_time"] = time;
        quiet(e);
    }
    int round = 0;
    for (Json& t : json["calibration"]["real_time"])
        t = 1e6 * (1 + 0.005 * (round++ % 3));
    json["calibration"]["cpu_time"] = json["calibration"]["real_time"];
    for (Json& e : json["calibration"]["evidence"])
        quiet(e);
    return json;
}

const Json& baseRun() {
    static const Json run = careful(5);
    return run;
}

// The base run (or `from`) with `routine`'s batches taking `factor` times as long (every routine
// with an empty name), and the calibration turns `calibration` times as long.
Json scaled(const std::string& routine, double factor, double calibration = 1,
            const Json& from = baseRun()) {
    Json run = from;
    for (Json& e : run["benchmarks"]) {
        if (routine.empty() || e["routine"] == routine) {
            e["real_time"] = e["real_time"].get<double>() * factor;
            e["cpu_time"] = e["cpu_time"].get<double>() * factor;
        }
    }
    for (Json& t : run["calibration"]["real_time"])
        t = t.get<double>() * calibration;
    for (Json& t : run["calibration"]["cpu_time"])
        t = t.get<double>() * calibration;
    return run;
}

void save(const Folder& folder, const std::string& name, const Json& run) {
    writeText(folder.path(name), run.dump(2));
}

TEST(Compare, AChangeIsNamedOnlyWhereTheTestSaysSoAndTheGateTrips) {
    struct Case {
        const char* name;
        Json next;
        Args extra;
        int status;
        std::vector<std::string> lines;  // each found once on stderr
    };
    const Case cases[] = {
        {"the same run",
         baseRun(),
         {"--fail-if-slower", "5"},
         0,
         {"mergeSort            cannot be told apart at all 3 sizes",
          "beyond 5 %: 0 slower, 0 faster"}},
        {"quick sort a fifth slower",
         scaled("quickSort", 1.2),
         {"--fail-if-slower", "5"},
         3,
         {"quickSort            slower at all 3 sizes by 20.0 %", "beyond 5 %: 3 slower, 0 faster",
          "  slower in new: quickSort at 500 keys, slower by 20 % ("}},
        {"a slower run under a looser gate",
         scaled("quickSort", 1.2),
         {"--fail-if-slower", "25"},
         0,
         {"beyond 25 %: 0 slower, 0 faster"}},
        {"merge sort a fifth faster",
         scaled("mergeSort", 1 / 1.2),
         {"--fail-if-slower", "5"},
         0,
         {"beyond 5 %: 0 slower, 3 faster", "  faster in new: mergeSort at 1,500 keys"}},
        // The whole machine half as fast, the calibration turn too: no routine changed.
        {"a machine slower as a whole",
         scaled("", 2, 2),
         {"--fail-if-slower", "5"},
         0,
         {"quickSort            cannot be told apart at all 3 sizes"}},
        {"the same with no yardstick",
         scaled("", 2, 2),
         {"--yardstick", "none"},
         0,
         {"quickSort            not tested at all 3 sizes", "caution: --yardstick none"}},
        {"merge sort as the yardstick",
         scaled("quickSort", 1.2),
         {"--yardstick", "mergeSort", "--fail-if-slower", "5"},
         3,
         {"mergeSort            not tested at all 3 sizes", "beyond 5 %: 3 slower, 0 faster"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        save(folder, "base.json", baseRun());
        save(folder, "next.json", c.next);
        Args args = {"--compare", "base.json", "next.json=new", "--csv",
                     "c.csv",     "--json",    "c.json"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome o = runProgram(folder, args);
        EXPECT_EQ(o.status, c.status) << o.err;
        for (const std::string& line : c.lines)
            EXPECT_EQ(countLines(o.err, line), 1) << line << "\n" << o.err;
        const std::vector<std::string> rows = split(readText(folder.path("c.csv")), '\n');
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0],
                  "run,routine,size,base_seconds,new_seconds,ratio,low,high,p,p_holm,verdict");
        const Json json = Json::parse(readText(folder.path("c.json")));
        EXPECT_EQ(json["comparisons"][0]["new"], "new");
        EXPECT_EQ(json["comparisons"][0]["routines"]["quickSort"].size(), 3u);
    }
}

// `run` with batch `batch` of `routine` at `size` keys taking `time` nanoseconds.
Json withTime(Json run, const std::string& routine, int size, int batch, double time) {
    for (Json& e : run["benchmarks"]) {
        if (e["routine"] == routine && e["size"] == size && e["run_type"] == "iteration" &&
            e["repetition_index"] == batch) {
            e["real_time"] = time;
            e["cpu_time"] = time;
        }
    }
    return run;
}

// A time that cannot be a time is left out where it stands, and a size the gate was asked to
// judge and could not never passes as if it had been judged.
TEST(Compare, TheGateNeverPassesWhatItCouldNotJudge) {
    struct Case {
        const char* name;
        Json base, next;
        int status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a time of 0 beside a slower routine",
         withTime(baseRun(), "quickSort", 1000, 2, 0),
         scaled("quickSort", 1.2),
         3,
         {"beyond 5 %: 2 slower, 0 faster, 1 not judged",
          "  not judged (too few batches there, or times that cannot be times): quickSort in new "
          "at 1,000"}},
        {"a time of 0 and nothing changed",
         withTime(baseRun(), "mergeSort", 500, 0, 0),
         baseRun(),
         4,
         {"beyond 5 %: 0 slower, 0 faster, 1 not judged"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        save(folder, "base.json", c.base);
        save(folder, "next.json", c.next);
        const Outcome o = runProgram(folder, {"--compare", "base.json", "next.json=new",
                                              "--fail-if-slower", "5", "--json", "c.json"});
        EXPECT_EQ(o.status, c.status) << o.err;
        for (const std::string& line : c.lines)
            EXPECT_EQ(countLines(o.err, line), 1) << line << "\n" << o.err;
        EXPECT_EQ(readText(folder.path("c.json")).find("NaN"), std::string::npos);
    }
}

// Two programs beside the later run took its processor in some rounds, its calibration turn's
// too, and the kernel recorded how long each waited: those rounds are divided by the time on the
// processor, and a routine 8 % slower is found at every size.
TEST(Compare, ARoundWhoseYardstickOtherWorkDisturbedIsDividedByTimeOnTheProcessor) {
    Json next = scaled("quickSort", 1.08);
    const auto preempt = [](Json& e, double& wall, double cpu) {
        wall = 3 * cpu;
        e["run_queue_time"] = 2 * cpu;
    };
    for (int round : {1, 3}) {
        double wall = 0;
        Json& evidence = next["calibration"]["evidence"][round];
        preempt(evidence, wall, next["calibration"]["cpu_time"][round].get<double>());
        next["calibration"]["real_time"][round] = wall;
    }
    for (Json& e : next["benchmarks"]) {
        if (e["run_type"] != "iteration" || e["repetition_index"] != 4) continue;
        double wall = 0;
        preempt(e, wall, e["cpu_time"].get<double>());
        e["real_time"] = wall;
    }
    Folder folder;
    save(folder, "base.json", baseRun());
    save(folder, "next.json", next);
    const Outcome o =
        runProgram(folder, {"--compare", "base.json", "next.json=new", "--fail-if-slower", "2"});
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_EQ(countLines(o.err, "quickSort            slower at all 3 sizes by 8.0 %"), 1) << o.err;
    EXPECT_EQ(countLines(o.err, "mergeSort            cannot be told apart at all 3 sizes"), 1)
        << o.err;
    EXPECT_EQ(countLines(o.err,
                         "other work disturbed the calibration turn of 2 of the 5 rounds "
                         "of new: those rounds divide on-processor times"),
              1)
        << o.err;
}

TEST(Compare, RunsThatCannotBeComparedAreRefusedWithOneLine) {
    Json ordered = baseRun();
    ordered["context"]["order"] = "ordered";
    Json other = baseRun();
    for (Json& name : other["context"]["routines"])
        name = name == "mergeSort" ? "heapSort" : "shellSort";
    for (Json& e : other["benchmarks"]) {
        e["routine"] = e["routine"] == "mergeSort" ? "heapSort" : "shellSort";
        e.erase("sort_index");
    }
    struct Case {
        const char* name;
        Json next;
        Args args;
        int status;
        std::string phrase;
    };
    const Case cases[] = {
        {"other key orders",
         ordered,
         {"--compare", "base.json", "next.json"},
         2,
         "the runs sorted other keys (random in"},
        {"no routine in common",
         other,
         {"--compare", "base.json", "next.json"},
         2,
         "the runs timed no routine in common"},
        {"a yardstick one of them lacks",
         baseRun(),
         {"--compare", "base.json", "next.json", "--yardstick", "heapSort"},
         2,
         "--yardstick heapSort is not a routine of both runs"},
        {"a file that is missing",
         baseRun(),
         {"--compare", "base.json", "gone.json"},
         2,
         "cannot read gone.json"},
        {"one file", baseRun(), {"--compare", "base.json"}, 2, "--compare"},
        {"with a replot",
         baseRun(),
         {"--compare", "base.json", "next.json", "--replot", "base.json"},
         2,
         "--compare and --replot each read saved runs"},
        {"with a run's option",
         baseRun(),
         {"--compare", "base.json", "next.json", "--careful"},
         2,
         "--compare reads saved runs and takes no --careful"},
        {"an output over an input",
         baseRun(),
         {"--compare", "base.json", "next.json", "--csv", "next.json"},
         2,
         "--csv next.json would overwrite the run next.json that --compare reads."},
        {"a gate with no yardstick, which gives no verdict",
         baseRun(),
         {"--compare", "base.json", "next.json", "--yardstick", "none", "--fail-if-slower", "5"},
         2,
         "--fail-if-slower cannot judge with --yardstick none"},
        {"a gate without a base",
         baseRun(),
         {"--seed", "1", "--fail-if-slower", "5"},
         2,
         "--fail-if-slower needs a base"},
        {"a yardstick without runs",
         baseRun(),
         {"--seed", "1", "--yardstick", "none"},
         2,
         "--yardstick is what --compare divides"},
        {"a reference that is no routine",
         baseRun(),
         {"--replot", "base.json", "--relative-to", "heapSort", "--csv", "t.csv"},
         2,
         "--relative-to: \"heapSort\" is no routine of this run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        save(folder, "base.json", baseRun());
        save(folder, "next.json", c.next);
        const std::vector<std::string> before = folder.names();
        const Outcome o = runProgram(folder, c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(countLines(o.err, "kestrova-batch: "), 1) << o.err;
        EXPECT_NE(o.err.find(c.phrase), std::string::npos) << o.err;
        EXPECT_EQ(folder.names(), before);
    }
}

TEST(Compare, TheFigureAndThePageShowEachRatioWithItsVerdict) {
    Folder folder;
    save(folder, "base.json", baseRun());
    save(folder, "next.json", scaled("quickSort", 1.2));
    const Outcome o = runProgram(folder, {"--compare", "base.json=before", "next.json=after",
                                          "--figure", "ratio.svg", "--report", "page.html"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string svg = readText(folder.path("ratio.svg"));
    EXPECT_NE(svg.find("after against before"), std::string::npos);
    EXPECT_NE(svg.find("same time as before"), std::string::npos);
    const std::string html = readText(folder.path("page.html"));
    EXPECT_NE(html.find("before (base)"), std::string::npos);
    EXPECT_NE(html.find("<li>Quick Sort: slower at all 3 sizes, by 20 %"), std::string::npos);
    EXPECT_EQ(html.find("<li>Merge Sort: slower"), std::string::npos);
    EXPECT_NE(html.find("round by round, by the calibration turn"), std::string::npos);

    // The runs' own times drawn over one another, a dash per run named in the legend.
    const Outcome overlay = runProgram(folder, {"--compare", "base.json=before", "next.json=after",
                                                "--overlay", "--figure", "times.svg"});
    ASSERT_EQ(overlay.status, 0) << overlay.err;
    const std::string times = readText(folder.path("times.svg"));
    EXPECT_NE(times.find("Sort times of 2 runs"), std::string::npos);
    EXPECT_NE(times.find("Quick Sort \xE2\x80\x94 before<"), std::string::npos);
    EXPECT_NE(times.find("Quick Sort \xE2\x80\x94 after<"), std::string::npos);
}

TEST(Compare, AnOverlayOfManyRunsRepeatsNoCurveAndKeepsItsLegendSmall) {
    // Fifty runs of two routines: four dashes cycling gave runs 0, 4, 8, ... of a routine the
    // same colour and dash, and a legend of fifty runs two thirds of the figure.
    Folder folder;
    save(folder, "base.json", baseRun());
    Args args = {"--compare"};
    for (int n = 0; n < 50; ++n)
        args.push_back("base.json=run" + std::to_string(100 + n));
    args.insert(args.end(), {"--overlay", "--figure", "times.svg"});
    const Outcome o = runProgram(folder, args);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string svg = readText(folder.path("times.svg"));
    std::set<std::string> looks;
    int curves = 0;
    for (const std::string& line : split(svg, '\n')) {
        if (line.find("class=\"curve\"") == std::string::npos) continue;
        ++curves;
        const auto attribute = [&](const std::string& name) {
            const std::size_t at = line.find(" " + name + "=\"");
            if (at == std::string::npos) return std::string("none");
            const std::size_t start = at + name.size() + 3;
            return line.substr(start, line.find('"', start) - start);
        };
        looks.insert(attribute("stroke") + " " + attribute("stroke-dasharray"));
    }
    EXPECT_GT(curves, 2);
    EXPECT_EQ(static_cast<int>(looks.size()), curves) << "no two curves alike";
    int named = 0;
    for (int n = 0; n < 50; ++n)
        named += svg.find(">run" + std::to_string(100 + n) + "<") != std::string::npos;
    EXPECT_GE(named, 2);
    EXPECT_LE(named, 8) << "the legend names only the runs drawn";
    EXPECT_NE(svg.find("42 more are not"), std::string::npos);
}

// Within one run, every routine against one of them: the most reliable comparison of two builds,
// since both are measured in the same shuffled rounds.
// Each round's ratio is tested: nine rounds can pass the correction across three sizes, five
// cannot, and then the gate says it judged nothing rather than pass.
TEST(RelativeTo, EveryRoutineAgainstTheReferenceAndTheGate) {
    Folder folder;
    save(folder, "five.json", scaled("quickSort", 1.3));
    const Outcome five = runProgram(folder, {"--replot", "five.json", "--relative-to", "mergeSort",
                                             "--fail-if-slower", "10", "--csv", "five.csv"});
    EXPECT_EQ(five.status, 4) << five.err;
    EXPECT_EQ(
        countLines(five.err, "against mergeSort, beyond 10 %: 0 slower, 0 faster, 3 not judged"), 1)
        << five.err;
    save(folder, "run.json", scaled("quickSort", 1.3, 1, careful(9)));
    const Outcome o = runProgram(folder, {"--replot", "run.json", "--relative-to", "mergeSort",
                                          "--fail-if-slower", "10", "--json", "r.json"});
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_EQ(countLines(o.err, "against mergeSort, beyond 10 %: 3 slower, 0 faster"), 1) << o.err;
    const Json json = Json::parse(readText(folder.path("r.json")));
    EXPECT_EQ(json["relative_to"]["routine"], "mergeSort");
    ASSERT_EQ(json["relative_to"]["routines"]["quickSort"].size(), 3u);
    for (const Json& size : json["relative_to"]["routines"]["quickSort"])
        EXPECT_EQ(size["verdict"], "first faster") << size;
}

// The report marks in bold only what the test finds faster than every other routine, and shows
// the routines against the reference as a view of its own.
TEST(RelativeTo, TheReportBoldsOnlyWhatTheTestFindsAndShowsTheRatios) {
    struct Case {
        const char* name;
        Json run;
        int bold;  // cells in bold: merge sort's, where the test finds it faster
    };
    const Case cases[] = {
        {"merge sort faster at every size", scaled("quickSort", 1.3), 3},
        {"the two alike", scaled("quickSort", 10.0 / 9), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        save(folder, "run.json", c.run);
        const Outcome o = runProgram(folder, {"--replot", "run.json", "--relative-to", "mergeSort",
                                              "--report", "r.html", "--figure", "r.svg"});
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string html = readText(folder.path("r.html"));
        EXPECT_EQ(count(html, "<td class=\"fastest\">"), c.bold);
        EXPECT_NE(html.find("Against Merge Sort"), std::string::npos);
        EXPECT_NE(html.find("<h2>Which is faster</h2>"), std::string::npos);
        const std::string svg = readText(folder.path("r.svg"));
        EXPECT_NE(svg.find("same time as Merge Sort"), std::string::npos);
        EXPECT_EQ(svg.find(">Merge Sort<"), std::string::npos) << "the reference has no curve";
    }
}

}  // namespace
