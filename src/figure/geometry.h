// Where drawn things lie, for placing a label where nothing else is: whether a segment passes
// through a box, and whether a box is clear of what has been drawn. (A text's box and a marker's
// outline are in layout.h, where the writers find them.)
#pragma once

#include <vector>

#include "layout.h"

namespace kestrova {

// Whether the segment from a to b passes through `r` (Liang and Barsky's clipping).
bool segmentCrosses(Point a, Point b, const Rect& r);

// Whether no curve, marker or key mark's label drawn so far reaches into `box`.
bool clearOfData(const std::vector<Primitive>& items, const Rect& box);

}  // namespace kestrova
