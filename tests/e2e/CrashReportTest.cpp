// A fault in the player ends the run with its report whatever the fault held: a fault raised inside the allocator,
// with the allocator's lock held, still writes the stack, the memory line and the exception to the log and exits
// with code 1 (a crash handler that allocated would wait forever on that lock).
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace QENTest;

namespace {

std::string CrashProject(const std::string& start)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
           "<Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

TEST(CrashReport, AFaultInsideTheAllocatorStillReportsItsStackAndExitsWithOne)
{
    const struct {
        const char* name;
        const char* holdsLock;
    } cases[] = {
        { "with the allocator's lock held", "1" },
        { "with the lock free", "0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QenRunOptions options;
        // The buffer of the repeated text is one allocation of exactly the count's size.
        options.files["project.xml"] = CrashProject(Say("'before the fault'") + " local text = string.rep('x', "
            + std::to_string(0x0BAD0000 + 100) + ") " + Say("'after the fault'"));
        options.files["API/plugins.xml"]
            = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
        options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
        options.environment["LD_PRELOAD"] = QENTest::BuildPath(QEN_MALLOC_FAULT_LIBRARY_IN_BUILD);
        options.environment["QEN_TEST_FAULT_HOLDS_LOCK"] = c.holdsLock;
        // A handler that waited on the lock would be killed here, with no exit code of its own.
        options.timeoutSeconds = 60;
        const QenResult result = RunQen(options);
        EXPECT_EQ(result.exitCode, 1) << result.err << result.log;
        EXPECT_NE(result.err.find("Engine [Fatal] Exception occurred: 3221225477\n"), std::string::npos) << result.err;
        EXPECT_EQ(MissingInOrder(result.log,
                      { "App [Info] before the fault", "Engine [Verbose] 0x",
                          "Engine [Trace] Memory usage: ", "Engine [Fatal] Exception occurred: 3221225477\n" }),
            "")
            << result.log;
        EXPECT_EQ(result.log.find("after the fault"), std::string::npos) << result.log;
        // The first frame is the faulting function in the preloaded library; the Lua allocation and the player's
        // own frames follow, each on a frame line.
        const std::regex firstFrame(
            "Engine \\[Verbose\\] 0x[0-9a-f]+ \\(libqen_malloc_fault\\.so\\): [^\n]*FaultIfAsked");
        EXPECT_TRUE(std::regex_search(result.log, firstFrame)) << result.log;
        // The player's own frames are named from its symbols wherever the loader put it: main is among them.
        EXPECT_TRUE(std::regex_search(result.log, std::regex("\n0x[0-9a-f]+ \\(qen\\): main\n"))) << result.log;
        EXPECT_NE(result.log.find("): lua_"), std::string::npos) << result.log;
    }
}
