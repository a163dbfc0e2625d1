#include "run.h"

#include <FL/Fl.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Value_Input.H>
#include <FL/x.H>

#include <ctime>
#include <memory>
#include <string>

#include "SortGraph.h"
#include "experiment.h"
#include "globals.h"

namespace {

// The run that "Run Sorts" is performing, for addData; null between runs.
kestrova::Experiment* current = nullptr;

// The program is a console program: its progress lines go to standard output.
kestrova::Console& console() {
    static kestrova::Console stdoutConsole(stdout);
    return stdoutConsole;
}

// What the user gives: presses, keys, wheel turns, drops and pastes. Pointer motion, focus,
// exposure and a window's close request are not in it.
bool isUserInput(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOUSEWHEEL:
        case FL_KEYDOWN:
        case FL_KEYUP:
        case FL_SHORTCUT:
        case FL_PASTE:
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
        case FL_DND_RELEASE:
            return true;
        default:
            return false;
    }
}

int dropUserInput(int event, Fl_Window* window) {
    return isUserInput(event) ? 1 : Fl::handle_(event, window);
}

// A run keeps the event loop waiting, so whatever the user clicked or typed meanwhile is queued
// and would be acted on afterwards: three impatient clicks on "Run Sorts" would start three more
// runs. Handles the queue now, with that input left out.
void dropQueuedInput() {
    if (fl_display == nullptr) return;  // no window was ever shown
    XSync(fl_display, False);  // the round trip brings in every event the server holds for us
    const Fl_Event_Dispatch previous = Fl::event_dispatch();
    Fl::event_dispatch(dropUserInput);
    Fl::check();
    Fl::event_dispatch(previous);
}

int upperBound() {
    return static_cast<int>(kestrova::keyMax->value());
}

}  // namespace

void run(Fl_Widget*) {
    kestrova::RunInputs in;
    in.upper = kestrova::keyMax->value();
    in.lower = kestrova::keyMin->value();
    in.iterations = kestrova::numLoopInput->value();
    if (!kestrova::passesGuards(in)) return;
    in.points = kestrova::numDataPts->value();
    in.order = kestrova::random->value()    ? kestrova::KeyOrder::random
               : kestrova::ordered->value() ? kestrova::KeyOrder::ordered
                                            : kestrova::KeyOrder::reversed;

    kestrova::Experiment experiment(in, console(), kestrova::shell);
    experiment.adoptRecord = [&in](std::unique_ptr<SortGraph> record) {
        // Line n of the browser shows record n - 1: both grow in the same step. The line is made
        // first, so that once the record is listed nothing can fail before its line is.
        const std::string line = kestrova::runLabels(in).browserLine;
        kestrova::sortGraphs.push_back(record.get());
        record.release();
        kestrova::graphBrowser->add(line.c_str());
        kestrova::graphBrowser->value(static_cast<int>(kestrova::sortGraphs.size()));
    };
    experiment.onSize = addData;
    current = &experiment;
    experiment.perform();
    current = nullptr;
    dropQueuedInput();
}

void addData(SortGraph* sg, int size) {
    if (current == nullptr) return;
    current->measureSize(sg, size, static_cast<int>(kestrova::numLoopInput->value()));
}

void genRandom() {
    kestrova::makeKeyFile(kestrova::KeyOrder::random, kestrova::keyMax->value(),
                          kestrova::randomSeed(std::time(nullptr), upperBound()));
}

void genOrdered() {
    kestrova::makeKeyFile(kestrova::KeyOrder::ordered, kestrova::keyMax->value(), 0);
}

void genReverse() {
    kestrova::makeKeyFile(kestrova::KeyOrder::reversed, kestrova::keyMax->value(), 0);
}
