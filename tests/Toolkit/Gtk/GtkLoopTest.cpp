// The main loop over the GLib context: idle order, quit and the events queued behind it. Quitting is final
// for the process, so these tests have a binary of their own.
#include "Toolkit/App.h"
#include "Toolkit/Gtk/GtkSupport.h"

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

class CountingIdle : public gui_event_handler {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void(int)> onIdle;
    int idles = 0;
    void on_idle(gui_event&, void*) override
    {
        ++idles;
        log->push_back("idle");
        if (onIdle)
            onIdle(idles);
    }
};

} // namespace

TEST(GtkLoop, ProcessEventsDispatchesEverythingPendingThenOneIdle)
{
    QEN_START_GTK();
    gui_gtk_backend* backend = gui_gtk_backend::start();
    std::vector<std::string> log;
    CountingIdle idle;
    idle.log = &log;
    gui_app::instance().connect(&idle, nullptr);
    backend->post([&] { log.push_back("a"); });
    backend->post([&] {
        log.push_back("b");
        // Posted while dispatching: still part of the same pass.
        backend->post([&] { log.push_back("c"); });
    });
    gui_app::process_events();
    gui_app::instance().disconnect(&idle, nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b", "c", "idle" }));
}

TEST(GtkLoop, RunRaisesIdleWhenQueueIsEmptyAndDrainsEventsQueuedBehindQuit)
{
    QEN_START_GTK();
    gui_gtk_backend* backend = gui_gtk_backend::start();
    std::vector<std::string> log;
    CountingIdle idle;
    idle.log = &log;
    idle.onIdle = [&](int count) {
        if (count == 1) {
            backend->post([&] { log.push_back("first"); });
        } else if (count == 2) {
            backend->post([&] {
                log.push_back("quit");
                gui_app::quit();
            });
            backend->post([&] { log.push_back("after quit"); });
        }
    };
    gui_app::instance().connect(&idle, nullptr);
    gui_app::run();
    EXPECT_EQ(log, (std::vector<std::string> { "idle", "first", "idle", "quit", "after quit" }));
    EXPECT_TRUE(gui_app::is_quitting());

    // After quit a pass still dispatches but raises no idle event.
    log.clear();
    backend->post([&] { log.push_back("late"); });
    gui_app::process_events();
    gui_app::instance().disconnect(&idle, nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "late" }));
}

TEST(GtkLoop, QuitFromIdleStillDispatchesWhatIdlePostedAndRaisesNoMoreIdle)
{
    QEN_START_GTK();
    gui_gtk_backend* backend = gui_gtk_backend::start();
    std::vector<std::string> log;
    CountingIdle idle;
    idle.log = &log;
    idle.onIdle = [&](int) {
        backend->post([&] { log.push_back("posted"); });
        gui_app::quit();
    };
    gui_app::instance().connect(&idle, nullptr);
    gui_app::run();
    gui_app::instance().disconnect(&idle, nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "idle", "posted" }));
}
