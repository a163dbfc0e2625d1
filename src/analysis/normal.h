// The standard normal distribution, for the large-sample approximations of the rank tests.
#pragma once

namespace kestrova {

// P(Z <= z) for a standard normal Z, through std::erfc, so the lower tail keeps its relative
// accuracy (1e-14 at z = -10; normalCdf(-37) is 5.7e-300, not 0). -inf gives 0, +inf gives 1,
// NaN gives NaN.
double normalCdf(double z);

// P(Z > z) = normalCdf(-z), without the cancellation of 1 - normalCdf(z) in the upper tail.
double normalUpperTail(double z);

// The z with normalCdf(z) = p: Wichura's algorithm AS 241 (PPND16), relative error about 1e-16
// over the whole of (0, 1). 0 gives -inf, 1 gives +inf; p outside [0, 1] or NaN gives NaN.
// Constant time: one rational function of degree 7.
double normalQuantile(double p);

}  // namespace kestrova
