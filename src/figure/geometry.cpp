// Where drawn things lie: a text's box, a marker's outline, and whether a box is clear of the
// curves, markers and labels drawn so far.
#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

constexpr double pi = 3.14159265358979323846;

}  // namespace

// Clips the segment to r by its parameter t, from 0 at a to 1 at b. Each edge raises t0 (entering,
// p < 0) or lowers t1 (leaving, p > 0), and an empty interval means a miss. With a = b every p is
// 0, so this tests whether the point lies inside r, edges included. Example: (0,0) to (10,0)
// against left 4, right 6: t0 = 0.4, t1 = 0.6, so it crosses.
bool segmentCrosses(Point a, Point b, const Rect& r) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it lies wholly outside when q < 0.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    return true;
}

// Only curve lines, data markers and key-mark labels count. Lines and texts of any other part
// never block the box.
bool clearOfData(const std::vector<Primitive>& items, const Rect& box) {
    for (const Primitive& item : items) {
        if (const LinePrim* l = std::get_if<LinePrim>(&item)) {
            if (l->part != Part::curve) continue;
            // The curve's own width, around each segment.
            const Rect wide{box.left - l->width / 2, box.top - l->width / 2,
                            box.right + l->width / 2, box.bottom + l->width / 2};
            for (const auto& run : l->runs) {
                // A run of one point is tested as a point inside the widened box.
                if (run.size() == 1 && segmentCrosses(run[0], run[0], wide)) return false;
                for (std::size_t i = 1; i < run.size(); ++i)
                    if (segmentCrosses(run[i - 1], run[i], wide)) return false;
            }
        } else if (const MarkerPrim* m = std::get_if<MarkerPrim>(&item)) {
            if (m->part != Part::marker) continue;
            // A marker counts as a square of half-side 1.25 r; r = 4 blocks 5 on each side. The
            // comparisons are strict, so a box that only touches it is clear.
            const double r = 1.25 * m->radius;
            if (m->at.x + r > box.left && m->at.x - r < box.right && m->at.y + r > box.top &&
                m->at.y - r < box.bottom)
                return false;
        } else if (const TextPrim* t = std::get_if<TextPrim>(&item)) {
            if (t->part != Part::keyMark) continue;
            // The label's box must overlap the candidate with positive area; shared edges do not
            // count.
            const Rect b = textBox(*t);
            if (b.left < box.right && box.left < b.right && b.top < box.bottom &&
                box.top < b.bottom)
                return false;
        }
    }
    return true;
}

// `along` moves the box back from `at` by the anchor: middle anchor, width 40 at x 100 gives left
// 80, right 120. y grows downward, so the ascent is subtracted.
Rect textBox(const TextPrim& t) {
    const double along = t.anchor == Anchor::start    ? 0
                         : t.anchor == Anchor::middle ? t.width / 2
                                                      : t.width;
    if (!t.vertical)
        return {t.at.x - along, t.at.y - t.ascent, t.at.x - along + t.width, t.at.y + t.descent};
    // Reading upwards: the text runs from at.y + along up to at.y + along - width.
    return {t.at.x - t.ascent, t.at.y + along - t.width, t.at.x + t.descent, t.at.y + along};
}

// Corners around centre c, scaled from r: a square of half-side 0.85 r, and triangles and a
// diamond whose points lie 1.2 r out, with 0.866 the cosine of 30 degrees.
std::vector<Point> markerOutline(MarkerShape shape, Point c, double r) {
    switch (shape) {
        case MarkerShape::square: {
            const double s = r * 0.85;
            return {{c.x - s, c.y - s}, {c.x + s, c.y - s}, {c.x + s, c.y + s}, {c.x - s, c.y + s}};
        }
        case MarkerShape::triangle: {
            const double s = r * 1.2;
            return {
                {c.x, c.y - s}, {c.x + s * 0.866, c.y + s * 0.5}, {c.x - s * 0.866, c.y + s * 0.5}};
        }
        case MarkerShape::triangleDown: {
            const double s = r * 1.2;
            return {
                {c.x - s * 0.866, c.y - s * 0.5}, {c.x + s * 0.866, c.y - s * 0.5}, {c.x, c.y + s}};
        }
        case MarkerShape::diamond: {
            const double s = r * 1.2;
            return {{c.x, c.y - s}, {c.x + s, c.y}, {c.x, c.y + s}, {c.x - s, c.y}};
        }
        case MarkerShape::star: {
            // Five points; the inner corners at 0.45 of the outer radius keep it a solid mark.
            std::vector<Point> corners;
            const double outer = r * 1.2, inner = outer * 0.45;
            // Ten corners every 36 degrees, alternating outer and inner, starting straight up
            // since y grows downward.
            for (int i = 0; i < 10; ++i) {
                const double a = -pi / 2 + i * pi / 5, d = i % 2 == 0 ? outer : inner;
                corners.push_back({c.x + d * std::cos(a), c.y + d * std::sin(a)});
            }
            return corners;
        }
        case MarkerShape::plus:
        case MarkerShape::cross: {
            // Arms a third of the mark wide; the cross is the plus turned by an eighth.
            const double a = r * 1.12, b = a / 3;
            // The plus's twelve corners, relative to the centre; for the cross each is rotated by
            // 45 degrees before it is moved to c.
            const Point arms[] = {{-b, -a}, {b, -a}, {b, -b}, {a, -b}, {a, b},   {b, b},
                                  {b, a},   {-b, a}, {-b, b}, {-a, b}, {-a, -b}, {-b, -b}};
            const double turn = shape == MarkerShape::cross ? pi / 4 : 0;
            std::vector<Point> corners;
            for (const Point& p : arms)
                corners.push_back({c.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                                   c.y + p.x * std::sin(turn) + p.y * std::cos(turn)});
            return corners;
        }
        case MarkerShape::circle:
            break;
    }
    // A circle has no corners, and the empty outline tells the painter to draw an arc.
    return {};
}

}  // namespace kestrova
