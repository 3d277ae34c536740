// Hologram images across a window hidden and shown again, through the real player: a scene's holograms show images on
// the game canvas; the script hides the window, shows it again and gives the holograms other images, letting the first
// ones go. The run logs no GL error and the second pictures show.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

using namespace QENTest;

namespace {

// One statement per line, and every wait in the script itself: a delayed script resumes only as such, and keeps only
// values in its locals, so the helpers are globals.
const char* const kScript = R"(
rawset(_G, 'say', function(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end)
rawset(_G, 'find', function(name) local resources = Root.SystemInfo.Resources for i = 1, #resources do local entry = resources[i] if entry and entry.Name == name then return entry end end end)
local waited = 0
while waited < 600 and not (Game.State ~= null and #Game.State.Canvases > 0) do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
local scene = Game.Scene()
scene.Frozen = false
scene.DefaultCamera.Clearing = 1
scene.DefaultCamera.BackgroundColor = Root.ColorHDR(0, 0, 0, 1)
scene.DefaultCamera.Orientation = Root.Vector4.CreateAnglesXYZ(Root.Vector3(0, 1.5707964, 0))
local left = Game.Hologram()
left.Image = find('Red')
left.Position = Root.Vector3(0, -30, 0)
left.Scale = Root.Vector3(16, 16, 16)
scene:_Add_Children(left)
local right = Game.Hologram()
right.Image = find('Green')
right.Position = Root.Vector3(0, 30, 0)
right.Scale = Root.Vector3(16, 16, 16)
scene:_Add_Children(right)
rawset(_G, 'Left', left)
rawset(_G, 'Right', right)
Game.State.Canvases[1]:_Add_Scenes(scene)
rawset(_G, 'Shown', rawget(_G, 'Frames') or 0)
waited = 0
while waited < 600 and (rawget(_G, 'Frames') or 0) < rawget(_G, 'Shown') + 3 do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
say('first frames drawn')
GUI.Windows[1]:Hide()
collectgarbage('collect')
GUI.Windows[1]:Show()
rawget(_G, 'Left').Image = find('Blue')
rawget(_G, 'Right').Image = find('White')
collectgarbage('collect')
rawset(_G, 'Shown', rawget(_G, 'Frames') or 0)
waited = 0
while waited < 600 and (rawget(_G, 'Frames') or 0) < rawget(_G, 'Shown') + 5 do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
GUI.Windows[1].Caption = 'Drawn'
say('second frames drawn')
waited = 0
while waited < 600 and not io.open(os.getenv('QEN_TEST_CAPTURED')) do
Root.Delay(Root.Time(0.1))
waited = waited + 1
end
Root.Quit()
)";

// Counts a frame only when the renderer is in phase 0, so Draw runs in other phases don't add to
// it. The script compares this global with a snapshot: with Shown at 7, its second wait ends once
// Frames reaches 12. The "or 0" covers the first run, before the global exists.
const char* const kCountFrames = "if GUI.ActiveRenderer.CurrentPhase == 0 then\n"
                                 "  rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n"
                                 "end\n";

// Ties three sets of names together: the canvas "Screen" must match the game configuration's
// ControlName, the image names must match those the script looks up, and the script itself is the
// body of the Start function. The canvas gets no scene here because the script builds one and adds
// it.
std::string Project()
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Contexts\"><Size X=\"200\" "
                               "Y=\"160\"/><Children><GUI.Canvas Name=\"Screen\"><Position X=\"0\" Y=\"0\"/><Size "
                               "X=\"160\" Y=\"120\"/><Event_Draw Code=\""
        + XmlAttribute(kCountFrames) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    std::string images;
    // These resources carry no picture data; the bytes come from the package entries the test
    // packs under the same names. A name missing here makes the script's find return nil.
    for (const char* name : { "Red", "Green", "Blue", "White" })
        images
            += std::string("<Root.Image Name=\"") + name + "\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>";
    return "<Root Name=\"Contexts\"><Resources>" + window + images
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases ControlName=\"Screen\"/>"
          "</Game.Config></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kScript) + "\"/></Children></API></Root>";
}

} // namespace

// Player and test take turns: the script sets the caption to "Drawn" after the second images have
// had five frames, the test then takes its picture, and the signal file lets the script quit.
TEST(GameContextImages, HologramImagesChangedAfterTheWindowWasShownAgainDrawWithoutAGLError)
{
    ASSERT_TRUE(HaveDisplayTools()) << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QEN_E2E_OUTPUT_DIR) + "/mesa-shader-cache";
    options.files["project.xml"] = Project();
    // Red and Green are the first images, Blue and White the later ones, so an image left over
    // from before the change would show as a different colour in the pixel checks.
    const struct {
        const char* name;
        uint32_t colour;
    } images[] = { { "Red", 0xFF0000u }, { "Green", 0x00FF00u }, { "Blue", 0x0000FFu }, { "White", 0xFFFFFFu } };
    for (const auto& image : images) {
        const uint32_t colour = image.colour;
        // One flat colour per image, so the pixel read doesn't depend on which part of the image
        // lands there.
        options.files[std::string(image.name) + ".png"] = RgbPng(8, 8, [colour](int, int) { return colour; });
        options.packArguments.push_back("--split");
        options.packArguments.push_back(std::string(image.name) + "=" + image.name + ".png");
    }
    // A file left by an earlier run would end the script's last wait at once, and the player could
    // quit before the picture is taken.
    const std::string signal = std::string(QEN_E2E_OUTPUT_DIR) + "/game-context-images.captured";
    std::filesystem::remove(signal);
    options.environment["QEN_TEST_CAPTURED"] = signal;
    options.timeoutSeconds = 120;
    // RunQen returns only when the run is over, so it needs its own thread. The lambda holds
    // options by reference: leave options unchanged until get() has returned.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    Pixels picture;
    WindowBox box;
    bool captured = false;
    const std::string id = WaitForWindow("Drawn", 60);
    if (!id.empty()) {
        box = WindowGeometry(id);
        const std::string path = std::string(QEN_E2E_OUTPUT_DIR) + "/game-context-images.png";
        // Without this, a failed capture could pass off an earlier run's picture as new.
        std::filesystem::remove(path);
        // The 20 second limit keeps the capture within the script's last wait of about 60 seconds
        // (600 steps of 0.1).
        RunCommand("timeout 20 import -window root '" + path + "'");
        captured = ReadPicture(path, picture);
    }
    // Done even when no window or picture was found, so the script needn't sit out its last wait.
    RunCommand("touch '" + signal + "'");
    QenResult result = run.get();
    std::filesystem::remove(signal);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] second frames drawn"), std::string::npos) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    // Placed after the log checks, so they still report when the capture failed, and before the
    // pixel reads, which need a loaded picture.
    ASSERT_TRUE(captured) << result.log;
    // Takes canvas coordinates and reads the picture of the whole screen. The 20s are the margins
    // around the centred canvas, (200 - 160) / 2 and (160 - 120) / 2, so (50, 60) is read at box.x
    // + 70, box.y + 80.
    auto colour = [&](int x, int y) {
        const unsigned char* p = picture.At(box.x + 20 + x, box.y + 20 + y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    // The window centres the canvas. Seen from above, the holograms stand 30 pixels either side of the canvas's centre
    // (80, 60), in the images given last.
    EXPECT_EQ(colour(50, 60), "0,0,255");
    EXPECT_EQ(colour(110, 60), "255,255,255");
    // The gap between the holograms shows the black the scene's camera clears to.
    EXPECT_EQ(colour(80, 60), "0,0,0");
}
