// Helpers of the stream tests: a scratch folder, whole-file access, Python as an independent oracle,
// and log assertions with the captured log in the failure message.
#pragma once

#include "Base/LogCapture.h"
#include "Base/String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace StreamTest {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-stream-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        // A death test's child ends through quick_exit, past every destructor: its folders go then.
        static const bool removedAtQuickExit = std::at_quick_exit(RemoveLive) == 0;
        (void)removedAtQuickExit;
        Live().push_back(m_path);
    }
    ~TempFolder()
    {
        std::filesystem::remove_all(m_path);
        std::erase(Live(), m_path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    static std::vector<std::string>& Live()
    {
        static std::vector<std::string> folders;
        return folders;
    }
    static void RemoveLive()
    {
        std::error_code ignored;
        for (const std::string& folder : Live())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string m_path;
};

inline void WriteFile(const std::string& path, const String& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline String ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs a Python snippet with the given arguments (sys.argv[1:]); returns its exit status.
inline int RunPython(const std::string& code, const std::vector<std::string>& arguments = {})
{
    std::string command = "python3 -c '" + code + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    return std::system(command.c_str());
}

// Bytes that compress somewhat but not trivially, the same on every run.
inline String SampleBytes(size_t count)
{
    String bytes(count, '\0');
    uint32_t state = 12345;
    for (size_t index = 0; index < count; ++index) {
        state = state * 1103515245u + 12345u;
        bytes[index] = static_cast<char>((state >> 16) % 23 + 'a');
    }
    return bytes;
}

inline ::testing::AssertionResult Logged(const QEN::LogCapture& capture, QEN::LogLevel level, const String& text)
{
    if (capture.Contains(level, text))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not logged at level " << static_cast<int>(level) << ": \"" << text
                                         << "\"\nlog:\n"
                                         << capture.Text();
}

} // namespace StreamTest
