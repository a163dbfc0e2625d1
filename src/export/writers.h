// One writer per format, each behind the Output interface.
#pragma once

#include <memory>

#include "outputs.h"

namespace kestrova {

std::unique_ptr<Output> csvOutput();
// Streamed in pieces: a run of millions of batches never holds its whole JSON in memory.
std::unique_ptr<Output> jsonOutput();
// The graph window's plot of the five, drawn offscreen by the window's own code.
std::unique_ptr<Output> pngOutput(const PictureRequest& picture, bool linear);
// In the request's style, heading, axes and growth view.
std::unique_ptr<Output> figureOutput(const FigureRequest& figure);
std::unique_ptr<Output> reportOutput();

}  // namespace kestrova
