// Both axes' ticks chosen the same way: coarser candidates until the labels fit.
#include "tick_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova {

namespace {

// Label every decade, then every second, ... every twelfth; unlabelled ticks between the powers
// of ten while a decade is long enough to show them.
TickChoice chooseLogTicks(const Scale& scale, const Metrics& m, std::string (*label)(double),
                          const LabelsFit& fits) {
    const bool minors = scale.pixelsPerUnit() >= 2.5 * m.unit;
    return firstFitting(
        12, [&](int index) { return logTicks(scale.lo, scale.hi, index + 1, minors, label); },
        fits);
}

// Whether the labelled ticks along a vertical `scale` stand at least `lines` lines apart.
LabelsFit labelsApartOn(const Scale& scale, const Metrics& m, TextMeasure& measure, double lines) {
    const double minGap = lines * (measure.ascent(m.tick, false) + measure.descent(m.tick, false));
    return [&scale, minGap](const std::vector<Tick>& ticks) {
        double least = std::numeric_limits<double>::infinity(), last = NAN;
        for (const Tick& t : ticks) {
            if (t.label.empty()) continue;
            const double y = scale(t.value);
            if (!std::isnan(last)) least = std::min(least, std::fabs(y - last));
            last = y;
        }
        return least >= minGap;
    };
}

}  // namespace

TickChoice firstFitting(int count, const TickCandidate& candidate, const LabelsFit& fits) {
    TickChoice choice;
    for (int index = 0; index < count; ++index) {
        choice.ticks = candidate(index);
        if (fits(choice.ticks)) {
            choice.fits = true;
            break;
        }
    }
    return choice;
}

std::vector<double> coarserSteps(double first, int count) {
    std::vector<double> steps;
    double step = first;
    for (int i = 0; i < count; ++i) {
        steps.push_back(step);
        step = niceStep(step * 1.01);
    }
    return steps;
}

std::vector<Tick> chooseTimeTicks(const Scale& scale, const Metrics& m, TextMeasure& measure) {
    const LabelsFit labelsApart = labelsApartOn(scale, m, measure, 1.6);
    if (scale.log) return chooseLogTicks(scale, m, timeTickLabel, labelsApart).ticks;
    const std::vector<double> steps = coarserSteps(niceStep((scale.hi - scale.lo) / 12), 40);
    const auto candidate = [&](int index) {
        return linearTimeTicks(std::max(0.0, scale.lo), scale.hi, steps[index]);
    };
    // And no more than 11 labels, however tall the axis.
    const auto fits = [&](const std::vector<Tick>& ticks) {
        return labelsApart(ticks) && ticks.size() <= 11;
    };
    return firstFitting(static_cast<int>(steps.size()), candidate, fits).ticks;
}

std::vector<Tick> chooseRatioTicks(const Scale& scale, const Metrics& m, TextMeasure& measure) {
    // Two lines apart, not 1.6: labels such as \u00d70.98, \u00d71 and \u00d71.02 differ only
    // in their last digits, and closer together they read as one block.
    const double lines = 2.0;
    const double minGap = lines * (measure.ascent(m.tick, false) + measure.descent(m.tick, false));
    const std::vector<RatioRung> ladder = ratioLadder(scale.lo, scale.hi);
    const auto powers = [&](int index) {
        std::vector<Tick> ticks;
        const int stride = index + 1;
        for (const RatioRung& r : ladder) {
            const int k = static_cast<int>(std::lround(std::log10(r.value)));
            if (r.rank == 0 && ((k % stride) + stride) % stride == 0)
                ticks.push_back({r.value, ratioTickLabel(r.value), true});
        }
        return ticks;
    };
    std::vector<Tick> chosen =
        firstFitting(12, powers, labelsApartOn(scale, m, measure, lines)).ticks;
    // More than nine labels on a tall axis are more to read, not more to see.
    constexpr std::size_t most = 9;
    for (int rank = 1; rank < ratioRanks; ++rank) {
        std::vector<double> candidates;
        for (const RatioRung& r : ladder)
            if (r.rank == rank) candidates.push_back(r.value);
        std::sort(candidates.begin(), candidates.end(), [](double a, double b) {
            return std::fabs(std::log(a)) < std::fabs(std::log(b));
        });
        for (double v : candidates) {
            if (chosen.size() >= most) break;
            bool apart = true;
            for (const Tick& t : chosen)
                apart = apart && std::fabs(scale(v) - scale(t.value)) >= minGap;
            if (apart) chosen.push_back({v, ratioTickLabel(v), true});
        }
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const Tick& a, const Tick& b) { return a.value < b.value; });
    return chosen;
}

std::vector<Tick> chooseKeyTicks(const Scale& scale, const Metrics& m, TextMeasure& measure,
                                 double figureWidth) {
    const double minGap = m.keyLabelGap;
    // Labels that would not clear each other by minGap, or would leave the figure, mean a
    // coarser choice.
    const auto fits = [&](const std::vector<Tick>& ticks) {
        double lastRight = -std::numeric_limits<double>::infinity();
        int labels = 0;
        for (const Tick& t : ticks) {
            if (t.label.empty()) continue;
            const double w = measure.width(t.label, m.tick, false);
            const double x = scale(t.value);
            if (x - w / 2 < lastRight + minGap || x - w / 2 < m.margin / 2 ||
                x + w / 2 > figureWidth - m.margin / 2)
                return false;
            lastRight = x + w / 2;
            ++labels;
        }
        return labels > 0;
    };
    if (scale.log) return chooseLogTicks(scale, m, keyTickLabel, fits).ticks;
    const std::vector<double> steps =
        coarserSteps(niceStep(std::max(1.0, (scale.hi - scale.lo) / 15)), 60);
    TickChoice choice = firstFitting(
        static_cast<int>(steps.size()),
        [&](int index) { return linearKeyTicks(scale.lo, scale.hi, steps[index]); }, fits);
    // Nothing fits (a figure far too narrow for its labels): ticks without labels.
    if (!choice.fits)
        for (Tick& t : choice.ticks)
            t.label.clear();
    return choice.ticks;
}

}  // namespace kestrova
