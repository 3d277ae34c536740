// The script engine joined up with the project through the real player: object resources loaded on demand,
// declared script variables, variant defaults that name resources, stylesheet sources and the package's checks.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace QENTest;

namespace {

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

// Adds a split entry with one part at the given place to the package's entry table, which is rewritten in place.
void AddSplitEntry(std::string& package, const std::string& path, int64_t offset, int64_t size)
{
    uint32_t tableOffset = 0;
    std::memcpy(&tableOffset, package.data(), 4);
    package = package.substr(0, tableOffset)
        + TableWithSplitEntry(package, path, static_cast<uint64_t>(offset), static_cast<uint64_t>(size));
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

TEST(EngineJoins, AnObjectResourceThatFailsToLoadFailsOnlyTheScriptThatTouchedIt)
{
    QenRunOptions options;
    // The stored form has no object: the load ends without one.
    const std::string broken = "<Root.ObjectResource Name=\"Broken\" Type=\"Root.Instance\"><Formats>"
                               "<Root.RFInternal/></Formats></Root.ObjectResource>";
    options.files["project.xml"] = Project(broken,
        Function("Start", Lines({ Note("'start'"), "App.Touch()", Note("'still running'") }))
            + Function("Touch", Lines({ Note("'touching'"), Note("'name: ' .. Broken.Name"), Note("'not reached'") })));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.log;
    ExpectInOrder(result.log,
        { "App [Info] start", "App [Info] touching", "Engine [Error] Missing object resource's object.",
            "Engine [Error] Invalid unloaded resource: Broken",
            "Engine [Error] Lua error: ", "App [Info] still running", "Engine [Info] Quitting application." });
    EXPECT_EQ(result.log.find("not reached"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Waiting on resource."), std::string::npos) << result.log;
}

TEST(EngineJoins, DeclaredScriptVariablesStartWithTheirTypesAndDefaults)
{
    QenRunOptions options;
    // The object variable names the object resource in its default: it holds the resource's placeholder.
    const std::string declared = "<API>"
                                 "<Children NodeType=\"property\" Name=\"Count\" Type=\"int\" Default=\"41\"/>"
                                 "<Children NodeType=\"property\" Name=\"Title\" Type=\"String\" Default=\"Hi\"/>"
                                 "<Children NodeType=\"property\" Name=\"Home\" Type=\"Root.Instance\" "
                                 "Flags=\"pointer\" Default=\"Forms.Panel\"/>"
                                 "<Children NodeType=\"property\" Name=\"Loose\"/>"
                                 "</API>";
    options.files["project.xml"] = Project("<Root.ObjectResource Name=\"Panel\" FolderPath=\"Forms\" "
                                           "Type=\"Root.Instance\"><Formats><Root.RFInternal/></Formats><Object>"
                                           "<Root.Instance Name=\"Top\"/></Object></Root.ObjectResource>",
        Function("Start",
            Lines({ "Count = Count + 1", Note("'count: ' .. Count .. ', title: ' .. Title"),
                Note("'home: ' .. Home.Resource.Name .. ' in ' .. Home.Resource.FolderPath"),
                Note("'loose: ' .. tostring(Loose)") }),
            declared));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << "the untyped variable is warned about\n" << result.log;
    ExpectInOrder(result.log,
        { "Engine [Warning] Local variable does not have a type: Loose", "App [Info] count: 42, title: Hi",
            "App [Info] home: Panel in Forms", "App [Info] loose: nil" });
    EXPECT_EQ(Count(result.log, "[Warning]"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 0u) << result.log;
}

TEST(EngineJoins, APackageWhoseSplitPartLiesOutsideTheFileDoesNotOpen)
{
    struct Case {
        const char* what;
        int64_t offset;
        int64_t size;
        bool opens;
    };
    const Case cases[] = {
        { "inside", 4, 1, true },
        { "offset beyond the end", int64_t(1) << 40, 1, false },
        { "negative offset", -8, 1, false },
        { "length beyond the end", 4, int64_t(1) << 40, false },
        { "negative length", 4, -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QenRunOptions options;
        options.files["project.xml"] = Project("", "");
        options.editPackage = [&](std::string& package) { AddSplitEntry(package, "Data/blob", c.offset, c.size); };
        QenResult result = RunQen(options);
        if (c.opens) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            continue;
        }
        EXPECT_EQ(result.exitCode, 1);
        ExpectInOrder(result.err,
            { "Engine [Error] Invalid package entry: Data/blob\n",
                "Engine [Fatal] Could not read app.qen package file. Please make sure to extract all files if this "
                "was downloaded.\n" });
        EXPECT_TRUE(result.logFiles.empty()) << result.err;
    }
}

namespace {

// A GUI project: window resources enumerate their instances, so loading one refreshes its window's properties.
std::string GuiProject(const std::string& resources, const std::string& functions)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"GUI\"><Config><GUI.Config/></Config></Plugins><Resources>"
        + resources + "</Resources><API NodeType=\"namespace\">" + functions + "</API></Root>";
}

QenRunOptions GuiOptions()
{
    QenRunOptions options = GuiRunOptions();
    return options;
}

// A window resource that nothing starts, whose window is read from its own package entry when a script touches it
// (packed split, as resource data is), so that the load refreshes the window.
void AddPackedWindow(QenRunOptions& options, std::string& resources, const std::string& name, const std::string& inner)
{
    resources += "<GUI.WindowResource Name=\"" + name
        + "\" Type=\"GUI.Window\"><Formats><Root.RFPackageEntry/></Formats></GUI.WindowResource>";
    options.files[name] = "<Root><Object><GUI.Window Name=\"" + name + "\" Caption=\"Stored\">" + inner
        + "</GUI.Window></Object></Root>";
    options.packArguments.push_back("--split");
    options.packArguments.push_back(name);
}

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace

TEST(EngineJoins, LoadingAnObjectResourceEvaluatesItsInstancesScriptedValues)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiOptions();
    std::string resources;
    AddPackedWindow(options, resources, "Main",
        "<_PropertyScripts><Key Attributes0=\"Caption\" Indices0=\"-1\"/><Value Code=\"return 'Sc' .. 'ripted'\"/>"
        "</_PropertyScripts>");
    options.files["project.xml"] = GuiProject(resources, Function("Start", Note("'caption: ' .. Main.Caption")));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectInOrder(result.log, { "Waiting on resource.", "App [Info] caption: Scripted" });
    EXPECT_EQ(Count(result.log, "[Warning]") + Count(result.log, "[Error]"), 0u) << result.log;
}

TEST(EngineJoins, AStoredObjectOfAClassOutsideTheResourcesTypeIsNotMade)
{
    QenRunOptions options;
    const std::string foreign = "<Root.ObjectResource Name=\"Panel\" Type=\"Root.Instance\"><Formats><Root.RFInternal/>"
                                "</Formats><Object><Root.Project/></Object></Root.ObjectResource>";
    options.files["project.xml"] = Project(foreign, Function("Start", Note("'name: ' .. Panel.Name")));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.log;
    // The stored object is refused while the project is read; the load that a script starts finds none.
    ExpectInOrder(result.log,
        { "Engine [Warning] Dynamic type 'Root.Project' is not a 'Root.Instance'.",
            "Engine [Error] Missing object resource's object.", "Engine [Error] Invalid unloaded resource: Panel" });
    EXPECT_EQ(result.log.find("App [Info] name: "), std::string::npos) << result.log;
}

// A project's script keeps its locals as Lua keeps them: a record, a table and a function held in locals live on
// through calls into other script functions and through a pause for a resource, and a record a script function
// returns is the caller's own. A generated caller given the wrong count is a Lua error the script can catch; uncaught,
// it ends only the script that made the call. A method called without its object is logged and gives nothing.
TEST(EngineJoins, AScriptsLocalsLiveOnThroughCallsAndPauses)
{
    QenRunOptions options;
    const std::string make = "<Children NodeType=\"function\" Name=\"Make\" Type=\"Root.Vector2\"><Script Code=\""
        + Lines({ "local made = Root.Vector2(3, 4)", "App.Touch()", "return made" }) + "\"/></Children>";
    options.files["project.xml"] = Project(PanelResource("Panel", "Top"),
        Function("Start",
            Lines({ "local size = Root.Vector2(3, 4)", "local list = {1, 2}",
                "local twice = function(x) return x * 2 end", "local ok, problem = pcall(Root.Log.Add)",
                "local gave = select('#', Root.Timer().Reset())", "local a, b -- two names", "App.Misuse()",
                "local made = App.Make()", "local name = Panel.Name", "list[3] = twice(size.X)", "a = 'A'",
                Note("'locals: ' .. size.X .. ' ' .. #list .. ' ' .. list[3] .. ' ' .. made.Y .. ' ' .. name .. ' ' .. "
                     "a .. tostring(b) .. ' ' .. tostring(ok) .. ' ' .. problem .. ' ' .. gave") }))
            + make + Function("Touch", "local other = {}")
            + Function("Misuse", Lines({ "Root.Log.Add()", Note("'not reached'") })));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << "the misuse is an error\n" << result.log;
    ExpectInOrder(result.log,
        { "Engine [Error] Function expected instance: Root.Timer.Reset (a method: call it on its object with a colon, "
          "value:Reset())\n",
            "Engine [Error] Lua error: ",
            "Function 'Root::Log::Add' expected 1 argument(s), but 0 was provided. (Root.Log.Add(Entry: "
            "Root.LogEntry))\n",
            "Engine [Verbose] Waiting on resource.",
            "App [Info] locals: 3.0 3 6.0 4.0 Top Anil false Function 'Root::Log::Add' expected 1 argument(s), but 0 "
            "was provided. (Root.Log.Add(Entry: Root.LogEntry)) 0" });
    EXPECT_EQ(Count(result.log, "[Error]"), 2u) << result.log;
    EXPECT_EQ(result.log.find("not reached"), std::string::npos) << result.log;
}

// A timer kept in the project as an object resource, with its Ticked handler stored beside it: a script touching it
// starts it, the live copy ticks (the stored template does not), and the handler's return inside an if ends it, once
// the second tick has asked the player to quit. A shown window keeps the run going meanwhile.
TEST(EngineJoins, AStoredTimerResourceTicksItsStoredHandlerOnItsLiveCopy)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = GuiOptions();
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
          "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Clock\"><Size X=\"200\" Y=\"100\"/>"
          "</GUI.Window></Object></GUI.WindowResource>";
    const std::string ticked = Lines({ Note("'tick ' .. this.Ticks .. ' of ' .. tostring(this == Clock)"),
        "if this.Ticks &gt;= 2 then", "  Root.Quit()", "  return", "end", Note("'after tick ' .. this.Ticks") });
    const std::string timer = "<Root.ObjectResource Name=\"Clock\" Type=\"Root.Timer\"><Formats><Root.RFInternal/>"
                              "</Formats><Object><Root.Timer Started=\"true\"><Interval Value=\"20000000\"/>"
                              "<Event_Ticked Code=\""
        + ticked + "\"/></Root.Timer></Object></Root.ObjectResource>";
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/>"
          "</Config></Plugins><Resources>"
        + window + timer + "</Resources><API NodeType=\"namespace\">"
        + Function("Start", Note("'started: ' .. tostring(Clock.Started) .. ' every ' .. Clock.Interval.Milliseconds"))
        + "</API></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    ExpectInOrder(result.log,
        { "App [Info] started: 1 every 20", "App [Info] tick 1 of true", "App [Info] after tick 1",
            "App [Info] tick 2 of true", "Engine [Info] Quitting application." });
    EXPECT_EQ(Count(result.log, "App [Info] tick 1 "), 1u) << "only the live copy ticks\n" << result.log;
    EXPECT_EQ(result.log.find("after tick 2"), std::string::npos) << result.log;
    EXPECT_EQ(Count(result.log, "[Warning]") + Count(result.log, "[Error]"), 0u) << result.log;
}
