// Copies scripts make of GUI objects through the real player: "_Copy" on a label, a toolbar and its tool, a menu and
// a canvas gives a new object of the same class holding the same values, which then changes
// apart from its source; the handles a copy holds are shared with the source, its own values are not.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

// One "COPY <name> <result>" line per check; the row runs under pcall so that a failing check names itself.
const char* const kRows
    = R"LUA(local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local function check(name, body)
  local ok, got = pcall(body)
  say('COPY ' .. name .. ' ' .. (ok and tostring(got) or ('error ' .. tostring(got))))
end
check('label', function()
  local a = GUI.Label()
  a.Text = 'first'
  a.TooltipText = 'tip'
  a.Position = Root.Vector2(3, 4)
  local c = a:_Copy()
  local same = c.Text == 'first' and c.TooltipText == 'tip' and c.Position.X == 3 and c.Position.Y == 4
  local distinct = (c ~= a)
  c.Text = 'second'
  c.Position = Root.Vector2(9, 9)
  return tostring(same) .. ' ' .. tostring(distinct) .. ' ' .. a.Text .. ' ' .. a.Position.X
end)
check('source', function()
  local a = GUI.Label()
  a.Text = 'from a'
  local b = GUI.Label()
  b.Text = 'from b'
  -- With its source the copy is of the source; the object called on is left as it was.
  local c = b:_Copy(a)
  local d = GUI.Control._Copy(a)
  return c.Text .. ', ' .. b.Text .. ', ' .. d.Text
end)
check('toolbar', function()
  local bar = GUI.Toolbar()
  local tool = GUI.ToolbarTool()
  tool.Text = 'open'
  tool.ToolID = 7
  bar.Tools = { tool }
  local copy = bar:_Copy()
  local toolCopy = tool:_Copy()
  toolCopy.Text = 'save'
  return copy:_Size_Tools() .. ' ' .. tostring(copy.Tools[1] == tool) .. ' ' .. toolCopy.ToolID .. ' '
    .. tool.Text .. ' ' .. toolCopy.Text .. ' ' .. tostring(toolCopy == tool)
end)
check('menu', function()
  local menu = GUI.Menu()
  menu.Text = 'File'
  local entry = GUI.Menu()
  entry.Text = 'Open'
  menu:_Add_Menus(entry)
  local copy = menu:_Copy()
  copy.Text = 'Edit'
  copy:_Add_Menus(GUI.Menu())
  return copy:_Size_Menus() .. ' ' .. menu:_Size_Menus() .. ' ' .. menu.Text .. ' ' .. copy.Text .. ' '
    .. tostring(copy.Menus[1].Text == 'Open')
end)
check('canvas', function()
  local canvas = GUI.Canvas()
  canvas.FramerateMaximum = 24
  local copy = canvas:_Copy()
  copy.FramerateMaximum = 50
  return copy.FramerateMaximum .. ' ' .. canvas.FramerateMaximum
end)
say('COPY done')
)LUA";

} // namespace

TEST(GuiCopies, CopyGivesAnEqualIndependentObjectOfTheSameClass)
{
    const std::string project
        = "<Root Name=\"Copies\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"GUI\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kRows) + "\"/></Children></API></Root>";
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = project;
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const std::string missing = MissingInOrder(result.log,
        {
            // Same values, another object; the source keeps its own values.
            "App [Info] COPY label true true first 3.0",
            "App [Info] COPY source from a, from b, from a",
            // The toolbar's copy shares its tool handles; the tool's copy is a tool of its own.
            "App [Info] COPY toolbar 1 true 7 open save false",
            // The entry list is the copy's own array holding the same entries.
            "App [Info] COPY menu 2 1 File Edit true",
            "App [Info] COPY canvas 50.0 24.0",
            "App [Info] COPY done",
        });
    EXPECT_TRUE(missing.empty()) << missing << "\n" << result.log;
    EXPECT_EQ(result.log.find("has no native caller"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
