// Linked into every test program: the program runs with a home folder of its own. HOME points into a temporary folder
// made before main and removed when the program ends, and the XDG folders, which would lead elsewhere, are unset, so
// that nothing a test or a library it drives keeps in the home (the application's data folder, settings, caches,
// logs) reaches the user's. Mesa's shader cache stays in the program's own folder, so that later runs find their
// shaders compiled.
#include "TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

class OwnHome {
public:
    OwnHome()
    {
        // A death test's child started afresh takes the home of the program that started it, which removes it.
        const char* inherited = std::getenv("QEN_TEST_HOME");
        const char* home = std::getenv("HOME");
        if (inherited && home && std::string(inherited) == home)
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-home-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_path = pattern;
        setenv("HOME", m_path.c_str(), 1);
        setenv("QEN_TEST_HOME", m_path.c_str(), 1);
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            unsetenv(name);
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
    }
    ~OwnHome()
    {
        // Only the process that made it: a forked child ends while its parent still runs.
        std::error_code ignored;
        if (!m_path.empty() && getpid() == m_owner)
            std::filesystem::remove_all(m_path, ignored);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

private:
    std::string m_path;
    pid_t m_owner = getpid();
};

const OwnHome g_ownHome;

} // namespace
