// kestrova: the control window, its runs and their graph windows, and the saved runs named on the
// command line.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include "SortGraph.h"
#include "SortWindow.h"
#include "controlWindow.h"
#include "descriptors.h"
#include "globals.h"
#include "process.h"
#include "run.h"
#include "saved.h"

int main(int argc, char** argv) {
    kestrova::reserveStandardDescriptors();
    kestrova::ignoreBrokenPipes();
    kestrova::warnOnce();
    Fl::scheme("plastic");
    fillShellGaps();
    buildControlWindow(run, showGraph)->show();
    // Runs that kestrova-batch saved, named on the command line, join the list.
    openSavedRuns(argc - 1, argv + 1);
    // Returns once no window of the program is shown, graph windows included; by then every
    // graph window has been destroyed with its nested loop.
    Fl::run();

    // The records lived as long as the program could show them; hand them back so that a leak
    // checker sees only real leaks.
    for (SortGraph* record : kestrova::sortGraphs)
        delete record;
    kestrova::sortGraphs.clear();
    return 0;
}
