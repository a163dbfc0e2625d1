// The experiment core on its own, without any window: the way kestrova-batch drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "experiment.h"
#include "sort.h"

namespace {

using kestrova::Experiment;
using kestrova::KeyOrder;
using kestrova::RunEnd;
using kestrova::RunInputs;

// A console whose lines a test can read back.
class CapturedConsole {
public:
    // The console writes into an anonymous temporary file; file_ is declared before console_, so
    // it is opened before the console is built around it.
    CapturedConsole() : file_(std::tmpfile()), console_(file_) {}
    ~CapturedConsole() { std::fclose(file_); }
    kestrova::Console& console() { return console_; }
    // Each call rewinds and rereads from the start, so it returns everything written since
    // construction, not just the lines written since the last call; the loop ends when fread
    // returns 0 at end of file.
    std::string text() {
        std::string all;
        std::rewind(file_);
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
            all.append(chunk, got);
        return all;
    }

private:
    std::FILE* file_;
    kestrova::Console console_;
};

// The seed defaults to 1, so runs whose key values do not matter still sort the same keys every
// time.
RunInputs inputs(double lower, double upper, double points, double iterations, KeyOrder order,
                 std::uint32_t seed = 1) {
    RunInputs in;
    in.lower = lower;
    in.upper = upper;
    in.points = points;
    in.iterations = iterations;
    in.order = order;
    in.seed = seed;
    return in;
}

// The seed from randomSeedAfter(12345, skip) must give the keys that a seed-12345 file holds from
// index skip on. For skip 999, later[0] equals run[999]; skip 0 must give the first key; skip 4000
// with 1000 keys ends exactly at run's last key.
TEST(Generators, LaterKeyFilesContinueTheDrawsOfTheFirst) {
    const double upper = 1000;
    std::vector<double> run(5000), later(1000);
    kestrova::fillRandom(run.data(), 5000, upper, 12345);
    for (std::uint64_t skip : {0, 1, 999, 4000}) {
        SCOPED_TRACE(skip);
        kestrova::fillRandom(later.data(), 1000, upper, kestrova::randomSeedAfter(12345, skip));
        EXPECT_TRUE(std::equal(later.begin(), later.end(), run.begin() + skip));
    }
}

// Three sizes with two iterations, three careful batches and counting on, from random keys with
// seed 7; the record must hold the median batch while measurements keep every batch, its extremes
// and the comparison counts.
TEST(Experiment, CarefulRecordsTheMedianBatchAndCountsTheSameKeys) {
    CapturedConsole out;
    kestrova::Method method;
    method.careful = true;
    method.batches = 3;
    method.counts = true;
    Experiment run(inputs(100, 300, 3, 2, KeyOrder::random, 7), out.console(),
                   kestrova::shellGaps(), method);
    ASSERT_EQ(run.perform(), RunEnd::completed);
    std::unique_ptr<SortGraph> sg = run.takeRecord();
    ASSERT_TRUE(sg);
    ASSERT_EQ(run.measurements().size(), 3u);

    // The counts are those of the counting twins on the size's prefix of the key file.
    std::vector<double> keys(300);
    // Same upper bound and seed as the run, so these are the keys it sorted; each size sorts the
    // first m.size of them.
    kestrova::fillRandom(keys.data(), 300, 300, 7);
    // The order here matches the routine index i of batchWall and counts, so counts[0] pairs with
    // isTimes and counts[4] with qsTimes.
    const std::vector<double>* times[] = {&sg->isTimes, &sg->bisTimes, &sg->ssTimes, &sg->msTimes,
                                          &sg->qsTimes};
    for (std::size_t k = 0; k < 3; ++k) {
        const kestrova::SizeMeasurement& m = run.measurements()[k];
        SCOPED_TRACE(m.size);
        EXPECT_EQ(m.size, static_cast<int>(sg->keySizes[k]));
        for (int i = 0; i < kestrova::routineCount; ++i) {
            ASSERT_EQ(m.batchWall[i].size(), 3u);
            std::vector<double> sorted = m.batchWall[i];
            // With exactly three batches, sorted[1] is the median and sorted[0] and sorted[2] the
            // extremes.
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ((*times[i])[k], sorted[1]) << "the median batch is the recorded time";
            EXPECT_EQ(m.minWall[i], sorted[0]);
            EXPECT_EQ(m.maxWall[i], sorted[2]);
        }
        std::vector<double> copy(keys.begin(), keys.begin() + m.size);
        long long count = 0;
        insertionSortCount(copy.data(), m.size, count);
        EXPECT_EQ(m.counts[0], count);
        // The counting sorts work in place, so the copy is restored first; otherwise quick sort
        // would be counted on keys already sorted.
        copy.assign(keys.begin(), keys.begin() + m.size);
        count = 0;
        quickSortCount(copy.data(), m.size, count);
        EXPECT_EQ(m.counts[4], count);
    }
}

// Each case raises the flag at a different size; the size being measured when the flag goes up is
// dropped and the sizes before it are kept. For interruptAt 3 of four sizes, sizes 0 to 2 survive,
// so 3 are kept.
TEST(Experiment, AnInterruptionKeepsTheCompleteSizesOnly) {
    struct Case {
        const char* name;
        int interruptAt;  // the size index at which the flag goes up, before it is measured
        std::size_t kept;
        const char* line;
    };
    const Case cases[] = {
        {"before the first size", 0, 0,
         "Interrupted: the run stopped; its record keeps 0 complete file sizes.\n"},
        {"during the second size", 1, 1,
         "Interrupted: the run stopped; its record keeps 1 complete file size.\n"},
        {"during the last size", 3, 3,
         "Interrupted: the run stopped; its record keeps 3 complete file sizes.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedConsole out;
        Experiment run(inputs(10, 40, 4, 3, KeyOrder::reversed), out.console(),
                       kestrova::shellGaps());
        int index = 0;
        // The hook replaces the per-size step, so it must call measureSize itself; index counts
        // the sizes reached.
        run.onSize = [&](SortGraph* sg, int size) {
            if (index++ == c.interruptAt) kestrova::interruptRequested = 1;
            run.measureSize(sg, size, 3);
        };
        const RunEnd end = run.perform();
        // The flag is global and must be lowered at once, or every later case and test would stop
        // at its first size.
        kestrova::interruptRequested = 0;
        EXPECT_EQ(end, RunEnd::interrupted);
        const std::unique_ptr<SortGraph> sg = run.takeRecord();
        ASSERT_TRUE(sg);
        EXPECT_EQ(sg->keySizes.size(), c.kept);
        for (const auto* times :
             {&sg->isTimes, &sg->bisTimes, &sg->ssTimes, &sg->msTimes, &sg->qsTimes}) {
            EXPECT_EQ(times->size(), c.kept);
        }
        EXPECT_EQ(run.measurements().size(), c.kept);
        const std::string text = out.text();
        ASSERT_GE(text.size(), std::string(c.line).size());
        // Only the final console line is compared, and it must say "size" for one and "sizes"
        // otherwise.
        EXPECT_EQ(text.substr(text.size() - std::string(c.line).size()), c.line);
        // Even an interrupted run must free the key file.
        EXPECT_EQ(kestrova::data, nullptr);
    }
}

// Every write to /dev/full fails. Three writes fail, yet stderr must get exactly one line, and it
// must say the output cannot be written.
TEST(Console, AFailedWriteIsSaidOnceAndEndsTheProgressLines) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    kestrova::Console console(full);
    testing::internal::CaptureStderr();
    console.progress("\nSorting %d files:\n", 1000);
    console.progress("  Done with sort %d after %f seconds. \n", 0, 0.5);
    console.notice("Out of memory: the run stopped before it made a record.");
    const std::string said = testing::internal::GetCapturedStderr();
    std::fclose(full);
    EXPECT_TRUE(console.failed());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
}

}  // namespace

namespace {

// The up-front refusal compares a run's estimate with the least of three limits; each reads
// infinity when it does not apply, so that the least is the one in force.
TEST(AvailableMemory, EachLimitGivesItsHeadroomOrInfinity) {
    constexpr double none = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double got, expected;
    };
    // MemAvailable in kB is read as KiB: 1024 kB gives 1024 * 1024 bytes. Address-space headroom
    // is the limit less what is used: 1e9 - 3e8 = 7e8, floored at 0 when overdrawn. Cgroup
    // headroom is limit less usage: 1073741824 - 73741824 = 1e9; "max" or unreadable text gives
    // infinity.
    const Case cases[] = {
        {"MemAvailable in KiB",
         kestrova::memAvailableBytes("MemTotal:  2048 kB\nMemFree:  100 kB\n"
                                     "MemAvailable:    1024 kB\n"),
         1024.0 * 1024},
        {"no MemAvailable line", kestrova::memAvailableBytes("MemTotal: 2048 kB\n"), none},
        {"no meminfo", kestrova::memAvailableBytes(""), none},
        {"address space, unlimited", kestrova::addressSpaceHeadroom(none, 5e8), none},
        {"address space, headroom", kestrova::addressSpaceHeadroom(1e9, 3e8), 7e8},
        {"address space, overdrawn", kestrova::addressSpaceHeadroom(1e9, 2e9), 0.0},
        {"cgroup, no limit", kestrova::cgroupHeadroom("max\n", "123456\n"), none},
        {"cgroup, unreadable", kestrova::cgroupHeadroom("", ""), none},
        {"cgroup, headroom", kestrova::cgroupHeadroom("1073741824\n", "73741824\n"), 1e9},
        {"cgroup, overdrawn", kestrova::cgroupHeadroom("1000\n", "2000\n"), 0.0},
    };
    for (const Case& c : cases) {
        // Exact comparison holds because every expected value is a whole number that a double
        // stores exactly.
        EXPECT_EQ(c.got, c.expected) << c.name;
    }
}

}  // namespace
