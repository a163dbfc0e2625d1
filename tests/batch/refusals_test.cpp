// What kestrova-batch refuses before it runs: each refusal in one line, and no file left.
#include <fcntl.h>

#include <csignal>
#include <thread>

#include "batch_csv.h"
#include "program.h"

// The program under test is built with the same flags as this test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
// Without __has_feature the only sign checked is __SANITIZE_ADDRESS__, so the flag stays false and
// the two memory tests run.
constexpr bool addressSanitizer = false;
#endif

namespace {

// Appended to each case marked withOutputs, so every refusal is tried with all three files
// requested; the empty folder afterwards then shows that none of t.csv, t.json or t.png was made,
// not even in part.
const Args outputs = {"--csv", "t.csv", "--json", "t.json", "--png", "t.png"};

// Cases whose refusal concerns the outputs themselves (replot, standard output, the same file
// twice, an empty name, a picture option) carry their own outputs instead, since the three
// appended ones would change or hide the refusal. The size pairs bracket the least window by one
// pixel each way: 599x300 and 600x299 are both refused. 4294967896 is 2^32 + 600, which cut to 32
// bits would read as an allowed 600, so the side is refused at the 16384 cap rather than wrapping.
TEST(Usage, EachRefusalSaysWhyInOneLineWithStatusTwoAndWritesNothing) {
    struct Case {
        const char* name;
        Args args;
        // False where the case names its outputs itself, as appending the three would change what
        // is refused.
        bool withOutputs;  // also ask for the three files, which must not appear
        // The words expectOneLine is handed to find in the single refusal line.
        std::string phrase;
    };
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
        {"relative to a routine the run leaves out",
         {"--routines", "mergeSort,quickSort", "--relative-to", "shellSort", "--careful",
          "--fail-if-slower", "5", "--csv", "t.csv"},
         false,
         "--relative-to: \"shellSort\" is no routine of this run; its routines are mergeSort, "
         "quickSort."},
        // A gate that could never trip would let every build pass.
        {"a gate on one batch per point",
         {"--relative-to", "quickSort", "--fail-if-slower", "5"},
         true,
         "--fail-if-slower needs --careful"},
        {"a gate on batches too few for its sizes",
         {"--careful", "--batches", "5", "--relative-to", "quickSort", "--fail-if-slower", "5"},
         true,
         "5 rounds cannot pass the test across 10 sizes; add --batches 9 or more."},
        {"a precision of nothing",
         {"--careful", "--precision", "0"},
         true,
         "--precision must be a percentage above 0 and below 100."},
        {"a precision of the whole",
         {"--careful", "--precision", "100"},
         true,
         "--precision must be a percentage above 0 and below 100."},
        {"a precision that is no number",
         {"--careful", "--precision", "nan"},
         true,
         "--precision must be a percentage above 0 and below 100."},
        {"a precision without rounds",
         {"--precision", "2"},
         true,
         "--precision needs --careful: only a careful run measures in rounds that can go on."},
        {"no time at all",
         {"--careful", "--time-budget", "0"},
         true,
         "--time-budget must be a number of seconds above 0."},
        {"endless time",
         {"--careful", "--time-budget", "inf"},
         true,
         "--time-budget must be a number of seconds above 0."},
        {"a budget without rounds", {"--time-budget", "10"}, true, "--time-budget needs --careful"},
        {"a gate the most rounds of a goal cannot pass",
         {"--careful", "--precision", "2", "--batches", "5", "--relative-to", "quickSort",
          "--fail-if-slower", "5"},
         true,
         "5 rounds cannot pass the test across 10 sizes; add --batches 9 or more."},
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
    // No seed: each is refused before a key is drawn, and some refuse --seed or test it.
    for (const Case& c : cases) {
        // All cases share one loop, so the trace is what tells a failure's case apart.
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so a file one case leaves cannot be blamed on the next or hide
        // its own.
        Folder folder;
        Args args = c.args;
        // The three outputs go after the case's own options.
        if (c.withOutputs) args.insert(args.end(), outputs.begin(), outputs.end());
        // Status 2 marks a refusal before the run; the endless-stream test below expects 1, for a
        // run that stopped partway.
        expectOneLine(runProgram(folder, args), 2, c.phrase);
        // Checked after the program has ended, so a temporary file left behind would show here
        // too.
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no file, no temporary file";
    }
}

// The program must compute what the run needs and compare it with the limit before it reads or
// writes anything.
TEST(Memory, AnAddressSpaceLimitTooSmallForTheRunIsRefusedUpFront) {
    // Skipped rather than failed, since the sanitizer's shadow memory alone would exceed the
    // limit.
    if (addressSanitizer) {
        GTEST_SKIP()
            << "AddressSanitizer's shadow memory does not fit under an address-space limit";
    }
    Folder folder;
    // 2,000,000 keys and four copies of each file need about 153 MiB; 100 MiB are allowed.
    Args args = {"--lower", "1000000", "--upper", "2000000", "--points",     "2",
                 "--order", "ordered", "--seed",  "1",       "--iterations", "4"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    Launch launch;
    // 100u << 20 is 104,857,600 bytes, 100 MiB, below the roughly 153 MiB the run needs.
    launch.addressSpace = 100u << 20;
    // Status 2: refused up front, as a usage error, rather than failing partway through the run.
    expectOneLine(runProgram(folder, args, launch), 2, "MiB of memory, but only");
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// Nothing in the stream bounds it, so only the program's own memory check can end the read, and
// the test must not hang if that check fails.
TEST(Memory, AnEndlessStreamOfKeysEndsWhenMoreWouldNotFit) {
    if (addressSanitizer) {
        GTEST_SKIP()
            << "AddressSanitizer's shadow memory does not fit under an address-space limit";
    }
    // `yes 1 | kestrova-batch --keys -`: nothing bounds the stream but the memory it fills.
    int pipeEnds[2];
    // O_CLOEXEC keeps the pipe ends out of the launched program except where the launch maps one
    // in; the writer's loop ends only once no read end is open anywhere.
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    // Ignoring SIGPIPE turns a write with no reader left into a -1 return that ends the writer's
    // loop, instead of a signal that would kill the test process; the old handler comes back at
    // the end.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    std::thread writer([in = pipeEnds[1]] {
        // 32,768 lines of "1\n", 65,536 bytes, written again and again.
        const std::string ones = [] {
            std::string text;
            for (int i = 0; i < 32768; ++i)
                text += "1\n";
            return text;
        }();
        // Any return of 0 or -1, which comes once the program's read end and the test's are both
        // closed, ends the loop.
        while (write(in, ones.data(), ones.size()) > 0) {
        }
        close(in);
    });
    Folder folder;
    Launch launch;
    // 1 GiB: large enough for the program to start, small enough that the stream reaches the limit
    // quickly.
    launch.addressSpace = std::size_t{1} << 30;
    // The pipe's read end becomes the program's standard input, descriptor 0.
    launch.descriptors = {{0, pipeEnds[0]}};
    Program program(folder, {"--keys", "-", "--csv", "t.csv"}, launch);
    // The test's own copy of the read end is closed at once, so the program's exit leaves no
    // reader and the writer's next write fails.
    close(pipeEnds[0]);
    const bool ended = program.awaitEnd();
    // If the program never ended, it is killed so that wait() and join() below return instead of
    // hanging.
    if (!ended) kill(program.pid(), SIGKILL);
    const int status = program.wait();
    // The join comes after the program has been reaped: only then is every read end closed and the
    // writer sure to stop.
    writer.join();
    signal(SIGPIPE, previous);
    // Asserted only after the kill, the join and the signal restore, so a failing run still leaves
    // the test process as it found it.
    ASSERT_TRUE(ended) << "the stream was read on and on";
    // Program is used directly here, not runProgram, so the outcome is put together by hand from
    // the status and the two captured streams.
    const Outcome o{status, readText(folder.stdoutPath()), readText(folder.stderrPath())};
    // Status 1: the reading began and was stopped, which is not a usage refusal.
    expectOneLine(o, 1, "standard input: stopped reading after ");
    EXPECT_NE(o.err.find(" keys: room for more and for sorting them would take "),
              std::string::npos)
        << o.err;
    // The CSV of a run that never ran must not appear.
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

}  // namespace
