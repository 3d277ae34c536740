// Walks over structures a script shapes end, through the real player: a window's controls and a scene's objects
// listed twice, held by two holders, assigned with repeats or offered a ring are walked by the named objects of the
// next handler, the descendant lists, the searches, the resource's own walk (each instance once), re-creation and
// destruction, and the run goes on to its next handler; a notebook tab of an existing child leaves it listed once.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace QENTest;

namespace {

const char* const kSay = "local function say(t) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
                         "t)) end\n";

// The window's walks, once its Shown handler has built the row's structure (the handler runs again when a page is
// made again: the structure is built once).
const char* const kControlWalks = R"LUA(say('built ' .. #NB.Children .. ' ' .. #P.Children .. ' ' .. #NB.Tabs)
Root.Delay(Root.Time(0))
say('named ' .. B.Name .. ' ' .. C.Name)
say('all ' .. #Main:GetAllChildren())
local found = Main:Find(Root.APINode.FindURI('GUI.Control'), 'C', -1)
say('found ' .. found.Name)
local resource = Main.Resource
say('listed ' .. #resource:GetInstanceAllChildren(Main, Main) .. ' ' .. #resource:ValidateInstances())
local n, x = 0, resource:GetNextInstance(Main, null)
while x ~= nil and x ~= Root.null and n < 100 do n = n + 1 x = resource:GetNextInstance(Main, x) end
say('instances ' .. n)
P:Recreate()
NB:Recreate()
Root.Delay(Root.Time(0))
NB.SelectedTabIndex = 1
Root.Delay(Root.Time(0))
P:DestroyChildren()
say('walked')
Root.Quit())LUA";

std::string WindowProject(const std::string& build)
{
    const std::string shown = std::string(kSay) + "if rawget(_G, 'Built') then return end\nrawset(_G, 'Built', true)\n"
        + build + "\n" + kControlWalks;
    const std::string changed = std::string(kSay) + "say('changed ' .. this.SelectedTabIndex)";
    return "<Root Name=\"Walks\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Walks\"><Size X=\"300\" "
           "Y=\"200\"/><Event_Shown Code=\""
        + XmlAttribute(shown)
        + "\"/><Children><GUI.Notebook Name=\"NB\"><Size X=\"300\" Y=\"100\"/><Tabs Text=\"One\"/>"
          "<Event_Changed Code=\""
        + XmlAttribute(changed)
        + "\"/><Children><GUI.Label Name=\"A\" Text=\"a\"/><GUI.Label Name=\"B\" Text=\"b\"/></Children>"
          "</GUI.Notebook><GUI.Container Name=\"P\"><Children><GUI.Label Name=\"C\" Text=\"c\"/></Children>"
          "</GUI.Container><GUI.Label Name=\"Q\" Text=\"q\"/></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

struct ControlCase {
    const char* what;
    std::string build;
    const char* built; // the notebook's and the container's children, the notebook's tabs
    int instances; // the resource's walk: each control once
    std::vector<std::string> errors;
    bool changes = false; // the notebook has a second tab, which the selection reaches
};

const std::string kRing = ": the control would contain itself.";

const ControlCase kControlCases[] = {
    { "a notebook tab of an existing child", "NB:AddTab(B, 'Two')", "2 1 2", 7, {}, true },
    { "a child inserted a second time", "P:_InsertAt_Children(0, C)", "2 2 1", 7, {} },
    { "a child set at a second place", "P:_Add_Children(Q)\nP:_SetAt_Children(1, C)", "2 2 1", 6, {} },
    { "a child two controls hold", "NB:_InsertAt_Children(0, C)", "3 1 1", 7, {} },
    { "an array assigned with repeats", "P.Children = {C, Q, C, Q}", "2 2 1", 7, {} },
    { "a control made its own child", "C:_Add_Children(C)\nC:_InsertAt_Children(0, C)", "2 1 1", 7,
        { "Cannot add 'C' as a child of 'C'" + kRing, "Cannot add 'C' as a child of 'C'" + kRing } },
    { "a control made its parent's parent", "C:_Add_Children(P)\nP.Parent = C", "2 1 1", 7,
        { "Cannot add 'P' as a child of 'C'" + kRing, "Cannot make 'C' the parent of 'P'" + kRing } },
};

// Each Error opens a box; OK lets the script go on.
class Answers {
public:
    Answers()
        : m_path(std::filesystem::temp_directory_path() / ("qen-walks-answers-" + std::to_string(::getpid())))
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

// The objects' handlers: D builds the row's structure on its first tick and reads the named objects on the others.
std::string SceneObject(const std::string& name, const std::string& children, const std::string& ticked)
{
    return "<Game.Object Name=\"" + name + "\" TickCallInterval=\"0\"><Event_Ticked Code=\"" + XmlAttribute(ticked)
        + "\"/>" + (children.empty() ? "" : "<Children>" + children + "</Children>") + "</Game.Object>";
}

// Every object's tick runs a handler of its own: how often depends on the frames the start's waits take.
const char* const kTicked = "rawset(_G, 'Ticks', (rawget(_G, 'Ticks') or 0) + 1)";

// The start ticks the scene by hand (no window is needed), then walks the resource and a keybind set listed with a
// repeat.
const char* const kSceneStart = R"LUA(local scene = Field
scene.Frozen = false
scene.AlwaysProcess = true
for i = 1, 3 do
  scene:SceneTick():CallVoid()
  Root.Delay(Root.Time(0))
end
local resource = Field.OwnerResource
local n, x = 0, resource:GetNextInstance(Field, null)
while x ~= nil and x ~= Root.null and n < 100 do n = n + 1 x = resource:GetNextInstance(Field, x) end
say('instances ' .. n)
local binds = Game.Keybinds()
local set = Game.KeybindsData()
local first, second = Game.Keybind(), Game.Keybind()
set.Keybinds = { first, second, first }
n, x = 0, binds:GetNextInstance(set, null)
while x ~= nil and x ~= Root.null and n < 100 do n = n + 1 x = binds:GetNextInstance(set, x) end
say('keybinds ' .. n)
say('walked')
Root.Quit())LUA";

std::string SceneProject(const std::string& build)
{
    const std::string builder = std::string(kSay) + kTicked
        + "\nif rawget(_G, 'Built') then\nsay('named ' .. B.Name .. ' ' .. C.Name .. ' all ' .. "
          "#Field:GetAllChildren())\nreturn\nend\nrawset(_G, 'Built', true)\n"
        + build;
    const std::string objects = SceneObject("A", SceneObject("B", "", kTicked), kTicked) + SceneObject("C", "", kTicked)
        + SceneObject("D", "", builder);
    return "<Root Name=\"Walks\"><Resources><Game.SceneResource Name=\"Field\" Type=\"Game.Scene\"><Formats>"
           "<Root.RFInternal/></Formats><Object><Game.Scene Name=\"Field\"><Children>"
        + objects
        + "</Children></Game.Scene></Object></Game.SceneResource></Resources><Plugins Plugin=\"Root\"><Config>"
          "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(std::string(kSay) + kSceneStart) + "\"/></Children></API></Root>";
}

struct SceneCase {
    const char* what;
    std::string build;
    int all; // GetAllChildren: an object at each place it is listed
    int instances; // the resource's walk: each object once
    std::vector<std::string> errors;
};

const std::string kOwnSubtree = "Cannot add an object to its own subtree.";

const SceneCase kSceneCases[] = {
    { "a child listed twice", "A.Children = {B, B}", 5, 5, {} },
    { "a scene's array assigned with repeats", "Field.Children = {A, C, A, D}", 5, 5, {} },
    { "a child two objects hold", "A.Children = {B}\nC.Children = {B}", 5, 5, {} },
    { "a parent link alone", "B.Parent = C", 4, 5, {} },
    { "an object made its own child", "pcall(function() B.Children = {B} end)\nB:_Add_Children(B)", 4, 5,
        { kOwnSubtree } },
    { "an object made its parent's parent", "pcall(function() B.Children = {A} end)\nB:_Add_Children(A)", 4, 5,
        { kOwnSubtree } },
};

} // namespace

TEST(WalkGuards, WindowWalksEndOnControlsListedTwiceHeldTwiceOrOfferedARing)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY")) << "needs the test display";
    const Answers answers;
    for (const ControlCase& row : kControlCases) {
        SCOPED_TRACE(row.what);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = WindowProject(row.build);
        options.environment["QEN_DIALOG_ANSWERS"] = answers.Path();
        options.timeoutSeconds = 120;
        const QenResult result = RunQen(options);
        const std::string& log = result.log;
        EXPECT_EQ(MissingInOrder(log,
                      { std::string("App [Info] built ") + row.built, "App [Info] named B C", "App [Info] found C",
                          "App [Info] instances " + std::to_string(row.instances), "App [Info] walked",
                          "Engine [Info] Quitting application." }),
            "")
            << log << result.err;
        // The tab's page is the child where it stands: the notebook's selection reaches its Changed handler.
        if (row.changes)
            EXPECT_NE(log.find("App [Info] changed 1"), std::string::npos) << log;
        EXPECT_EQ(Count(log, "[Error]"), row.errors.size()) << log;
        for (const std::string& error : row.errors)
            EXPECT_NE(log.find("Engine [Error] " + error), std::string::npos) << log;
        EXPECT_EQ(result.exitCode, row.errors.empty() ? 0 : 1) << log << result.err;
    }
}

TEST(WalkGuards, SceneWalksEndOnObjectsListedTwiceHeldTwiceOrOfferedARing)
{
    for (const SceneCase& row : kSceneCases) {
        SCOPED_TRACE(row.what);
        QenRunOptions options;
        options.files["project.xml"] = SceneProject(row.build);
        options.timeoutSeconds = 120;
        const QenResult result = RunQen(options);
        const std::string& log = result.log;
        EXPECT_EQ(MissingInOrder(log,
                      { "App [Info] named B C all " + std::to_string(row.all),
                          "App [Info] instances " + std::to_string(row.instances), "App [Info] keybinds 3",
                          "App [Info] walked", "Engine [Info] Quitting application." }),
            "")
            << log << result.err;
        EXPECT_EQ(Count(log, "[Error]"), row.errors.size()) << log;
        for (const std::string& error : row.errors)
            EXPECT_NE(log.find("Engine [Error] " + error), std::string::npos) << log;
    }
}
