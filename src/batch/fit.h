// How a routine's cost grows with the file size, from the sizes and the values measured there.
#pragma once

#include <string>
#include <vector>

struct GrowthFit {
    int points = 0;            // sizes used: those above 1 with a value above 0
    bool valid = false;        // at least two points
    std::string best;          // "n", "n log n" or "n^2": least normalised RMS of t = c f(n)
    double coefficient = 0;    // c of the best class
    double rms = 0;            // its RMS of the residuals over the mean value
    double exponent = 0;       // b of log t = a + b log n, least squares
    double exponentError = 0;  // its standard error; 0 with fewer than three points
};

// As Google Benchmark's complexity report: for each class f, c = sum(t f) / sum(f^2), and the
// class with the least sqrt(mean((t - c f)^2)) / mean(t) fits best.
GrowthFit fitGrowth(const std::vector<double>& sizes, const std::vector<double>& values);
