// The pieces both report pages are made of: the style, the document's head and foot, the
// figure toggle, escaped elements, and differences of time in words.
#include "page_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "markup.h"
#include "units.h"

namespace kestrova::page {

// The figure toggle is radio inputs and a rule that hides the figures of the others: no script,
// so it works from a local file in any browser.
const char* const style = R"(
:root { color-scheme: light; }
body { margin: 0 auto; padding: 1.5rem 1.25rem 3rem; max-width: 72rem;
  font: 16px/1.5 "Liberation Sans", Arial, Helvetica, sans-serif; color: #1a1a1f;
  background: #fff; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; line-height: 1.25; }
h2 { font-size: 1.2rem; margin: 2rem 0 .5rem; border-bottom: 1px solid #d8d8de;
  padding-bottom: .2rem; }
h3 { font-size: 1.02rem; margin: 1.25rem 0 .4rem; }
.subtitle { color: #4a4a52; margin: 0 0 1rem; }
.toggle { position: absolute; opacity: 0; width: 1px; height: 1px; }
.axis { display: inline-block; padding: .3rem .8rem; border: 1px solid #b8b8c0;
  cursor: pointer; user-select: none; font-size: .9rem; background: #f4f4f7; }
.axis.first { border-radius: .35rem 0 0 .35rem; }
.axis.last { border-radius: 0 .35rem .35rem 0; margin-left: -1px; }
.toggle:checked + .axis { background: #1a1a1f; color: #fff; border-color: #1a1a1f; }
.toggle:focus-visible + .axis { outline: 2px solid #3b6fd8; outline-offset: 2px; }
.axis.middle { margin-left: -1px; }
#axis-log:checked ~ .figures figure:not(.log), #axis-linear:checked ~ .figures figure:not(.linear),
#axis-growth:checked ~ .figures figure:not(.growth), #axis-ratio:checked ~ .figures figure:not(.ratio),
#axis-times:checked ~ .figures figure:not(.times) { display: none; }
figcaption { color: #4a4a52; font-size: .9rem; margin: .25rem 0 0; }
.figures figure { margin: .75rem 0 0; }
.figures svg { display: block; width: 100%; height: auto; }
.hint { color: #5a5a62; font-size: .85rem; margin: .25rem 0 0; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: .5rem 0;
  font-size: .9rem; }
th, td { padding: .3rem .7rem; border-bottom: 1px solid #e4e4ea; text-align: right;
  vertical-align: top; }
thead th { border-bottom: 2px solid #9a9aa4; vertical-align: bottom; }
tbody th { font-weight: normal; }
td .range { display: block; color: #5a5a62; font-size: .8rem; white-space: nowrap; }
td.fastest .median { font-weight: bold; }
.mark { font-size: .75em; vertical-align: super; line-height: 0; margin-left: .1em; }
td .verdict { display: block; font-size: .8rem; color: #4a4a52; }
td.changed .ratio, td.changed .verdict { font-weight: bold; color: #1a1a1f; }
.faster dt { font-weight: bold; color: #1a1a1f; }
.faster ul { margin: 0; padding-left: 1.1rem; }
.warnings { border-left: 4px solid #a65200; background: #fff6ec; padding: .2rem 1rem .4rem;
  margin: 1rem 0; }
.warnings h2 { border-bottom: none; margin-top: .6rem; }
.runs th { text-align: left; }
.runs th[scope="row"] { color: #4a4a52; }
.runs td { text-align: left; }
.runs code { white-space: pre-wrap; overflow-wrap: anywhere; font-size: .8rem; }
.differs { font-weight: bold; color: #1a1a1f; }
.scroll { overflow-x: auto; }
.note { color: #4a4a52; font-size: .9rem; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: .2rem 1rem; margin: .5rem 0; }
dt { color: #4a4a52; }
dd { margin: 0; }
pre { background: #f4f4f7; padding: .6rem .8rem; border-radius: .3rem; overflow-x: auto;
  white-space: pre-wrap; word-break: break-all; }
footer { margin-top: 2.5rem; color: #595961; font-size: .8rem; }
.cite pre { white-space: pre-wrap; word-break: normal; overflow-wrap: anywhere; }
@media print {
  @page { margin: 15mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  .axis, .hint { display: none; }
  /* Every view on paper, one under another, since no button can be pressed there. */
  .figures figure { display: block !important; }
  h2, h3, .note { break-after: avoid; }
  /* A heading, its note and the table's head and first rows stay on one page. */
  .keep { break-inside: avoid; }
  figure, tr, dl, pre, li, p { break-inside: avoid; }
  .scroll { overflow: visible; }
  pre { background: none; border: 1px solid #ccc; }
  /* No page holds the footer alone: it takes the last lines before it along. */
  footer { margin-top: 1rem; break-before: avoid; }
  .cite, .warnings { break-inside: avoid; }
  /* "Which is faster" runs over pages between sizes, each size with its sentences: as blocks,
     since a grid is not split across pages. */
  .faster dl { display: block; break-inside: auto; }
  .faster dt { break-after: avoid; margin-top: .3rem; }
  .faster dd { break-inside: avoid; }
}
)";

// Appends to `out` rather than replacing it. The title is escaped twice by `element`, once into
// <title> and once as the <h1>. The whole style is inlined between <style> tags. The subtitle
// paragraph is left out when the subtitle is empty. <main> is left open, so `close` must end the
// document.
void open(std::string& out, const std::string& title, const std::string& subtitle) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    element(out, "title", title);
    out += "<style>";
    out += style;
    out += "</style>\n</head>\n<body>\n<header>\n";
    element(out, "h1", title);
    if (!subtitle.empty()) element(out, "p", subtitle, " class=\"subtitle\"");
    out += "</header>\n<main>\n";
}

// An empty generator writes no footer at all. Otherwise the footer is built apart and inserted in
// front of the last "</section>\n" already in `out`, which puts it inside the last section. If
// `out` has no such text, the footer goes at the end, just before </main>. Either way, main, body
// and html, opened by `open`, are then closed.
void close(std::string& out, const std::string& generator) {
    if (!generator.empty()) {
        std::string footer;
        element(footer, "footer", generator);
        // The search needs the closing tag followed by its line break; `figures` ends its section
        // with exactly this text.
        const std::size_t last = out.rfind("</section>\n");
        out.insert(last == std::string::npos ? out.size() : last, footer);
    }
    out += "</main>\n</body>\n</html>\n";
}

// `attributes` is pasted straight after the tag name, so callers start it with a space, as in "
// class=\"hint\"". Only `text` passes through escapeMarkup; the tag and the attributes are written
// as given.
void element(std::string& out, const char* tag, const std::string& text, const char* attributes) {
    out += '<';
    out += tag;
    out += attributes;
    out += '>';
    out += escapeMarkup(text);
    out += "</";
    out += tag;
    out += ">\n";
}

// An empty vector writes nothing, not even an empty <dl>. Each fact becomes one dt/dd pair, which
// the style's dl rule lays out as a two-column grid.
void facts(std::string& out, const std::vector<ReportFact>& facts) {
    if (facts.empty()) return;
    out += "<dl>\n";
    for (const ReportFact& fact : facts) {
        element(out, "dt", fact.label);
        element(out, "dd", fact.text);
    }
    out += "</dl>\n";
}

// Unlike `facts`, an empty vector still writes an empty <ul></ul>.
void list(std::string& out, const std::vector<std::string>& items) {
    out += "<ul>\n";
    for (const std::string& item : items)
        element(out, "li", item);
    out += "</ul>\n";
}

namespace {

// `svg` with an accessible name: the caption that `id` names. The figure library writes
// role="img" on its <svg>, which needs a name of its own.
std::string namedSvg(const std::string& svg, const std::string& id) {
    // Works on a copy; text without "<svg" comes back unchanged. The attributes go in right after
    // the four characters "<svg", ahead of any existing ones. role="img" is added only when the
    // opening tag, from "<svg" to its first '>', has no "role=". For example, "<svg width=\"10\">"
    // with id caption-log becomes "<svg aria-labelledby=\"caption-log\" role=\"img\"
    // width=\"10\">".
    const std::size_t at = svg.find("<svg");
    if (at == std::string::npos) return svg;
    std::string named = svg;
    std::string attributes = " aria-labelledby=\"" + id + "\"";
    const std::size_t end = svg.find('>', at);
    if (svg.substr(at, end - at).find("role=") == std::string::npos) attributes += " role=\"img\"";
    named.insert(at + 4, attributes);
    return named;
}

}  // namespace

// No views write nothing. Each view's id becomes "axis-" + id for its input and "caption-" + id
// for its caption, and is used bare as the figure's class. The style has hiding rules only for the
// ids log, linear, growth, ratio and times. If `opened` matches no view, no input starts checked
// and every figure shows.
void figures(std::string& out, const std::vector<View>& views, const std::string& opened) {
    if (views.empty()) return;
    out += "<section class=\"figure\" aria-label=\"Figure\">\n";
    // Radio inputs before the figures they choose between: the rule that hides the others reads
    // them as earlier siblings.
    for (std::size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        const std::string id = "axis-" + v.id;
        out += "<input class=\"toggle\" type=\"radio\" name=\"axis\" id=\"" + id + "\"";
        // All inputs share name="axis", so checking one unchecks the rest.
        out += v.id == opened ? " checked>" : ">";
        // This picks the rounded ends. Three views get first, middle, last; two get first, last. A
        // single view gets first, because i == 0 is tested before the last place.
        const char* place = i == 0 ? "first" : i + 1 == views.size() ? "last" : "middle";
        out += "<label class=\"axis " + std::string(place) + "\" for=\"" + id + "\">" +
               escapeMarkup(v.label) + "</label>";
    }
    out += "\n<div class=\"figures\">\n";
    for (const View& v : views) {
        const std::string id = "caption-" + v.id;
        out += "<figure class=\"" + v.id + "\">\n";
        // `svg` is dereferenced without a check, so every view must point at a string.
        out += namedSvg(*v.svg, id);
        // This id is the one `namedSvg` put into aria-labelledby; both are built as "caption-" +
        // v.id.
        element(out, "figcaption", v.caption, (" id=\"" + id + "\"").c_str());
        out += "</figure>\n";
    }
    out += "</div>\n";
    element(out, "p", "Point at a mark for its exact values.", " class=\"hint\"");
    out += "</section>\n";
}

// Works on the magnitude: 12.3 gives 0 digits, 2.5 gives 1 and 0.42 gives 2. With those digits,
// 2.5 prints as "2.5" and 0.42 as "0.42".
int decimalsFor(double value) {
    const double v = std::fabs(value);
    return v >= 10 ? 0 : v >= 1 ? 1 : 2;
}

namespace {

const char* const enDash = "\xE2\x80\x93";
const char* const minus = "\xE2\x88\x92";

// `value` with `decimals` digits after the point, a minus sign (not a hyphen) below 0.
std::string fixed(double value, int decimals) {
    // With no decimals, a magnitude of 999.5 or more would round to 1000 or beyond, so it goes to
    // formatCount instead; the sign is put back in front.
    if (std::fabs(value) >= 999.5 && decimals == 0) {
        const std::string count = formatCount(std::fabs(value));
        return value < 0 ? minus + count : count;
    }
    char text[64];
    // Only the magnitude is formatted. A value that rounds to zero, such as -0.004 with 2
    // decimals, prints "0.00": that text holds nothing but '0' and '.', so no minus sign is added.
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
    const std::string digits = text;
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return value < 0 && !zero ? minus + digits : digits;
}

// "a\u2013b unit", or "a to b unit" when a is below 0, where a dash would read as a minus.
std::string range(double a, double b, int decimals, const char* unit) {
    // A non-finite end gives an empty text, which `inParentheses` turns into nothing. The ends are
    // swapped so the lower one always comes first.
    if (!std::isfinite(a) || !std::isfinite(b)) return "";
    if (a > b) std::swap(a, b);
    // A joining dash after a negative lower end would be misread. For example, -3 and 5 with 0
    // decimals give the minus sign, "3 to 5", then the unit.
    const std::string joint = fixed(a, decimals).rfind(minus, 0) == 0 ? " to " : enDash;
    return fixed(a, decimals) + joint + fixed(b, decimals) + unit;
}

// How far `ratio` (the slower time over the faster, above 1) lies from 1: the percentage by
// which the slower takes longer, ratio - 1, whichever of the two a sentence names; or the factor
// itself. [low, high]: its interval, above 1 too. So "A is faster than B by 12 %" and "B is
// slower than A by 12 %" say the same thing.
Amount apart(double ratio, double low, double high, AmountForm form) {
    // A ratio that is not finite, is 0 or below, or is NaN returns an empty Amount with `factor`
    // false. bySize is settled here from the ratio itself. For example, ratio 1.12 with [1.09,
    // 1.15] gives p = 12, 0 decimals, the value "12 %" and an interval from 9 to 15 %. Ratio 2.5
    // with factor form gives "2.5 times". The interval's decimals follow the value's, not each
    // end's own size.
    Amount a;
    if (!std::isfinite(ratio) || !(ratio > 0)) return a;
    if (form == AmountForm::bySize) form = formBySize(ratio);
    const auto percent = [](double r) { return 100 * (r - 1); };
    if (form == AmountForm::percent) {
        const double p = percent(ratio);
        const int d = decimalsFor(p);
        a.value = fixed(p, d) + " %";
        a.interval = range(percent(low), percent(high), d, " %");
    } else {
        a.factor = true;
        const int d = decimalsFor(ratio);
        a.value = fixed(ratio, d) + " times";
        a.interval = range(low, high, d, " times");
    }
    return a;
}

}  // namespace

// 1.99 stays a percentage; 2 and above become a factor.
AmountForm formBySize(double apart) {
    return apart >= 2 ? AmountForm::factor : AmountForm::percent;
}

// Inverting reverses the order of the bounds, so 1 / high becomes the lower end. For example,
// ratio 0.8 with [0.75, 0.85] becomes apart(1.25, 1.176, 1.333), giving "25 %" with an interval
// from 18 to 33 %. A ratio of 0 inverts to infinity and gives an empty Amount.
Amount fasterBy(double ratio, double low, double high, AmountForm form) {
    return apart(1 / ratio, 1 / high, 1 / low, form);
}

Amount slowerBy(double ratio, double low, double high, AmountForm form) {
    return apart(ratio, low, high, form);
}

// Ratios that are not finite or not above 0 are skipped. If none are left, `least` stays infinite,
// `most >= least` fails, and the result is empty. The decimals come from the least value and apply
// to both ends. Slower ratios {1.23, 1.27} give 23 to 27 %, while {1.231, 1.234} both print "23"
// and come out as "23 %". A ratio on the wrong side of 1 for `slower` yields a negative
// percentage.
std::string amountSpan(const std::vector<double>& ratios, bool slower, AmountForm form) {
    double least = INFINITY, most = -INFINITY;
    for (double r : ratios) {
        if (!std::isfinite(r) || !(r > 0)) continue;
        const double apart = slower ? r : 1 / r;
        const double v = form == AmountForm::factor ? apart : 100 * (apart - 1);
        least = std::min(least, v);
        most = std::max(most, v);
    }
    if (!(most >= least)) return "";
    const char* unit = form == AmountForm::factor ? " times" : " %";
    const int d = decimalsFor(least);
    if (fixed(least, d) == fixed(most, d)) return fixed(least, d) + unit;
    return range(least, most, d, unit);
}

// An empty interval gives an empty text, so callers can append the result without testing it
// first.
std::string inParentheses(const std::string& interval) {
    return interval.empty() ? "" : " (" + interval + ")";
}

}  // namespace kestrova::page
