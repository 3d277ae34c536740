// The GUI module registered by the real player from the full description its package carries: the run starts and
// ends quietly, and a script reaches the module's tick maker.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QENTest;

namespace {

// Lines above Verbose that the engine wrote, besides those every run writes when it starts and ends.
std::string EngineLinesAboveVerbose(const std::string& log)
{
    // Returns the offending lines themselves rather than a flag, so a comparison with an empty
    // string prints them on failure.
    std::istringstream lines(log);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        // Lines from the project's own scripts are not the engine's, so a test may log from a
        // script and still expect an empty result.
        if (line.find("App [") != std::string::npos)
            continue;
        bool lifecycle = false;
        // The finishing line is excused only with code 0x0; with any other code it stays in the
        // result as an Info line.
        for (const char* text : { "Engine [Info] ~~ Starting app powered by QEN. ~~",
                 "Engine [Info] Quitting application.", "Engine [Info] Finishing application with exit code: 0x0" })
            lifecycle = lifecycle || line.find(text) != std::string::npos;
        if (lifecycle)
            continue;
        for (const char* level : { "[Info]", "[Warning]", "[Error]", "[Fatal]" })
            if (line.find(level) != std::string::npos)
                found += line + "\n";
    }
    return found;
}

} // namespace

TEST(GUIStartup, APackageWithEveryModuleRegistersTheGUIModuleQuietly)
{
    QenRunOptions options;
    // The project configures only the Root plug-in and never mentions GUI, so what is registered
    // beyond that does not come from the project.
    options.files["project.xml"] = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
                                   "BrandingType=\"NoBranding\"/></Config></Plugins></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    // Silence alone could also mean that registration was never reached, so this line must be
    // present.
    EXPECT_NE(result.log.find("Registering classes."), std::string::npos) << result.log;
    EXPECT_EQ(EngineLinesAboveVerbose(result.log), "") << result.log;
}

TEST(GUIStartup, AScriptGetsTheModulesTickAsACallback)
{
    QenRunOptions options;
    // The code sits unescaped in a double-quoted attribute, which is why its Lua strings use
    // single quotes. Spaces are enough to separate the two statements.
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
          "local callback = GUI.Tick(1, 2) "
          "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'tick callback: ' .. "
          "callback.Function.Name .. ' ' .. callback.Valid))"
          "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    // The text joins the function's name, Tick, with the Valid value, which must read as 1. A Lua
    // boolean there would raise an error, since the .. operator takes only strings and numbers.
    EXPECT_NE(result.log.find("App [Info] tick callback: Tick 1"), std::string::npos) << result.log;
    // The script's own Info line is skipped as an App line, so only engine output can fail this
    // check.
    EXPECT_EQ(EngineLinesAboveVerbose(result.log), "") << result.log;
}
