#include "summary.h"

#include <cstdio>

using kestrova::routineCount;
using kestrova::routineNames;

std::vector<std::string> summaryLines(const BatchReport& r) {
    std::vector<std::string> lines;
    char line[512];
    if (r.inputs.order == kestrova::KeyOrder::random) {
        std::snprintf(line, sizeof line, "seed %u (--seed %u repeats these keys)",
                      r.inputs.seed.value_or(0), r.inputs.seed.value_or(0));
    } else {
        std::snprintf(line, sizeof line, "seed %u (unused: %s keys need none)",
                      r.inputs.seed.value_or(0),
                      r.inputs.order == kestrova::KeyOrder::ordered ? "ordered" : "reversed");
    }
    lines.push_back(line);
    const auto addFits = [&](const char* heading, const std::array<GrowthFit, routineCount>& fits) {
        lines.push_back(heading);
        for (int i = 0; i < routineCount; ++i) {
            const GrowthFit& f = fits[i];
            if (!f.valid) {
                std::snprintf(line, sizeof line, "  %-20s too few sizes to fit (%d)",
                              routineNames[i], f.points);
            } else {
                // Two points fix the line exactly: there is no error to give.
                char error[32] = "";
                if (f.points > 2) std::snprintf(error, sizeof error, " +- %.3f", f.exponentError);
                std::snprintf(line, sizeof line,
                              "  %-20s %-8s c = %-10.4g rms = %5.1f %%   exponent %.3f%s",
                              routineNames[i], f.best.c_str(), f.coefficient, 100.0 * f.rms,
                              f.exponent, error);
            }
            lines.push_back(line);
        }
    };
    addFits("growth of the time per sort (best of n, n log n, n^2; free exponent of log t):",
            r.timeFits);
    if (r.method.counts) {
        addFits("growth of the operation counts (insertion and Shell counts search forward):",
                r.countFits);
    }
    if (r.method.careful) {
        if (r.overlaps.empty()) {
            lines.push_back("no two routines' min-max ranges overlap at any size");
        } else {
            lines.push_back("overlapping min-max ranges (the plot cannot tell these apart there):");
            for (const auto& o : r.overlaps) {
                std::string sizes;
                for (int s : o.sizes)
                    sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
                std::snprintf(line, sizeof line, "  %s and %s at %s", routineNames[o.first],
                              routineNames[o.second], sizes.c_str());
                lines.push_back(line);
            }
        }
    }
    return lines;
}
