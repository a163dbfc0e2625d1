// A saved run read back by --replot: the same picture and outputs, and a file that is no saved
// run refused.
#include "batch_csv.h"
#include "program.h"

namespace {

// Runs the program twice in one folder for each case. A seeded one-iteration run saves JSON and a
// PNG, then --replot reads that JSON and must write a PNG identical byte for byte. The drawing
// flags go to both runs, so the check covers the default log scale and also --linear with a larger
// --size.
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
        run.insert(run.end(), c.drawing.begin(), c.drawing.end());
        ASSERT_TRUE(endedWith(runProgram(folder, run), 0));
        // The replot gives no bounds, points, iterations or seed; those and the times must come
        // from run.json, and only the drawing flags are repeated.
        Args replot = {"--replot", "run.json", "--png", "again.png"};
        replot.insert(replot.end(), c.drawing.begin(), c.drawing.end());
        const Outcome o = runProgram(folder, replot);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        const std::string picture = readText(folder.path("run.png"));
        // Checking the eight-byte PNG signature stops two empty or equally broken files from
        // passing the equality below.
        EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // A plain == inside EXPECT_TRUE prints only the message on failure, not two long binary
        // strings.
        EXPECT_TRUE(readText(folder.path("again.png")) == picture) << "the same PNG bytes";
    }
}

// Saves a careful run of two batches with its JSON and CSV, then feeds --replot variants that
// break one thing each. Every variant must end with status 2 and one line holding the case's
// phrase, and must leave no file behind except the input.
TEST(Replot, AFileThatIsNotASavedRunIsRefusedAndNothingIsDrawn) {
    Folder saved;
    ASSERT_EQ(runProgram(saved,
                         {"--lower", "0", "--upper", "5", "--points", "3", "--careful", "--batches",
                          "2", "--seed", "4", "--quiet", "--json", "run.json", "--csv", "run.csv"})
                  .status,
              0);
    // The text is kept to prove at the end that a refused replot left run.json exactly as it was.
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
    // Copies the parsed run, applies one change and dumps it indented by 2, so each case differs
    // from a valid saved run in just that change.
    const auto changed = [&](auto change) {
        Json j = run;
        change(j);
        return j.dump(2);
    };
    // Entries are indexed from 0 here, but the messages count from 1: entry 0 is "benchmark 1" and
    // entry 2 is "benchmark 3".
    const auto setField = [&](int entry, const char* key, Json value) {
        return changed([=](Json& j) { j["benchmarks"][entry][key] = value; });
    };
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
                 // Drops an entry only when both hold, so quickSort alone loses its size-index-2
                 // entries while the other routines keep theirs.
                 if (e["size_index"] != 2 || e["routine"] != "quickSort") kept.push_back(e);
             }
             j["benchmarks"] = kept;
         }),
         "unequal numbers of sizes"},
        {"one batch dropped", changed([](Json& j) { j["benchmarks"].erase(0); }), "lacks a batch"},
        {"only the aggregates, as --json-aggregates keeps them", changed([](Json& j) {
             Json kept = Json::array();
             for (const Json& e : j["benchmarks"]) {
                 // Iteration entries are the batches. With only aggregates kept, no routine has
                 // any batch left.
                 if (e["run_type"] == "aggregate") kept.push_back(e);
             }
             j["benchmarks"] = kept;
         }),
         "holds no batch of any routine"},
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
             // Every entry at index 2 gets size 1, which is below the size before it, and the
             // message reports both sizes.
             for (Json& e : j["benchmarks"]) {
                 if (e["size_index"] == 2) e["size"] = 1;
             }
         }),
         "its sizes decrease at size 2 (1 after 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // An empty text writes no file, so the first case meets a missing in.json.
        if (!c.text.empty()) writeText(folder.path("in.json"), c.text);
        expectOneLine(runProgram(folder, {"--replot", "in.json", "--png", "t.png"}), 2, c.phrase);
        // The folder must hold only what the case wrote: no t.png and no half-written temporary
        // file.
        EXPECT_EQ(folder.names(),
                  c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{"in.json"})
            << "no picture, no temporary file";
    }

    SCOPED_TRACE("the picture over the run it redraws");
    // "./run.json" names the read file in a different spelling, so this refusal must hold even
    // when the two paths are not written alike.
    expectOneLine(runProgram(saved, {"--replot", "run.json", "--png", "./run.json"}), 2,
                  "would overwrite the run that --replot reads");
    // The refused command must not have touched the saved run.
    EXPECT_EQ(readText(saved.path("run.json")), savedText);
}

TEST(Replot, ARunThatSampledASizeTwiceReadsBack) {
    // Three points between 0 and 2 keys fall on 0, 1 and 2; five fall on 0, 0, 1, 1, 2.
    Folder folder;
    // One run writes both CSV and JSON, so the replot's CSV has an original to match.
    ASSERT_EQ(runProgram(folder, {"--lower", "0", "--upper", "2", "--points", "5", "--seed", "6",
                                  "--quiet", "--csv", "run.csv", "--json", "run.json"})
                  .status,
              0);
    // "-" sends the CSV to standard output, which o.out then holds.
    const Outcome o = runProgram(folder, {"--replot", "run.json", "--csv", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    // A size sampled twice must come back as two rows, in the order the run drew them.
    EXPECT_EQ(sizesOf(readCsv(o.out)), (std::vector<int>{0, 0, 1, 1, 2}));
    EXPECT_TRUE(o.out == readText(folder.path("run.csv")));
}

TEST(Replot, EveryOutputComesBackAsTheRunWroteIt) {
    Folder folder;
    // Careful mode with three batches and --counts puts counts, batches and aggregates into every
    // output the replot must reproduce.
    ASSERT_EQ(runProgram(folder, {"--lower", "0", "--upper", "2000", "--points", "5", "--careful",
                                  "--batches", "3", "--counts", "--seed", "8", "--quiet", "--csv",
                                  "run.csv", "--json", "run.json", "--png", "run.png"})
                  .status,
              0);
    // One replot writes all three outputs at once, each compared below with its original.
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
    // The sections are compared one by one, so context fields such as the date and host may
    // differ.
    EXPECT_EQ(again["benchmarks"], first["benchmarks"]);
    EXPECT_EQ(again["growth"], first["growth"]);
    EXPECT_EQ(again["record"], first["record"]);
    EXPECT_EQ(again["context"]["command"], first["context"]["command"]);

    // The figure and the report come from a saved run as from the run itself.
    const Outcome drawn = runProgram(
        folder, {"--replot", "run.json", "--figure", "again.svg", "--report", "again.html"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    // A "<text" element shows the SVG was drawn with labels, not left empty.
    EXPECT_NE(readText(folder.path("again.svg")).find("<text"), std::string::npos);
    // The report must carry the saved command, read from the JSON rather than from the replot's
    // own arguments.
    EXPECT_NE(
        readText(folder.path("again.html")).find(first["context"]["command"].get<std::string>()),
        std::string::npos)
        << "the command that repeats the run it read";

    // Any unit Google Benchmark writes reads as the same times.
    struct Unit {
        const char* name;
        double perNs;
    };
    // perNs turns nanoseconds into the unit named. For example, 1500 ns becomes 1.5 in "us" or
    // 0.0015 in "ms", and reading either must give back the same times.
    for (const Unit& u : {Unit{"us", 1e-3}, Unit{"ms", 1e-6}}) {
        SCOPED_TRACE(u.name);
        Json scaled = first;
        for (Json& e : scaled["benchmarks"]) {
            e["time_unit"] = u.name;
            for (const char* key : {"real_time", "cpu_time"})
                e[key] = e[key].get<double>() * u.perNs;
        }
        // The scaled copy is written unindented. Its formatting does not matter, only its values.
        writeText(folder.path("scaled.json"), scaled.dump());
        ASSERT_TRUE(
            endedWith(runProgram(folder, {"--replot", "scaled.json", "--csv", "scaled.csv"}), 0));
        const Csv a = readCsv(readText(folder.path("run.csv")));
        const Csv b = readCsv(readText(folder.path("scaled.csv")));
        // Scaling the unit must not change how many sizes the CSV holds.
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t k = 0; k < a.rows.size(); ++k) {
            // The tolerance is relative (1e-12) for the rounding that scaling and scaling back
            // adds. The 1e-15 keeps it above zero where a time is 0.
            for (const char* r : routines)
                EXPECT_NEAR(b.number(k, r), a.number(k, r), 1e-12 * a.number(k, r) + 1e-15);
        }
    }
}

}  // namespace
