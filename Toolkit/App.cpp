// The application object and the toolkit's error sink.
#include "Toolkit/App.h"

#include "Toolkit/Backend.h"
#include "Toolkit/Gtk/GtkBackend.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace Toolkit {

// The connection table is touched first so that it is made before, and so destroyed after, the
// application object, whose destructor still drops its connections at exit.
gui_app::gui_app()
{
    find_connections(this);
}

gui_app& gui_app::instance()
{
    static gui_app app;
    return app;
}

namespace {

std::atomic<bool> g_uiThreadKnown = false;
std::thread::id g_uiThread;

} // namespace

bool gui_app::init(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    // The GTK back-end reads its own options from the environment (DISPLAY); the player's arguments are its own.
    if (!gui_gtk_backend::start())
        return false;
    if (!g_uiThreadKnown) {
        g_uiThread = std::this_thread::get_id();
        g_uiThreadKnown = true;
    }
    return true;
}

bool gui_app::is_ui_thread()
{
    return !g_uiThreadKnown || std::this_thread::get_id() == g_uiThread;
}

void gui_app::post(std::function<void()> call)
{
    if (gui_backend* backend = gui_backend::get())
        backend->post(std::move(call));
}

int32_t gui_app::get_screen_dpi()
{
    gui_backend* backend = gui_backend::get();
    return backend ? backend->get_screen_dpi() : 0;
}

namespace {
uint64_t g_allocations = 0;
}

uint64_t gui_app::get_allocation_count()
{
    return g_allocations;
}

void gui_app::count_allocation()
{
    ++g_allocations;
}

void gui_app::on_idle()
{
    gui_event record(&instance());
    raise_event(record, gui_slot::on_idle);
}

namespace {

bool gQuit = false;

// Dispatches until the system has nothing pending.
void dispatch_all()
{
    gui_backend* backend = gui_backend::get();
    if (!backend)
        return;
    while (backend->dispatch_pending()) { }
}

} // namespace

void gui_app::run()
{
    for (;;) {
        dispatch_all();
        if (gQuit)
            return;
        on_idle();
        if (gQuit) {
            // Events queued behind the quit request still go out before the loop ends.
            dispatch_all();
            return;
        }
    }
}

void gui_app::process_events()
{
    dispatch_all();
    if (!gQuit)
        on_idle();
}

void gui_app::quit()
{
    gQuit = true;
}

bool gui_app::is_quitting()
{
    return gQuit;
}

void gui_app::report_error(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void gui_app::report_errorf(const char* format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    report_error(buffer);
}

bool gui_app::is_key_down(uint16_t key)
{
    gui_backend* backend = gui_backend::get();
    return backend && backend->is_key_down(key);
}

int32_t gui_app::get_wheel_lines()
{
    gui_backend* backend = gui_backend::get();
    int32_t lines = backend ? backend->get_wheel_lines() : 0;
    return lines > 0 ? lines : 1;
}

} // namespace Toolkit
