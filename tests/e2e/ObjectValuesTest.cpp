// Objects read by a project's scripts through the player: the same object read again is the same Lua value, so it
// keys a table and compares raw-equal, through a getter, a weak property and a static function alike.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& type = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + (type.empty() ? "" : " Type=\"" + type + "\"")
        + "><Script Code=\"" + XmlAttribute(code) + "\"/></Children>";
}

QenResult RunStart(const std::string& code)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><Resources/><API NodeType=\"namespace\">"
        + Function("Start", code + "\nrawset(_G, 'Done', 1)")
        + Function("PluginDone",
            "return (function() local frames = (rawget(_G, 'Frames') or 0) + 1; rawset(_G, 'Frames', frames); "
            "return rawget(_G, 'Done') == 1 or frames > 400 end)()",
            "bool")
        + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

} // namespace

TEST(ObjectValues, AnObjectReadAgainIsTheSameValue)
{
    const QenResult result = RunStart(R"(
        local n = Root.APINode.FindURI("Root.Timer")
        local seen = {}
        seen[n.Parent] = 1
        local same = rawequal(n, Root.APINode.FindURI("Root.Timer")) and rawequal(n.Parent, n.Parent)
        for i = 1, 50 do same = same and seen[n.Parent] == 1 and rawequal(n.Next, n.Next) end
        print(same, n.Parent.Name, rawequal(n.Parent, Root.APINode.FindURI("Root")), n.Next ~= null)
        local made = {}
        for i = 1, 3 do made[Root.Timer()] = true end
        local count = 0
        for _ in pairs(made) do count = count + 1 end
        print(count))");
    EXPECT_EQ(result.out, "true\tRoot\ttrue\ttrue\n3\n") << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
}
