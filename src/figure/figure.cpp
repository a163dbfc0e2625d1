// A figure file in the format its name asks for: the one layout drawn as SVG, PDF or PNG.
#include "figure.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "cairo_writer.h"
#include "layout.h"
#include "svg_writer.h"

namespace kestrova {

bool figureFormatFor(const std::string& path, FigureFormat& format) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size() || path.size() - dot > 4)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A name that is only the extension (".svg") names a hidden file, not a figure.
    if (dot == 0 || (slash != std::string::npos && dot == slash + 1)) return false;
    if (extension == "svg")
        format = FigureFormat::svg;
    else if (extension == "pdf")
        format = FigureFormat::pdf;
    else if (extension == "png")
        format = FigureFormat::png;
    else
        return false;
    return true;
}

bool renderFigure(const FigureData& data, FigureFormat format, int width, int height,
                  std::string& bytes, std::string& error) {
    if (data.style == FigureStyle::paper)
        height = static_cast<int>(std::ceil(paperFigureHeight(data, width, height)));
    const FigureLayout layout = layoutFigure(data, width, height);
    switch (format) {
        case FigureFormat::svg:
            bytes = svgDocument(layout, data.title, true);
            return true;
        case FigureFormat::pdf:
            return pdfBytes(layout, data.title, bytes, error);
        case FigureFormat::png:
            break;
    }
    double scale = figureStyleInfo(data.style).pngScale;
    scale = std::min(scale, maxFigureSide / std::max(1.0, std::max<double>(width, height)));
    return pngBytes(layout, bytes, error, std::max(1.0, scale));
}

}  // namespace kestrova
