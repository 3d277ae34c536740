// Scenes and windows whose children arrays a script makes share objects, through the real player: a diamond of 30
// levels of scene objects (each level's two objects list both objects of the next) runs frame after frame, each object
// ticking once per tick of the scene and drawn at each place an array lists it; a child listed twice is drawn twice
// and ticked once; a handler's tick of another object is a tick of its own. The object searches of a scene's and a
// window's resource over such diamonds end with at most one Error, and a copy of a diamond shares its clones.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace QENTest;

namespace {

const char* const kSay = "local function say(t) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
                         "t)) end\n";

// Each object counts its ticks, and its draws of the Draw phase, under its name.
const char* const kCountTick = "local c = rawget(_G, 'Ticks') if not c then c = {} rawset(_G, 'Ticks', c) end "
                               "c[this.Name] = (c[this.Name] or 0) "
                               "+ 1\n";
const char* const kCountDraw
    = "if GUI.ActiveRenderer.CurrentPhase == 0 then local c = rawget(_G, 'Draws') if not c then "
      "c = {} rawset(_G, 'Draws', c) end c[this.Name] = (c[this.Name] or 0) + 1 end";

// A view draws itself as an entry of the scene's list: its DrawBefore handler sees each of its draws.
std::string View(const std::string& name, const std::string& children = "", const std::string& ticked = "")
{
    return "<Game.View Name=\"" + name + "\" TickCallInterval=\"0\"><Event_Ticked Code=\""
        + XmlAttribute(kCountTick + ticked) + "\"/><Event_DrawBefore Code=\"" + XmlAttribute(kCountDraw) + "\"/>"
        + (children.empty() ? "" : "<Children>" + children + "</Children>") + "</Game.View>";
}

std::string DiamondViews(int levels)
{
    std::string views;
    for (int i = 0; i < levels; ++i)
        views += View("X" + std::to_string(i)) + View("Y" + std::to_string(i));
    return views;
}

// The arrays of a diamond: each level's two objects list the next level's two, and the holder gets the top level.
std::string DiamondLinks(const std::string& holder, int levels)
{
    return "for i = 0, " + std::to_string(levels - 2)
        + " do\n  local next = { N['X' .. (i + 1)], N['Y' .. (i + 1)] }\n  N['X' .. i].Children = next\n"
          "  N['Y' .. i].Children = next\nend\n"
        + holder + " = { N.X0, N.Y0 }\n";
}

// The canvas paces the run: on the first frame the arrays are made, on the fourth the counts so far are kept, on the
// twelfth the counts since then are logged as "name ticks/draws" and the player quits.
const char* const kPacer = R"LUA(if GUI.ActiveRenderer.CurrentPhase ~= 0 then return end
local frame = (rawget(_G, 'Frames') or 0) + 1
rawset(_G, 'Frames', frame)
if frame == 1 then
  local N = {}
  for _, o in ipairs(Field:GetAllChildren()) do N[o.Name] = o end
  BUILD
  say('listed ' .. #Field:GetAllChildren())
elseif frame == 4 then
  local kept = { ticks = {}, draws = {} }
  for k, v in pairs(rawget(_G, 'Ticks') or {}) do kept.ticks[k] = v end
  for k, v in pairs(rawget(_G, 'Draws') or {}) do kept.draws[k] = v end
  rawset(_G, 'Kept', kept)
elseif frame == 12 then
  local ticks, draws, kept = rawget(_G, 'Ticks') or {}, rawget(_G, 'Draws') or {}, rawget(_G, 'Kept')
  local parts = {}
  for k, v in pairs(ticks) do
    parts[#parts + 1] = string.format('%s %d/%d', k, v - (kept.ticks[k] or 0), (draws[k] or 0) - (kept.draws[k] or 0))
  end
  say('counts ' .. table.concat(parts, ' '))
  Root.Quit()
end
)LUA";

std::string DrawnSceneProject(const std::string& objects, const std::string& build)
{
    std::string pacer = std::string(kSay) + kPacer;
    pacer.replace(pacer.find("BUILD"), 5, build);
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Shared\"><Size X=\"200\" Y=\"160\"/><Children><GUI.Canvas "
          "Name=\"Screen\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"160\" Y=\"120\"/><Event_Draw "
          "Code=\""
        + XmlAttribute(pacer) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    // The scene counts its own ticks under the name "scene".
    std::string sceneTicked = kCountTick;
    for (size_t at = sceneTicked.find("this.Name"); at != std::string::npos; at = sceneTicked.find("this.Name"))
        sceneTicked.replace(at, 9, "'scene'");
    const std::string scene
        = "<Game.SceneResource Name=\"Field\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Field\" Frozen=\"false\" AlwaysProcess=\"true\" TickCallInterval=\"0\"><Event_Ticked "
          "Code=\""
        + XmlAttribute(sceneTicked)
        + "\"/><DefaultCamera Clearing=\"Color\"><BackgroundColor Alpha=\"1\"/></DefaultCamera><Children>" + objects
        + "</Children></Game.Scene></Object></Game.SceneResource>";
    return "<Root Name=\"Shared\"><Resources>" + window + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
          "ControlName=\"Screen\"><Scenes Scenes=\"Field\"/></Canvases></Game.Config></Config></Plugins></Root>";
}

struct Rate {
    int ticks = 0;
    int draws = 0;
};

std::map<std::string, Rate> CountsOf(const std::string& log)
{
    std::map<std::string, Rate> counts;
    std::smatch line;
    if (!std::regex_search(log, line, std::regex("App \\[Info\\] counts ([^\n]*)")))
        return counts;
    std::istringstream words(line[1].str());
    std::string name, pair;
    while (words >> name >> pair) {
        const size_t slash = pair.find('/');
        counts[name] = { std::stoi(pair.substr(0, slash)), std::stoi(pair.substr(slash + 1)) };
    }
    return counts;
}

struct DrawnCase {
    const char* what;
    std::string objects;
    std::string build;
    int listed; // the scene's GetAllChildren: each place of an object, its children once
    // Per object: ticks per tick of the scene and draws per frame.
    std::vector<std::pair<std::string, Rate>> rates;
};

std::vector<std::pair<std::string, Rate>> DiamondRates(int levels)
{
    std::vector<std::pair<std::string, Rate>> rates;
    for (int i = 0; i < levels; ++i)
        for (const char* side : { "X", "Y" })
            rates.push_back({ side + std::to_string(i), { 1, i == 0 ? 1 : 2 } });
    return rates;
}

const DrawnCase kDrawnCases[] = {
    { "a diamond of 30 levels", DiamondViews(30),
        DiamondLinks("Field.Children", 30) + "say('copied ' .. #N.X0:_Clone():GetAllChildren())", 2 + 4 * 29,
        DiamondRates(30) },
    { "a child listed twice", View("A", View("B", View("C"))), "N.A.Children = { N.B, N.B }", 4,
        { { "A", { 1, 1 } }, { "B", { 1, 2 } }, { "C", { 1, 1 } } } },
    { "a handler's tick of another object", View("W", "", "Q:Tick()") + View("Q", View("Z")), "", 3,
        { { "W", { 1, 1 } }, { "Q", { 2, 1 } }, { "Z", { 2, 1 } } } },
};

} // namespace

TEST(WalkGuardsShared, SharedObjectsTickOncePerTickOfTheSceneAndDrawAtEachPlace)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY")) << "needs the test display";
    for (const DrawnCase& row : kDrawnCases) {
        SCOPED_TRACE(row.what);
        QenRunOptions options = GuiRunOptions();
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        options.files["project.xml"] = DrawnSceneProject(row.objects, row.build);
        options.timeoutSeconds = 120;
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_NE(result.log.find("App [Info] listed " + std::to_string(row.listed) + "\n"), std::string::npos)
            << result.log;
        const std::map<std::string, Rate> counts = CountsOf(result.log);
        ASSERT_TRUE(counts.count("scene")) << result.log;
        const int sceneTicks = counts.at("scene").ticks;
        // The first object of the row is drawn once a frame: its draws are the frames drawn.
        ASSERT_TRUE(counts.count(row.rates.front().first)) << result.log;
        const int frames = counts.at(row.rates.front().first).draws;
        EXPECT_GT(sceneTicks, 0) << result.log;
        EXPECT_GT(frames, 0) << result.log;
        for (const auto& [name, rate] : row.rates) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(counts.count(name)) << result.log;
            EXPECT_EQ(counts.at(name).ticks, rate.ticks * sceneTicks);
            EXPECT_EQ(counts.at(name).draws, rate.draws * frames);
        }
        EXPECT_EQ(counts.size(), row.rates.size() + 1) << result.log;
        if (row.listed == 2 + 4 * 29)
            EXPECT_NE(result.log.find("App [Info] copied " + std::to_string(4 * 29 - 2) + "\n"), std::string::npos)
                << result.log;
        for (const char* level : { "[Error]", "[Fatal]" })
            EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    }
}

namespace {

// Each Error opens a box; OK lets the script go on.
class Answers {
public:
    Answers()
        : m_path(std::filesystem::temp_directory_path() / ("qen-shared-answers-" + std::to_string(::getpid())))
    {
        std::ofstream file(m_path);
        for (int i = 0; i < 20; ++i)
            file << "ok\n";
    }
    ~Answers() { std::filesystem::remove(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// The search for a name nothing has (its time logged, for a reader: a freeze is the test's timeout), a frame later the
// run's next handler, then the quit.
std::string Search(const std::string& resource, const std::string& root)
{
    return "local started = os.clock()\nlocal found = " + resource + ":FindInstance(" + root + ", " + root
        + ", null, 'Nobody')\nsay(string.format('found %s in %.1f s', tostring(found == nil or found == Root.null), "
          "os.clock() - started))\nRoot.Delay(Root.Time(0))\nsay('walked')\nRoot.Quit()";
}

// A window of containers: each level's two list the next level's two besides the window, which lists them all.
std::string ControlsProject(int levels)
{
    std::string controls;
    for (int i = 0; i < levels; ++i)
        controls += "<GUI.Container Name=\"X" + std::to_string(i) + "\"/><GUI.Container Name=\"Y" + std::to_string(i)
            + "\"/>";
    const std::string shown = std::string(kSay)
        + "if rawget(_G, 'Built') then return end\nrawset(_G, 'Built', true)\nlocal N = {}\n"
          "for _, c in ipairs(Main.Children) do N[c.Name] = c end\nfor i = "
        + std::to_string(levels - 2)
        + ", 0, -1 do\n  for _, holder in ipairs({ N['X' .. i], N['Y' .. i] }) do\n"
          "    holder:_InsertAt_Children(0, N['Y' .. (i + 1)])\n    holder:_InsertAt_Children(0, N['X' .. (i + 1)])\n"
          "  end\nend\nRoot.Delay(Root.Time(0))\n"
        + Search("Main.Resource", "Main");
    return "<Root Name=\"Shared\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Shared\"><Size X=\"300\" "
           "Y=\"200\"/><Event_Shown Code=\""
        + XmlAttribute(shown) + "\"/><Children>" + controls
        + "</Children></GUI.Window></Object></GUI.WindowResource></Resources><Plugins Plugin=\"Root\"><Config>"
          "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config>"
          "<GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

// A scene of plain objects made a diamond by the start.
std::string SceneObjectsProject(int levels)
{
    std::string objects;
    for (int i = 0; i < levels; ++i)
        objects
            += "<Game.Object Name=\"X" + std::to_string(i) + "\"/><Game.Object Name=\"Y" + std::to_string(i) + "\"/>";
    const std::string start = std::string(kSay)
        + "local N = {}\nfor _, o in ipairs(Field:GetAllChildren()) do N[o.Name] = o end\n"
        + DiamondLinks("Field.Children", levels) + Search("Field.OwnerResource", "Field");
    return "<Root Name=\"Shared\"><Resources><Game.SceneResource Name=\"Field\" Type=\"Game.Scene\"><Formats>"
           "<Root.RFInternal/></Formats><Object><Game.Scene Name=\"Field\"><Children>"
        + objects
        + "</Children></Game.Scene></Object></Game.SceneResource></Resources><Plugins Plugin=\"Root\"><Config>"
          "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

struct SearchCase {
    const char* what;
    std::string project;
};

const SearchCase kSearchCases[] = {
    { "controls, 24 levels", ControlsProject(24) },
    { "controls, 30 levels", ControlsProject(30) },
    { "scene objects, 30 levels", SceneObjectsProject(30) },
};

} // namespace

TEST(WalkGuardsShared, SearchesOverDiamondsEndWithOneErrorAtMost)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY")) << "needs the test display";
    const Answers answers;
    for (const SearchCase& row : kSearchCases) {
        SCOPED_TRACE(row.what);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = row.project;
        options.environment["QEN_DIALOG_ANSWERS"] = answers.Path();
        options.timeoutSeconds = 120;
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        const std::string& log = result.log;
        EXPECT_EQ(MissingInOrder(
                      log, { "App [Info] found true in ", "App [Info] walked", "Engine [Info] Quitting application." }),
            "")
            << log << result.err;
        // Deeper than the stored form nests, the search reports that once.
        EXPECT_LE(Count(log, "[Error]"), 1u) << log;
        EXPECT_EQ(Count(log, "[Error]"), Count(log, "[Error] Recursive pointer detected during serialization")) << log;
        EXPECT_EQ(log.find("[Fatal]"), std::string::npos) << log;
    }
}
