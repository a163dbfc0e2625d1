// The registry of output formats: each format's own file defines its entry; this list orders them.
#include "output_formats.h"

namespace kestrova {

// Each of these is defined in its own format's file, as pngFormat is in png_output.cpp; only their
// addresses are taken here.
extern const OutputFormat csvFormat, jsonFormat, pngFormat, figureFormat, reportFormat,
    markdownFormat, jsonAggregatesFormat;

const std::vector<const OutputFormat*>& outputFormats() {
    // Built once, on the first call; this order is the order the outputs are written in and the
    // options are listed in.
    static const std::vector<const OutputFormat*> formats = {
        &csvFormat,    &jsonFormat,   &jsonAggregatesFormat, &pngFormat,
        &figureFormat, &reportFormat, &markdownFormat};
    return formats;
}

const OutputFormat* outputFormat(const std::string& option) {
    for (const OutputFormat* format : outputFormats()) {
        if (option == format->option) return format;
    }
    return nullptr;
}

std::string outputOptionList() {
    const std::vector<const OutputFormat*>& formats = outputFormats();
    std::string list;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Commas between options, but " or " before the last: "--csv", "--json" and "--png" give
        // "--csv, --json or --png"; a single format gives its option alone.
        if (i > 0) list += i + 1 == formats.size() ? " or " : ", ";
        list += formats[i]->option;
    }
    return list;
}

bool OutputRequest::asks(const std::string& option) const {
    for (const OutputChoice& choice : files) {
        if (option == choice.format->option) return true;
    }
    return false;
}

}  // namespace kestrova
