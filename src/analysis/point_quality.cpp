// A point's own evidence: preempted batches, the resolution of its spread, two speed states.
#include "point_quality.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "normal.h"
#include "preemption.h"
#include "statistics.h"

namespace kestrova {

namespace {

constexpr double madToSd = 1.4826;
// The Hodges-Lehmann shift's standard error over a mean's on normal data: sqrt(pi / 3).
constexpr double hodgesLehmannLoss = 1.0233;
// Two speed states: the slower group this far above the faster at least, each group this large.
constexpr double leastSpeedStep = 1.15;
constexpr std::size_t leastGroup = 2;
constexpr double gapOverSpread = 4.0;

std::vector<double> logsOf(const std::vector<double>& values) {
    std::vector<double> logs;
    for (double v : values) {
        if (v > 0 && std::isfinite(v)) logs.push_back(std::log(v));
    }
    return logs;
}

double spreadOf(std::vector<double> logs) {
    if (logs.size() < 2) return 0;
    const double centre = median(logs);
    for (double& v : logs)
        v = std::fabs(v - centre);
    return madToSd * median(logs);
}

}  // namespace

PointQuality pointQuality(const std::vector<double>& wall, const std::vector<double>& cpu,
                          const std::vector<KernelEvidence>& evidence) {
    PointQuality q;
    q.batches = static_cast<int>(wall.size());
    q.fromKernel = !wall.empty() && evidence.size() == wall.size();
    for (std::size_t b = 0; b < wall.size(); ++b) {
        const TurnLoss loss = batchLoss(wall, cpu, evidence, b);
        q.preempted += loss.disturbed() ? 1 : 0;
        q.otherThreads += loss.otherThreadsRan ? 1 : 0;
        q.onProcessor.push_back(loss.onProcessorNs);
    }
    q.disturbed = q.batches > 0 && 2 * q.preempted >= q.batches;

    std::vector<double> logs = logsOf(wall);
    if (logs.size() < 2) {
        q.resolution = std::numeric_limits<double>::quiet_NaN();
        return q;
    }
    const double z = normalQuantile(0.975);
    q.resolution = std::exp(z * hodgesLehmannLoss * spreadOf(logs) *
                            std::sqrt(2.0 / static_cast<double>(logs.size())));

    // Two speed states: split the sorted log times at their widest gap.
    std::sort(logs.begin(), logs.end());
    std::size_t split = 0;
    double widest = 0;
    for (std::size_t i = leastGroup; i + leastGroup <= logs.size(); ++i) {
        if (logs[i] - logs[i - 1] > widest) {
            widest = logs[i] - logs[i - 1];
            split = i;
        }
    }
    if (split == 0) return q;
    const std::vector<double> fast(logs.begin(), logs.begin() + static_cast<long>(split));
    const std::vector<double> slow(logs.begin() + static_cast<long>(split), logs.end());
    const double within = std::max(spreadOf(fast), spreadOf(slow));
    const double step = std::exp(median(slow) - median(fast));
    if (step >= leastSpeedStep && widest > gapOverSpread * within) {
        q.twoSpeeds = true;
        q.speedRatio = step;
        const double slowFrom = std::exp(slow.front());
        for (std::size_t b = 0; b < wall.size(); ++b) {
            if (wall[b] > 0 && wall[b] >= slowFrom * (1 - 1e-12))
                q.slowBatches.push_back(static_cast<int>(b));
        }
    }
    return q;
}

}  // namespace kestrova
