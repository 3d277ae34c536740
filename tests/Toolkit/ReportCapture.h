// Captures what the toolkit reports on the standard error stream while a block runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ToolkitTest {

// The lines written to the error stream by fn, without their line ends.
template <typename Fn> std::vector<std::string> ReportedLines(Fn&& fn)
{
    testing::internal::CaptureStderr();
    fn();
    std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace ToolkitTest
