// The self-tests through the real player: the boot and standard runs at every start, every self-test and the
// branch labels called from a project script, on projects with and without the GUI plug-in.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

const char* const kTests[] = { "TestGeneral", "TestText", "TestVariant", "TestColor", "TestVector", "TestMatrix",
    "TestClasses", "TestStreams", "TestSerial", "TestScript", "TestConfig" };

// A Start function running the lines, then quitting; the plug-in entries come first.
std::string ProjectWith(const std::string& plugins, const std::vector<std::string>& lines)
{
    std::string code;
    for (const std::string& line : lines)
        code += (code.empty() ? "" : "&#10;") + line;
    return "<Root>" + plugins
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + code
        + "\"/></Children></API></Root>";
}

const char* const kRootPlugin
    = "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>";

// Every self-test called from Lua, then the labels of two branch functions.
std::vector<std::string> CallEveryTest()
{
    std::vector<std::string> lines;
    for (const char* name : kTests)
        lines.push_back(std::string("Root.") + name + "()");
    lines.push_back(Say("'every self-test passed'"));
    lines.push_back("local r = Root._Branches_BranchRange('x', '1', '9')");
    lines.push_back(Say("#r .. ': ' .. r[1] .. ' / ' .. r[2] .. ' / ' .. r[3]"));
    lines.push_back("local s = Root._Branches_BranchSwitch('v', {'a'})");
    lines.push_back(Say("#s .. ': ' .. s[1] .. ' / ' .. s[2]"));
    lines.push_back("Root.Quit()");
    return lines;
}

void ExpectBothRunsAndNoFailure(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const size_t boot = result.log.find("Engine [Verbose] Running boot self-tests.");
    const size_t standard = result.log.find("Engine [Verbose] Running standard self-tests.");
    ASSERT_NE(boot, std::string::npos) << result.log;
    ASSERT_NE(standard, std::string::npos) << result.log;
    EXPECT_LT(boot, standard);
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

} // namespace

TEST(SelfTests, TheExampleProjectRunsBothSelfTestRunsAndExitsZero)
{
    QenResult result = RunExample();
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectBothRunsAndNoFailure(result);
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
}

TEST(SelfTests, ScriptsCallEverySelfTestAndTheBranchLabels)
{
    QenRunOptions options;
    options.files["project.xml"] = ProjectWith(kRootPlugin, CallEveryTest());
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectBothRunsAndNoFailure(result);
    EXPECT_NE(result.log.find("App [Info] every self-test passed"), std::string::npos) << result.log;
    EXPECT_NE(
        result.log.find("App [Info] 3: x is less than 1 / x is within the range of 1 and 9 / x is greater than 9"),
        std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] 2: v = a / v does not match any value"), std::string::npos) << result.log;
}

// With the GUI plug-in, Root.TestSerial's menu and label steps run too (at boot and from the script).
TEST(SelfTests, AProjectWithTheGUIPluginPassesThemAsWell)
{
    QenRunOptions options;
    options.files["project.xml"] = ProjectWith(std::string(kRootPlugin) + "<Plugins Plugin=\"GUI\"/>", CallEveryTest());
    // The toolkit's libraries keep a few blocks to the end of the process.
    options.environment["LSAN_OPTIONS"] = "suppressions=" + SourcePath("tests/e2e/gtk-leaks.supp");
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectBothRunsAndNoFailure(result);
    EXPECT_NE(result.log.find("App [Info] every self-test passed"), std::string::npos) << result.log;
}
