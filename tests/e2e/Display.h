// What the end-to-end tests of windows need from the test display: finding a window, its place, clicks through
// xdotool, and pictures read back through ImageMagick.
#pragma once

#include "e2e/QenRun.h"

#include <string>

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
