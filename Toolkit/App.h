// The toolkit's application object: the idle event, the current skin and the error sink.
#pragma once

#include "Toolkit/Object.h"
#include "Toolkit/Theme.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Toolkit {

class gui_app : public gui_object {
public:
    // Made on the first call; lives until the process ends.
    static gui_app& instance();

    // Starts the native back-end; the calling thread becomes the user-interface thread. False when no display can be
    // opened.
    static bool init(int argc, char** argv);
    // True on the user-interface thread, and on any thread before init.
    static bool is_ui_thread();
    // Runs the call on the user-interface thread from its loop; safe from any thread. Without a back-end that posts
    // the call is dropped.
    static void post(std::function<void()> call);
    // The screen's vertical resolution in dots per inch; 0 when unknown.
    static int32_t get_screen_dpi();
    // Counts the size allocations of native widgets: a native window may have been resized (and a drawable on it
    // given new buffers) only when the count has moved.
    static uint64_t get_allocation_count();
    static void count_allocation();

    // Raises the idle event on the application object; the message loop calls it when the queue is empty.
    static void on_idle();

    // The main loop: dispatches what the system has pending without waiting, and raises the idle
    // event whenever nothing is; returns once quit was asked for and nothing is pending any more.
    static void run();
    // One pass: everything pending, then one idle event unless quit was asked for.
    static void process_events();
    // Ends the loops; the request stays for the rest of the process.
    static void quit();
    static bool is_quitting();

    gui_theme get_theme() const { return m_theme; }

    // Writes the text and a line end to the standard error stream; toolkit failures never throw.
    static void report_error(const std::string& text);
    // printf-style; the output is cut at 1023 bytes.
    static void report_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The system's key state for a toolkit key code.
    static bool is_key_down(uint16_t key);
    // The system's wheel-scroll line count; 1 when it cannot be had.
    static int32_t get_wheel_lines();

private:
    gui_app();

    gui_theme m_theme;
};

} // namespace Toolkit
