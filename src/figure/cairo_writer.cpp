// The cairo writer: each primitive as paths on a cairo context, for PNG pixels and PDF pages.
#include "cairo_writer.h"

#include <cairo-pdf.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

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
        const bool round = roundLine(l);
        cairo_set_line_join(cr, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_set_line_cap(cr, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, l.width);
        cairo_set_dash(cr, l.dash.data(), static_cast<int>(l.dash.size()), 0);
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
        if (m.ring) {
            cairo_set_line_width(cr, m.lineWidth);
            source(cr, m.colour, 1);
            cairo_stroke(cr);
        } else if (m.hollow) {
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

// Whole pixels that cover `length`; a length a rounding error above a whole number is that number.
int pixels(double length) {
    return static_cast<int>(std::ceil(length - 1e-6));
}

struct PngOutput {
    std::string* bytes;
    std::string error;
};

void pngError(png_structp png, png_const_charp message) {
    static_cast<PngOutput*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    PngOutput& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        out.bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");  // back to setjmp: no exception through libpng
    }
}

void pngFlush(png_structp) {}

// Encodes cairo's pixels without filters at zlib level 3: a figure is mostly flat colour, which
// compresses nearly as well so as with cairo's own encoder (adaptive filters, level 6), in a
// quarter of the time. The rows are read where cairo left them, 32 bits per pixel with the
// unused byte dropped. Nothing between setjmp and the end of libpng's work owns memory, so a
// jump back skips no destructor.
bool encodePng(cairo_surface_t* surface, double scale, std::string& bytes, std::string& error) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y)
        rows[y] = data + static_cast<std::ptrdiff_t>(y) * stride;
    // A pixel is one native 32-bit word 0xXXRRGGBB: in memory B, G, R, X on a little-endian
    // machine and X, R, G, B on a big-endian one.
    const std::uint32_t probe = 1;
    unsigned char lowFirst = 0;
    std::memcpy(&lowFirst, &probe, 1);
    PngOutput out{&bytes, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, pngError, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        throw std::bad_alloc();
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (out.error == "out of memory") throw std::bad_alloc();
        error = out.error;
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (scale != 1) {
        const auto perMetre = static_cast<png_uint_32>(std::lround(72 * scale / 0.0254));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    if (lowFirst == 1) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void drawLayout(cairo_t* cr, const FigureLayout& layout) {
    Painter painter{cr};
    for (const Primitive& p : layout.items)
        std::visit(painter, p);
}

bool pngBytes(const FigureLayout& layout, std::string& bytes, std::string& error, double scale) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, pixels(layout.width * scale), pixels(layout.height * scale));
    cairo_t* cr = cairo_create(surface);
    // The pixels round up past the figure's edge where its size in points times the scale is not
    // whole: that last part row would stay the surface's black.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    drawLayout(cr, layout);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    bytes.clear();
    bool ok = false;
    try {
        if (succeeded(status, error)) {
            cairo_surface_flush(surface);
            ok = encodePng(surface, scale, bytes, error);
        }
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_surface_destroy(surface);
    return ok;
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
