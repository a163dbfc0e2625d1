// A run as the figure and the report show it: the mapping from kestrova-batch's report to the
// plain data of the figure and report libraries, which know nothing of kestrova-batch.
#pragma once

#include <string>

#include "figure.h"
#include "options.h"
#include "report_page.h"

struct BatchReport;

// The figure of a run, with a log time axis or, `linear`, a linear one.
kestrova::FigureData figureData(const BatchReport& report, bool linear);

// The HTML report of a run; its figures are drawn here.
kestrova::ReportPage reportPage(const BatchReport& report, const BatchOptions& options);

// The command line that repeats the run: its inputs with the seed it took, its method and the
// outputs it wrote, quoted for a POSIX shell.
std::string repeatCommand(const BatchReport& report, const BatchOptions& options);
