/*
 * Keeps the pairs with a size above 1 and a value above 0. It fits t = c f(n) through the origin
 * for f = n, n log n and n^2, and keeps the class with the least RMS residual over the mean. It
 * then fits a straight line to (ln n, ln t) to get a free exponent. Fewer than two kept points, or
 * a single distinct size, leave valid false.
 */
#include "fit.h"

#include <cmath>
#include <limits>

GrowthFit fitGrowth(const std::vector<double>& sizes, const std::vector<double>& values) {
    std::vector<double> n, t;
    for (std::size_t i = 0; i < sizes.size() && i < values.size(); ++i) {
        // log n and the classes say nothing at 0 or 1 keys, and a zero time has no logarithm.
        if (sizes[i] > 1 && values[i] > 0) {
            n.push_back(sizes[i]);
            t.push_back(values[i]);
        }
    }
    GrowthFit fit;
    fit.points = static_cast<int>(n.size());
    // Returned with valid false but points set, so a caller still sees how many pairs survived the
    // filter.
    if (n.size() < 2) return fit;
    fit.valid = true;

    const struct {
        const char* name;
        double (*f)(double);
    } classes[] = {
        {"n", [](double x) { return x; }},
        {"n log n", [](double x) { return x * std::log2(x); }},
        {"n^2", [](double x) { return x * x; }},
    };
    double mean = 0;
    for (double v : t)
        mean += v;
    mean /= static_cast<double>(t.size());
    fit.rms = std::numeric_limits<double>::infinity();
    for (const auto& c : classes) {
        double tf = 0, ff = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            tf += t[i] * c.f(n[i]);
            ff += c.f(n[i]) * c.f(n[i]);
        }
        // ff is positive because every kept n exceeds 1. Example with f = n, sizes 2 and 4 and
        // times 2 and 4: tf = 20 and ff = 20, so c = 1 and both residuals are 0.
        const double coefficient = tf / ff;
        double squares = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const double residual = t[i] - coefficient * c.f(n[i]);
            squares += residual * residual;
        }
        const double rms = std::sqrt(squares / static_cast<double>(n.size())) / mean;
        // Strict less-than, so on a tie the earlier class in the table wins.
        if (rms < fit.rms) {
            fit.rms = rms;
            fit.best = c.name;
            fit.coefficient = coefficient;
        }
    }

    // The free exponent: a straight line through (log n, log t).
    const double count = static_cast<double>(n.size());
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        sx += std::log(n[i]);
        sy += std::log(t[i]);
    }
    const double mx = sx / count, my = sy / count;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        sxx += (std::log(n[i]) - mx) * (std::log(n[i]) - mx);
        sxy += (std::log(n[i]) - mx) * (std::log(t[i]) - my);
    }
    if (sxx > 0) {
        fit.exponent = sxy / sxx;
        const double a = my - fit.exponent * mx;
        if (n.size() > 2) {
            double residuals = 0;
            for (std::size_t i = 0; i < n.size(); ++i) {
                const double r = std::log(t[i]) - (a + fit.exponent * std::log(n[i]));
                residuals += r * r;
            }
            // Standard error of the slope with count - 2 degrees of freedom, so it is computed
            // only with three or more points; otherwise it stays 0.
            fit.exponentError = std::sqrt(residuals / (count - 2) / sxx);
        }
    } else {
        fit.valid = false;  // one size, repeated: no growth to speak of
    }
    return fit;
}
