// One routine against another at every size of a run: the ratio of their times with its
// interval, and "faster" or "slower" only where the test, corrected for asking at every size,
// says so.
#pragma once

#include <vector>

#include "time_ratio.h"

namespace kestrova {

enum class Verdict {
    untested,  // too few batches on one side: no test is possible, and none is guessed
    alike,     // the test does not reject: the two cannot be told apart
    faster,    // b takes less time than a
    slower,    // b takes more time than a
};

// "faster", "slower", "cannot be told apart" or "not tested": b against a, as files and lines
// say it.
const char* verdictWords(Verdict verdict);

struct SizeVerdict {
    TimeRatio ratio;       // b's time over a's, with its 95 % interval and its U test
    double adjustedP = 1;  // the test's p, Holm-corrected across the sizes compared
    Verdict verdict = Verdict::untested;
    // The times compared were on-processor times, not wall times: other work disturbed the wall
    // times there, and the processor time is what it did not lengthen.
    bool onProcessor = false;
    // Batches left out because their time cannot be a time (0, negative, not finite).
    int leftOut = 0;
};

// Fewest batches on each side for a verdict: the U test of fewer cannot reach the levels a
// correction across sizes asks for.
constexpr int minVerdictBatches = 5;

// The fewest rounds with which the signed-rank test of rounds that pair two routines
// (pairedVerdictsAcrossSizes) can pass Holm's correction across `sizes` sizes at `alpha`: n
// rounds give a p of at least 2 / 2^n, and the smallest of `sizes` p-values is compared with
// alpha / sizes, so 9 rounds are needed across 10 sizes.
int roundsToJudge(int sizes, double alpha = 0.05);

// b against a at each size: a[k] and b[k] are the batches (nanoseconds) at size k; a batch whose
// time cannot be a time (not above 0, not finite) is left out and counted. Each size's
// ratio b/a from compareTimes (Mann-Whitney's test, Hodges-Lehmann's estimate on log times); the
// p-values of the sizes with enough batches Holm-corrected together; "faster" or "slower" where
// the corrected p is at most `alpha`.
std::vector<SizeVerdict> verdictsAcrossSizes(const std::vector<std::vector<double>>& a,
                                             const std::vector<std::vector<double>>& b,
                                             double alpha = 0.05);

// The same for two routines measured in the same rounds, a[k][i] and b[k][i] in round i: each
// size's ratio from comparePairedTimes (the signed-rank test and the Hodges-Lehmann centre of the
// per-round log ratios). Dividing within a round takes out what the round shares, such as the
// machine's speed at the time. A round whose time on either side cannot be a time is left out
// whole and counted; sizes whose sides differ in length are not tested.
std::vector<SizeVerdict> pairedVerdictsAcrossSizes(const std::vector<std::vector<double>>& a,
                                                   const std::vector<std::vector<double>>& b,
                                                   double alpha = 0.05);

// Whether b is slower (or, with `slower` false, faster) than a by more than `percent` % at this
// size as far as the data can tell: the test rejects and the ratio's whole 95 % interval lies
// beyond the bound. This is what a gate fails on. Between two runs of one build a routine's
// estimate strays past a few percent now and then, inside a wide interval; a gate on the estimate
// alone would trip on that noise. "Faster by X %" means a takes X % longer.
bool changedBeyond(const SizeVerdict& v, double percent, bool slower);

}  // namespace kestrova
