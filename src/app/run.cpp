#include "run.h"

#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Value_Input.H>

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
