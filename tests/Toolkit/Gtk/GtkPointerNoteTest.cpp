// A pointer position noted for the next cursor read is dropped whenever the loop may dispatch events: by the
// loop's own step and by every event dispatched, in nested loops too.
#include "Platform/Cursor.h"
#include "Toolkit/Backend.h"
#include "Toolkit/Gtk/GtkSupport.h"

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
    enum class Way { None, Step, Event };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = { { "kept", Way::None }, { "loop step", Way::Step }, { "nested event", Way::Event } };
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
        EXPECT_EQ(read.x, c.way == Way::None ? 7 : 200);
        EXPECT_EQ(read.y, c.way == Way::None ? 9 : 100);
    }
}
