// Saved runs compared (--compare), as the figure and the report show them: each later run's
// times over the base run's per routine and size, or the runs' times overlaid, and the page that
// sets the runs' machines and commands side by side.
#pragma once

#include "figure.h"
#include "outputs.h"
#include "report_page.h"
#include "run_comparison.h"

namespace kestrova {

// The ratio view: one curve per routine of each later run's time over the base run's, its
// interval as the band, filled where the test tells a change; with several later runs each has
// its own dash. With `request.overlay`, the runs' times instead, drawn over one another.
FigureData comparisonFigure(const ComparisonSet& set, const OutputRequest& request,
                            FigureStyle style);

// The comparison page: warnings, both figures, the ratios with their verdicts, the runs side by
// side.
ComparisonPage comparisonPage(const ComparisonSet& set, const OutputRequest& request);

}  // namespace kestrova
