// kestrova-batch's option table and its parse into a Request: each text is converted once, here,
// into the number, order, size or list the work uses.
#include "options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "repeat_command.h"
#include "status.h"

namespace kestrova {

namespace {

const char* const description =
    "Times sort routines (insertion, binary insertion, Shell, merge and quick sort) over a range "
    "of sizes (numbers of keys), as the Kestrova control window does, and writes what it "
    "measured: CSV, JSON in Google Benchmark's layout, the graph window's plot as PNG, a figure "
    "as SVG, PDF or PNG, and a self-contained HTML report.";

const char* const footer =
    "Sizes are sampled from --lower to --upper in --points steps (--spacing). By default, as in "
    "the control window, each routine sorts --iterations copies of the first SIZE keys of one "
    "key file, size after size, timed as one batch: the time recorded is that batch's wall time "
    "(steady clock) divided by --iterations, with the process's CPU time beside it.\n\n"
    "With --careful, every repetition sorts keys of its own, and the run is made of --batches "
    "rounds after a warm-up of about 0.3 s: each round times one batch of every size and routine, "
    "in an order shuffled by the seed. A turn whose wall time exceeds its CPU time (all threads) "
    "by "
    "more than 1 % plus 20 us lost the processor to other work and runs again (at most 3 times). "
    "The time recorded is the median of the batches' wall times per sort; the CPU time, min, max, "
    "mean, stddev and cv are written beside it. Ctrl+C keeps the complete rounds.\n\n"
    "Every routine is measured in a worker process, which loads the plug-ins, makes the keys, "
    "times the turns and checks the results; the outputs stay with kestrova-batch. A routine that "
    "crashes, exits, overflows its stack or outlasts --turn-limit ends the run with one line "
    "naming it and the size, status 1, and nothing written.\n\n"
    "Times are written in nanoseconds in the JSON (Google Benchmark's unit) and in seconds in "
    "the CSV. Progress goes to stderr (a bar on a terminal), data to the files named (\"-\" is "
    "stdout). Files are written whole or not at all. Ctrl+C (SIGINT) or SIGTERM ends the run "
    "after the sort in progress and writes what is complete; a second one ends at once. Any "
    "other signal that ends the program, and these two before a run starts, during --replot or "
    "while an output waits for its reader, ends it at once; files not yet complete are "
    "removed.\n\n"
    "With --counts, the counting twins of the routines run on the same keys. The insertion and "
    "Shell sort counting variants search forward from the start of the sorted part, so their "
    "tallies grow as n^2 even on ordered keys, where the timed routines are linear.\n\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    failed: an output cannot be written, memory ran out, no offscreen OpenGL or no font,\n"
    "       or a routine crashed, exited, wrote outside its keys or outlasted --turn-limit\n"
    "  2    usage error, or input refused (the line says why); nothing is written\n"
    "  130  interrupted by Ctrl+C (SIGINT): the complete sizes were written, unless a second\n"
    "       one (or one outside a run) ended the program at once\n"
    "  143  the same for SIGTERM\n"
    "  128+N  ended at once by another signal N (129 SIGHUP, 131 SIGQUIT, 138 SIGUSR1, ...)";

// CLI11's Range calls a text that is no number at all "not in range": say what is wrong with it.
std::string notWholeNumber(std::string& text) {
    const std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos)
        return {};
    return "\"" + text + "\" is not a whole number";
}

// The options as CLI11 takes them, before they are converted.
struct Words {
    double lower = 1000, upper = 10000, points = 10, iterations = 4;
    std::string order = "random";
    std::uint64_t seed = 0;
    bool quiet = false;
    std::string csv, json, png, replot, report;
    std::string size = "600x300";
    std::vector<std::string> figures;
    std::string figureSize;  // default: the style's
    std::string figureStyle = "screen";
    std::string figureTitle;
    std::string per;
    bool noCacheMarks = false;
    bool linear = false, counts = false, careful = false;
    int batches = 9;
    std::string routines;  // comma-separated names
    std::string spacing = "linear";
    std::vector<std::string> plugins;
    std::string keys, saveKeys;
    double turnLimit = 0;
    std::vector<std::string> compare;
    std::string yardstick = "calibration";
    bool overlay = false;
    std::string relativeTo;
    double failIfSlower = 0;
};

std::vector<std::string> styleNames() {
    std::vector<std::string> names;
    for (const FigureStyleInfo& style : figureStyles())
        names.push_back(style.name);
    return names;
}

void declareOptions(CLI::App& app, Words& o) {
    app.description(description);
    app.footer(footer);
    app.set_version_flag("--version", "kestrova-batch " KESTROVA_VERSION,
                         "Print the version and exit");
    app.get_formatter()->column_width(40);

    app.add_option("--lower", o.lower, "Smallest size, in keys")->capture_default_str();
    app.add_option("--upper", o.upper, "Largest size, in keys; the key file holds this many")
        ->capture_default_str();
    app.add_option("--points", o.points, "How many sizes to sample (see --spacing)")
        ->capture_default_str();
    app.add_option("--iterations", o.iterations, "Sorts per routine and size (repetitions)")
        ->capture_default_str();
    std::vector<std::string> orders;
    for (KeyOrder order : allKeyOrders)
        orders.push_back(keyOrderName(order));
    app.add_option("--order", o.order, "Initial key order (defined in the manual page)")
        ->check(CLI::IsMember(orders))
        ->capture_default_str();
    app.add_option("--seed", o.seed,
                   "Seed of the keys and of a careful run's schedule (default: calendar "
                   "seconds times the key count, as the control window); always reported")
        ->check(CLI::Validator(notWholeNumber, ""))
        ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{4294967295u}));
    app.add_flag("--quiet", o.quiet, "No progress lines (warnings, refusals and summary stay)");
    app.add_option("--csv", o.csv, "Write the times as CSV to FILE (- for stdout)")
        ->type_name("FILE");
    app.add_option("--json", o.json, "Write the run as JSON in Google Benchmark's layout to FILE")
        ->type_name("FILE");
    app.add_option("--png", o.png, "Write the plot as PNG to FILE")->type_name("FILE");
    app.add_option("--size", o.size, "Size of the PNG, at least 600x300")
        ->type_name("WxH")
        ->capture_default_str();
    app.add_flag("--linear", o.linear,
                 "Plot seconds instead of log10 seconds; the figure and the report open on a "
                 "linear time axis");
    app.add_option("--figure", o.figures,
                   "Write a figure for slides and papers to FILE: .svg (text stays text), .pdf "
                   "or .png, by its extension; --linear for a linear time axis. Repeatable; "
                   "STYLE:FILE (slide:talk.png) gives that figure a style of its own")
        ->type_name("[STYLE:]FILE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--figure-style", o.figureStyle,
                   "Where the figures will be seen (unless STYLE: before a --figure says), which "
                   "sets their size and the size of their text and lines:\n" +
                       figureStylesHelp())
        ->check(CLI::IsMember(styleNames()))
        ->capture_default_str();
    app.add_option("--figure-size", o.figureSize,
                   "Size of the figures (PNG pixels, SVG and PDF points); default: the style's. "
                   "In the screen style text grows with it; the others keep their text's size")
        ->type_name("WxH");
    app.add_option("--figure-title", o.figureTitle,
                   "The figures' title: none (no title or method line: a caption carries them), "
                   "or the TEXT to show instead of the run's own")
        ->type_name("none|TEXT");
    app.add_option("--per", o.per,
                   "The growth view: each time divided by n, n log n or n^2 of its keys, so that a "
                   "routine of that class draws flat (figures; the report offers it too)")
        ->check(CLI::IsMember({"n", "nlogn", "n2"}))
        ->type_name("n|nlogn|n2");
    app.add_flag("--no-cache-marks", o.noCacheMarks,
                 "Leave out the marks of the keys that fill each cache of the machine that ran");
    app.add_option("--report", o.report,
                   "Write a self-contained HTML report to FILE: the figure (log and linear), the "
                   "times, the verdicts, the method and the command that repeats the run")
        ->type_name("FILE.html");
    app.add_option("--replot", o.replot,
                   "Write the outputs asked for (--csv, --json, --png, --figure, --report) from a "
                   "run that kestrova-batch saved as JSON, without running it")
        ->type_name("FILE.json");
    app.add_option("--routines", o.routines,
                   "Time only these routines, in this order (names as in the JSON, e.g. "
                   "mergeSort,quickSort); default: all")
        ->type_name("LIST");
    app.add_option("--routine", o.plugins,
                   "Also time the routine of this shared library (kestrova/routine.h: "
                   "kestrova_sort, optionally kestrova_name); repeatable")
        ->type_name("PATH.so")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--keys", o.keys,
                   "Sort the keys of FILE (- for standard input; one number per line) instead of "
                   "an order's; sizes are its prefixes, --upper (default: all of them) at most its "
                   "length; the lines after the keys --upper needs are not read")
        ->type_name("FILE");
    app.add_option("--save-keys", o.saveKeys,
                   "Write the run's keys to FILE, one per line (for an order made per size, the "
                   "largest size's)")
        ->type_name("FILE");
    app.add_option("--spacing", o.spacing,
                   "linear: sizes evenly spaced, as the control window; geometric: at equal "
                   "ratios from --lower (at least 1), as growth fits need")
        ->check(CLI::IsMember({"linear", "geometric"}))
        ->capture_default_str();
    app.add_flag("--counts", o.counts, "Also count each routine's operations on the same keys");
    auto* careful = app.add_flag(
        "--careful", o.careful,
        "Measure for a plot you can trust: fresh keys for every repetition, --batches rounds "
        "over every size and routine in shuffled order after a short warm-up, turns that other "
        "work interrupted run again; records the median batch's wall time, with CPU time, min, "
        "max, mean, stddev and cv beside it");
    app.add_option("--compare", o.compare,
                   "Compare saved runs: the first is the base, and each other one is divided by "
                   "it, routine by routine and size by size, with a test of every difference; "
                   "FILE=LABEL names a run in the outputs")
        ->type_name("BASE.json NEW.json...")
        ->expected(2, -1);
    app.add_option("--yardstick", o.yardstick,
                   "What --compare divides each run's times by first, so that a machine faster or "
                   "slower as a whole on one day is not taken for a change: calibration (each "
                   "round's calibration turn), a ROUTINE both runs timed, or none (no verdicts)")
        ->capture_default_str();
    app.add_flag("--overlay", o.overlay,
                 "With --compare, the figure shows the runs' times together instead of their "
                 "ratios");
    app.add_option("--relative-to", o.relativeTo,
                   "Divide every routine's time by this routine's, size by size, with a test of "
                   "each difference: in the summary, the JSON, the figure and the report")
        ->type_name("ROUTINE");
    app.add_option("--fail-if-slower", o.failIfSlower,
                   "End with status 3 when a routine is slower than the base (--relative-to's "
                   "routine, or --compare's first run) by more than PCT % at any size and the "
                   "test says so")
        ->type_name("PCT");
    app.add_option("--turn-limit", o.turnLimit,
                   "End the run (status 1, nothing written) when one turn, a routine's batch of "
                   "sorts at one size, lasts longer than SECONDS; default: no limit")
        ->type_name("SECONDS");
    app.add_option("--batches", o.batches, "Rounds of a careful run: batches per routine and size")
        ->check(CLI::Validator(notWholeNumber, ""))
        ->check(CLI::Range(1, maxBatches))
        ->needs(careful)
        ->capture_default_str();
}

// The comma-separated names of --routines, as they are; an empty name stays, to be refused.
std::vector<std::string> listOf(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty()) return names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        names.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

constexpr int minWidth = 600, minHeight = 300;  // the graph window's least size
// The largest framebuffer Mesa's software renderer offers.
constexpr int maxSide = 16384;

// The words as a Request; empty when they make sense together, otherwise why not.
std::string convert(const Words& o, const CLI::App& app, Request& request) {
    const auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    RunRequest& run = request.run;
    run.lower = o.lower;
    if (given("--upper")) run.upper = o.upper;
    run.points = o.points;
    run.iterations = o.iterations;
    keyOrderFromName(o.order, run.order);
    if (given("--seed")) run.seed = static_cast<std::uint32_t>(o.seed);
    spacingFromName(o.spacing, run.spacing);
    run.careful = o.careful;
    run.batches = o.careful ? o.batches : 1;
    run.counts = o.counts;
    run.routines = listOf(o.routines);
    run.plugins = o.plugins;
    run.keys = o.keys;
    run.saveKeys = o.saveKeys;
    if (given("--turn-limit")) {
        if (!(o.turnLimit > 0) || !std::isfinite(o.turnLimit))
            return "--turn-limit must be a number of seconds above 0.";
        run.turnLimit = o.turnLimit;
    }
    request.replot = o.replot;
    request.quiet = o.quiet;
    request.relativeTo = o.relativeTo;
    if (given("--fail-if-slower")) {
        if (!(o.failIfSlower >= 0) || !std::isfinite(o.failIfSlower))
            return "--fail-if-slower must be a percentage of 0 or more.";
        if (o.relativeTo.empty() && o.compare.empty())
            return "--fail-if-slower needs a base: --relative-to ROUTINE or --compare.";
        request.failIfSlower = o.failIfSlower;
    }
    for (const std::string& given : o.compare) {
        // FILE=LABEL, unless the whole is a file's name.
        const std::size_t equals = given.rfind('=');
        std::error_code ignored;
        if (equals != std::string::npos && equals > 0 && !std::filesystem::exists(given, ignored)) {
            request.compare.files.push_back(given.substr(0, equals));
            request.compare.labels.push_back(given.substr(equals + 1));
        } else {
            request.compare.files.push_back(given);
            request.compare.labels.emplace_back();
        }
    }
    request.compare.yardstick = o.yardstick;
    request.compare.overlay = o.overlay;
    if (o.overlay && o.compare.empty()) return "--overlay draws the runs of --compare together.";

    OutputRequest& out = request.outputs;
    out.csv = o.csv;
    out.json = o.json;
    out.report = o.report;
    out.linear = o.linear;
    int w = 0, h = 0;
    if (!parseSize(o.size, w, h)) return "--size must look like 800x400, not \"" + o.size + "\".";
    if (w < minWidth || h < minHeight) {
        return "--size " + o.size + " is below the graph window's least size, 600x300.";
    }
    if (w > maxSide || h > maxSide) return "--size must be at most 16384x16384.";
    if (!o.png.empty()) out.png = PictureRequest{o.png, w, h};
    FigureStyle givenStyle = FigureStyle::screen;
    figureStyleFor(o.figureStyle, givenStyle);
    if (!o.figureTitle.empty()) out.figureTitle = o.figureTitle;
    if (!o.per.empty()) {
        out.per = o.per == "n"       ? GrowthDivisor::n
                  : o.per == "nlogn" ? GrowthDivisor::nLogN
                                     : GrowthDivisor::nSquared;
    }
    out.cacheMarks = !o.noCacheMarks;
    out.overlay = o.overlay;
    for (const std::string& given : o.figures) {
        FigureRequest figure;
        figure.style = givenStyle;
        // "slide:talk.png": this figure's own style.
        std::string path = given;
        const std::size_t colon = given.find(':');
        if (colon != std::string::npos && figureStyleFor(given.substr(0, colon), figure.style))
            path = given.substr(colon + 1);
        figure.picture.path = path;
        if (!figureFormatFor(path, figure.format)) {
            return "--figure " + path + " must end in .svg, .pdf or .png, which say its format.";
        }
        out.figures.push_back(figure);
    }
    if (!o.figureSize.empty() && !parseSize(o.figureSize, w, h)) {
        return "--figure-size must look like 1200x750, not \"" + o.figureSize + "\".";
    }
    for (FigureRequest& figure : out.figures) {
        const FigureStyleInfo& style = figureStyleInfo(figure.style);
        if (o.figureSize.empty()) {
            w = style.width;
            h = style.height;
        }
        if (w < style.minWidth || h < style.minHeight || w > maxFigureSide || h > maxFigureSide) {
            char bounds[160];
            std::snprintf(bounds, sizeof bounds,
                          "--figure-size must lie between %dx%d and %dx%d in the %s style.",
                          style.minWidth, style.minHeight, maxFigureSide, maxFigureSide,
                          style.name);
            return bounds;
        }
        figure.picture.width = w;
        figure.picture.height = h;
    }
    return {};
}

// What the run's own numbers must satisfy; empty when they do.
std::string runProblem(const RunRequest& run) {
    const double upper = run.upper.value_or(10000);
    const std::string notFinite = notFiniteRefusal(run.lower, upper, run.points, run.iterations);
    if (!notFinite.empty()) return notFinite;
    if (run.spacing == Spacing::geometric && !(run.lower >= 1)) {
        return "--spacing geometric needs --lower of at least 1: equal ratios never reach 0.";
    }
    if (!(upper > run.lower)) return "--upper must be above --lower; nothing would be measured.";
    if (run.points < 1.0) return "--points must be at least 1; nothing would be measured.";
    if (run.iterations < 1.0) return "--iterations must be at least 1; nothing would be measured.";
    return {};
}

}  // namespace

bool parseSize(const std::string& text, int& w, int& h) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto side = [&](int& value) {
        const std::from_chars_result r = std::from_chars(p, end, value);
        if (r.ptr == p) return false;
        if (r.ec == std::errc::result_out_of_range) value = *p == '-' ? INT_MIN : INT_MAX;
        p = r.ptr;
        return true;
    };
    return side(w) && p != end && *p++ == 'x' && side(h) && p == end;
}

int parseOptions(int argc, const char* const* argv, Request& request) {
    CLI::App app{"", "kestrova-batch"};
    Words o;
    declareOptions(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        printError(std::string(e.what()) + " (see --help)");
        return statusUsage;
    }
    const auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    if (!o.compare.empty() || !o.replot.empty()) {
        const char* mode =
            o.compare.empty() ? "--replot writes a saved run" : "--compare reads saved runs";
        if (!o.compare.empty() && !o.replot.empty()) {
            printError("--compare and --replot each read saved runs: give one of them.");
            return statusUsage;
        }
        if (!o.compare.empty() && (given("--relative-to") || given("--png"))) {
            printError(std::string("--compare compares whole runs and takes no ") +
                       (given("--png") ? "--png" : "--relative-to") + ".");
            return statusUsage;
        }
        // A redraw measures nothing: options of a run would be silently ignored.
        for (const char* name :
             {"--lower", "--upper", "--points", "--iterations", "--order", "--seed", "--counts",
              "--careful", "--batches", "--routines", "--spacing", "--routine", "--keys",
              "--save-keys", "--turn-limit"}) {
            if (given(name)) {
                printError(std::string(mode) + " and takes no " + name +
                           "; it takes the outputs and how to draw them.");
                return statusUsage;
            }
        }
    }
    if (!given("--compare") && (given("--yardstick"))) {
        printError("--yardstick is what --compare divides the runs' times by.");
        return statusUsage;
    }
    if (!o.replot.empty()) {
        if (o.csv.empty() && o.json.empty() && o.png.empty() && o.figures.empty() &&
            o.report.empty()) {
            printError("--replot needs an output: --csv, --json, --png, --figure or --report.");
            return statusUsage;
        }
    }
    // An empty name would drop that output silently, after a run that was made for it; an empty
    // number would read as 0.
    const struct {
        const char* name;
        const char* needs;
    } texts[] = {{"--csv", "a file name"},    {"--json", "a file name"},
                 {"--png", "a file name"},    {"--report", "a file name"},
                 {"--replot", "a file name"}, {"--figure-title", "a title, or none"},
                 {"--lower", "a number"},     {"--upper", "a number"},
                 {"--points", "a number"},    {"--iterations", "a number"}};
    for (const auto& text : texts) {
        const CLI::Option* option = app.get_option(text.name);
        if (option->count() > 0 && option->as<std::string>().empty()) {
            printError(std::string(text.name) + " needs " + text.needs + ".");
            return statusUsage;
        }
    }
    for (const auto& list :
         {std::make_pair("--figure", &o.figures), std::make_pair("--routine", &o.plugins)}) {
        for (const std::string& path : *list.second) {
            if (path.empty()) {
                printError(std::string(list.first) + " needs a file name.");
                return statusUsage;
            }
        }
    }
    // Options that change only a picture would be silently ignored without one.
    const struct {
        const char* name;
        bool pictured;
        const char* pictures;
    } drawing[] = {
        {"--size", !o.png.empty(), "--png"},
        {"--figure-size", !o.figures.empty(), "--figure"},
        {"--figure-style", !o.figures.empty(), "--figure"},
        {"--figure-title", !o.figures.empty(), "--figure"},
        {"--per", !o.figures.empty() || !o.report.empty(), "--figure or --report"},
        {"--no-cache-marks", !o.figures.empty() || !o.report.empty(), "--figure or --report"},
        {"--linear", !o.png.empty() || !o.figures.empty() || !o.report.empty(),
         "--png, --figure or --report"},
    };
    for (const auto& d : drawing) {
        if (given(d.name) && !d.pictured) {
            printError(std::string(d.name) + " changes only a picture, and none is asked for (" +
                       d.pictures + ").");
            return statusUsage;
        }
    }
    // Given keys have the order they have: an order or a seed would change nothing.
    for (const char* name : {"--order", "--seed"}) {
        if (!o.keys.empty() && given(name)) {
            printError(std::string("--keys gives the keys, and ") + name +
                       " would change nothing.");
            return statusUsage;
        }
    }
    request.command = "kestrova-batch";
    for (int i = 1; i < argc; ++i)
        request.command += " " + shellQuoted(argv[i]);
    std::string problem = convert(o, app, request);
    if (problem.empty()) problem = fileClash(request);
    if (problem.empty() && request.replot.empty()) problem = runProblem(request.run);
    if (!problem.empty()) {
        printError(problem);
        return statusUsage;
    }
    return -1;
}

}  // namespace kestrova
