// Menu trees a script builds through the real player: rows offer a menu itself, two menus each other, rings of parent
// links and a 100,000-deep chain to the array operations, clone, compare, show and drop them, and a window's menu bar
// holding the deep chain is rebuilt and clicked through xdotool. The player refuses each ring with an Error, builds
// the toolkit's menus down to their depth, and goes on to the next row; nothing is logged at Fatal.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>

using namespace QENTest;

namespace {

// Rows run line by line: loops are while loops. Each Show waits for the test to close or choose in the pop-up.
const char* const kRows
    = R"LUA(local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local window = GUI.Windows[1]
local bar = window.Children[1].Children[1]
local function named(name) local menu = GUI.Menu() menu.Name = name menu.Text = name return menu end
local own = named('self')
own:_Add_Menus(named('plain'))
own:_Add_Menus(own)
own:_InsertAt_Menus(0, own)
own:_SetAt_Menus(0, own)
own.Menus = { own, named('kept') }
-- A menu shows under the owner of the bar it names.
own.ParentMenubar = bar
say('self: entries ' .. own:_Size_Menus() .. ', first ' .. own.Menus[1].Name .. ', clone entries ' .. own:_Clone():_Size_Menus())
say('self showing')
own:Show(window)
say('self shown')
local a = named('a')
local b = named('b')
a:_Add_Menus(b)
b:_Add_Menus(a)
b:_Add_Menus(named('b1'))
b:_InsertAt_Menus(0, a)
b:_SetAt_Menus(0, a)
b.Menus = { a, named('b2') }
b.ParentMenu = b
a.ParentMenu = b
say('pair: b entries ' .. b:_Size_Menus() .. ', b parent a ' .. tostring(b.ParentMenu.Name == 'a') .. ', a parent none ' .. tostring(a.ParentMenu == Root.null))
local c = named('c')
local d = named('d')
c:_Add_Menus(d)
c:_Remove_Menus(d)
d:_Add_Menus(c)
say('links: c parent ' .. c.ParentMenu.Name .. ', d parent ' .. d.ParentMenu.Name .. ', no resource ' .. tostring(c.OwnerResource == Root.null))
c:Show(window)
say('links shown')
local deep = named('deep')
deep.ParentMenubar = bar
local root = named('root')
deep:_Add_Menus(root)
-- The entry chosen in the deep pop-up comes from the spare bar, with its Clicked script.
local pick = window.Children[1].Children[2].Menus[1]
deep:_Add_Menus(pick)
local at = root
local i = 1
while i <= 100000 do
local link = GUI.Menu()
link.Name = 'link'
link.Text = 'link'
at:_Add_Menus(link)
at = link
i = i + 1
end
local leaf = at
leaf:_Add_Menus(root)
leaf:_Add_Menus(deep)
root.ParentMenu = leaf
local copy = deep:_Clone()
local depth = 0
local step = copy.Menus[1]
while step ~= Root.null and step:_Size_Menus() > 0 do
depth = depth + 1
step = step.Menus[1]
end
say('deep: clone depth ' .. depth .. ', leaf entries ' .. leaf:_Size_Menus() .. ', copy parent ' .. copy.Menus[1].ParentMenu.Name)
say('deep showing')
deep:Show(window)
say('deep shown')
copy = nil
step = nil
deep = nil
collectgarbage()
collectgarbage()
say('deep dropped')
bar:_Add_Menus(root)
bar.Menus = bar.Menus
rawset(_G, 'DeepLeaf', leaf)
rawset(_G, 'DeepRoot', root)
root = nil
leaf = nil
at = nil
say('bar ready'))LUA";

// Go ends the rows: a ring at the bar's deep leaf, a clone of the bar, the bar and the chain dropped.
const char* const kGo
    = R"LUA(Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'went: ' .. this.Text))
local leaf = rawget(_G, 'DeepLeaf')
leaf:_Add_Menus(rawget(_G, 'DeepRoot'))
local bar = this.ParentMenu.ParentMenubar
local copy = bar:_Clone()
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'bar clone entries ' .. copy:_Size_Menus()))
copy = nil
bar:_Clear_Menus()
rawset(_G, 'DeepLeaf', nil)
rawset(_G, 'DeepRoot', nil)
leaf = nil
collectgarbage()
collectgarbage()
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'rows done'))
Root.Quit())LUA";

std::string Project()
{
    const std::string picked = Say("'picked ' .. this.Text");
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Menu trees\"><Size X=\"240\" "
                               "Y=\"140\"/><Children><GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" "
                               "Alignment=\"ExpandH,ExpandV\"><Children><GUI.Menubar Name=\"Bar\">"
                               "<Menus Name=\"Rows\" Text=\"Rows\"><Menus Name=\"Go\" Text=\"Go\"><Event_Clicked "
                               "Code=\""
        + XmlAttribute(kGo)
        + "\"/></Menus></Menus></GUI.Menubar><GUI.Menubar Name=\"Spare\" Popup=\"1\"><Menus Name=\"pick\" "
          "Text=\"pick\"><Event_Clicked Code=\""
        + XmlAttribute(picked)
        + "\"/></Menus></GUI.Menubar></Children></GUI.Container></Children></GUI.Window></Object>"
          "</GUI.WindowResource>";
    return "<Root Name=\"Trees\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kRows) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GuiMenuTrees, RingsAreRefusedDeepChainsClonedShownAndClickedAndTheNextRowRuns)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    // Every Error opens a box; OK lets the script go on.
    const std::filesystem::path answers
        = std::filesystem::temp_directory_path() / ("qen-menu-trees-answers-" + std::to_string(::getpid()));
    {
        std::ofstream file(answers);
        for (int i = 0; i < 100; ++i)
            file << "ok\n";
    }
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.environment["QEN_DIALOG_ANSWERS"] = answers.string();
    options.timeoutSeconds = 240;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    struct RemoveAnswers {
        const std::filesystem::path& path;
        ~RemoveAnswers() { std::filesystem::remove(path); }
    } removeAnswers { answers };

    const std::string id = WaitForWindow("Menu trees", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Menu trees appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // Each pop-up is waited for, then closed with Escape or answered with keys. The rows may show one before the
    // window is found: any other window of the player is the pop-up.
    auto popup = [&](const std::string& showing, const std::string& keys) {
        ASSERT_TRUE(log.WaitFor("[Info] " + showing, 120)) << log.Text();
        const std::string menu = WaitForNewWindow({ id }, 30, id);
        ASSERT_FALSE(menu.empty()) << showing << ": no pop-up showed\n" << log.Text();
        WaitForSteadyGeometry(menu, 10);
        Xdo("key " + keys, 0);
        EXPECT_TRUE(WaitUntilHidden(menu, 30)) << showing << ": the pop-up stayed";
    };
    popup("self showing", "Escape");
    // The pop-up holds the deep chain's root, then the chosen entry.
    popup("deep showing", "Down Down Return");
    ASSERT_TRUE(log.WaitFor("[Info] bar ready", 120)) << log.Text();
    // The bar's first title is Rows, whose one entry is Go.
    EXPECT_TRUE(ClickOn(id, origin.x + 18, origin.y + 10));
    const std::string rows = WaitForNewWindow({ id }, 30, id);
    ASSERT_FALSE(rows.empty()) << "Rows did not open\n" << log.Text();
    WaitForSteadyGeometry(rows, 10);
    EXPECT_TRUE(ClickOn(rows, origin.x + 30, origin.y + 36));

    ASSERT_EQ(run.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    // The refused rings and the menus too deep to build are Errors: the run ends with exit code 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    const std::string ring = ": the menu would contain itself.";
    const std::string deep = ": menus nest at most 256 deep.";
    const std::vector<std::string> lines = { "Engine [Error] Cannot add 'self' as an entry of 'self'" + ring,
        "Engine [Error] Cannot add 'self' as an entry of 'self'" + ring,
        "Engine [Error] Cannot add 'self' as an entry of 'self'" + ring,
        "Engine [Error] Cannot add 'self' as an entry of 'self'" + ring,
        "App [Info] self: entries 1, first kept, clone entries 1", "App [Info] self showing", "App [Info] self shown",
        "Engine [Error] Cannot add 'a' as an entry of 'b'" + ring,
        "Engine [Error] Cannot add 'a' as an entry of 'b'" + ring,
        "Engine [Error] Cannot add 'a' as an entry of 'b'" + ring,
        "Engine [Error] Cannot add 'a' as an entry of 'b'" + ring,
        "Engine [Error] Cannot make 'b' the parent of 'b'" + ring,
        "Engine [Error] Cannot make 'b' the parent of 'a'" + ring,
        "App [Info] pair: b entries 1, b parent a true, a parent none true",
        "App [Info] links: c parent d, d parent c, no resource true",
        "Engine [Error] Can't display a pop-up menu without it having an owner.", "App [Info] links shown",
        "Engine [Error] Cannot add 'root' as an entry of 'link'" + ring,
        "Engine [Error] Cannot add 'deep' as an entry of 'link'" + ring,
        "Engine [Error] Cannot make 'link' the parent of 'root'" + ring,
        "App [Info] deep: clone depth 100000, leaf entries 0, copy parent deep", "App [Info] deep showing",
        "Engine [Error] Cannot build the menu 'link' inside 'link'" + deep, "App [Info] picked pick",
        "App [Info] deep shown", "App [Info] deep dropped",
        "Engine [Error] Cannot build the menu 'link' inside 'link'" + deep, "App [Info] bar ready",
        "App [Info] went: Go", "Engine [Error] Cannot add 'root' as an entry of 'link'" + ring,
        "App [Info] bar clone entries 2", "App [Info] rows done", "Engine [Info] Quitting application." };
    EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
