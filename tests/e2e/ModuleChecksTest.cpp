// Checks of the modules that a script can fail, through the real player: a physics world stepped without a scene and
// a view handed to a canvas that does not hold it each raise "Failed assertion: " and the check as a Lua error the
// script catches, nothing is logged at Error or Fatal, and the run goes on to its quit with exit 0.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

struct Row {
    const char* name;
    const char* call; // a Lua statement
    const char* message; // the error's text, after the script position
};

std::string Project(const char* physics, const std::string& start)
{
    return std::string("<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
                       "</Config></Plugins><Plugins Plugin=\"GUI\"/><Plugins Plugin=\"Game\"/><Plugins Plugin=\"")
        + physics + "\"/><Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + XmlAttribute(start)
        + "\"/></Children></API></Root>";
}

std::string Cases(const std::vector<Row>& rows)
{
    std::string start = "local cases = { ";
    for (const Row& row : rows)
        start += std::string("{ '") + row.name + "', function() " + row.call + " end }, ";
    return start
        + "} for _, case in ipairs(cases) do "
          "  local ok, message = pcall(case[2]) "
          "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
          "    'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(message))) "
          "end "
          "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'cases done')) "
          "Root.Quit()";
}

void ExpectCaught(const char* physics, const std::vector<Row>& rows)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(physics, Cases(rows));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string prefix = std::string("App [Info] Case ") + row.name + ": false ";
        const size_t at = result.log.find(prefix);
        ASSERT_NE(at, std::string::npos) << result.log;
        const std::string message
            = result.log.substr(at + prefix.size(), result.log.find('\n', at) - at - prefix.size());
        const size_t colon = message.find(": ");
        ASSERT_NE(colon, std::string::npos) << message;
        EXPECT_EQ(message.substr(colon + 2), row.message) << message;
    }
    EXPECT_NE(result.log.find("App [Info] cases done"), std::string::npos) << result.log;
}

} // namespace

TEST(ModuleChecks, JoltWorldAndGameCanvasChecksAreCatchableErrors)
{
    ExpectCaught("PhysicsJolt",
        {
            { "step without scene", "PhysicsJolt.Physics():Step()", "Failed assertion: m_Scene" },
            { "foreign view", "Game.GameCanvas():EnsureView(Game.Scene(), true, Game.View())",
                "Failed assertion: ArrayContains(m_Views, View)" },
        });
}

TEST(ModuleChecks, Box2DWorldCheckIsACatchableError)
{
    ExpectCaught("PhysicsBox2D",
        {
            { "step without scene", "PhysicsBox2D.Physics():Step()", "Failed assertion: m_Scene" },
        });
}
