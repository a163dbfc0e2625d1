// The run's BibTeX entry: LaTeX's special characters escaped, fields one per line.
#include "bibtex.h"

#include <cctype>

namespace kestrova {

std::string bibtexText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '#':
                out += "\\#";
                break;
            case '$':
                out += "\\$";
                break;
            case '%':
                out += "\\%";
                break;
            case '&':
                out += "\\&";
                break;
            case '_':
                out += "\\_";
                break;
            // BibTeX counts \{ as an opening brace of its own: the commands keep the count even.
            case '{':
                out += "\\textbraceleft{}";
                break;
            case '}':
                out += "\\textbraceright{}";
                break;
            case '~':
                out += "\\textasciitilde{}";
                break;
            case '^':
                out += "\\textasciicircum{}";
                break;
            case '\\':
                out += "\\textbackslash{}";
                break;
            case '\n':
            case '\r':
            case '\t':
                out += ' ';
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

void field(std::string& out, const char* name, const std::string& value) {
    if (value.empty()) return;
    out += "  ";
    out += name;
    out += " = {" + value + "},\n";
}

// The key from the date's digits and separators; letters, digits and '-' only.
std::string entryKey(const std::string& date) {
    std::string key = "kestrova";
    if (date.size() >= 16) {
        key += '-';
        for (char c : date.substr(0, 16))
            key += std::isdigit(static_cast<unsigned char>(c)) || c == 'T' ? c : '-';
    }
    return key;
}

}  // namespace

std::string bibtexEntry(const ReportCitation& c) {
    std::string out = "@misc{" + entryKey(c.date) + ",\n";
    // The program's name in braces keeps its lower case in styles that capitalise titles.
    field(out, "title",
          "{" + bibtexText(c.program) + "}" + (c.title.empty() ? "" : ": " + bibtexText(c.title)));
    field(out, "version", bibtexText(c.version));
    field(out, "howpublished", "Measured with " + bibtexText(c.program + " " + c.version));
    // date is biblatex's; year and month serve classic BibTeX's styles.
    if (c.date.size() >= 10) {
        field(out, "date", bibtexText(c.date.substr(0, 10)));
        field(out, "year", bibtexText(c.date.substr(0, 4)));
        field(out, "month", bibtexText(c.date.substr(5, 2)));
    }
    std::string note;
    const auto sentence = [&](std::string text) {
        if (text.empty()) return;
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        note += (note.empty() ? "" : " ") + bibtexText(text) + ".";
    };
    sentence("Compiled by " + c.compiler);
    sentence("On " + c.os + ", " + c.kernel + ", " + c.processor);
    sentence(c.load);
    for (const ReportCitation::Plugin& p : c.plugins)
        sentence("Plug-in " + p.name + ": " + p.path + ", SHA-256 " + p.sha256);
    if (!c.command.empty()) note += " Repeated by: \\texttt{" + bibtexText(c.command) + "}.";
    field(out, "note", note);
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, ",\n") == 0) out.erase(out.size() - 2, 1);
    out += "}\n";
    return out;
}

}  // namespace kestrova
