// The display's GL driver loaded on a thread of its own while the toolkit goes on: the driver is in the process once
// the wait returns, and the first context made after it is the one a process that never prepared makes, on a display
// with GLX and on one without. Each case is a process of its own: a driver once loaded stays.
#include "Platform/GLContext.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// Last: its macros (None, Bool) would rename what the headers above declare.
#include <X11/Xlib.h>

namespace {

using Toolkit::gui_gtk_backend;

// Whether the loader holds a GLX vendor library (libGLX_<vendor>.so), as its own list of loaded objects tells.
bool VendorLibraryLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const char* name = slash ? slash + 1 : (info->dlpi_name ? info->dlpi_name : "");
            if (std::strncmp(name, "libGLX_", 7) == 0)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// GDK's first client of a display asks GLX which visuals suit GL and keeps the answer on the root window, where every
// later client reads it: a child takes that first start, so that no GL library is loaded by this process's own. A
// display server that resets when its last client leaves would forget the answer with the child: this process holds
// a plain connection of its own until it ends.
void LetAFirstClientChooseTheVisuals()
{
    static Display* const kept = XOpenDisplay(nullptr);
    (void)kept;
    const pid_t child = fork();
    if (child == 0)
        _exit(gui_gtk_backend::start() ? 0 : 1);
    if (child > 0)
        waitpid(child, nullptr, 0);
}

// An X server of its own without the GLX extension, for the length of a case.
class ServerWithoutGLX {
public:
    ServerWithoutGLX()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        m_server = fork();
        if (m_server == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                "-extension", "GLX", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        char number[16] = {};
        size_t length = 0;
        while (length + 1 < sizeof number) {
            const ssize_t got = read(pipeEnds[0], number + length, 1);
            if (got <= 0 || number[length] == '\n')
                break;
            ++length;
        }
        close(pipeEnds[0]);
        number[length] = 0;
        if (length > 0)
            m_name = std::string(":") + number;
    }
    ~ServerWithoutGLX()
    {
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_server = -1;
    std::string m_name;
};

// What the first context on the toolkit's display comes to.
struct FirstContext {
    bool made = false;
    Platform::GLBinding binding = Platform::GLBinding::NoContext;
    int version = 0;
    std::string error;
};

FirstContext MakeFirstContext()
{
    FirstContext result;
    std::string error;
    Platform::GLSurface* surface = Platform::GLCreateSurface(
        gui_gtk_backend::start()->get_system_display(), 0, false, Platform::GLBindingNeed::Any, nullptr, &error);
    result.made = surface != nullptr;
    result.binding = Platform::GLSharedBinding();
    result.version = Platform::GLCurrentVersion();
    result.error = error;
    Platform::GLDestroySurface(surface);
    Platform::GLDeleteSharedContext();
    return result;
}

enum class Preparation { Unprepared, Prepared };

struct DriverCase {
    const char* name;
    Preparation preparation;
    bool glx;
};

// A case is named by its name alone: its bytes hold an address and padding, which change from build to build.
void PrintTo(const DriverCase& c, std::ostream* out)
{
    *out << c.name;
}

class GtkGLDriver : public ::testing::TestWithParam<DriverCase> { };

} // namespace

TEST(GtkGLDriverLoad, TheVendorLibraryIsInTheProcessOnceTheWaitReturns)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    LetAFirstClientChooseTheVisuals();
    QEN_START_GTK();
    ASSERT_FALSE(VendorLibraryLoaded()) << "a vendor library was loaded before the preparation";
    gui_gtk_backend::prepare_gl_driver();
    gui_gtk_backend::wait_gl_driver();
    EXPECT_TRUE(VendorLibraryLoaded());
    // A second preparation starts nothing, and waits return at once.
    gui_gtk_backend::prepare_gl_driver();
    gui_gtk_backend::wait_gl_driver();
    gui_gtk_backend::wait_gl_driver();
    EXPECT_TRUE(MakeFirstContext().made);
}

TEST(GtkGLDriverLoad, AWaitWithoutAPreparationReturnsAndLoadsNothing)
{
    LetAFirstClientChooseTheVisuals();
    QEN_START_GTK();
    gui_gtk_backend::wait_gl_driver();
    EXPECT_FALSE(VendorLibraryLoaded());
}

// Either way the first context is the same, at 3.1 or later: made through GLX where the display offers GLX, and
// through EGL where it does not, with no vendor library of GLX loaded by the preparation.
TEST_P(GtkGLDriver, TheFirstContextIsTheOneWithoutAPreparation)
{
    const DriverCase c = GetParam();
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::optional<ServerWithoutGLX> server;
    if (!c.glx) {
        server.emplace();
        ASSERT_FALSE(server->Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server->Name().c_str(), 1);
    }
    QEN_START_GTK();
    if (c.preparation == Preparation::Prepared)
        gui_gtk_backend::prepare_gl_driver();
    gui_gtk_backend::wait_gl_driver();
    if (!c.glx)
        EXPECT_FALSE(VendorLibraryLoaded());
    const FirstContext first = MakeFirstContext();
    EXPECT_TRUE(first.made) << first.error;
    EXPECT_EQ(first.binding, c.glx ? Platform::GLBinding::GLX : Platform::GLBinding::EGL);
    EXPECT_GE(first.version, 31);
}

INSTANTIATE_TEST_SUITE_P(Cases, GtkGLDriver,
    ::testing::Values(DriverCase { "GLXUnprepared", Preparation::Unprepared, true },
        DriverCase { "GLXPrepared", Preparation::Prepared, true },
        DriverCase { "NoGLXUnprepared", Preparation::Unprepared, false },
        DriverCase { "NoGLXPrepared", Preparation::Prepared, false }),
    [](const ::testing::TestParamInfo<DriverCase>& info) { return std::string(info.param.name); });
