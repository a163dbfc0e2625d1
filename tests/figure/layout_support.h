// What the layout tests ask of a laid-out figure: whether a point lies inside a box, and every
// primitive of one kind.
#pragma once

#include <variant>
#include <vector>

#include "layout.h"

namespace kestrova::figure_checks {

inline bool inside(Point p, const Rect& r, double margin = 0) {
    const double e = 1e-6;
    return p.x >= r.left + margin - e && p.x <= r.right - margin + e && p.y >= r.top + margin - e &&
           p.y <= r.bottom - margin + e;
}

template <typename T>
std::vector<const T*> all(const FigureLayout& layout) {
    std::vector<const T*> out;
    for (const Primitive& p : layout.items)
        if (const T* t = std::get_if<T>(&p)) out.push_back(t);
    return out;
}

}  // namespace kestrova::figure_checks
