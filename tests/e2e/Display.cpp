#include "e2e/Display.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace QENTest {

bool HaveDisplayTools()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display && !RunCommand("command -v xdotool").empty()
        && !RunCommand("command -v xwininfo").empty() && !RunCommand("command -v import").empty();
}

QenRunOptions GuiRunOptions()
{
    QenRunOptions options;
    options.environment["LSAN_OPTIONS"] = "suppressions=" + SourcePath("tests/e2e/gtk-leaks.supp");
    return options;
}

std::string WaitForWindow(const std::string& title, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string id = RunCommand("xdotool search --onlyvisible --name '^" + title + "$'");
        if (!id.empty())
            return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

WindowBox WindowGeometry(const std::string& id)
{
    WindowBox box;
    std::istringstream info(RunCommand("xwininfo -id " + id));
    for (std::string line; std::getline(info, line);) {
        std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &box.x);
        std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &box.y);
        std::sscanf(line.c_str(), "  Width: %d", &box.width);
        std::sscanf(line.c_str(), "  Height: %d", &box.height);
    }
    return box;
}

void Xdo(const std::string& arguments, int settleMilliseconds)
{
    RunCommand("xdotool " + arguments);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMilliseconds));
}

void ClickAt(int x, int y, int button, int settleMilliseconds)
{
    Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y), settleMilliseconds);
    Xdo("click " + std::to_string(button), settleMilliseconds);
}

bool ReadPicture(const std::string& png, Pixels& pixels)
{
    const std::string ppm = RunCommand("convert '" + png + "' -depth 8 ppm:-");
    std::istringstream header(ppm);
    std::string magic;
    int maximum = 0;
    header >> magic >> pixels.width >> pixels.height >> maximum;
    if (magic != "P6" || maximum != 255)
        return false;
    pixels.rgb = ppm.substr(size_t(header.tellg()) + 1);
    return pixels.rgb.size() == size_t(pixels.width) * size_t(pixels.height) * 3;
}

} // namespace QENTest
