// A run that runs out of memory stops, releases what it holds and keeps a consistent record,
// wherever the allocation that fails is: the key file, a copy, a merge result, a half inside
// merge sort, a string or a vector of the run's own. The global operator new of this program fails
// one chosen allocation on purpose and counts every byte.
#include <cstdlib>
#include <new>

#include "failing_new.h"
#include "harness.h"

using failingNew::failAt;
using failingNew::liveBytes;
using failingNew::made;

namespace {

// One run with allocation `fail` failing (-1: none). Returns its console; `allocations` gets the
// number of allocations the run asked for, `leaked` the bytes it left behind besides its record.
std::string runFailing(long fail, long& allocations, long long& leaked) {
    testing::internal::CaptureStdout();
    // Room for the records of this test, so that listing one allocates nothing the count would
    // take for a leak.
    kestrova::sortGraphs.reserve(4);
    const long long before = liveBytes;
    made = 0;
    failAt = fail;
    run(nullptr);
    failAt = -1;
    allocations = made;
    long long recordBytes = 0;
    for (SortGraph* sg : kestrova::sortGraphs) {
        recordBytes += SortGraph::titleSize + static_cast<long long>(sizeof(SortGraph));
        recordBytes += static_cast<long long>(sg->keySizes.capacity() * sizeof(std::uint32_t));
        for (const auto* times :
             {&sg->isTimes, &sg->bisTimes, &sg->ssTimes, &sg->msTimes, &sg->qsTimes}) {
            recordBytes += static_cast<long long>(times->capacity() * sizeof(double));
        }
    }
    leaked = liveBytes - before - recordBytes;
    return testing::internal::GetCapturedStdout();
}

TEST(OutOfMemory, RunKeepsCompleteSizesReleasesEverythingAndTheNextRunWorks) {
    // Two sizes, two repetitions: about 2,100 allocations, 2,044 of them inside merge sort.
    const Inputs in{1000, 1001, 2, 2, Order::Ordered};
    const std::vector<int> sizes{1000, 1001};
    setInputs(in);
    long total = 0;
    long long leaked = 0;
    // The first line a browser measures loads its font for good: a cache, not a leak.
    runFailing(-1, total, leaked);
    discardRecords();
    runFailing(-1, total, leaked);
    ASSERT_EQ(leaked, 0);
    discardRecords();
    ASSERT_GT(total, 2044);

    for (long fail = 0; fail < total; ++fail) {
        SCOPED_TRACE("failing allocation " + std::to_string(fail) + " of " + std::to_string(total));
        setInputs(in);
        long allocations = 0;
        const std::string console = runFailing(fail, allocations, leaked);

        EXPECT_EQ(leaked, 0) << "a copy, a result, a half or the key file outlived the run";
        EXPECT_EQ(kestrova::data, nullptr);
        const std::size_t lastLine = console.rfind('\n', console.size() - 2);
        const std::string last = console.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
        if (kestrova::sortGraphs.empty()) {
            EXPECT_EQ(last, "Out of memory: the run stopped before it made a record.\n");
            EXPECT_EQ(kestrova::graphBrowser->size(), 0);
        } else {
            ASSERT_EQ(kestrova::sortGraphs.size(), 1u);
            const SortGraph& sg = *kestrova::sortGraphs[0];
            const std::size_t complete = sg.keySizes.size();
            EXPECT_LT(complete, sizes.size());
            EXPECT_EQ(last, "Out of memory: the run stopped; its record keeps " +
                                std::to_string(complete) + " complete file size" +
                                (complete == 1 ? "" : "s") + ".\n");
            expectEqualLengths(sg, complete);
            EXPECT_EQ(std::vector<int>(sg.keySizes.begin(), sg.keySizes.end()),
                      std::vector<int>(sizes.begin(), sizes.begin() + complete));
            expectBoundsReplay(sg);
            EXPECT_EQ(kestrova::graphBrowser->size(), 1);
            EXPECT_EQ(kestrova::graphBrowser->value(), 1);
        }
        discardRecords();
        if (HasFailure()) break;  // one failing point tells the story; thousands would bury it
    }

    // The failures left nothing behind that spoils the next run.
    setInputs(in);
    const std::string next = runFailing(-1, total, leaked);
    EXPECT_EQ(maskTimes(next), expectedConsole(sizes));
    ASSERT_EQ(kestrova::sortGraphs.size(), 1u);
    expectEqualLengths(*kestrova::sortGraphs.back(), sizes.size());
    EXPECT_EQ(leaked, 0);
    discardRecords();
}

}  // namespace
