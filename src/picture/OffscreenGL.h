// A current OpenGL 1.x context on an offscreen framebuffer of a given size, with no display
// server: EGL on Mesa's surfaceless platform, rendered by llvmpipe. kestrova-batch draws its
// pictures in one; the graph tests and the plot benchmark draw in one too.
#pragma once

#include <EGL/egl.h>

#include <string>
#include <vector>

struct Pixel {
    unsigned char r, g, b;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
};

// A read-back of the colour buffer; (x, y) in window pixels from the bottom-left corner.
struct Image {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;

    const Pixel& at(int x, int y) const { return pixels[y * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Binary PPM, top row first, as image viewers expect.
    bool writePpm(const std::string& path) const;
};

class OffscreenGL {
public:
    // Leaves the context current. On failure error() says why and nothing is current.
    OffscreenGL(int width, int height);
    // The display stays initialised: it is one per process anyway, and eglTerminate would
    // unload Mesa's driver, stranding allocations that the driver still held, which the leak
    // checker then reports with no library to name.
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Makes this context current again, after a test has released it.
    bool makeCurrent();
    void release();

    // The graph window's frame (cleared to its background, black current colour) with an
    // identity model-view.
    void beginFrame();
    Image read() const;

private:
    void fail(const char* what);

    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::string error_;
};
