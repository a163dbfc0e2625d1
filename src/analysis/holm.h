// Holm's step-down correction, for when one run asks many questions at once (every size, every
// pair of routines) and a few small p-values would otherwise turn up by chance.
#pragma once

#include <vector>

namespace kestrova {

// Holm-adjusted p-values, in the order given: with the m p-values ascending, the i-th (from 1)
// becomes the largest (m - j + 1) p_(j) over j <= i, capped at 1, so the adjusted values keep the
// order of the raw ones. A hypothesis is rejected at level alpha, with the family-wise error rate
// held at alpha, when its adjusted p-value is at most alpha. NaN counts as 1 (never rejected);
// values outside [0, 1] are clamped to it. Cost: a sort of the m values.
std::vector<double> holmAdjusted(const std::vector<double>& p);

}  // namespace kestrova
