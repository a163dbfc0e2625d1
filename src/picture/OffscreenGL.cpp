// An OpenGL context without a display: EGL on Mesa's surfaceless platform, and reading its pixels
// back.
#include "OffscreenGL.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "SortGraph.h"

namespace {

// Prints the EGL error code as uppercase hex digits with no prefix; fail() puts "0x" in front.
std::string hex(EGLint value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// Exactly 8 bits per channel, as a window on an ordinary 24-bit display has. Mesa lists deeper
// configs first (10 bits per channel), and there the background 252 of 255 reads back as 253.
EGLConfig eightBitConfig(EGLDisplay display) {
    // clang-format off
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                             EGL_NONE};
    // clang-format on
    EGLConfig configs[64];
    EGLint count = 0;
    // EGL treats the colour sizes as minimums, so the list can hold deeper configs. That is why
    // each one is checked for exactly 8 bits below.
    if (!eglChooseConfig(display, wanted, configs, 64, &count)) return nullptr;
    for (EGLint i = 0; i < count; ++i) {
        EGLint r = 0, g = 0, b = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
        if (r == 8 && g == 8 && b == 8) return configs[i];
    }
    return nullptr;
}

}  // namespace

bool Image::writePpm(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    // glReadPixels stores the bottom row first, and PPM expects the top row first, so the rows are
    // written from the last one up.
    for (int y = height - 1; y >= 0; --y) {
        std::fwrite(&pixels[y * width], sizeof(Pixel), width, f);
    }
    // Success depends on fclose, which also flushes the buffered pixels.
    return std::fclose(f) == 0;
}

OffscreenGL::OffscreenGL(int width, int height) : width_(width), height_(height) {
    // Keep every run on the same software rasteriser, whatever the machine has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // This is an extension entry point looked up at run time. Returning here leaves display_ as
    // EGL_NO_DISPLAY, so the destructor does nothing.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error_ = "eglGetPlatformDisplayEXT is not available";
        return;
    }
    display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
        error_ = "no EGL display on the surfaceless platform";
        // The reset makes the destructor skip a display that never initialized.
        display_ = EGL_NO_DISPLAY;
        return;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        // From here on, a failure keeps the display, so the destructor destroys whatever context
        // or surface was made.
        fail("eglBindAPI(EGL_OPENGL_API)");
        return;
    }
    EGLConfig config = eightBitConfig(display_);
    if (config == nullptr) {
        fail("no EGL config with a pbuffer, desktop OpenGL and 8 bits per channel");
        return;
    }
    // The pbuffer is the same size as the image that read() returns.
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, surfaceAttribs);
    if (surface_ == EGL_NO_SURFACE) {
        fail("eglCreatePbufferSurface");
        return;
    }
    // The compatibility profile is needed for the fixed-function calls used here, such as
    // glMatrixMode and glPushClientAttrib.
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) {
        fail("eglCreateContext");
        return;
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        fail("eglMakeCurrent");
        return;
    }
    glViewport(0, 0, width, height);
}

OffscreenGL::~OffscreenGL() {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
}

bool OffscreenGL::makeCurrent() {
    return eglMakeCurrent(display_, surface_, surface_, context_);
}

void OffscreenGL::release() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Leaves the modelview matrix at identity and the matrix mode on projection, for the drawing calls
// that follow.
void OffscreenGL::beginFrame() {
    beginGraphFrame(width_, height_);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
}

Image OffscreenGL::read() const {
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<size_t>(width_) * height_);
    // Waits until all drawing has finished before the pixels are read.
    glFinish();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With alignment 1, rows are packed tightly. At width 101 a row is 303 bytes; the default
    // alignment of 4 would pad it to 304. The push and pop restore the caller's setting.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
    glPopClientAttrib();
    return image;
}

void OffscreenGL::fail(const char* what) {
    error_ = std::string(what) + " failed (EGL error 0x" + hex(eglGetError()) + ")";
}
