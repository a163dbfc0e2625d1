// A record's plot as a picture file, drawn without any display by the same code as the graph
// window.
#pragma once

#include <cstdio>
#include <string>

#include "OffscreenGL.h"

class SortGraph;

// The graph window's pixels for `sg` at w x h, on the record's current scale. False, with a
// reason, when no offscreen context or no font for its text can be had.
bool renderGraph(SortGraph& sg, int w, int h, Image& image, std::string& error);
// Opaque 8-bit RGB PNG, top row first. False, with a reason, when libpng or the stream fails.
bool writePng(const Image& image, std::FILE* out, std::string& error);
