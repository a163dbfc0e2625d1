// A run as a BibTeX entry, for a paper's references: the program with its version and commit,
// the date, and a note with the machine, the command and the plug-ins' hashes.
#pragma once

#include <string>

#include "report_page.h"

namespace kestrova {

// `text` as a BibTeX field's value that LaTeX prints as it reads: its special characters
// (# $ % & _ { } ~ ^ \) written as commands, so that every brace in the value is one of BibTeX's
// own and balanced.
std::string bibtexText(const std::string& text);

// One @misc entry (classic BibTeX and biblatex both read it), keyed by the date:
// "kestrova-2026-12-13T22-00". Each field on a line of its own.
std::string bibtexEntry(const ReportCitation& citation);

}  // namespace kestrova
