// Choosing an axis' ticks: of candidates from finest to coarsest, the first whose labels fit.
#pragma once

#include <functional>
#include <vector>

#include "cairo_text.h"
#include "metrics.h"
#include "ticks.h"

namespace kestrova {

// The candidate tick list number `index`; the higher the index, the coarser the ticks.
using TickCandidate = std::function<std::vector<Tick>(int index)>;
// Whether a candidate's labels fit on its axis.
using LabelsFit = std::function<bool(const std::vector<Tick>& ticks)>;

struct TickChoice {
    std::vector<Tick> ticks;  // the first candidate that fits; the last one when none does
    bool fits = false;
};

// Makes candidates 0 to count - 1 in turn and returns the first whose labels fit, without making
// any after it. When none fits, the last (coarsest): the caller decides what to show then.
TickChoice firstFitting(int count, const TickCandidate& candidate, const LabelsFit& fits);

// `count` steps of a linear axis, from `first` up, each the least nice step (see niceStep)
// above the one before.
std::vector<double> coarserSteps(double first, int count);

// The time axis' ticks, labels at least 1.6 lines apart, along `scale` (vertical).
std::vector<Tick> chooseTimeTicks(const Scale& scale, const Metrics& m, TextMeasure& measure);

// The ratio view's value axis (log, vertical): first the powers of ten, every one or every
// second, ... whichever first stand 2 lines apart; then each finer rank's ratios (ratioLadder),
// nearest 1 first, wherever they keep 2 lines from every label already chosen; nine at most.
std::vector<Tick> chooseRatioTicks(const Scale& scale, const Metrics& m, TextMeasure& measure);

// The key axis' ticks along `scale` (horizontal) in a figure `figureWidth` wide: labels clear
// of each other and inside the figure; on a linear axis too narrow for any, ticks without labels.
std::vector<Tick> chooseKeyTicks(const Scale& scale, const Metrics& m, TextMeasure& measure,
                                 double figureWidth);

}  // namespace kestrova
