// The sizes a run samples between its bounds: evenly spaced, as the control window samples them,
// or at equal ratios, as a growth fit needs.
#pragma once

#include <vector>

#include "inputs.h"

namespace kestrova {

// The file sizes the control window samples, in order, for the raw "File Lower Bound", "File
// Upper Bound" and "n Data Points". Expects inputs that rangeRefusal accepts and upper > lower.
std::vector<int> sampleSizes(double lower, double upper, double points);
// The largest of them, without making the list: "n Data Points" may ask for billions.
int largestSampledSize(double lower, double upper, double points);

// `points` sizes from lower (at least 1) to upper at equal ratios, each rounded to the nearest
// whole number and held within [trunc(lower), trunc(upper)]. Neighbours may round to one size
// when the range is narrow. Expects finite inputs, 1 <= lower < upper and points >= 1.
std::vector<int> geometricSizes(double lower, double upper, int points);

// The sizes of either spacing; linear is the control window's sampleSizes.
std::vector<int> plannedSizes(Spacing spacing, double lower, double upper, double points);

}  // namespace kestrova
