// The environment of a child program with a home folder of its own: what it keeps there (settings, caches, logs)
// stays out of the user's home.
#pragma once

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace QENTest {

class HomeEnvironment {
public:
    // This process's environment with HOME set to the folder and the XDG folders, which would lead elsewhere, left out.
    explicit HomeEnvironment(const std::string& home)
    {
        m_variables.push_back("HOME=" + home);
        for (char** entry = environ; *entry; ++entry) {
            const bool replaced = std::strncmp(*entry, "HOME=", 5) == 0
                || std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) == 0 || std::strncmp(*entry, "XDG_CACHE_HOME=", 15) == 0
                || std::strncmp(*entry, "XDG_DATA_HOME=", 14) == 0 || std::strncmp(*entry, "XDG_STATE_HOME=", 15) == 0;
            if (!replaced)
                m_variables.push_back(*entry);
        }
        for (std::string& variable : m_variables)
            m_pointers.push_back(variable.data());
        m_pointers.push_back(nullptr);
    }
    HomeEnvironment(const HomeEnvironment&) = delete;
    HomeEnvironment& operator=(const HomeEnvironment&) = delete;

    // For posix_spawn and exec: valid while this object lives.
    char** Get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_variables;
    std::vector<char*> m_pointers;
};

} // namespace QENTest
