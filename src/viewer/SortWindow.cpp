// The graph window: an FLTK OpenGL window that draws a record's plot and reads the pointer back
// into sizes and times.
#include "SortWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/gl.h>
#include <FL/x.H>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "SortGraph.h"
#include "TextGenerator.h"
#include "globals.h"

namespace {

// A console line for a condition that every later attempt would meet again.
void sayOnce(bool& said, const char* line) {
    if (said) return;
    std::printf("%s\n", line);
    std::fflush(stdout);
    said = true;
}

}  // namespace

SortWindow::SortWindow(int x, int y, int w, int h, const char* /*label*/, SortGraph* sg)
    : Fl_Gl_Window(x, y, w, h, sg->title), titleText(new char[SortGraph::titleSize]), graph(sg) {
    std::snprintf(titleText, SortGraph::titleSize, "%s", sg->title);
    size_range(600, 300, 0, 0, 0, 0, 0);  // no maximum: the plot fills any larger window
    resizable(this);
}

SortWindow::~SortWindow() {
    if (textGen) {
        // Hiding the window destroyed its context, and its lists with it.
        if (shown() && context()) {
            make_current();
        } else {
            textGen->contextLost();
        }
        delete textGen;
    }
    delete[] titleText;
}

void SortWindow::init() {
    make_current();
    buildTextGenerator();
}

void SortWindow::buildTextGenerator() {
    if (context() == nullptr) {
        // The toolkit could make no context (no usable OpenGL driver): nothing can be drawn, and
        // every redraw of every graph window will fail alike, so say it once.
        static bool said = false;
        sayOnce(said, "Error: no OpenGL context could be made for the graph window");
        return;
    }
    if (textGen) textGen->contextLost();  // a new context has none of the old one's lists
    delete textGen;
    textGen = new TextGenerator(SortGraph::labelFont, SortGraph::labelHeight);
    // Tells draw that the lists of this context exist; the toolkit clears it on a new context.
    context_valid(1);
}

void SortWindow::draw() {
    if (!context_valid()) buildTextGenerator();
    if (textGen == nullptr) return;
    drawGraphFrame(*graph, w(), h(), textGen);
}

int SortWindow::handle(int e) {
    // No GL here: change state, then ask for a redraw. Every event is taken, so keys and
    // drags leave the plot and its title alone.
    switch (e) {
        case FL_PUSH:
            graph->toggleLog();
            damage(FL_DAMAGE_CHILD);
            return 1;
        case FL_MOVE: {
            char text[SortGraph::titleSize];
            std::snprintf(text, sizeof text, "%s", titleText);
            const double t = graph->getTime(h() - static_cast<double>(Fl::event_y()), h());
            const int k = graph->getKey(Fl::event_x(), w());
            if (t > -1000.0 && k > -1) {
                // Cut, not overrun, when a long title and time meet the buffer's end.
                const std::size_t used = std::strlen(text);
                std::snprintf(text + used, sizeof text - used, ":    %d  :  %f", k, t);
            }
            copy_label(text);  // label() would keep a pointer to this temporary
            damage(FL_DAMAGE_CHILD);
            return 1;
        }
        case FL_LEAVE:
            // Outside the window the pointer stands at no size and no time.
            copy_label(titleText);
            damage(FL_DAMAGE_CHILD);
            return 1;
        case FL_SHOW:
            show();
            return 1;
        default:
            return 1;
    }
}

bool displayOffersOpenGL() {
    fl_open_display();
    int errorBase = 0;
    int eventBase = 0;
    // Without the extension the toolkit's context creation crashes instead of failing.
    if (!glXQueryExtension(fl_display, &errorBase, &eventBase)) return false;
    return Fl_Gl_Window::can_do(FL_RGB | FL_DOUBLE | FL_DEPTH) != 0;
}

void showGraph(Fl_Widget* /*w*/) {
    const auto& records = kestrova::sortGraphs;
    if (records.empty()) return;
    // No selected line reads as 0: nothing to open.
    const int line = kestrova::graphBrowser->value();
    if (line < 1 || line > static_cast<int>(records.size())) return;
    if (!displayOffersOpenGL()) {
        // The display does not change while the program runs: once is enough.
        static bool said = false;
        sayOnce(said, "This display offers no OpenGL: no graph can be shown.");
        return;
    }

    SortWindow window(100, 100, 600, 300, "", records[line - 1]);
    window.show();
    window.init();
    // Returns once no window of the program is shown; closing this one only hides it, and
    // further "View Graph" presses nest inside this loop.
    Fl::run();
}
