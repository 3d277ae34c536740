// The script engine through the real player: pauses inside a script's own protected calls, rows that only begin like
// a keyword, and input nested too deeply for the parsers.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

// Script rows in an XML attribute.
std::string Lines(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "\n") + row;
    return XmlAttribute(text);
}

std::string Function(const std::string& name, const std::vector<std::string>& rows, const std::string& type = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + (type.empty() ? "" : " Type=\"" + type + "\"")
        + "><Script Code=\"" + Lines(rows) + "\"/></Children>";
}

// The App plug-in keeps the run going until a script sets Done, or for at most a few hundred frames.
std::string Project(const std::string& resources, const std::string& functions)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"App\"/><Resources>"
        + resources + "</Resources><API NodeType=\"namespace\">" + functions
        + Function("PluginDone",
            { "return (function() local frames = (rawget(_G, 'Frames') or 0) + 1; rawset(_G, 'Frames', frames); "
              "return rawget(_G, 'Done') == 1 or frames > 400 end)()" },
            "bool")
        + "</API></Root>";
}

const std::string kFinish = "rawset(_G, 'Done', 1)";

// An object resource whose template is an instance named as given; the project does not start it.
std::string PanelResource(const std::string& name, const std::string& instance)
{
    return "<Root.ObjectResource Name=\"" + name
        + "\" Type=\"Root.Instance\"><Formats><Root.RFInternal/></Formats><Object><Root.Instance Name=\"" + instance
        + "\"/></Object></Root.ObjectResource>";
}

QenResult RunProject(const std::string& resources, const std::string& functions)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(resources, functions);
    // The project provides the App plug-in itself: its PluginDone keeps the run while scripts wait.
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

void ExpectCleanRun(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] finished"), std::string::npos) << result.log;
}

} // namespace

// A resource still loading, read inside each kind of protected call: the row waits for it, its error branch never
// runs, the code after the read runs once, and the call gives the loaded object's value.
TEST(ScriptEngine, AResourceReadInsideAProtectedCallWaitsInsteadOfFailing)
{
    struct Case {
        const char* name;
        std::string call;
    };
    const std::string body = "function() local name = Panel.Name; " + Say("'side effect'") + "; return name end";
    const Case cases[] = {
        { "pcall", "local ok, value = pcall(" + body + ")" },
        { "xpcall",
            "local ok, value = xpcall(" + body + ", function(m) " + Say("'handler: ' .. tostring(m)")
                + "; return m end)" },
        { "coroutine.resume", "local ok, value = coroutine.resume(coroutine.create(" + body + "))" },
        { "nested pcall", "local ok, value = pcall(function() return select(2, pcall(" + body + ")) end)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QenResult result = RunProject(PanelResource("Panel", "Top"),
            Function("Start",
                { Say("'before'"), c.call, "if ok ~= true then", "  " + Say("'error branch: ' .. tostring(value)"),
                    "end", Say("'value: ' .. tostring(ok) .. ' ' .. tostring(value)"), Say("'finished'"), kFinish }));
        ExpectCleanRun(result);
        EXPECT_EQ(Count(result.log, "Waiting on resource."), 1u) << result.log;
        EXPECT_EQ(Count(result.log, "App [Info] side effect"), 1u) << result.log;
        EXPECT_EQ(Count(result.log, "App [Info] before"), 1u) << result.log;
        EXPECT_EQ(result.log.find("error branch"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("handler:"), std::string::npos) << result.log;
        EXPECT_NE(result.log.find("App [Info] value: true Top"), std::string::npos) << result.log;
    }
}

// A script function that waits, called inside a protected call: the call returns true and the function's value once
// the function has finished; a real error inside a protected call is still caught.
TEST(ScriptEngine, AProtectedCallOfAPausingScriptFunctionReturnsItsValue)
{
    const std::string slow = Function("Slow", { "Root.Delay(Root.Time(0.05))", Say("'slow done'"), "return 5" }, "int");
    const std::string twice = Function("Twice", { "local value = App.Slow()", "return value * 2" }, "int");
    const std::string quick = Function("Quick", { Say("'quick ran'"), "return 1" }, "int");
    QenResult result = RunProject("",
        Function("Start",
            { "local ok, value = pcall(App.Slow)", Say("'pcall: ' .. tostring(ok) .. ' ' .. tostring(value)"),
                "local ok2, value2 = pcall(function() return App.Twice() + 1 end)",
                Say("'nested: ' .. tostring(ok2) .. ' ' .. tostring(value2)"),
                "local ok4, value4 = pcall(function() local a = App.Quick(); return App.Slow() + a end)",
                Say("'mixed: ' .. tostring(ok4) .. ' ' .. tostring(value4)"), "local ok5, first, ok6, second",
                "ok5, first = pcall(App.Slow); ok6, second = pcall(App.Twice)",
                Say("'two calls: ' .. tostring(first) .. ' ' .. tostring(second)"),
                "local ok3, value3 = pcall(function() Root.Delay(Root.Time(0.05)); error('real', 0) end)",
                Say("'error: ' .. tostring(ok3) .. ' ' .. tostring(value3)"), "local plain = App.Slow()",
                Say("'plain: ' .. tostring(plain)"), Say("'finished'"), kFinish })
            + slow + twice + quick);
    ExpectCleanRun(result);
    EXPECT_NE(result.log.find("App [Info] pcall: true 5"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] nested: true 11"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] error: false real"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] plain: 5"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] mixed: true 6"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] two calls: 5 10"), std::string::npos) << result.log;
    // Each call is made once: nothing before a pause runs again.
    EXPECT_EQ(Count(result.log, "App [Info] slow done"), 6u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] quick ran"), 1u) << result.log;
}

// Rows whose first word only begins like a keyword keep their effect beside the real keywords' rows, and the rows
// after them run.
TEST(ScriptEngine, RowsThatBeginLikeKeywordsAreStatements)
{
    const std::vector<std::string> rows = { "local endTime, repeats, breakCount, elsewhere, untilNow = 5, 0, 0, 0, 0",
        "local iffy, whileX, gotoX, localValue, count = 0, 0, 0, 0, 0", "local endings = 0",
        "local ending = function() endings = endings + 1 end", "endTime = endTime + 10", "ending()", "repeats = 4",
        "breakCount = 7", "elsewhere = 3", "untilNow = 2", "iffy = 1", "whileX = 6", "gotoX = 8", "localValue = 9",
        "while count < 10 do", "  count = count + 1", "  if count == 3 then", "    break", "  end", "end", "repeat",
        "  untilNow = untilNow + 1", "until untilNow >= 4", "if iffy == 1 then", "  iffy = 11", "else", "  iffy = 12",
        "end", "goto skip", "iffy = 13", "::skip::",
        Say("'values: ' .. endTime .. ' ' .. endings .. ' ' .. repeats .. ' ' .. breakCount .. ' ' .. elsewhere .. ' ' "
            ".. untilNow .. ' ' .. iffy .. ' ' .. whileX .. ' ' .. gotoX .. ' ' .. localValue .. ' ' .. count"),
        Say("'finished'"), kFinish };
    QenResult result = RunProject("", Function("Start", rows));
    ExpectCleanRun(result);
    EXPECT_NE(result.log.find("App [Info] values: 15 1 4 7 3 4 11 6 8 9 3"), std::string::npos) << result.log;
}

// Input nested far too deeply for a recursive reader is an error of its own; the run goes on.
TEST(ScriptEngine, InputNestedTooDeeplyIsAnErrorAndTheRunGoesOn)
{
    const std::string brackets(200000, '[');
    const std::string sheet = "<Root.Stylesheet Name=\"Deep\"><Formats><Root.RFInternal/></Formats>"
                              "<Event_Stylesheet Language=\"CSS\" Code=\"A { Width: 1 } B { Width: "
        + brackets + " }\"/></Root.Stylesheet>";
    const std::string parentheses = "string.rep('(', 30000) .. '1' .. string.rep(')', 30000)";
    // A flow graph whose one node logs an argument of 20,000 nested parentheses.
    const std::string flow = "<Children NodeType=\"function\" Name=\"Deep\"><Script Language=\"Flow\"><RootNode>"
                             "<Nodes><Entries Node=\"Root.Start\"/><Connections Node=\"1\"/></Nodes><Nodes>"
                             "<Entries Node=\"Root.Log.Add\" Arguments0=\""
        + std::string(20000, '(') + "1" + std::string(20000, ')') + "\"/></Nodes></RootNode></Script></Children>";
    QenResult result = RunProject(sheet,
        Function("Start",
            { "local format = Deep:ConvertFormat(Root.RFStylesheet)", Say("'stylesheet read: ' .. tostring(format)"),
                "local value = Root.Structure.Evaluate(Root.ScriptLanguage.Expression, " + parentheses + ")",
                Say("'evaluated: ' .. tostring(value)"), "App.Deep()", Say("'finished'"), kFinish })
            + flow);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("blocks nested too deeply"), std::string::npos) << result.log;
    EXPECT_EQ(Count(result.log, "Transcription Error: Expression nested too deeply."), 2u) << result.log;
    EXPECT_NE(result.log.find("App [Info] finished"), std::string::npos) << result.log;
}
