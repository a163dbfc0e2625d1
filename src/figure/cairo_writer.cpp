#include "cairo_writer.h"

#include <cairo-pdf.h>

#include <cmath>
#include <new>

#include "cairo_text.h"

namespace kestrova {

namespace {

constexpr double pi = 3.14159265358979323846;

void source(cairo_t* cr, Colour c, double opacity) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, opacity);
}

void tracePolygon(cairo_t* cr, const std::vector<Point>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            cairo_move_to(cr, points[i].x, points[i].y);
        } else {
            cairo_line_to(cr, points[i].x, points[i].y);
        }
    }
    cairo_close_path(cr);
}

struct Painter {
    cairo_t* cr;

    void operator()(const FillPrim& f) {
        if (f.outline.empty()) return;
        tracePolygon(cr, f.outline);
        source(cr, f.colour, f.opacity);
        cairo_fill(cr);
    }
    void operator()(const LinePrim& l) {
        for (const auto& run : l.runs) {
            for (std::size_t i = 0; i < run.size(); ++i) {
                if (i == 0) {
                    cairo_move_to(cr, run[i].x, run[i].y);
                } else {
                    cairo_line_to(cr, run[i].x, run[i].y);
                }
            }
        }
        const bool round = l.part == Part::curve;
        cairo_set_line_join(cr, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_set_line_cap(cr, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, l.width);
        source(cr, l.colour, l.opacity);
        cairo_stroke(cr);
    }
    void operator()(const MarkerPrim& m) {
        const std::vector<Point> corners = markerOutline(m.shape, m.at, m.radius);
        if (corners.empty()) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, m.at.x, m.at.y, m.radius, 0, 2 * pi);
            cairo_close_path(cr);
        } else {
            tracePolygon(cr, corners);
        }
        if (m.hollow) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_line_width(cr, m.lineWidth);
            source(cr, m.colour, 1);
            cairo_stroke(cr);
        } else {
            source(cr, m.colour, 1);
            cairo_fill(cr);
        }
    }
    void operator()(const TextPrim& t) {
        selectFigureFont(cr, t.size, t.bold);
        const double along = t.anchor == Anchor::start    ? 0
                             : t.anchor == Anchor::middle ? t.width / 2
                                                          : t.width;
        cairo_save(cr);
        cairo_translate(cr, t.at.x, t.at.y);
        if (t.vertical) cairo_rotate(cr, -pi / 2);
        cairo_move_to(cr, -along, 0);
        source(cr, t.colour, 1);
        cairo_show_text(cr, t.text.c_str());
        cairo_restore(cr);
    }
};

// Appends what cairo writes to the string it is handed.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The status of everything drawn on `cr` and its surface; CAIRO_STATUS_NO_MEMORY becomes
// std::bad_alloc, as every other allocation failure does.
bool succeeded(cairo_status_t status, std::string& error) {
    if (status == CAIRO_STATUS_SUCCESS) return true;
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    error = cairo_status_to_string(status);
    return false;
}

int pixels(double length) {
    return static_cast<int>(std::ceil(length));
}

}  // namespace

void drawLayout(cairo_t* cr, const FigureLayout& layout) {
    Painter painter{cr};
    for (const Primitive& p : layout.items)
        std::visit(painter, p);
}

bool pngBytes(const FigureLayout& layout, std::string& bytes, std::string& error) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(layout.width), pixels(layout.height));
    cairo_t* cr = cairo_create(surface);
    drawLayout(cr, layout);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    bytes.clear();
    if (status == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        status = cairo_surface_write_to_png_stream(surface, append, &bytes);
    }
    cairo_surface_destroy(surface);
    return succeeded(status, error);
}

bool pdfBytes(const FigureLayout& layout, const std::string& title, std::string& bytes,
              std::string& error) {
    bytes.clear();
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append, &bytes, layout.width, layout.height);
    if (!title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kestrova-batch");
    cairo_t* cr = cairo_create(surface);
    drawLayout(cr, layout);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // The document is written out when the surface finishes.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return succeeded(status, error);
}

}  // namespace kestrova
