// What the end-to-end tests of windows need from the test display: finding a window, its place, clicks through
// xdotool, and pictures read back through ImageMagick.
#pragma once

#include "e2e/QenRun.h"

#include <memory>
#include <string>
#include <vector>

namespace QENTest {

// The display, xdotool, xwininfo and ImageMagick's import are all there.
bool HaveDisplayTools();

// Run options for a player that holds the toolkit: the system libraries' caches are not counted as leaks.
QenRunOptions GuiRunOptions();

// The visible window of exactly that title, waited for up to the time given; empty when it never shows.
std::string WaitForWindow(const std::string& title, int seconds);

struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
};
// The window's place on the screen and its size, as xwininfo gives them.
WindowBox WindowGeometry(const std::string& id);

// Waits until the window is viewable and its place and size stay the same over a few reads, so that clicks relative
// to it land where they are meant; the last geometry read, also when the time ran out.
WindowBox WaitForSteadyGeometry(const std::string& id, int seconds);

// The viewable windows at the top of the display (those of the player and its menus among them).
std::vector<std::string> ViewableWindows();
// Waits for a viewable top window that is none of the given ones, a menu or pop-up; empty when none shows in time.
// Given a window, only one of the same process counts (not one of another program on the display).
std::string WaitForNewWindow(
    const std::vector<std::string>& besides, int seconds, const std::string& sameProcessAs = {});
// Waits until the window is no longer viewable (or gone); false when it still shows after the time.
bool WaitUntilHidden(const std::string& id, int seconds);

// The log of a player run while it runs: the options tell the watcher the run's folder when qen starts.
class LiveLog {
public:
    // Sets the options' started hook; the options must be used for a single run.
    explicit LiveLog(QenRunOptions& options);
    // What the newest log file holds so far; empty before qen opened one.
    std::string Text() const;
    // How often the text occurs in the log so far.
    size_t Count(const std::string& text) const;
    // Waits until the log holds the text at least that often; false when it does not in time.
    bool WaitFor(const std::string& text, int seconds, size_t count = 1) const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// Moves the pointer to the place on the screen and clicks there once the window is the one under the pointer: a
// window of another program over it is first put below it. False, without a click, when that does not happen in
// time.
bool ClickOn(const std::string& id, int x, int y, int button = 1);

// Runs xdotool with the arguments, then leaves the player time to answer.
void Xdo(const std::string& arguments, int settleMilliseconds = 300);
void ClickAt(int x, int y, int button = 1, int settleMilliseconds = 300);

struct Pixels {
    int width = 0;
    int height = 0;
    std::string rgb;
    const unsigned char* At(int x, int y) const
    {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
    }
};
// The picture through ImageMagick as 8-bit RGB.
bool ReadPicture(const std::string& png, Pixels& pixels);

} // namespace QENTest
