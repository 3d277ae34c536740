/*
 * Runs the player on a second thread while the calling thread waits for a log line, finds the
 * player's process and acts on it. The run's start hook hands the project folder across through a
 * promise, and that folder identifies the process in /proc.
 */
#include "e2e/SignalledRun.h"

#include "e2e/Display.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace QENTest {

namespace fs = std::filesystem;

// Scans at least once, even with zero seconds, and returns 0 when time runs out. The folder must
// be spelled as the kernel resolves it, since the paths are compared as text.
int PlayerProcessIn(const std::string& folder, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            std::error_code inner;
            // An unreadable link gives an empty path, so a process that has just ended simply does
            // not match.
            if (fs::read_symlink(entry.path() / "cwd", inner) == fs::path(folder)
                && fs::read_symlink(entry.path() / "exe", inner).filename() == "qen")
                return std::stoi(entry.path().filename().string());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

SignalledRun RunAndAct(QenRunOptions options, const std::string& readyLine,
    const std::function<bool(int pid, const std::function<std::string()>& log)>& act)
{
    const LiveLog log(options);
    // Shared because std::function needs a copyable callable, and a promise can only be moved.
    auto folder = std::make_shared<std::promise<std::string>>();
    std::future<std::string> started = folder->get_future();
    options.started = [inner = options.started, folder](const std::string& path) {
        inner(path);
        folder->set_value(path);
    };
    std::future<QenResult> run = std::async(std::launch::async, [options] { return RunQen(options); });
    SignalledRun outcome;
    if (started.wait_for(std::chrono::seconds(120)) == std::future_status::ready && log.WaitFor(readyLine, 60)) {
        if (const int pid = PlayerProcessIn(started.get(), 30))
            outcome.ready = act(pid, [&log] { return log.Text(); });
    }
    // Blocks until the run ends, even if the action was never reached.
    outcome.result = run.get();
    return outcome;
}

SignalledRun RunAndSignal(QenRunOptions options, const std::string& readyLine, int signal)
{
    return RunAndAct(options, readyLine, [signal](int pid, const auto&) { return kill(pid, signal) == 0; });
}

std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    // "a\nb\r\n" is cut to "a\nb", which gives "b".
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    const size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

} // namespace QENTest
