// Not a test by itself: opens a graph window on a record that kestrova-batch saved, so that a test
// can compare the window's pixels with the picture kestrova-batch draws of the same record.
// Usage: show_record RUN.json WIDTH HEIGHT log|linear
#include <FL/Fl.H>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SortGraph.h"
#include "SortWindow.h"
#include "window_record.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s RUN.json WIDTH HEIGHT log|linear\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    std::unique_ptr<SortGraph> record = kestrova::windowRecordFromJson(text.str(), reason);
    if (!record) {
        std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    record->logScale = std::string(argv[4]) == "log";
    SortWindow window(100, 100, std::atoi(argv[2]), std::atoi(argv[3]), "", record.get());
    window.show();
    window.init();
    return Fl::run();
}
