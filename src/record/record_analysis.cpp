// A run record's analysis: point by point, routine by routine, and pair by pair.
#include "record_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace kestrova {

namespace {

// Growth from the wall times' medians, or from the on-processor times' where other work
// disturbed the wall times: time on the processor is not lengthened by waiting for it.
void fitRoutine(const RunRecord& r, std::size_t i, RecordAnalysis& a) {
    const std::vector<double> n(r.sizes.begin(), r.sizes.end());
    std::vector<double> times, noise, cpuTimes, cpuNoise, counts;
    bool haveCpu = true;
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        const PointRecord& p = r.points[i][k];
        const std::vector<double>& onProcessor = a.quality[i][k].onProcessor;
        times.push_back(a.stats[i][k].median);  // the time recorded: the median batch
        if (p.wall.size() > 1) noise.push_back(medianLogError(p.wall));
        if (p.cpu.empty() || onProcessor.empty()) {
            haveCpu = false;
        } else {
            cpuTimes.push_back(median(onProcessor));
            if (onProcessor.size() > 1) cpuNoise.push_back(medianLogError(onProcessor));
        }
        counts.push_back(static_cast<double>(p.count));
    }
    a.fitFromCpu[i] = haveCpu && a.disturbedPoints[i] > 0 && !a.waited[i];
    a.timeFits[i] = a.fitFromCpu[i] ? fitGrowth(n, cpuTimes, cpuNoise) : fitGrowth(n, times, noise);
    if (r.counts && r.routines[i].sortIndex >= 0) a.countFits[i] = fitGrowth(n, counts, {});
}

// The pairs of routines compared: all of them for a few routines, else each with its neighbour
// in the order of their median times over the sizes.
std::vector<std::pair<int, int>> comparedPairs(const RunRecord& r, const RecordAnalysis& a) {
    const int routines = static_cast<int>(r.routines.size());
    std::vector<std::pair<int, int>> pairs;
    if (static_cast<std::size_t>(routines) <= allPairsUpTo) {
        for (int x = 0; x < routines; ++x) {
            for (int y = x + 1; y < routines; ++y)
                pairs.emplace_back(x, y);
        }
        return pairs;
    }
    std::vector<double> typical(static_cast<std::size_t>(routines), 0.0);
    for (int i = 0; i < routines; ++i) {
        std::vector<double> medians;
        for (const Aggregates& s : a.stats[i])
            medians.push_back(s.median);
        typical[i] = medians.empty() ? 0.0 : median(medians);
    }
    std::vector<int> order(static_cast<std::size_t>(routines));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return typical[x] < typical[y]; });
    for (std::size_t j = 1; j < order.size(); ++j)
        pairs.emplace_back(std::min(order[j - 1], order[j]), std::max(order[j - 1], order[j]));
    return pairs;
}

// Routine y against routine x at every size: wall times where both points are undisturbed, and
// where either is, both routines' on-processor times, so that the two sides stand on one basis.
// `paired`: the rounds of one careful run pair the two, and each round's ratio is tested.
std::vector<SizeVerdict> verdictsBetween(const RunRecord& r, const RecordAnalysis& a, int x, int y,
                                         bool paired = false) {
    std::vector<std::vector<double>> first, second;
    std::vector<bool> onProcessor;
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        const PointQuality &p = a.quality[x][k], &q = a.quality[y][k];
        const bool cpu =
            (p.disturbed || q.disturbed) && !p.onProcessor.empty() && !q.onProcessor.empty();
        first.push_back(cpu ? p.onProcessor : r.points[x][k].wall);
        second.push_back(cpu ? q.onProcessor : r.points[y][k].wall);
        onProcessor.push_back(cpu);
    }
    std::vector<SizeVerdict> verdicts =
        paired ? pairedVerdictsAcrossSizes(first, second) : verdictsAcrossSizes(first, second);
    for (std::size_t k = 0; k < verdicts.size(); ++k)
        verdicts[k].onProcessor = onProcessor[k] && x != y;
    return verdicts;
}

// A batch's share of CPU time in the time the routine had for itself: its wall time less what
// the kernel says other work took from it. A routine preempted two thirds of the time by other
// programs still used the processor throughout the time it had; one that sleeps did not. Without
// the kernel's evidence the clocks cannot tell the two apart, and the whole wall time counts.
double cpuShareOf(const PointRecord& p, std::size_t b, const TurnLoss& loss) {
    const double own = p.wall[b] - (loss.fromKernel ? loss.preemptedNs : 0.0);
    return own > 0 ? p.cpu[b] / own : 1.0;
}

// Why a run's points fell into two speed states, from its own evidence: the calibration turns of
// the rounds of the slower batches were slow too (the machine itself ran slower), or those
// batches lost the processor to other work, or neither.
void speedCause(const RunRecord& r, RecordAnalysis& a) {
    if (a.twoSpeedPoints == 0) return;
    int slow = 0, slowCalibration = 0, disturbed = 0;
    const bool calibrated =
        r.calibrationWall.size() == static_cast<std::size_t>(r.batches) && r.batches >= 2;
    const double typical = calibrated ? median(r.calibrationWall) : 0;
    const double threshold = 1 + (a.speedStep - 1) / 2;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (a.waited[i]) continue;
        for (std::size_t k = 0; k < r.sizes.size(); ++k) {
            const PointQuality& q = a.quality[i][k];
            if (!q.twoSpeeds) continue;
            for (int b : q.slowBatches) {
                ++slow;
                if (batchLoss(r.points[i][k], static_cast<std::size_t>(b)).disturbed()) ++disturbed;
                if (calibrated &&
                    r.calibrationWall[static_cast<std::size_t>(b)] >= typical * threshold)
                    ++slowCalibration;
            }
        }
    }
    a.slowBatches = slow;
    a.slowBatchesSlowCalibration = slowCalibration;
    a.slowBatchesDisturbed = disturbed;
    if (calibrated && 2 * slowCalibration >= slow) {
        a.speedCause = SpeedCause::machine;
    } else if (2 * disturbed >= slow) {
        a.speedCause = SpeedCause::otherWork;
    } else if (calibrated) {
        a.speedCause = SpeedCause::notTheMachine;
    }
}

}  // namespace

std::vector<double> resolutionPercents(const RecordAnalysis& a, int routine) {
    std::vector<double> percents;
    for (const PointQuality& q : a.quality[routine]) {
        if (std::isfinite(q.resolution)) percents.push_back(100 * (q.resolution - 1));
    }
    std::sort(percents.begin(), percents.end());
    return percents;
}

RecordAnalysis analyseRecord(const RunRecord& r, int reference) {
    RecordAnalysis a;
    const std::size_t routines = r.routines.size();
    const std::size_t sizes = r.sizes.size();
    a.stats.assign(routines, {});
    a.quality.assign(routines, {});
    a.timeFits.assign(routines, {});
    a.countFits.assign(routines, {});
    a.fitFromCpu.assign(routines, false);
    a.disturbedPoints.assign(routines, 0);
    a.otherThreadPoints.assign(routines, 0);
    a.causes.assign(routines, {});

    // Who waited: their own CPU share, against the run's. The median batch's share, not the share
    // of all batches together: on a busy machine one batch that lost the processor for long can
    // outweigh all the others, and a routine that really waits waits in most of its batches.
    // What happened to each batch is counted on the way.
    for (std::size_t i = 0; i < routines; ++i) {
        std::vector<double> shares;
        RecordAnalysis::Causes& c = a.causes[i];
        for (const PointRecord& p : r.points[i]) {
            for (std::size_t b = 0; b < p.wall.size() && b < p.cpu.size(); ++b) {
                const TurnLoss loss = batchLoss(p, b);
                ++c.batches;
                c.preempted += loss.lostToOtherWork ? 1 : 0;
                c.otherThreads += loss.otherThreadsRan ? 1 : 0;
                c.slept += mostlyAsleep(loss, p.wall[b]) ? 1 : 0;
                if (p.wall[b] > 0) shares.push_back(cpuShareOf(p, b, loss));
            }
        }
        a.cpuShare.push_back(shares.empty() ? 1.0 : median(shares));
    }
    const double typicalShare = a.cpuShare.empty() ? 1.0 : median(a.cpuShare);
    for (double share : a.cpuShare)
        a.waited.push_back(share < 0.5 && share < typicalShare / 2);

    // Each point's aggregates and its own evidence; the run's lost share.
    double lost = 0, total = 0;
    std::vector<double> steps;
    for (std::size_t i = 0; i < routines; ++i) {
        for (std::size_t k = 0; k < sizes; ++k) {
            const PointRecord& p = r.points[i][k];
            a.stats[i].push_back(aggregate(p.wall));
            PointQuality q = pointQuality(p.wall, p.cpu, p.evidence);
            // A routine that waits is slowed by itself, not by other work.
            if (a.waited[i]) q.disturbed = false;
            a.fromKernel = a.fromKernel && q.fromKernel;
            a.quality[i].push_back(q);
            if (a.waited[i]) continue;
            ++a.points;
            if (q.disturbed && 2 * q.otherThreads >= q.batches) ++a.otherThreadPoints[i];
            a.batchesRecorded += q.batches;
            a.batchesPreempted += q.preempted;
            if (q.disturbed) {
                ++a.disturbed;
                ++a.disturbedPoints[i];
            }
            if (q.twoSpeeds) {
                ++a.twoSpeedPoints;
                steps.push_back(q.speedRatio);
            }
            for (std::size_t b = 0; b < p.wall.size() && b < p.cpu.size(); ++b) {
                total += p.wall[b];
                lost += batchLoss(p, b).preemptedNs;
            }
        }
    }
    a.lostShare = total > 0 ? lost / total : 0;
    if (!steps.empty()) a.speedStep = median(steps);
    speedCause(r, a);
    for (std::size_t i = 0; i < routines; ++i)
        fitRoutine(r, i, a);

    const std::vector<std::pair<int, int>> pairs = comparedPairs(r, a);
    a.neighboursOnly = routines > allPairsUpTo;
    if (r.careful) {
        for (const auto& [x, y] : pairs) {
            RecordAnalysis::Overlap o{x, y, {}};
            for (std::size_t k = 0; k < sizes; ++k) {
                const Aggregates &p = a.stats[x][k], &q = a.stats[y][k];
                if (p.min <= q.max && q.min <= p.max) o.sizes.push_back(r.sizes[k]);
            }
            if (!o.sizes.empty()) a.overlaps.push_back(o);
        }
    }

    // Which is faster: careful runs with batches enough for a test.
    a.fastest.assign(sizes, -1);
    if (r.careful && r.batches >= minVerdictBatches) {
        for (const auto& [x, y] : pairs)
            a.pairs.push_back({x, y, verdictsBetween(r, a, x, y)});
        for (std::size_t k = 0; k < sizes; ++k) {
            // The least median, if every comparison it is in says it is faster there.
            int best = -1;
            for (std::size_t i = 0; i < routines; ++i) {
                if (best < 0 || a.stats[i][k].median < a.stats[best][k].median)
                    best = static_cast<int>(i);
            }
            int beaten = 0;
            bool lost = false;
            for (const RecordAnalysis::Pair& pair : a.pairs) {
                if (pair.first != best && pair.second != best) continue;
                const Verdict v = pair.sizes[k].verdict;
                const bool bestWins =
                    pair.first == best ? v == Verdict::slower : v == Verdict::faster;
                if (bestWins) {
                    ++beaten;
                } else {
                    lost = true;
                }
            }
            const bool allPairs = routines <= allPairsUpTo;
            if (!lost && beaten > 0 && (!allPairs || beaten == static_cast<int>(routines) - 1))
                a.fastest[k] = best;
        }
    }

    if (reference >= 0 && reference < static_cast<int>(routines)) {
        a.reference = reference;
        // Each batch of a careful run shares its round with the reference's batch at the same
        // size: a slow spell of the machine lands on both, and the round's ratio leaves it out.
        for (std::size_t i = 0; i < routines; ++i)
            a.relative.push_back(verdictsBetween(r, a, reference, static_cast<int>(i), r.careful));
    }
    return a;
}

std::string verdictPhrase(const SizeVerdict& v) {
    if (v.verdict == Verdict::untested || v.verdict == Verdict::alike)
        return verdictWords(v.verdict);
    // Faster: the other takes 1/ratio times as long; slower: this one takes ratio times as long.
    const bool faster = v.verdict == Verdict::faster;
    const double estimate = faster ? 1 / v.ratio.ratio : v.ratio.ratio;
    const double low = faster ? 1 / v.ratio.high : v.ratio.low;
    const double high = faster ? 1 / v.ratio.low : v.ratio.high;
    // A tenth of a percent where the difference is small, whole percents above 10 %.
    const int decimals = 100 * (high - 1) < 10 ? 1 : 0;
    char text[96];
    std::snprintf(text, sizeof text, "%s by %.*f %% (%.*f\xE2\x80\x93%.*f %%)",
                  faster ? "faster" : "slower", decimals, 100 * (estimate - 1), decimals,
                  100 * (low - 1), decimals, 100 * (high - 1));
    return text;
}

}  // namespace kestrova
