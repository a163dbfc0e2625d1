// How a routine's cost grows with the file size, and what the measurements can and cannot tell.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

struct GrowthFit {
    int points = 0;            // sizes used: those above 1 with a value above 0
    bool valid = false;        // at least two points at two different sizes
    std::string best;          // Google Benchmark's pick: least normalised RMS of t = c f(n)
    double coefficient = 0;    // c of that pick
    double rms = 0;            // its RMS of the residuals over the mean value
    double exponent = 0;       // b of log t = a + b log n, least squares
    double exponentError = 0;  // its standard error; 0 with fewer than three points
    // The classes among n, n log n and n^2 that the measurements do not rule out, and what that
    // comes to in words: one class, two that cannot be told apart ("n or n log n"), where the
    // exponent lies between classes, or that too few sizes allow no class.
    std::vector<std::string> consistent;
    std::string verdict;
};

// Fewest sizes for a class verdict: two or three points fit any smooth curve.
constexpr int minVerdictPoints = 4;
// How far, as a relative time, a class may miss each point and still describe the data: lower-
// order terms and the memory hierarchy bend every real curve away from its class. Quick sort's
// time over n log n grows by about a third from 1,000 to 1,000,000 keys as the keys outgrow the
// caches, and it is n log n all the same; n and n log n differ by twice that over those sizes.
constexpr double classTolerance = 0.10;

// `noise`: per point, the standard error of log(value) that repeated batches measured; empty when
// there were none, and then the free fit's own residuals stand for it.
GrowthFit fitGrowth(const std::vector<double>& sizes, const std::vector<double>& values,
                    const std::vector<double>& noise = {});

// The 0.99 quantile of the chi-squared distribution with `dof` degrees of freedom
// (Wilson-Hilferty; within 1 % from 3 degrees up).
double chiSquared99(int dof);

}  // namespace kestrova
