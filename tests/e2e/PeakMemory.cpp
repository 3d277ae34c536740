/*
 * Samples a process's memory high-water mark on a background thread: Watch starts the search and
 * polling, and Wait joins that thread before reading m_peak, so the field needs no lock.
 */
#include "e2e/PeakMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace QENTest {

namespace fs = std::filesystem;

void PeakMemory::Watch(const std::string& folder)
{
    m_thread = std::thread([this, folder] { Run(folder); });
}

int64_t PeakMemory::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_peak;
}

void PeakMemory::Run(const std::string& folder)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string pid;
    while (pid.empty() && std::chrono::steady_clock::now() < end) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            std::error_code inner;
            // The kernel gives cwd as a resolved absolute path, so the folder must be spelled that
            // way to match.
            if (fs::read_symlink(entry.path() / "cwd", inner) == fs::path(folder)
                && fs::read_symlink(entry.path() / "exe", inner).filename() == "qen") {
                pid = entry.path().filename().string();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Skipped when the search ran out of time, which leaves the peak at 0.
    while (!pid.empty()) {
        std::ifstream status("/proc/" + pid + "/status");
        if (!status)
            return;
        std::string line;
        // atoll skips the padding and stops at the unit: "VmHWM:   2048 kB" gives 2048.
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                m_peak = std::max<int64_t>(m_peak, std::atoll(line.c_str() + 6));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace QENTest
