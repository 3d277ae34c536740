/*
 * Drives and observes windows by running command-line X tools and parsing the text they print, and
 * follows a player's log while it is still being written. Nearly all waiting goes through one
 * polling helper, which is handed a condition that takes a fresh reading each time. Window ids
 * travel as the strings the tools print and are passed back into later commands. The log watcher
 * learns its folder from a hook placed in the run options, so it must be built before those
 * options start a run.
 */
#include "e2e/Display.h"
#include "PointerMove.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

namespace QENTest {

bool HaveDisplayTools()
{
    const char* display = std::getenv("DISPLAY");
    // The shell's "command -v" prints something only for a command it finds, so empty output means
    // a missing tool. An empty DISPLAY counts as no display.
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
        // The title lands inside a regular expression anchored at both ends: "Main" does not match
        // "Main 2", and pattern characters in a title keep their special meaning.
        const std::string id = RunCommand("xdotool search --onlyvisible --name '^" + title + "$'");
        if (!id.empty())
            return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

WindowBox WindowGeometry(const std::string& id)
{
    // A line that does not match a format leaves its field alone, so every line can be tried
    // against all four. A window that is gone yields zeros.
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

namespace {

// Polls the condition every 50 ms until it holds or the time is over; the last result.
template <typename Condition> bool PollUntil(int seconds, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        // The condition is tested once more after the deadline, so a change during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool IsViewable(const std::string& id)
{
    return RunCommand("xwininfo -id " + id).find("Map State: IsViewable") != std::string::npos;
}

} // namespace

WindowBox WaitForSteadyGeometry(const std::string& id, int seconds)
{
    // A place counts as final once five reads 50 ms apart agree.
    WindowBox last;
    int same = 0;
    PollUntil(seconds, [&] {
        const WindowBox box = WindowGeometry(id);
        const bool unchanged = box.x == last.x && box.y == last.y && box.width == last.width
            && box.height == last.height && box.width > 1 && box.height > 1;
        // A changed or unviewable reading starts the count again. The first reading of a new place
        // gives 0 and the next four agreeing ones give 4, which makes five.
        same = unchanged && IsViewable(id) ? same + 1 : 0;
        last = box;
        return same >= 4;
    });
    return last;
}

std::vector<std::string> ViewableWindows()
{
    std::vector<std::string> ids;
    std::istringstream lines(RunCommand("xdotool search --onlyvisible --maxdepth 1 --name '.*'"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            ids.push_back(line);
    }
    return ids;
}

std::string WaitForNewWindow(const std::vector<std::string>& besides, int seconds, const std::string& sameProcessAs)
{
    // Without a process id to compare, whichever new window comes first is accepted.
    const std::string process
        = sameProcessAs.empty() ? std::string() : RunCommand("xdotool getwindowpid " + sameProcessAs);
    std::string found;
    PollUntil(seconds, [&] {
        for (const std::string& id : ViewableWindows()) {
            if (std::find(besides.begin(), besides.end(), id) != besides.end())
                continue;
            if (process.empty() || RunCommand("xdotool getwindowpid " + id) == process) {
                found = id;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool WaitUntilHidden(const std::string& id, int seconds)
{
    return PollUntil(seconds, [&] { return !IsViewable(id); });
}

// Shared by the watcher and the hook, so it outlives whichever goes first; the mutex guards the
// folder between them.
struct LiveLog::Shared {
    std::mutex mutex;
    std::string folder;
};

LiveLog::LiveLog(QenRunOptions& options)
    : m_shared(std::make_shared<Shared>())
{
    options.started = [shared = m_shared](const std::string& folder) {
        std::lock_guard lock(shared->mutex);
        shared->folder = folder;
    };
}

std::string LiveLog::Text() const
{
    std::string folder;
    {
        // The lock covers only the copy, so the hook never waits for file reading.
        std::lock_guard lock(m_shared->mutex);
        folder = m_shared->folder;
    }
    if (folder.empty())
        return {};
    std::error_code failed;
    std::filesystem::path newest;
    // With the error code, a Logs folder that does not exist yet gives an empty loop instead of an
    // exception. The greatest file name counts as the newest.
    for (const auto& item : std::filesystem::directory_iterator(folder + "/Logs", failed)) {
        if (newest.empty() || item.path().filename() > newest.filename())
            newest = item.path();
    }
    return newest.empty() ? std::string() : ReadFileBytes(newest);
}

size_t LiveLog::Count(const std::string& text) const
{
    const std::string log = Text();
    size_t count = 0;
    // Matches do not overlap: "aa" occurs twice in "aaaa". The text must not be empty, as the
    // search advances by its length.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

bool LiveLog::WaitFor(const std::string& text, int seconds, size_t count) const
{
    return PollUntil(seconds, [&] { return Count(text) >= count; });
}

namespace {

// Whether a viewable window above the given one at the top of the display holds the point. The server lists the
// windows from the top down, each with its size and then its place on the screen ("... 300x160+0+0  +0+0").
bool CoveredAt(const std::string& id, int x, int y)
{
    // Base 0 accepts both decimal and 0x ids, so the comparison with the listing's hexadecimal ids
    // is by number.
    const unsigned long wanted = std::stoul(id, nullptr, 0);
    std::istringstream lines(RunCommand("xwininfo -root -children"));
    for (std::string line; std::getline(lines, line);) {
        unsigned long window = 0;
        if (std::sscanf(line.c_str(), " 0x%lx", &window) != 1)
            continue;
        if (window == wanted)
            return false;
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        int width = 0;
        int height = 0;
        // Fields are taken from the end because a window's name may itself contain spaces.
        if (tokens.size() < 3 || std::sscanf(tokens[tokens.size() - 2].c_str(), "%dx%d", &width, &height) != 2)
            continue;
        const std::string& place = tokens.back();
        // The search starts past the leading plus: in "+20+35" the second one is at 3, giving left
        // 20 and top 35.
        const size_t second = place.find('+', 1);
        if (place.empty() || place[0] != '+' || second == std::string::npos)
            continue;
        const int left = std::atoi(place.c_str() + 1);
        const int top = std::atoi(place.c_str() + second + 1);
        if (x >= left && x < left + width && y >= top && y < top + height && IsViewable(std::to_string(window)))
            return true;
    }
    return false;
}

} // namespace

bool ClickOn(const std::string& id, int x, int y, int button)
{
    // The pointer goes first, since the later click carries no position and lands wherever the
    // pointer is.
    RunCommand("xdotool " + QENTest::PointerMoveArguments(x, y));
    const bool ours = PollUntil(10, [&] {
        if (!CoveredAt(id, x, y))
            return true;
        RunCommand("xdotool windowraise " + id);
        return false;
    });
    if (ours)
        RunCommand("xdotool click " + std::to_string(button));
    return ours;
}

void Xdo(const std::string& arguments, int settleMilliseconds)
{
    RunCommand("xdotool " + arguments);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMilliseconds));
}

void ClickAt(int x, int y, int button, int settleMilliseconds)
{
    // Unlike ClickOn, nothing checks which window lies under the point, and the settling time
    // passes twice.
    Xdo(QENTest::PointerMoveArguments(x, y), settleMilliseconds);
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
    // One whitespace byte separates the maximum from the pixels. For a 160 by 100 picture with the
    // header "P6\n160 100\n255\n", reading stops at 14, pixels start at 15 and 48000 bytes must
    // follow.
    pixels.rgb = ppm.substr(size_t(header.tellg()) + 1);
    return pixels.rgb.size() == size_t(pixels.width) * size_t(pixels.height) * 3;
}

} // namespace QENTest
