// What a seed repeats: the sizes and the counts of a run; another seed changes them.
#include "batch_csv.h"
#include "program.h"

namespace {

// The sizes and the count columns of a seeded run: what a seed must repeat.
std::vector<std::vector<std::string>> seededCounts(const std::string& order, const char* seed) {
    Folder folder;
    const Outcome o = runProgram(
        folder, {"--order", order, "--seed", seed, "--lower", "0", "--upper", "2000", "--points",
                 "3", "--iterations", "1", "--counts", "--quiet", "--csv", "t.csv"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The seed is reported either way; it says whether the keys used it.
    EXPECT_EQ(countLines(o.err, std::string("seed ") + seed +
                                    (order == "random" ? " (--seed " + std::string(seed)
                                                       : " (unused: " + order + " keys")),
              1)
        << o.err;
    const Csv csv = readCsv(readText(folder.path("t.csv")));
    std::vector<std::vector<std::string>> columns{csv.columnText("size")};
    for (const char* r : routines)
        columns.push_back(csv.columnText(std::string(r) + "_count"));
    EXPECT_EQ(columns[0], (std::vector<std::string>{"0", "1000", "2000"}));
    return columns;
}

TEST(Seed, TheSameSeedRepeatsSizesAndCountsAndAnotherChangesThem) {
    const auto first = seededCounts("random", "12345");
    EXPECT_EQ(seededCounts("random", "12345"), first);
    const auto other = seededCounts("random", "54321");
    EXPECT_NE(other[1 + 4], first[1 + 4]) << "quick sort's counts depend on the keys";
    for (const char* order : {"ordered", "reversed"}) {
        SCOPED_TRACE(order);
        EXPECT_EQ(seededCounts(order, "1"), seededCounts(order, "2")) << "no seed in these keys";
    }
}

}  // namespace
