// A run as its report shows it: the mapping from a run record to the plain page that the report
// library writes.
#pragma once

#include "outputs.h"
#include "report_page.h"

namespace kestrova {

// The HTML report's page of a run; its figures are drawn here.
ReportPage reportPage(const RunView& run);

// A figure as an <svg> element for a page: as wide as the page's column, drawn for a screen,
// without the heading and notes that the page itself carries.
std::string pageFigure(FigureData data);

}  // namespace kestrova
