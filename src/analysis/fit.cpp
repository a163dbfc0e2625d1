// Growth classes fitted to a routine's times: the free exponent, Google Benchmark's pick, and the
// classes the measurements cannot rule out.
#include "fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova {

namespace {

struct GrowthClass {
    const char* name;
    double (*log)(double);  // log f(n)
};

const GrowthClass classes[] = {
    {"n", [](double n) { return std::log(n); }},
    {"n log n", [](double n) { return std::log(n) + std::log(std::log2(n)); }},
    {"n^2", [](double n) { return 2 * std::log(n); }},
};
constexpr int classCount = 3;

// The least noise a point is credited with: the clock and the scheduler leave at least this.
constexpr double noiseFloor = 0.005;

// Weighted sum of squares of log t - log f(n) around their weighted mean: how badly the class's
// shape misses the points once its constant is fitted.
double classMisfit(const GrowthClass& c, const std::vector<double>& n,
                   const std::vector<double>& logT, const std::vector<double>& weight) {
    double sw = 0, swr = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double r = logT[i] - c.log(n[i]);
        sw += weight[i];
        swr += weight[i] * r;
    }
    const double mean = swr / sw;
    double chi = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double r = logT[i] - c.log(n[i]) - mean;
        chi += weight[i] * r * r;
    }
    return chi;
}

std::string verdictOf(const GrowthFit& fit) {
    if (fit.points < minVerdictPoints) return "too few sizes for a class";
    if (!fit.valid) return "one size: no growth to speak of";
    const auto& ok = fit.consistent;
    if (ok.size() == 1) return ok[0];
    if (ok.size() == 2) return ok[0] + " or " + ok[1];
    if (ok.size() == 3) return "cannot tell n, n log n and n^2 apart";
    // No class fits: say where the exponent lies. n log n's exponent is about 1.1 at these sizes.
    if (fit.exponent < 1.0) return "below n";
    if (fit.exponent > 2.0) return "above n^2";
    return fit.exponent < 1.1 ? "between n and n log n" : "between n log n and n^2";
}

}  // namespace

double chiSquared99(int dof) {
    const double k = dof, z = 2.3263478740408408;  // the standard normal's 0.99 quantile
    const double a = 2.0 / (9.0 * k);
    return k * std::pow(1.0 - a + z * std::sqrt(a), 3);
}

GrowthFit fitGrowth(const std::vector<double>& sizes, const std::vector<double>& values,
                    const std::vector<double>& noise) {
    std::vector<double> n, t, sigma;
    for (std::size_t i = 0; i < sizes.size() && i < values.size(); ++i) {
        // log n and the classes say nothing at 0 or 1 keys, and a zero time has no logarithm.
        if (sizes[i] > 1 && values[i] > 0) {
            n.push_back(sizes[i]);
            t.push_back(values[i]);
            if (i < noise.size()) sigma.push_back(noise[i]);
        }
    }
    GrowthFit fit;
    fit.points = static_cast<int>(n.size());
    fit.verdict = verdictOf(fit);
    if (n.size() < 2) return fit;

    // Google Benchmark's complexity pick, for comparison with its reports.
    double mean = 0;
    for (double v : t)
        mean += v;
    mean /= static_cast<double>(t.size());
    fit.rms = std::numeric_limits<double>::infinity();
    for (const GrowthClass& c : classes) {
        double tf = 0, ff = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const double f = std::exp(c.log(n[i]));
            tf += t[i] * f;
            ff += f * f;
        }
        const double coefficient = tf / ff;
        double squares = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const double residual = t[i] - coefficient * std::exp(c.log(n[i]));
            squares += residual * residual;
        }
        const double rms = std::sqrt(squares / static_cast<double>(n.size())) / mean;
        if (rms < fit.rms) {
            fit.rms = rms;
            fit.best = c.name;
            fit.coefficient = coefficient;
        }
    }

    // The free exponent: a straight line through (log n, log t).
    const double count = static_cast<double>(n.size());
    std::vector<double> logN, logT;
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        logN.push_back(std::log(n[i]));
        logT.push_back(std::log(t[i]));
        sx += logN[i];
        sy += logT[i];
    }
    const double mx = sx / count, my = sy / count;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        sxx += (logN[i] - mx) * (logN[i] - mx);
        sxy += (logN[i] - mx) * (logT[i] - my);
    }
    if (!(sxx > 0)) {  // one size, repeated: no growth to speak of
        fit.verdict = "one size: no growth to speak of";
        return fit;
    }
    fit.valid = true;
    fit.exponent = sxy / sxx;
    const double a = my - fit.exponent * mx;
    double residuals = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double r = logT[i] - (a + fit.exponent * logN[i]);
        residuals += r * r;
    }
    if (n.size() > 2) fit.exponentError = std::sqrt(residuals / (count - 2) / sxx);

    if (fit.points >= minVerdictPoints) {
        // Each point's weight: its measured noise (or the free fit's scatter) and the tolerance
        // every class is allowed.
        const double scatter = std::sqrt(residuals / (count - 2));
        std::vector<double> weight;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const double s = std::max(noiseFloor, sigma.size() == n.size() ? sigma[i] : scatter);
            weight.push_back(1.0 / (s * s + classTolerance * classTolerance));
        }
        const double limit = chiSquared99(fit.points - 1);
        for (const GrowthClass& c : classes) {
            if (classMisfit(c, n, logT, weight) <= limit) fit.consistent.push_back(c.name);
        }
    }
    fit.verdict = verdictOf(fit);
    return fit;
}

}  // namespace kestrova
