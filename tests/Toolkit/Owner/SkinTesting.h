// Owner-drawn widgets over the recording back-end, painted on an image surface. System colour i reads as
// (i, 0, 0, 255), so every default colour names its source. Built with QEN_SKIN_TESTS_OVER_GTK the same
// tests run with the GTK back-end under the widgets, with its own system colours.
#pragma once

#include "Toolkit/App.h"
#include "Toolkit/FakeBackend.h"
#include "Toolkit/Painter.h"
#include "Toolkit/SurfacePixels.h"
#include "Toolkit/Widget.h"

#ifdef QEN_SKIN_TESTS_OVER_GTK
#include "Toolkit/Gtk/GtkBackend.h"
#endif

#include <cairo.h>
#include <gtest/gtest.h>

// For a test that reads or sets what only the recording back-end has.
#ifdef QEN_SKIN_TESTS_OVER_GTK
#define QEN_RECORDING_BACKEND_ONLY() GTEST_SKIP() << "reads the recording back-end"
#else
#define QEN_RECORDING_BACKEND_ONLY() static_cast<void>(0)
#endif

namespace ToolkitTest {

using namespace Toolkit;

constexpr gui_color kBlack { 0, 0, 0, 255 };

// The system colour of an index as the back-end under test gives it.
#ifdef QEN_SKIN_TESTS_OVER_GTK
inline gui_color System(int index)
{
    return gui_color::from_system(index);
}
#else
constexpr gui_color System(int index)
{
    return { uint8_t(index), 0, 0, 255 };
}
#endif

class SkinTest : public testing::Test {
protected:
    SkinTest()
    {
#ifdef QEN_SKIN_TESTS_OVER_GTK
        // In place of the recording back-end, which stays only for the tests that read it.
        gui_backend::set(gui_gtk_backend::start());
#endif
        // The theme is made with the application object, from the first back-end's colours.
        gui_app::instance();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 120);
        cr = cairo_create(surface);
    }
    ~SkinTest() override
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    void SetUp() override
    {
        if (!gui_backend::get())
            GTEST_SKIP() << "no display";
    }

    // Raises one paint on the surface, which draws into the image from (0, 0).
    void Paint(gui_widget* target, gui_size size)
    {
        target->set_current_size(size);
        gui_paint_event event;
        event.sender = target;
        event.device_context = cr;
        event.update_area = { 0, 0, size.width, size.height };
        gui_object::raise_event(event, gui_slot::on_paint);
    }

    // A painter with a look on the image, for drawing pieces directly.
    gui_paint_event& Event()
    {
        m_event.device_context = cr;
        return m_event;
    }

    gui_color Pixel(int x, int y)
    {
        return SurfacePixel(surface, x, y);
    }
    int Count(const gui_rect& area, gui_color color)
    {
        return SurfaceCount(surface, area, color);
    }
    // Whether any pixel of the area has the colour.
    bool Any(const gui_rect& area, gui_color color)
    {
        return Count(area, color) > 0;
    }

    static void Mouse(gui_widget* target, gui_slot slot, int x = 1, int y = 1, int button = 1)
    {
        gui_mouse_event record;
        record.sender = target;
        record.position = { x, y };
        record.button = button;
        gui_object::raise_event(record, slot);
    }
    static bool Key(gui_widget* target, gui_slot slot, uint16_t key, int32_t modifiers = 0)
    {
        gui_key_event record;
        record.sender = target;
        record.key = key;
        record.modifiers = modifiers;
        return gui_object::raise_event(record, slot);
    }
    static void Char(gui_widget* target, uint16_t character)
    {
        gui_char_event record;
        record.sender = target;
        record.character = character;
        gui_object::raise_event(record, gui_slot::on_char);
    }

    Testing::FakeBackend backend;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

private:
    gui_paint_event m_event;
};

// Counts the events it receives on a front, by kind.
class EventCounter : public gui_event_handler {
public:
    void on_click(gui_mouse_event&, void*) override { ++clicks; }
    void on_toggle(gui_event&, void*) override { ++toggles; }
    void on_change(gui_event&, void*) override { ++changes; }
    void on_select(gui_event&, void*) override { ++selects; }
    void on_key_up(gui_key_event&, void*) override { ++keyUps; }
    void on_modifier_key(gui_key_event&, void*) override { ++modifiers; }
    void on_wheel(gui_wheel_event&, void*) override { ++wheels; }
    void on_mouse_down(gui_mouse_event& e, void*) override
    {
        ++downs;
        if (handleDowns)
            e.set_handled();
    }

    int clicks = 0;
    int toggles = 0;
    int changes = 0;
    int selects = 0;
    int keyUps = 0;
    int modifiers = 0;
    int wheels = 0;
    int downs = 0;
    bool handleDowns = false;
};

} // namespace ToolkitTest
