// The control window's run: "Run Sorts" reads the inputs and hands them to the run loop, whose
// sink keeps the record that the browser lists; addData is the loop's step for one size.
#include "run.h"

#include <FL/Fl.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Value_Input.H>
#include <FL/x.H>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "SortGraph.h"
#include "globals.h"
#include "inputs.h"
#include "keys.h"
#include "memory.h"
#include "run_loop.h"
#include "window_sink.h"

namespace {

// The run that "Run Sorts" is performing, for addData; null between runs.
kestrova::RunLoop* current = nullptr;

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
    // The loop undoes what a run made when memory runs out; before it starts nothing is made yet,
    // and running out there is said the same way.
    try {
        // Checked first, so that a run it refuses makes no record and no line.
        const std::string refusal = kestrova::runRefusal(
            in.lower, in.upper, in.points, in.iterations, kestrova::availableMemory());
        if (!refusal.empty()) {
            kestrova::windowConsole().notice(refusal);
            return;
        }
        kestrova::RunPlan plan;
        plan.inputs = in;
        plan.gaps = &kestrova::shell;
        plan.checkResults = false;
        kestrova::WindowSink sink(in);
        kestrova::RunLoop loop(plan, kestrova::windowConsole(), sink);
        loop.onSize = [&sink](int size) { addData(sink.record(), size); };
        current = &loop;
        loop.run();
    } catch (const std::bad_alloc&) {
        kestrova::windowConsole().notice("Out of memory: the run stopped before it made a record.");
    }
    current = nullptr;
    dropQueuedInput();
}

void addData(SortGraph*, int) {
    // The loop measures the size in progress into the record it was given; the repetitions are
    // read from their field now, as the run reads every input at the moment of use.
    if (current == nullptr) return;
    current->measureSize(static_cast<int>(kestrova::numLoopInput->value()));
}

void genRandom() {
    kestrova::makeKeyFile(kestrova::KeyOrder::random, kestrova::keyMax->value(),
                          kestrova::clockSeed(kestrova::keyMax->value()));
}

void genOrdered() {
    kestrova::makeKeyFile(kestrova::KeyOrder::ordered, kestrova::keyMax->value(), 0);
}

void genReverse() {
    kestrova::makeKeyFile(kestrova::KeyOrder::reversed, kestrova::keyMax->value(), 0);
}
