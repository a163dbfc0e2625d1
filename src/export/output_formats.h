// The one list of kestrova-batch's output formats: each registered once with its option, what it
// makes, what it needs and how its writer is made. The option table, the checks of the options,
// the file clashes, the outputs written and the command that repeats a run all read it.
#pragma once

#include <memory>
#include <vector>

#include "outputs.h"

namespace kestrova {

// What a format needs before the work, checked before a key is sorted.
enum OutputNeeds : unsigned {
    needsNothing = 0,
    needsFont = 1u << 0,     // the graph window's bitmap font (FreeType)
    needsOpenGL = 1u << 1,   // an offscreen OpenGL context
    needsTheFive = 1u << 2,  // the five routines: the graph window's plot shows them and no other
};

// How a format's pictures are sized.
enum class OutputPicture {
    none,
    window,  // the graph window's plot: --size, at least the window's least size
    figure,  // a figure: its style's size or --figure-size; STYLE:FILE; the format by extension
};

// What a format takes besides one run measured or redrawn.
enum OutputTakes : unsigned {
    forComparison = 1u << 0,  // it can be written for --compare
    toStdout = 1u << 1,       // "-" writes it to standard output
    repeatable = 1u << 2,     // given more than once, it writes each file
};

struct OutputFormat {
    const char* option;     // "--csv"
    const char* what;       // "the times as CSV": what --help and the manual say it writes
    const char* typeName;   // "FILE": --help shows it with the extension, "FILE.csv"
    const char* extension;  // ".csv"; empty where the name's extension picks the format
    const char* help;       // the rest of its --help line
    unsigned needs = needsNothing;
    OutputPicture picture = OutputPicture::none;
    unsigned takes = 0;  // OutputTakes
    // The options that change only how it is drawn (--linear, --per, ...): without any format
    // that lists an option given, that option is refused.
    std::vector<const char*> drawnWith;
    // Its writer for one file.
    std::unique_ptr<Output> (*make)(const OutputChoice& choice, const OutputRequest& request);
};

// Every format, in the order their files are written.
const std::vector<const OutputFormat*>& outputFormats();

// The format of this option; null when there is none.
const OutputFormat* outputFormat(const std::string& option);

// "--csv, --json, --png, --figure or --report": every format's option.
std::string outputOptionList();

}  // namespace kestrova
