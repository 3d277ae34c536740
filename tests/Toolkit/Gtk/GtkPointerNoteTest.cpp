// A pointer position noted for the next cursor read is dropped whenever the loop may dispatch events: by the
// loop's own step and by every event dispatched, in nested loops too. The mouse's pointer query reads the origin of
// the window whose screen position was asked last, which the next ask takes without a request of its own.
#include "Platform/Cursor.h"
#include "Platform/InputDevices.h"
#include "Toolkit/Backend.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Window.h"

#include <gdk/gdkx.h>

#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

void Warp(int x, int y)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
    gdk_display_sync(display);
}

} // namespace

TEST(GtkPointerNote, TheLoopStepAndEachDispatchedEventDropTheNote)
{
    QEN_START_GTK();
    enum class Way { Kept, Step, Event };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = { { "kept", Way::Kept }, { "loop step", Way::Step }, { "nested event", Way::Event } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warp(200, 100);
        while (g_main_context_iteration(nullptr, FALSE)) { }
        Platform::NoteCursorPosition(7, 9);
        if (c.way == Way::Step) {
            gui_backend::get()->dispatch_pending();
        } else if (c.way == Way::Event) {
            // A loop of its own, as a modal dialog's, dispatching one event.
            GdkEvent* event = gdk_event_new(GDK_NOTHING);
            gdk_event_put(event);
            gdk_event_free(event);
            while (g_main_context_iteration(nullptr, FALSE)) { }
        }
        const Platform::CursorPoint read = Platform::GetCursorPosition();
        EXPECT_EQ(read.x, c.way == Way::Kept ? 7 : 200);
        EXPECT_EQ(read.y, c.way == Way::Kept ? 9 : 100);
    }
}

TEST(GtkPointerNote, AMouseReadAnswersTheNextScreenPositionOfTheWindowAskedBeforeWhereverItMoved)
{
    QEN_START_GTK();
    auto window = std::make_unique<gui_window>("Origin", 40, 30, 200, 150, gui_window_caption);
    auto canvas = std::make_unique<gui_canvas>();
    window->add_child(canvas.get(), gui_align_expand_x | gui_align_expand_y, 1, true);
    window->show_window(true, nullptr);
    Settle();
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    std::unique_ptr<Platform::InputSystem> input = Platform::InputSystem::Create(display);
    ASSERT_TRUE(input);
    std::unique_ptr<Platform::MouseDevice> mouse = input->CreateMouse();
    ASSERT_TRUE(mouse);
    gui_native_window& native = *canvas->get_native_widget();
    GdkWindow* own = gtk_widget_get_window(EventWidget(*canvas));
    ASSERT_TRUE(own && gdk_window_ensure_native(own));
    GtkWidget* top = static_cast<gui_gtk_window*>(window->get_native_widget())->outer();
    const Window topWindow = gdk_x11_window_get_xid(gtk_widget_get_window(top));
    auto serverOrigin = [&] {
        gui_point origin;
        gdk_window_get_origin(own, &origin.x, &origin.y);
        return origin;
    };
    auto read = [&] {
        Platform::MouseState state;
        EXPECT_TRUE(mouse->GetDeviceState(&state, sizeof state));
    };
    // The first ask goes to the server and names the window for the mouse's next query.
    gui_point position;
    ASSERT_TRUE(native.get_screen_position(position));
    EXPECT_EQ(position, serverOrigin());
    EXPECT_EQ(Platform::OriginWindow(), gdk_x11_window_get_xid(own));
    struct Case {
        const char* name;
        int x;
        int y;
        bool dispatched;
    };
    const Case cases[] = { { "moved", 137, 91, false }, { "moved again", 25, 208, false },
        { "events dispatched in between", 64, 70, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moved on the server, its events left waiting: only the server knows where the window is now.
        const gui_point before = serverOrigin();
        XMoveWindow(display, topWindow, c.x, c.y);
        XSync(display, False);
        for (int tries = 0; tries < 200 && serverOrigin() == before; ++tries)
            g_usleep(5000);
        ASSERT_NE(serverOrigin(), before);
        read();
        if (c.dispatched)
            gui_backend::get()->dispatch_pending();
        // The mouse's query answered the ask, unless events came between: then the server is asked.
        unsigned long next = XNextRequest(display);
        ASSERT_TRUE(native.get_screen_position(position));
        EXPECT_EQ(XNextRequest(display) != next, c.dispatched);
        EXPECT_EQ(position, serverOrigin());
        // A second ask after one read asks the server.
        next = XNextRequest(display);
        ASSERT_TRUE(native.get_screen_position(position));
        EXPECT_NE(XNextRequest(display), next);
        EXPECT_EQ(position, serverOrigin());
    }
    // The window goes: the mouse's query no longer names it (the server would answer a destroyed window with an
    // error, which ends the process) and still reads the pointer.
    window->remove_child(canvas.get());
    canvas.reset();
    window.reset();
    Settle();
    EXPECT_EQ(Platform::OriginWindow(), 0ul);
    read();
}
