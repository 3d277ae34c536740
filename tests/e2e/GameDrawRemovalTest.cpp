// Objects leaving a scene while it draws, through the real player: a view inside the scene removes the objects drawn
// after it from its Draw handler and lets them go (one by one, then by clearing the whole scene, itself included);
// the pass goes on without them, the player draws on and quits cleanly.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

const char* const kCounters = "local s = rawget(_G, 'seen') if not s then s = { draws = 0, phase = 0, mark = 0, "
                              "removed = 0, cleared = 0 } rawset(_G, 'seen', s) end ";

std::string Handler(const std::string& body)
{
    return XmlAttribute(std::string(kCounters) + body);
}

// The view is the scene's first child, so its entry comes first in the draw list and the holograms' after it.
const char* const kRemover
    = "local scene = this.Scene rawset(_G, 'S', scene) "
      "if s.phase == 1 then while scene:_Size_Children() > 1 do scene:_RemoveAt_Children(1) end "
      "collectgarbage('collect') collectgarbage('collect') s.removed = s.removed + 1 s.phase = 2 end "
      "if s.phase == 3 then scene:_Clear_Children() collectgarbage('collect') collectgarbage('collect') "
      "s.cleared = s.cleared + 1 s.phase = 4 end ";

// The canvas paces the run: after some frames the first removal, then new holograms made by script and dropped by
// it, then the clearing, then a few frames more and the quit.
std::string Pacer()
{
    return "s.draws = s.draws + 1 "
           "if s.phase == 0 and s.draws >= 5 then s.phase = 1 end "
           "if s.phase == 2 then s.mark = s.mark + 1 end "
           "if s.phase == 2 and s.mark >= 5 then local scene = rawget(_G, 'S') "
           "for i = 1, 6 do local h = Game.Hologram() h.Position = Root.Vector3(0, i * 6 - 21, 0) "
           "h.Scale = Root.Vector3(4, 4, 4) scene:_Add_Children(h) end s.phase = 3 s.mark = 0 end "
           "if s.phase == 4 then s.mark = s.mark + 1 end "
           "if s.phase == 4 and s.mark >= 5 then s.phase = 5 "
        + Say("string.format('removed %d cleared %d children %d', s.removed, s.cleared, "
              "rawget(_G, 'S'):_Size_Children())")
        + " Root.Quit() end";
}

std::string Project()
{
    std::string holograms;
    for (int i = 0; i < 6; ++i)
        holograms += "<Game.Hologram Name=\"H" + std::to_string(i) + "\"><Position Y=\"" + std::to_string(i * 6 - 15)
            + "\"/><Scale X=\"4\" Y=\"4\" Z=\"4\"/></Game.Hologram>";
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Removal\"><Size X=\"200\" Y=\"160\"/><Children><GUI.Canvas "
          "Name=\"Screen\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"160\" Y=\"120\"/><Event_Draw "
          "Code=\""
        + Handler(Pacer()) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string scene
        = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Level\" Frozen=\"false\"><DefaultCamera Clearing=\"Color\"><BackgroundColor "
          "Alpha=\"1\"/></DefaultCamera><Children><Game.View Name=\"Remover\"><Event_DrawBefore Code=\""
        + Handler(kRemover) + "\"/></Game.View>" + holograms + "</Children></Game.Scene></Object></Game.SceneResource>";
    return "<Root Name=\"Removal\"><Resources>" + window + scene
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
          "ControlName=\"Screen\"><Scenes Scenes=\"Level\"/></Canvases></Game.Config></Config></Plugins></Root>";
}

} // namespace

TEST(GameDrawRemoval, ObjectsRemovedAndFreedByAnEarlierDrawAreSkippedByThePass)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY")) << "needs the test display";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = Project();
    options.timeoutSeconds = 180;
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] removed 1 cleared 1 children 0\n"), std::string::npos)
        << result.log << result.err;
    EXPECT_EQ(result.err.find("AddressSanitizer"), std::string::npos) << result.err;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
