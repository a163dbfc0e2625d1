// kestrova-batch's command line parsed into a Request: each text is converted once, here, into
// the number, order, size or list the work uses, and what makes no sense together is refused.
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "option_table.h"
#include "output_formats.h"
#include "repeat_command.h"
#include "size_verdicts.h"
#include "status.h"

namespace kestrova {

namespace {

// FILE=NAME split at its last '='; nothing when there is none, or when the whole names a file.
std::optional<std::pair<std::string, std::string>> fileAndName(const std::string& given) {
    const std::size_t equals = given.rfind('=');
    std::error_code ignored;
    if (equals == std::string::npos || std::filesystem::exists(given, ignored)) return {};
    return std::make_pair(given.substr(0, equals), given.substr(equals + 1));
}

// --routine PATH or PATH=NAME: the text is the path when it names a file, or when what follows
// its last '=' could not be a name (it holds a '/'); otherwise NAME is the routine's name.
PluginChoice pluginChoice(const std::string& given) {
    const auto split = fileAndName(given);
    if (!split || split->second.find('/') != std::string::npos) return {given, ""};
    return {split->first, split->second};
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

// Why --fail-if-slower could never trip on what is asked, and what to add; empty when it can. A
// saved run's batches are known only once it is read: --replot and --compare say there which
// sizes they could not judge (status 4).
std::string gateThatCannotTrip(const Words& o, int rounds) {
    if (!o.compare.empty()) {
        if (o.yardstick == "none")
            return "--fail-if-slower cannot judge with --yardstick none, which gives no verdict: "
                   "leave --yardstick out, or name a routine both runs have.";
        return "";
    }
    if (!o.replot.empty()) return "";
    if (!o.careful)
        return "--fail-if-slower needs --careful: a run of one batch per point has no test that "
               "could find a routine slower.";
    // A count of points refused later is no count here: one size asks the least of the test.
    const double points = o.points >= 1 && o.points <= 1e6 ? std::trunc(o.points) : 1;
    const int sizes = static_cast<int>(points);
    // --relative-to tests each round's ratio to the reference: the signed-rank test's bound.
    const int needed = roundsToJudge(sizes);
    if (rounds < needed) {
        return "--fail-if-slower: " + std::to_string(rounds) +
               " rounds cannot pass the test across " + std::to_string(sizes) +
               " sizes; add --batches " + std::to_string(needed) + " or more.";
    }
    return "";
}

// The most rounds of a run with a goal and no --batches: a bound, not a plan.
constexpr int goalRounds = maxBatches;

// --precision and --time-budget into the run; empty when they make sense, otherwise why not.
std::string goalProblem(const Words& o, const CLI::App& app, RunRequest& run) {
    const bool precision = app.get_option("--precision")->count() > 0;
    const bool budget = app.get_option("--time-budget")->count() > 0;
    if (precision && !(o.precision > 0 && o.precision < 100))
        return "--precision must be a percentage above 0 and below 100.";
    if (budget && !(o.timeBudget > 0 && std::isfinite(o.timeBudget)))
        return "--time-budget must be a number of seconds above 0.";
    if (!precision && !budget) return {};
    if (!o.careful) {
        return std::string(precision ? "--precision" : "--time-budget") +
               " needs --careful: only a careful run measures in rounds that can go on.";
    }
    run.precision = precision ? o.precision : 0;
    run.timeBudget = budget ? o.timeBudget : 0;
    if (app.get_option("--batches")->count() == 0) run.batches = goalRounds;
    return {};
}

// Why an option that changes only how some outputs are drawn was given without any of them: "--size
// changes only a picture, and none is asked for (--png)."; empty when each has one.
template <typename Given>
std::string drawnWithout(const Words& o, const Given& given) {
    std::vector<std::string> drawing;  // every such option, each once
    for (const OutputFormat* format : outputFormats()) {
        for (const char* option : format->drawnWith) {
            if (std::find(drawing.begin(), drawing.end(), option) == drawing.end())
                drawing.push_back(option);
        }
    }
    for (const std::string& option : drawing) {
        if (!given(option.c_str())) continue;
        std::vector<std::string> drawers;
        bool drawn = false;
        for (const OutputFormat* format : outputFormats()) {
            const auto& with = format->drawnWith;
            if (std::none_of(with.begin(), with.end(), [&](const char* w) { return w == option; }))
                continue;
            drawers.push_back(format->option);
            drawn = drawn || !o.outputs.at(format->option).empty();
        }
        if (drawn) continue;
        std::string list;
        for (std::size_t i = 0; i < drawers.size(); ++i)
            list += (i == 0 ? "" : i + 1 == drawers.size() ? " or " : ", ") + drawers[i];
        return option + " changes only a picture, and none is asked for (" + list + ").";
    }
    return {};
}

constexpr int minWidth = 600, minHeight = 300;  // the graph window's least size
// The largest framebuffer Mesa's software renderer offers.
constexpr int maxSide = 16384;

// A figure's file: "slide:talk.png" gives it its own style; its extension says its format; its
// size is the style's unless --figure-size gave one (`width` x `height`). Empty when it can be
// drawn, otherwise why not.
std::string figureChoice(const std::string& given, FigureStyle style, bool styleSize, int width,
                         int height, OutputChoice& figure) {
    figure.style = style;
    const std::size_t colon = given.find(':');
    if (colon != std::string::npos && figureStyleFor(given.substr(0, colon), figure.style))
        figure.path = given.substr(colon + 1);
    if (!figureFormatFor(figure.path, figure.figureFormat)) {
        return "--figure " + figure.path + " must end in .svg, .pdf or .png, which say its format.";
    }
    const FigureStyleInfo& info = figureStyleInfo(figure.style);
    if (styleSize) {
        width = info.width;
        height = info.height;
    }
    if (width < info.minWidth || height < info.minHeight || width > maxFigureSide ||
        height > maxFigureSide) {
        char bounds[160];
        std::snprintf(bounds, sizeof bounds,
                      "--figure-size must lie between %dx%d and %dx%d in the %s style.",
                      info.minWidth, info.minHeight, maxFigureSide, maxFigureSide, info.name);
        return bounds;
    }
    figure.width = width;
    figure.height = height;
    return {};
}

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
    for (const std::string& plugin : o.plugins)
        run.plugins.push_back(pluginChoice(plugin));
    run.keys = o.keys;
    run.saveKeys = o.saveKeys;
    if (const std::string problem = goalProblem(o, app, run); !problem.empty()) return problem;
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
        if (const std::string never = gateThatCannotTrip(o, run.batches); !never.empty())
            return never;
        request.failIfSlower = o.failIfSlower;
    }
    for (const std::string& file : o.compare) {
        // FILE=LABEL, unless the whole is a file's name or nothing stands before the '='.
        if (const auto split = fileAndName(file); split && !split->first.empty()) {
            request.compare.files.push_back(split->first);
            request.compare.labels.push_back(split->second);
        } else {
            request.compare.files.push_back(file);
            request.compare.labels.emplace_back();
        }
    }
    request.compare.yardstick = o.yardstick;
    request.compare.overlay = o.overlay;
    if (o.overlay && o.compare.empty()) return "--overlay draws the runs of --compare together.";

    OutputRequest& out = request.outputs;
    out.linear = o.linear;
    out.failIfSlower = request.failIfSlower;
    int w = 0, h = 0;
    if (!parseSize(o.size, w, h)) return "--size must look like 800x400, not \"" + o.size + "\".";
    if (w < minWidth || h < minHeight) {
        return "--size " + o.size + " is below the graph window's least size, 600x300.";
    }
    if (w > maxSide || h > maxSide) return "--size must be at most 16384x16384.";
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
    int figureWidth = 0, figureHeight = 0;
    if (!o.figureSize.empty() && !parseSize(o.figureSize, figureWidth, figureHeight)) {
        return "--figure-size must look like 1200x750, not \"" + o.figureSize + "\".";
    }
    for (const OutputFormat* format : outputFormats()) {
        for (const std::string& path : o.outputs.at(format->option)) {
            if (path == "-" && (format->takes & toStdout) == 0)
                return std::string(format->option) + " cannot go to standard output: name a file.";
            OutputChoice file;
            file.format = format;
            file.path = path;
            if (format->picture == OutputPicture::window) {
                file.width = w;
                file.height = h;
            }
            if (format->picture == OutputPicture::figure) {
                if (const std::string why = figureChoice(path, givenStyle, o.figureSize.empty(),
                                                         figureWidth, figureHeight, file);
                    !why.empty())
                    return why;
            }
            out.files.push_back(file);
        }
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
        if (!o.compare.empty() && given("--relative-to")) {
            printError("--compare compares whole runs and takes no --relative-to.");
            return statusUsage;
        }
        for (const OutputFormat* format : outputFormats()) {
            if (!o.compare.empty() && (format->takes & forComparison) == 0 &&
                given(format->option)) {
                printError(std::string("--compare compares whole runs and takes no ") +
                           format->option + ".");
                return statusUsage;
            }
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
    const bool anyOutput = std::any_of(outputFormats().begin(), outputFormats().end(),
                                       [&](const OutputFormat* f) { return given(f->option); });
    if (!o.replot.empty() && !anyOutput) {
        printError("--replot needs an output: " + outputOptionList() + ".");
        return statusUsage;
    }
    // An empty name would drop that output silently, after a run that was made for it; an empty
    // number would read as 0.
    const struct {
        const char* name;
        const char* needs;
    } texts[] = {{"--replot", "a file name"}, {"--figure-title", "a title, or none"},
                 {"--lower", "a number"},     {"--upper", "a number"},
                 {"--points", "a number"},    {"--iterations", "a number"}};
    for (const auto& text : texts) {
        const CLI::Option* option = app.get_option(text.name);
        if (option->count() > 0 && option->as<std::string>().empty()) {
            printError(std::string(text.name) + " needs " + text.needs + ".");
            return statusUsage;
        }
    }
    std::vector<std::pair<std::string, const std::vector<std::string>*>> files = {
        {"--routine", &o.plugins}};
    for (const OutputFormat* format : outputFormats())
        files.emplace_back(format->option, &o.outputs.at(format->option));
    for (const auto& [option, paths] : files) {
        for (const std::string& path : *paths) {
            if (path.empty()) {
                printError(option + " needs a file name.");
                return statusUsage;
            }
        }
    }
    // Options that change only how an output is drawn would be silently ignored without one.
    if (const std::string unused = drawnWithout(o, given); !unused.empty()) {
        printError(unused);
        return statusUsage;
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
