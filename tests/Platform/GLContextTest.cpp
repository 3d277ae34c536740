// The shared context under the test display: a window surface's buffers, a present that keeps the back buffer as
// the config promises, and a window that went before its surface presented to without the refusal of the present
// reaching the display's error handler, before or after the present returns.
#include "Platform/GLContext.h"

#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The driver and the window system keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libGLX\nleak:libX11\nleak:libepoxy\n";
}

namespace {

int g_unexpected = 0;

// Stands for the toolkit's handler, which treats any error as fatal.
int CountError(Display*, XErrorEvent*)
{
    ++g_unexpected;
    return 0;
}

class GLPresentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            GTEST_SKIP() << "no display";
        m_previous = XSetErrorHandler(&CountError);
        g_unexpected = 0;
    }
    void TearDown() override
    {
        if (!m_display)
            return;
        Platform::GLDeleteSharedContext();
        XSetErrorHandler(m_previous);
        // The connection stays open, as the toolkit's does: closing it unloads the driver, whose caches would then
        // be reported as leaks of an unknown module.
    }

    unsigned long MapWindow(int width, int height)
    {
        const Window window = XCreateSimpleWindow(
            m_display, DefaultRootWindow(m_display), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
        XMapWindow(m_display, window);
        XSync(m_display, False);
        return window;
    }

    // A window of a visual whose GL configs have no depth buffer, as the toolkit's canvas windows get; 0 when the
    // display offers none.
    unsigned long MapWindowWithoutDepthVisual(int width, int height)
    {
        const int attributes[] = { GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
            GLX_DEPTH_SIZE, 0, GLX_DOUBLEBUFFER, True, None };
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(m_display, DefaultScreen(m_display), attributes, &count);
        XVisualInfo* info = nullptr;
        for (int i = 0; configs && i < count && !info; ++i) {
            int depth = 0;
            glXGetFBConfigAttrib(m_display, configs[i], GLX_DEPTH_SIZE, &depth);
            if (depth == 0)
                info = glXGetVisualFromFBConfig(m_display, configs[i]);
        }
        if (configs)
            XFree(configs);
        if (!info)
            return 0;
        XSetWindowAttributes set {};
        set.colormap = XCreateColormap(m_display, DefaultRootWindow(m_display), info->visual, AllocNone);
        const Window window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, unsigned(width),
            unsigned(height), 0, info->depth, InputOutput, info->visual, CWColormap | CWBorderPixel, &set);
        XFree(info);
        XMapWindow(m_display, window);
        XSync(m_display, False);
        return window;
    }

    Display* m_display = nullptr;
    XErrorHandler m_previous = nullptr;
};

int DefaultBufferBits(GLenum attachment, GLenum name)
{
    GLint bits = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, name, &bits);
    return glGetError() == GL_NO_ERROR ? bits : -1;
}

// Each frame clears the depth buffer: the window's is the 16 bits asked for, not the deepest the driver has. Under
// GLX a window of a visual that has a config of its own keeps that config, whose buffers may be deeper.
TEST_F(GLPresentFixture, AWindowSurfaceHasRgb888AndASixteenBitDepthBufferWithoutStencil)
{
    struct Case {
        const char* what;
        bool depthlessVisual;
        Platform::GLBindingNeed need;
        Platform::GLBinding binding;
        bool exact;
    };
    const Case cases[] = {
        { "default visual, any binding", false, Platform::GLBindingNeed::Any, Platform::GLBinding::GLX, false },
        { "visual without depth, any binding", true, Platform::GLBindingNeed::Any, Platform::GLBinding::GLX, true },
        { "default visual, EGL", false, Platform::GLBindingNeed::EGL, Platform::GLBinding::EGL, true },
        { "visual without depth, EGL", true, Platform::GLBindingNeed::EGL, Platform::GLBinding::EGL, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long window = c.depthlessVisual ? MapWindowWithoutDepthVisual(32, 32) : MapWindow(32, 32);
        ASSERT_NE(window, 0UL);
        std::string error;
        Platform::GLSurface* surface = Platform::GLCreateSurface(m_display, window, false, c.need, nullptr, &error);
        ASSERT_NE(surface, nullptr) << error;
        EXPECT_EQ(Platform::GLSharedBinding(), c.binding);
        glGetError();
        EXPECT_EQ(DefaultBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE), 8);
        EXPECT_EQ(DefaultBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE), 8);
        EXPECT_EQ(DefaultBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE), 8);
        if (c.exact) {
            EXPECT_EQ(DefaultBufferBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE), 16);
            // Without a stencil buffer the driver answers 0 bits or refuses the question.
            EXPECT_LE(DefaultBufferBits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE), 0);
        } else {
            EXPECT_GE(DefaultBufferBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE), 16);
        }
        // The depth buffer works: a cleared one tests as cleared.
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        GLfloat depth = -1.0f;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        EXPECT_FLOAT_EQ(depth, 0.25f);
        Platform::GLReleaseCurrent();
        Platform::GLDestroySurface(surface);
        Platform::GLDeleteSharedContext();
        XDestroyWindow(m_display, window);
        XSync(m_display, False);
    }
    EXPECT_EQ(g_unexpected, 0);
}

bool BackBufferIs(int width, int height, const GLubyte (&colour)[3])
{
    glReadBuffer(GL_BACK);
    const int points[3][2] = { { 0, 0 }, { width / 2, height / 2 }, { width - 1, height - 1 } };
    for (const auto& point : points) {
        GLubyte pixel[4] = { 1, 2, 3, 4 };
        glReadPixels(point[0], point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (pixel[0] != colour[0] || pixel[1] != colour[1] || pixel[2] != colour[2])
            return false;
    }
    return glGetError() == GL_NO_ERROR;
}

// The test display's renderer is a software one: under GLX a window of the toolkit's kind (its visual's configs have
// no depth buffer) gets a config whose present copies. Whenever the context says the back buffer is kept, it still
// holds each frame's clear after its present. EGL makes no such promise.
TEST_F(GLPresentFixture, AConfigThatPromisesAKeptBackBufferKeepsItOverPresents)
{
    struct Case {
        const char* what;
        bool depthlessVisual;
        Platform::GLBindingNeed need;
        // 1 kept, 0 not, -1 as the config of the window's own visual says.
        int keeps;
    };
    const Case cases[] = {
        { "default visual, any binding", false, Platform::GLBindingNeed::Any, -1 },
        { "visual without depth, any binding", true, Platform::GLBindingNeed::Any, 1 },
        { "default visual, EGL", false, Platform::GLBindingNeed::EGL, 0 },
    };
    const GLubyte colours[2][3] = { { 51, 102, 153 }, { 204, 0, 255 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long window = c.depthlessVisual ? MapWindowWithoutDepthVisual(40, 30) : MapWindow(40, 30);
        ASSERT_NE(window, 0UL);
        std::string error;
        Platform::GLSurface* surface = Platform::GLCreateSurface(m_display, window, false, c.need, nullptr, &error);
        ASSERT_NE(surface, nullptr) << error;
        const bool keeps = Platform::GLSwapKeepsBackBuffer();
        if (c.keeps >= 0)
            EXPECT_EQ(keeps, c.keeps == 1);
        if (keeps) {
            glGetError();
            for (const auto& colour : colours) {
                glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                Platform::GLSwapBuffers(surface);
                EXPECT_TRUE(BackBufferIs(40, 30, colour))
                    << int(colour[0]) << "," << int(colour[1]) << "," << int(colour[2]) << " after its present";
            }
        }
        Platform::GLReleaseCurrent();
        Platform::GLDestroySurface(surface);
        Platform::GLDeleteSharedContext();
        EXPECT_FALSE(Platform::GLSwapKeepsBackBuffer());
        XDestroyWindow(m_display, window);
        XSync(m_display, False);
    }
    EXPECT_EQ(g_unexpected, 0);
}

TEST_F(GLPresentFixture, PresentsCountNoErrorAndAGoneWindowsPresentIsOnlyNoted)
{
    const unsigned long window = MapWindow(64, 48);
    std::string error;
    Platform::GLSurface* surface
        = Platform::GLCreateSurface(m_display, window, false, Platform::GLBindingNeed::Any, nullptr, &error);
    ASSERT_NE(surface, nullptr) << error;
    for (int frame = 0; frame < 3; ++frame) {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Platform::GLSwapBuffers(surface);
    }
    XSync(m_display, False);
    EXPECT_EQ(g_unexpected, 0);

    // The window goes behind the surface's back; the presents onto it are refused by the server. (Drawing onto it
    // makes the binding ask for the window's size, which the server refuses too: those refusals come first.)
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
    for (int frame = 0; frame < 3; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        XSync(m_display, False);
        const int before = g_unexpected;
        Platform::GLSwapBuffers(surface);
        // Any refusal of the present still unread would reach the handler here.
        XSync(m_display, False);
        EXPECT_EQ(g_unexpected, before) << "frame " << frame;
    }
    Platform::GLReleaseCurrent();
    Platform::GLDestroySurface(surface);
    XSync(m_display, False);
}

} // namespace
