// The shared context's present under the test display: a window that went before its surface is presented to
// without the refusal of the present reaching the display's error handler, before or after the present returns.
#include "Platform/GLContext.h"

#include <X11/Xlib.h>
#include <epoxy/gl.h>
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

    Display* m_display = nullptr;
    XErrorHandler m_previous = nullptr;
};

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
