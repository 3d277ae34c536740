// The script engine joined up with the project through the real player: object resources loaded on demand,
// declared script variables, variant defaults that name resources, stylesheet sources and the package's checks.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace QENTest;

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t previous = 0;
    for (const std::string& line : lines) {
        const size_t at = text.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        previous = at + line.size();
    }
}

std::string Note(const std::string& text)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, " + text + "))";
}

// Script rows: a paused run goes on from the row that paused.
std::string Lines(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "&#10;") + row;
    return text;
}

std::string Function(const std::string& name, const std::string& code, const std::string& inner = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"><Script Code=\"" + code + "\">" + inner
        + "</Script></Children>";
}

std::string Project(const std::string& resources, const std::string& functions)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Resources>"
        + resources + "</Resources><API NodeType=\"namespace\">" + functions + "</API></Root>";
}

// An object resource whose template is an instance named as given; the project does not start it.
std::string PanelResource(const std::string& name, const std::string& instance)
{
    return "<Root.ObjectResource Name=\"" + name
        + "\" Type=\"Root.Instance\"><Formats><Root.RFInternal/></Formats><Object><Root.Instance Name=\"" + instance
        + "\"/></Object></Root.ObjectResource>";
}

} // namespace

TEST(EngineJoins, AScriptTouchingAnUnstartedObjectResourceWaitsForItAndReadsTheRealObject)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(PanelResource("Panel", "Top"),
        Function("Start",
            Lines({ Note("'before'"), "local name = Panel.Name", Note("'after: ' .. name"),
                Note("'again: ' .. Panel.Name") })));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectInOrder(result.log,
        { "App [Info] before", "Engine [Verbose] Waiting on resource.", "Engine [Verbose] Displaying user interface.",
            "App [Info] after: Top", "App [Info] again: Top" });
    EXPECT_EQ(Count(result.log, "Waiting on resource."), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "App [Info] before"), 1u) << "the paused row runs again, not the script\n"
                                                          << result.log;
}
