// The Lua tables of the API through the real player: a walk (pairs, next) or a raw read of a namespace, a class table
// or the globals sees every member the API gives them, before any script has used one as after.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

TEST(LuaTables, WalksAndRawReadsSeeTheWholeTreeBeforeAnyUse)
{
    // Each row is one line; the first ones run before any member of Root is used.
    const std::string start = "local function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end\n"
                              "local inRoot = {} for k in pairs(Root) do inRoot[k] = true end\n"
        + Say("'root holds Timer ' .. tostring(inRoot.Timer) .. ', Math ' .. tostring(inRoot.Math)") + "\n"
        + Say("'global Quit ' .. type(rawget(_G, 'Quit'))") + "\n" + "local before = count(Root.Math)\n"
        + Say("'text lower ' .. type(rawget(Root.Text, 'CaseLower')) .. ', vector first ' .. type(next(Root.Vector2))")
        + "\n"
          "local used = Root.Math.Multiply, Root.Math.Divide\n"
          "local after = count(Root.Math)\n"
        + Say("'math entries ' .. tostring(before == after) .. ' ' .. tostring(before > 20)") + "\n";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] root holds Timer true, Math true", "App [Info] global Quit function",
                      "App [Info] text lower function, vector first string", "App [Info] math entries true true" }),
        "")
        << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
