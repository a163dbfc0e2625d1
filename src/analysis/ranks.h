// Midranks of a list of values and the size of its ties, which both rank tests start from.
#pragma once

#include <vector>

namespace kestrova {

struct Ranking {
    std::vector<double> ranks;  // ranks[i] is values[i]'s rank from 1; equal values share the mean
                                // of the ranks they span (midranks)
    double tieTerm = 0;         // sum of t^3 - t over every group of t equal values; 0: no ties
};

// Ranks finite values in O(n log n) time and O(n) memory. NaN has no rank: callers refuse it.
Ranking rankValues(const std::vector<double>& values);

// Whether every value is finite: the tests refuse NaN (it has no place in an order) and infinities
// (their differences are not numbers).
bool allFinite(const std::vector<double>& values);

}  // namespace kestrova
