// kestrova-batch's options as CLI11 declares them: each name, its help, its default and the
// checks CLI11 makes before the words are converted; and the help's description and footer.
#include <CLI/CLI.hpp>
#include <cstdint>

#include "figure.h"
#include "inputs.h"
#include "kestrova_version.h"
#include "option_table.h"
#include "output_formats.h"

namespace kestrova {

namespace {

// The program's description, with what each output format writes.
std::string description() {
    // Joins each format's what with commas and ", and " before the last. Three formats give "a, b,
    // and c", two give "a, and b", and one gives just "a".
    std::string what;
    const std::vector<const OutputFormat*>& formats = outputFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0) what += i + 1 == formats.size() ? ", and " : ", ";
        what += formats[i]->what;
    }
    return "Times sort routines (insertion, binary insertion, Shell, merge and quick sort) over a "
           "range of sizes (numbers of keys), as the Kestrova control window does, and writes "
           "what it measured: " +
           what + ".";
}

// Shown after the option list in the help. It explains how sizes are sampled, the default and
// careful timing methods, workers, output files, signals and exit statuses.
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
    "times the turns and checks the results; the outputs stay with kestrova-batch. Each plug-in "
    "has a worker of its own, stopped (SIGSTOP) while any other routine sorts. A routine that "
    "crashes, exits, overflows its stack or outlasts --turn-limit ends the run with one line "
    "naming it and the size, status 1, and nothing written.\n\n"
    "Times are written in nanoseconds in the JSON (Google Benchmark's unit) and in seconds in "
    "the CSV. Progress goes to stderr (a bar on a terminal), data to the files named (\"-\" is "
    "stdout). Files are written whole or not at all: each is made without a name (O_TMPFILE) in "
    "its folder and named when complete, so a killed run leaves nothing; where the file system "
    "cannot make such a file, a hidden temporary file beside it (.NAME.XXXXXX) stands in, which "
    "only SIGKILL can leave behind. A folder renamed during the run still gets its files. Ctrl+C "
    "(SIGINT) or SIGTERM ends the run "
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
    "  3    --fail-if-slower: a routine slower than its base by more than PCT % at some size,\n"
    "       its whole 95 % interval beyond PCT; every output was written\n"
    "  4    --fail-if-slower: none was, but some routine and size could not be judged (too\n"
    "       few batches there, or times that cannot be times; one line lists them); every\n"
    "       output was written\n"
    "  130  interrupted by Ctrl+C (SIGINT): the complete sizes were written, unless a second\n"
    "       one (or one outside a run) ended the program at once\n"
    "  143  the same for SIGTERM\n"
    "  128+N  ended at once by another signal N (129 SIGHUP, 131 SIGQUIT, 138 SIGUSR1, ...)";

// CLI11's Range calls a text that is no number at all "not in range": say what is wrong with it.
std::string notWholeNumber(std::string& text) {
    // Accepts an optional leading sign followed by one or more digits and nothing else. "-5" and
    // "+7" pass on to the range check, while "", "+", "1e3" and "12abc" are refused here.
    const std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // An empty string tells CLI11 the text is valid; any other string is the error it reports.
    if (text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos)
        return {};
    return "\"" + text + "\" is not a whole number";
}

// The names of every registered figure style, so that --figure-style accepts exactly those.
std::vector<std::string> styleNames() {
    std::vector<std::string> names;
    for (const FigureStyleInfo& style : figureStyles())
        names.push_back(style.name);
    return names;
}

}  // namespace

// Binds each option to a field of o, which CLI11 fills as it parses, so o must outlive the parse.
// capture_default_str shows each field's value at the time of this call as its default, so o must
// already hold its defaults.
void declareOptions(CLI::App& app, Words& o) {
    app.description(description());
    app.footer(footer);
    // --version prints the program name with KESTROVA_VERSION and ends parsing; the last argument
    // is its help line.
    app.set_version_flag("--version", "kestrova-batch " KESTROVA_VERSION,
                         "Print the version and exit");
    // The width of the help's column of option names.
    app.get_formatter()->column_width(40);

    app.add_option("--lower", o.lower, "Smallest size, in keys")->capture_default_str();
    app.add_option("--upper", o.upper, "Largest size, in keys; the key file holds this many")
        ->capture_default_str();
    app.add_option("--points", o.points, "How many sizes to sample (see --spacing)")
        ->capture_default_str();
    app.add_option("--iterations", o.iterations, "Sorts per routine and size (repetitions)")
        ->capture_default_str();
    // Built from allKeyOrders through keyOrderName, so the accepted words are exactly the names
    // keyOrderName gives the orders.
    std::vector<std::string> orders;
    for (KeyOrder order : allKeyOrders)
        orders.push_back(keyOrderName(order));
    app.add_option("--order", o.order, "Initial key order (defined in the manual page)")
        ->check(CLI::IsMember(orders))
        ->capture_default_str();
    // No default is captured, because the default depends on the time and the key count.
    // Validators run in the order they are added. The whole-number check comes first, so a word
    // like "abc" gets its own message, and then the range up to 4294967295, the largest 32-bit
    // unsigned value.
    app.add_option("--seed", o.seed,
                   "Seed of the keys and of a careful run's schedule (default: calendar "
                   "seconds times the key count, as the control window); always reported")
        ->check(CLI::Validator(notWholeNumber, ""))
        ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{4294967295u}));
    app.add_flag("--quiet", o.quiet, "No progress lines (warnings, refusals and summary stay)");
    // Every output format from the registry, in its order.
    for (const OutputFormat* format : outputFormats()) {
        std::vector<std::string>& paths = o.outputs[format->option];
        CLI::Option* option = app.add_option(format->option, paths, format->help);
        // Each occurrence takes exactly one word, and the help shows the format's type name
        // followed by its extension.
        option->type_name(std::string(format->typeName) + format->extension)->expected(1);
        // Given twice, a format that writes one file is a mistake CLI11 names.
        option->multi_option_policy((format->takes & repeatable) != 0
                                        ? CLI::MultiOptionPolicy::TakeAll
                                        : CLI::MultiOptionPolicy::Throw);
    }
    app.add_option("--size", o.size, "Size of the PNG, at least 600x300")
        ->type_name("WxH")
        ->capture_default_str();
    // A flag: its presence sets o.linear to true.
    app.add_flag("--linear", o.linear,
                 "Plot seconds instead of log10 seconds; the figure and the report open on a "
                 "linear time axis");
    // Restricted to the registry's style names; the help lists each style through
    // figureStylesHelp.
    app.add_option("--figure-style", o.figureStyle,
                   "Where the figures will be seen (unless STYLE: before a --figure says), which "
                   "sets their size and the size of their text and lines:\n" +
                       figureStylesHelp())
        ->check(CLI::IsMember(styleNames()))
        ->capture_default_str();
    // No default is captured: without this option, the chosen style decides the size.
    app.add_option("--figure-size", o.figureSize,
                   "Size of the figures (PNG pixels, SVG and PDF points); default: the style's. "
                   "In the screen style text grows with it; the others keep their text's size")
        ->type_name("WxH");
    app.add_option("--figure-title", o.figureTitle,
                   "The figures' title: none (no title or method line: a caption carries them), "
                   "or the TEXT to show instead of the run's own")
        ->type_name("none|TEXT");
    // The three words stand for n, n log n and n^2; CLI11 refuses anything else before conversion.
    app.add_option("--per", o.per,
                   "The growth view: each time divided by n, n log n or n^2 of its keys, so that a "
                   "routine of that class draws flat (figures; the report offers it too)")
        ->check(CLI::IsMember({"n", "nlogn", "n2"}))
        ->type_name("n|nlogn|n2");
    app.add_flag("--no-cache-marks", o.noCacheMarks,
                 "Leave out the marks of the keys that fill each cache of the machine that ran");
    // The help names the output options through outputOptionList, so it follows the format
    // registry.
    app.add_option("--replot", o.replot,
                   "Write the outputs asked for (" + outputOptionList() +
                       ") from a run that kestrova-batch saved as JSON, without running it")
        ->type_name("FILE.json");
    app.add_option("--routines", o.routines,
                   "Time only these routines, in this order (names as in the JSON, e.g. "
                   "mergeSort,quickSort); default: all")
        ->type_name("LIST");
    // Repeatable: each occurrence adds one PATH.so or PATH.so=NAME word to o.plugins, in the order
    // given.
    app.add_option("--routine", o.plugins,
                   "Also time the routine of this shared library (kestrova/routine.h: "
                   "kestrova_sort, optionally kestrova_name); PATH.so=NAME names it, so that two "
                   "builds of one routine can be timed side by side; repeatable")
        ->type_name("PATH.so[=NAME]")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Takes one word: a path, or - for standard input.
    app.add_option("--keys", o.keys,
                   "Sort the keys of FILE (- for standard input; one number per line) instead of "
                   "an order's; sizes are its prefixes, --upper (default: all of them) at most its "
                   "length; the lines after the keys --upper needs are not read")
        ->type_name("FILE");
    app.add_option("--save-keys", o.saveKeys,
                   "Write the run's keys to FILE, one per line (for an order made per size, the "
                   "largest size's)")
        ->type_name("FILE");
    // Only linear and geometric are accepted; the default shown comes from o.spacing.
    app.add_option("--spacing", o.spacing,
                   "linear: sizes evenly spaced, as the control window; geometric: at equal "
                   "ratios from --lower (at least 1), as growth fits need")
        ->check(CLI::IsMember({"linear", "geometric"}))
        ->capture_default_str();
    app.add_flag("--counts", o.counts, "Also count each routine's operations on the same keys");
    // The flag's Option is kept so that --batches can require it below.
    auto* careful = app.add_flag(
        "--careful", o.careful,
        "Measure for a plot you can trust: fresh keys for every repetition, --batches rounds "
        "over every size and routine in shuffled order after a short warm-up, turns that other "
        "work interrupted run again; records the median batch's wall time, with CPU time, min, "
        "max, mean, stddev and cv beside it");
    // expected(2, -1): at least two files, with no upper limit on how many.
    app.add_option("--compare", o.compare,
                   "Compare saved runs: the first is the base, and each other one is divided by "
                   "it, routine by routine and size by size, with a test of every difference; "
                   "FILE=LABEL names a run in the outputs")
        ->type_name("BASE.json NEW.json...")
        ->expected(2, -1);
    // Takes one word: calibration, none or a routine name, with its default shown in the help.
    app.add_option("--yardstick", o.yardstick,
                   "What --compare divides each run's times by first, so that a machine faster or "
                   "slower as a whole on one day is not taken for a change: calibration (each "
                   "round's calibration turn), a ROUTINE both runs timed, or none (no verdicts)")
        ->capture_default_str();
    app.add_flag("--overlay", o.overlay,
                 "With --compare, the figure shows the runs' times together instead of their "
                 "ratios");
    // Takes one routine name, the routine every other routine's time is divided by.
    app.add_option("--relative-to", o.relativeTo,
                   "Divide every routine's time by this routine's, size by size, with a test of "
                   "each difference: in the summary, the JSON, the figure and the report")
        ->type_name("ROUTINE");
    // Statuses 3 and 4 here match the exit statuses listed in the footer.
    app.add_option("--fail-if-slower", o.failIfSlower,
                   "End with status 3 when a routine is slower than the base (--relative-to's "
                   "routine, or --compare's first run) by more than PCT % at any size: the "
                   "test finds a difference and its whole 95 % interval lies beyond PCT; with "
                   "status 4 when none is but some size could not be judged. A measured run needs "
                   "--careful and batches enough for the test across its sizes")
        ->type_name("PCT");
    app.add_option("--turn-limit", o.turnLimit,
                   "End the run (status 1, nothing written) when one turn, a routine's batch of "
                   "sorts at one size, or anything else the worker does between its messages (a "
                   "count, making keys for a size), lasts longer than SECONDS; default: no limit")
        ->type_name("SECONDS");
    // CLI11 converts the PCT word to the field's type, and a word that does not convert is a parse
    // error.
    app.add_option("--precision", o.precision,
                   "With --careful, go on with rounds until every point's resolution is PCT % or "
                   "finer: the half-width of its Hodges-Lehmann interval at the level 1 - 0.05 / "
                   "sizes, of every routine's ratio to --relative-to's routine round by round, or "
                   "else of each point's own time; --batches is then the most rounds (default "
                   "1000). PCT lies strictly between 0 and 100")
        ->type_name("PCT");
    app.add_option("--time-budget", o.timeBudget,
                   "With --careful, go on with rounds until SECONDS are spent (or --precision is "
                   "reached first); no round starts that would overrun it. --batches is then the "
                   "most rounds (default 1000)")
        ->type_name("SECONDS");
    // Uses the same whole-number check as --seed, then CLI11's Range from 1 to maxBatches.
    // needs(careful) makes CLI11 refuse --batches when --careful is absent, and the default shown
    // is the field's value at declaration.
    app.add_option("--batches", o.batches,
                   "Rounds of a careful run: batches per routine and size; with --precision or "
                   "--time-budget the most rounds")
        ->check(CLI::Validator(notWholeNumber, ""))
        ->check(CLI::Range(1, maxBatches))
        ->needs(careful)
        ->capture_default_str();
}

}  // namespace kestrova
