// The control window's edge of an experiment: the callbacks read the widgets at the moment of use
// and hand plain values to the run in src/experiment.
#pragma once

class Fl_Widget;
class SortGraph;

// "Run Sorts" callback: reads the control window's inputs and performs one run.
void run(Fl_Widget* w);
// Times the five routines on the first `size` keys of the key file and records them in `sg`,
// with "Sort Iterations" repetitions each. Only meaningful while run is performing.
void addData(SortGraph* sg, int size);
// Build the key file from the current "File Upper Bound".
void genRandom();
void genOrdered();
void genReverse();
