// What the run's report and the comparison page share: the style, the head and the footer, the
// figure toggle, elements with their text escaped, and differences put into words.
#pragma once

#include <string>
#include <vector>

#include "report_page.h"

namespace kestrova::page {

// The whole style of both pages, inline: no request leaves the page.
extern const char* const style;

// The document up to <main>: its title, the style, the heading and the subtitle.
void open(std::string& out, const std::string& title, const std::string& subtitle);
// The footer inside the last section, so that print keeps it with the lines before it (after the
// last section it could be the only thing on the last page), then the end of the document.
void close(std::string& out, const std::string& generator);

// <tag attributes>text</tag> and a line break, the text escaped.
void element(std::string& out, const char* tag, const std::string& text,
             const char* attributes = "");
void facts(std::string& out, const std::vector<ReportFact>& facts);
void list(std::string& out, const std::vector<std::string>& items);

// One view of the figure toggle: the radio input's id ("axis-" + id) and the figure's class,
// its button, its <svg>, and its whole caption.
struct View {
    std::string id;
    std::string label;
    const std::string* svg;
    std::string caption;
};

// The figures with a button each, `opened` shown first, and a hint under them; no script, so the
// toggle works from a local file in any browser. On paper every view is printed.
void figures(std::string& out, const std::vector<View>& views, const std::string& opened);

// How far apart two times are, in words: as a percentage ("12 %", interval "9\u201315 %") or as a
// factor ("2.5 times", interval "2.3\u20132.7 times"), as `form` asks. Empty texts where the
// numbers are not finite.
struct Amount {
    bool factor = false;   // "2.5 times as fast", not "faster by 60 %"
    std::string value;     // "12 %", "2.5 times"
    std::string interval;  // "9\u201315 %", "2.3\u20132.7 times"; empty without one
};

// The faster's time over the slower's, `ratio` below 1 with its interval [low, high]: how much
// longer the slower takes (1 / ratio - 1), or how many times as fast the faster is (1 / ratio).
Amount fasterBy(double ratio, double low, double high, AmountForm form = AmountForm::bySize);
// The slower's time over the faster's, `ratio` above 1: how much more time the slower takes
// (ratio - 1), or how many times as long (ratio).
Amount slowerBy(double ratio, double low, double high, AmountForm form = AmountForm::bySize);

// The form by size for times `apart` times apart (the slower's over the faster's, 1 or more):
// a factor from 2 on.
AmountForm formBySize(double apart);

// The least to the greatest of several amounts in one form, "23\u201327 %" or "2.1\u20132.6
// times"; equal ones as one. `ratios`: later (or first) time over earlier (or second), all
// above 1 for `slower`, all below it otherwise.
std::string amountSpan(const std::vector<double>& ratios, bool slower, AmountForm form);

// Digits after the point for a percentage or a factor of this size: two significant ones at
// least, none from 10 up.
int decimalsFor(double value);

// " (interval)" or nothing.
std::string inParentheses(const std::string& interval);

}  // namespace kestrova::page
