// The summary a run ends with on stderr.
#include "summary.h"

#include <cstdio>

namespace kestrova {

std::vector<std::string> summaryLines(const RunRecord& r, const RecordAnalysis& a) {
    std::vector<std::string> lines;
    char line[512];
    const unsigned seed = r.inputs.seed.value_or(0);
    if (!r.keysFile.empty()) {
        std::snprintf(line, sizeof line, "keys from %s (%d of them sorted at most)",
                      r.keysFile.c_str(), static_cast<int>(r.inputs.upper));
    } else if (orderUsesSeed(r.inputs.order)) {
        std::snprintf(line, sizeof line, "seed %u (--seed %u repeats these keys)", seed, seed);
    } else {
        std::snprintf(line, sizeof line, "seed %u (unused: %s keys need none)", seed,
                      keyOrderName(r.inputs.order));
    }
    lines.push_back(line);
    if (r.careful) {
        const int done = r.batches;
        std::snprintf(line, sizeof line,
                      "careful: %d of %d rounds, median wall time of %d batch%s per point; %lld "
                      "turn%s run again after other work interrupted them",
                      done, r.batchesAsked, done, done == 1 ? "" : "es", r.reruns,
                      r.reruns == 1 ? "" : "s");
        lines.push_back(line);
    }
    const auto addFits = [&](const char* heading, const std::vector<GrowthFit>& fits,
                             bool countsOnly) {
        lines.push_back(heading);
        for (std::size_t i = 0; i < fits.size(); ++i) {
            if (countsOnly && r.routines[i].sortIndex < 0) continue;
            const GrowthFit& f = fits[i];
            const char* name = r.routines[i].name.c_str();
            if (!f.valid) {
                std::snprintf(line, sizeof line, "  %-20s %s (%d)", name, f.verdict.c_str(),
                              f.points);
            } else if (f.points > 2) {
                std::snprintf(line, sizeof line, "  %-20s %-28s exponent %.3f +- %.3f", name,
                              f.verdict.c_str(), f.exponent, f.exponentError);
            } else {
                // Two points fix the line exactly: there is no error to give.
                std::snprintf(line, sizeof line, "  %-20s %-28s exponent %.3f", name,
                              f.verdict.c_str(), f.exponent);
            }
            lines.push_back(line);
        }
    };
    addFits("growth of the time per sort (class the data allow; exponent b of t ~ n^b):",
            a.timeFits, false);
    if (r.counts) {
        addFits("growth of the operation counts (insertion and Shell counts search forward):",
                a.countFits, true);
    }
    if (r.careful) {
        if (a.neighboursOnly) {
            lines.push_back(
                "of " + std::to_string(r.routines.size()) +
                " routines, only those next in the order of their medians are compared");
        }
        if (a.overlaps.empty()) {
            lines.push_back("no two routines' min-max ranges overlap at any size");
        } else {
            lines.push_back("overlapping min-max ranges (the plot cannot tell these apart there):");
            for (const auto& o : a.overlaps) {
                std::string sizes;
                for (int s : o.sizes)
                    sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
                lines.push_back("  " + r.routines[o.first].name + " and " +
                                r.routines[o.second].name + " at " + sizes);
            }
        }
    }
    return lines;
}

}  // namespace kestrova
