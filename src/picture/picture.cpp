// A record's plot drawn offscreen by the graph window's own code, and its pixels as a PNG.
#include "picture.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "SortGraph.h"
#include "TextGenerator.h"

bool renderGraph(SortGraph& sg, int w, int h, Image& image, std::string& error) {
    OffscreenGL gl(w, h);
    if (!gl.ok()) {
        error = "no offscreen OpenGL context: " + gl.error();
        return false;
    }
    // A plot without its labels and numbers is no picture of the record.
    TextGenerator text(SortGraph::labelFont, SortGraph::labelHeight, false);
    if (!text.failure().empty()) {
        error = text.failure();
        return false;
    }
    drawGraphFrame(sg, w, h, &text);
    image = gl.read();
    return true;
}

namespace {

void pngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(const Image& image, std::FILE* out, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (png == nullptr) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Rows top first; the read-back has the bottom row first. Made before setjmp so that no
    // object with a destructor is live across the jump.
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        const Pixel* row =
            &image.pixels[static_cast<std::size_t>(image.height - 1 - y) * image.width];
        // libpng's row type is not const, but writing only reads it.
        rows[y] = const_cast<png_bytep>(reinterpret_cast<png_const_bytep>(row));
    }
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        if (info == nullptr) error = "libpng could not start";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, rows.data(), image.height);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
