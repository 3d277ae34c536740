// The Root module's own members reached from project scripts through the real player: run functions, streams,
// value classes and the errors a misused member gives.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QENTest;

namespace {

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t previous = 0;
    for (const std::string& line : lines) {
        const size_t at = text.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        previous = at + line.size();
    }
}

std::string Rows(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "&#10;") + row;
    return text;
}

std::string LuaFunction(const std::string& name, const std::string& code)
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"><Script Code=\"" + code + "\"/></Children>";
}

std::string ProjectOf(const std::string& functions)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<API NodeType=\"namespace\">"
        + functions + "</API></Root>";
}

QenResult RunStart(const std::vector<std::string>& rows, const std::string& more = "")
{
    QenRunOptions options;
    options.files["project.xml"] = ProjectOf(LuaFunction("Start", Rows(rows)) + more);
    return RunQen(options);
}

void ExpectNoFatal(const QenResult& result)
{
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Function expected a return value"), std::string::npos) << result.log;
}

} // namespace

TEST(RootMembers, QuitEndsTheRunWithExitCodeZero)
{
    QenResult result = RunStart({ Say("'quitting'"), "Root.Quit()", Say("'after quit'") });
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectNoFatal(result);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectLinesInOrder(result.log, { "App [Info] quitting", "Engine [Info] Quitting application." });
    EXPECT_EQ(CountOf(result.log, "Quitting application."), 1u) << result.log;
}

TEST(RootMembers, StreamsValuesAndHelpersAnswerScripts)
{
    QenResult result = RunStart({ "local s = Root.StreamMemory._New()", "s:WriteInt(42)", "s:WriteString('hi there')",
        "s.Seek = 0", Say("'stream: ' .. s:ReadInt() .. ' ' .. s:ReadString() .. ' size ' .. s.Size"),
        Say("'round: ' .. Root.Math.RoundUpInt(2.1) .. ' ' .. Root.Math.RoundUpInt(7.2, 5)"),
        Say("'dot: ' .. Root.Vector3(1, 2, 3):Dot(Root.Vector3(4, 5, 6))"), "local now = Root.Time.Now()",
        Say("'year ok: ' .. tostring(tonumber(now:Format('%Y')) >= 2024)"),
        Say("'seconds: ' .. Root.Time(90).TotalSeconds") });
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectNoFatal(result);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectLinesInOrder(result.log,
        { "App [Info] stream: 42 hi there size 16", "App [Info] round: 3 10", "App [Info] dot: 32",
            "App [Info] year ok: true", "App [Info] seconds: 90" });
}

// A wrong argument that reaches a guard inside the engine is the script's error: the caller goes on.
TEST(RootMembers, AMisusedMemberIsALuaErrorAndTheRunGoesOn)
{
    QenResult result = RunStart({ Say("'start'"), "App.Misuse()", Say("'still running'") },
        LuaFunction("Misuse", Rows({ Say("'misusing'"), "Root.Resource.FindURI('x', 5)", Say("'not reached'") })));
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    ExpectLinesInOrder(result.log,
        { "App [Info] start", "App [Info] misusing", "Engine [Error] Lua error: ", "App [Info] still running" });
    EXPECT_EQ(result.log.find("not reached"), std::string::npos) << result.log;
}

// A structure member called on an object of another class is refused, not run on foreign memory: the call is logged
// and gives nothing, and the row goes on.
TEST(RootMembers, AStructureMemberRefusesAForeignObject)
{
    QenResult result = RunStart({ Say("'start'"), "App.Misuse()", Say("'still running'") },
        LuaFunction("Misuse",
            Rows({ "local n = select('#', Root.Vector3._GetAt_Array(Root.Timer(), 0))", Say("'gave ' .. n") })));
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
    ExpectLinesInOrder(result.log,
        { "App [Info] start", "Engine [Error] Function expected instance: Root.Vector3._GetAt_Array\n",
            "App [Info] gave 0", "App [Info] still running" });
}

// Records still held in locals of a script when it ends are freed with its other values, also after a call into
// another script function has taken them out of Lua: the sanitized player reports no leak at exit.
TEST(RootMembers, RecordsHeldInScriptLocalsAreFreedWhenTheScriptEnds)
{
    QenResult result = RunStart({ "local size = Root.Vector2(3, 4)", "local tint = Root.Color(1, 2, 3, 4)",
                                    Say("'held: ' .. math.floor(size.X) .. ' ' .. math.floor(size.Y) .. ' ' .. "
                                        "tint.Green .. ' ' .. tint.Alpha"),
                                    "App.Other()" },
        LuaFunction("Other", Say("'other ran'")));
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectNoFatal(result);
    EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectLinesInOrder(result.log, { "App [Info] held: 3 4 2 4", "App [Info] other ran" });
    EXPECT_EQ(result.err.find("LeakSanitizer"), std::string::npos) << result.err;
}
