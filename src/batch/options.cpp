#include "options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>

#include "inputs.h"
#include "output_file.h"
#include "status.h"

namespace {

constexpr int minWidth = 600, minHeight = 300;  // the graph window's least size
// The largest framebuffer Mesa's software renderer offers.
constexpr int maxSide = 16384;

const char* const description =
    "Times five sort routines (insertion, binary insertion, Shell, merge and quick sort) over a "
    "range of file sizes, as the Kestrova control window does, and writes what it measured: CSV, "
    "JSON in Google Benchmark's layout, and the graph window's plot as PNG.";

const char* const footer =
    "Sizes are sampled from --lower to --upper in --points steps; each routine sorts --iterations "
    "copies of the first SIZE keys of one key file per size, timed as one batch, and the time "
    "recorded is seconds per sort. Progress goes to stderr, data to the files named (\"-\" is "
    "stdout). Files are written whole or not at all. Ctrl+C (SIGINT) or SIGTERM ends the run "
    "after the sort in progress and writes the complete sizes; a second one ends at once. Any "
    "other signal that ends the program, and these two before a run starts, during --replot or "
    "while an output waits for its reader, ends it at once; files not yet complete are "
    "removed.\n\n"
    "With --counts, the counting twins of the routines run on the same keys. The insertion and "
    "Shell sort counting variants search forward from the start of the sorted part, so their "
    "tallies grow as n^2 even on ordered keys, where the timed routines are linear.\n\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    failed: an output cannot be written, memory ran out, no offscreen OpenGL or no font\n"
    "  2    usage error, or input refused (the line says why); nothing is written\n"
    "  130  interrupted by Ctrl+C (SIGINT): the complete sizes were written, unless a second\n"
    "       one (or one outside a run) ended the program at once\n"
    "  143  the same for SIGTERM\n"
    "  128+N  ended at once by another signal N (129 SIGHUP, 131 SIGQUIT, 138 SIGUSR1, ...)";

// "./a.csv", "sub/../a.csv" and a link to a.csv are one file, also while a.csv does not exist.
// Empty when it cannot be resolved.
std::filesystem::path resolved(const std::string& name) {
    namespace fs = std::filesystem;
    std::string target = name, loop;
    if (!followLinks(target, loop)) target = name;
    std::error_code error;
    const fs::path place = fs::weakly_canonical(fs::absolute(target, error), error);
    return error ? fs::path() : place;
}

// True when two names reach one file. "-" (standard output) matches only itself.
bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return a == b;
    const std::filesystem::path pa = resolved(a), pb = resolved(b);
    return pa.empty() || pb.empty() ? a == b : pa == pb;
}

// CLI11's Range calls a text that is no number at all "not in range": say what is wrong with it.
std::string notWholeNumber(std::string& text) {
    const std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos)
        return {};
    return "\"" + text + "\" is not a whole number";
}

// Checks that CLI11's table cannot express. Empty when the options make sense together.
std::string checkOptions(const BatchOptions& o) {
    int w = 0, h = 0;
    if (!parseSize(o.size, w, h)) return "--size must look like 800x400, not \"" + o.size + "\".";
    if (w < minWidth || h < minHeight) {
        return "--size " + o.size + " is below the graph window's least size, 600x300.";
    }
    if (w > maxSide || h > maxSide) return "--size must be at most 16384x16384.";
    if (!o.replot.empty() && !o.png.empty() && sameFile(o.replot, o.png)) {
        return "--png " + o.png + " would overwrite the run that --replot reads.";
    }
    const std::string* outputs[] = {&o.csv, &o.json, &o.png};
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            if (!outputs[a]->empty() && !outputs[b]->empty() &&
                sameFile(*outputs[a], *outputs[b])) {
                return *outputs[a] == "-" ? "only one output can go to standard output (-)."
                                          : "two outputs name the same file, " + *outputs[b] + ".";
            }
        }
    }
    if (!o.replot.empty()) return {};
    const std::string notFinite =
        kestrova::notFiniteRefusal(o.lower, o.upper, o.points, o.iterations);
    if (!notFinite.empty()) return notFinite;
    if (!(o.upper > o.lower)) return "--upper must be above --lower; nothing would be measured.";
    if (o.points < 1.0) return "--points must be at least 1; nothing would be measured.";
    if (o.iterations < 1.0) return "--iterations must be at least 1; nothing would be measured.";
    return {};
}

}  // namespace

// Reads "WxH". A side too long for an int reads as the int limit of its sign, which the bounds
// then refuse: sscanf's %d would wrap it into range (4294967896 reads as 600).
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

// Where a file name leads, links resolved as the outputs and --replot follow them: "a.csv",

void declareOptions(CLI::App& app, BatchOptions& o) {
    app.description(description);
    app.footer(footer);
    app.set_version_flag("--version", "kestrova-batch " KESTROVA_VERSION,
                         "Print the version and exit");
    app.get_formatter()->column_width(40);

    app.add_option("--lower", o.lower, "Smallest file size (number of keys)")
        ->capture_default_str();
    app.add_option("--upper", o.upper, "Largest file size; the key file holds this many keys")
        ->capture_default_str();
    app.add_option("--points", o.points, "How many sizes to sample, evenly spaced")
        ->capture_default_str();
    app.add_option("--iterations", o.iterations, "Sorts per routine and size (repetitions)")
        ->capture_default_str();
    app.add_option("--order", o.order, "Initial key order")
        ->check(CLI::IsMember({"random", "ordered", "reversed"}))
        ->capture_default_str();
    app.add_option("--seed", o.seed,
                   "Seed of the random keys (default: calendar seconds times the "
                   "key count, as the control window); always reported")
        ->check(CLI::Validator(notWholeNumber, ""))
        ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{4294967295u}));
    app.add_flag("--quiet", o.quiet, "No progress lines (warnings, refusals and summary stay)");
    app.add_option("--csv", o.csv, "Write the times as CSV to FILE (- for stdout)")
        ->type_name("FILE");
    app.add_option("--json", o.json, "Write the run as JSON in Google Benchmark's layout to FILE")
        ->type_name("FILE");
    auto* png = app.add_option("--png", o.png, "Write the plot as PNG to FILE")->type_name("FILE");
    app.add_option("--size", o.size, "Size of the PNG, at least 600x300")
        ->type_name("WxH")
        ->capture_default_str();
    app.add_flag("--linear", o.linear, "Plot seconds instead of log10 seconds");
    app.add_option("--replot", o.replot,
                   "Redraw a run that kestrova-batch saved as JSON, with "
                   "--png, without running it")
        ->type_name("FILE.json")
        ->needs(png);
    app.add_flag("--counts", o.counts, "Also count each routine's operations on the same keys");
    auto* careful = app.add_flag("--careful", o.careful,
                                 "Fresh keys for every repetition, several batches per point "
                                 "(median recorded, min and max kept), thread CPU time");
    app.add_option("--batches", o.batches, "Batches per routine and size with --careful")
        ->check(CLI::Validator(notWholeNumber, ""))
        ->check(CLI::Range(1, 1000))
        ->needs(careful)
        ->capture_default_str();
}

int parseOptions(int argc, const char* const* argv, BatchOptions& o) {
    CLI::App app{"", "kestrova-batch"};
    declareOptions(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        usageLine(std::string(e.what()) + " (see --help)");
        return batchUsage;
    }
    if (!o.replot.empty()) {
        // A redraw measures nothing: options of a run would be silently ignored.
        for (const char* name :
             {"--lower", "--upper", "--points", "--iterations", "--order", "--seed", "--csv",
              "--json", "--counts", "--careful", "--batches"}) {
            if (app.get_option(name)->count() > 0) {
                usageLine(std::string("--replot redraws a saved run and takes no ") + name +
                          "; it takes --png, --size and --linear.");
                return batchUsage;
            }
        }
    }
    // An empty name would drop that output silently, after a run that was made for it; an empty
    // number would read as 0.
    const struct {
        const char* name;
        const char* needs;
    } texts[] = {{"--csv", "a file name"},    {"--json", "a file name"},   {"--png", "a file name"},
                 {"--replot", "a file name"}, {"--lower", "a number"},     {"--upper", "a number"},
                 {"--points", "a number"},    {"--iterations", "a number"}};
    for (const auto& text : texts) {
        const CLI::Option* option = app.get_option(text.name);
        if (option->count() > 0 && option->as<std::string>().empty()) {
            usageLine(std::string(text.name) + " needs " + text.needs + ".");
            return batchUsage;
        }
    }
    // Options that change only a picture would be silently ignored without one.
    const bool picture = !o.png.empty();
    for (const char* name : {"--size", "--linear"}) {
        if (app.get_option(name)->count() > 0 && !picture) {
            usageLine(std::string(name) +
                      " changes only a picture, and none is asked for (--png).");
            return batchUsage;
        }
    }
    o.seedGiven = app.get_option("--seed")->count() > 0;
    o.batchesGiven = app.get_option("--batches")->count() > 0;
    const std::string problem = checkOptions(o);
    if (!problem.empty()) {
        usageLine(problem);
        return batchUsage;
    }
    return -1;
}
