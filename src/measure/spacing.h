// The sizes a kestrova-batch run samples: evenly spaced as in the control window, or at equal
// ratios, as a growth fit needs.
#pragma once

#include <vector>

namespace kestrova {

enum class Spacing { linear, geometric };

// `points` sizes from lower (at least 1) to upper at equal ratios, each rounded to the nearest
// whole number and held within [trunc(lower), trunc(upper)]. Neighbours may round to one size
// when the range is narrow. Expects finite inputs, 1 <= lower < upper and points >= 1.
std::vector<int> geometricSizes(double lower, double upper, int points);

// The sizes of either spacing; linear is the control window's sampleSizes.
std::vector<int> plannedSizes(Spacing spacing, double lower, double upper, double points);

}  // namespace kestrova
