// The toolkit's accessibility bridge and the session bus: without a bus the player starts without the bridge, which
// would otherwise fork the player to run dbus-launch for the display; with a bus, or the user's own choice, it stays.
// A dbus-launch of the test's own, first on the path, notes every start.
#include "TempFolder.h"
#include "e2e/Display.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace QENTest;

namespace {

struct BridgeCase {
    const char* name;
    const char* sessionBus; // DBUS_SESSION_BUS_ADDRESS; empty: none
    bool busSocket; // a "bus" socket in the runtime folder
    const char* userChoice; // NO_AT_BRIDGE as the user set it; empty: none
    const char* seen; // NO_AT_BRIDGE as the running project sees it
    bool launcherRuns; // whether the bridge went looking for a bus with dbus-launch
};

// A socket file that refuses connections: bound, never listening.
bool MakeRefusingSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        close(fd);
        return false;
    }
    path.copy(address.sun_path, path.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

} // namespace

TEST(AccessibilityBridge, IsLeftOutOnlyWhenNoSessionBusCanBeFound)
{
    const BridgeCase cases[] = {
        { "no bus anywhere", "", false, "", "1", false },
        { "a bus socket in the runtime folder", "", true, "", "none", false },
        { "a bus named in the environment", "unix:path=/nonexistent/qen-test-bus", false, "", "none", false },
        { "the user's own choice", "", false, "0", "0", true },
    };
    for (const BridgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        const std::string bin = folder.File("bin");
        const std::string runtime = folder.File("runtime");
        const std::string marker = folder.File("launched");
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        {
            std::ofstream launcher(bin + "/dbus-launch");
            launcher << "#!/bin/sh\necho \"$@\" >> '" << marker << "'\nexit 1\n";
        }
        std::filesystem::permissions(bin + "/dbus-launch",
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                | std::filesystem::perms::others_read);
        if (c.busSocket)
            ASSERT_TRUE(MakeRefusingSocket(runtime + "/bus"));

        QenRunOptions options = GuiRunOptions();
        const char* path = std::getenv("PATH");
        options.environment["PATH"] = bin + ":" + (path ? path : "/usr/bin:/bin");
        options.environment["XDG_RUNTIME_DIR"] = runtime;
        options.environment["DBUS_SESSION_BUS_ADDRESS"] = c.sessionBus;
        options.environment["AT_SPI_BUS_ADDRESS"] = "";
        options.environment["NO_AT_BRIDGE"] = c.userChoice;
        options.files["project.xml"]
            = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
              "</Plugins><Plugins Plugin=\"GUI\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" "
              "Name=\"Start\"><Script Code=\""
            + XmlAttribute(Say("'bridge setting: ' .. (os.getenv('NO_AT_BRIDGE') or 'none')") + "\nRoot.Quit()")
            + "\"/></Children></API></Root>";
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log;
        EXPECT_NE(result.log.find(std::string("bridge setting: ") + c.seen), std::string::npos) << result.log;
        EXPECT_EQ(std::filesystem::exists(marker), c.launcherRuns) << ReadFileBytes(marker);
    }
}
