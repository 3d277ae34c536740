// The traps a first project falls into, met through the real player: each one's message stands once in the log with
// its cure after the engine's own words, however often the project meets it. A packed model whose side files its
// AuxPaths do not name is reported once over a hundred drawn frames and read once they are named; objects a scene's
// Opened handler adds get their Created once, with the scene's own; a ring of scene objects is refused naming the
// member as the reference does; a query whose placeholder an empty value leaves in place warns once for its statement.
#include "API/DatabaseMySQL/MariaDBServer.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

const std::string kModels = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/";

std::string Plugins(const std::string& game)
{
    return "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
           "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config>"
        + game + "</Game.Config></Config></Plugins>";
}

std::string Window(const std::string& draw)
{
    return "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Traps\"><Size X=\"320\" Y=\"240\"/><Children>"
           "<GUI.Canvas Name=\"Screen\" FramerateMaximum=\"60\"><Size X=\"320\" Y=\"240\"/><Event_Draw Code=\""
        + XmlAttribute(draw) + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
}

std::string Start(const std::string& code)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API>";
}

// Waits, at most a minute, until the canvas has drawn as many frames, counted in the global Frames, as the
// expression gives when the wait begins.
std::string WaitForFrames(const std::string& count)
{
    return "do\nlocal target, waited = " + count
        + ", 0\nwhile (rawget(_G, 'Frames') or 0) < target and waited < 600 do Root.Delay(Root.Time(0.1)) waited = "
          "waited + 1 end\nend\n";
}

const char* const kCountFrames = "rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)";

QenRunOptions DisplayOptions()
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.timeoutSeconds = 120;
    return options;
}

std::string LineWith(const std::string& log, const std::string& part)
{
    const size_t at = log.find(part);
    if (at == std::string::npos)
        return {};
    const size_t start = log.rfind('\n', at) + 1;
    return log.substr(start, log.find('\n', at) - start);
}

} // namespace

// The hologram asks for its model on every frame it draws. Packed as three files with AuxPaths that name only the
// first (which the package tool leaves as they are), the model's reader finds its buffer file by no name: one Warning
// names the file and the cure, one the failed read and one the failed conversion, over a hundred frames. Once a script
// names the files, the model is read on the next frame, its texture (packed third, named by nothing) reported once the
// same way.
TEST(FirstProjectTraps, AModelsMissingSideFileIsReportedOnceWithItsCureOverAHundredFrames)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = DisplayOptions();
    const std::string scene
        = "<Game.SceneResource Name=\"Yard\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Yard\"><Children><Game.Hologram Name=\"Crate\" PhysicsType=\"Disabled\">"
          "<Scale X=\"80\" Y=\"80\" Z=\"80\"/><Parameters Type=\"Custom\" Model=\"Box\"/></Game.Hologram>"
          "</Children></Game.Scene></Object></Game.SceneResource>";
    const std::string start = WaitForFrames("100") + Say("'frames ' .. Frames") + "\n"
        + "Box.AuxPaths = { 'BoxTextured.gltf', 'BoxTextured0.bin' }\n" + WaitForFrames("Frames + 100")
        + "local format = Box.RFModel\n"
        + Say("'read: ' .. tostring(format.Status == Root.ResourceFormatStatus.Success) .. ', meshes ' .. "
              "#format.Meshes")
        + "\nRoot.Quit()";
    options.files["project.xml"] = "<Root Name=\"Traps\"><Resources>" + Window(kCountFrames)
        + "<Root.Model Name=\"Box\" "
          "AuxPaths0=\"BoxTextured.gltf\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
        + scene + "</Resources>" + Plugins("<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Yard\"/></Canvases>")
        + Start(start) + "</Root>";
    for (const char* file : { "BoxTextured.gltf", "BoxTextured0.bin", "CesiumLogoFlat.png" })
        options.files[file] = ReadFileBytes(kModels + file);
    ASSERT_FALSE(options.files["BoxTextured0.bin"].empty()) << "the assimp test models are not installed";
    options.packArguments = { "--split", "Box=BoxTextured.gltf,BoxTextured0.bin,CesiumLogoFlat.png" };
    const QenResult result = RunQen(options);
    ASSERT_NE(result.log.find("App [Info] frames "), std::string::npos) << result.log << result.err;
    ASSERT_NE(result.log.find("App [Info] read: true, meshes 1"), std::string::npos) << result.log;
    const std::string missing = "Engine [Warning] Could not locate model 'Box' auxiliary file: BoxTextured0.bin";
    EXPECT_EQ(Count(result.log, missing), 1u) << result.log;
    EXPECT_EQ(LineWith(result.log, missing).substr(LineWith(result.log, missing).find("Engine")),
        missing
            + " (a packed model finds the files it names by its AuxPaths, one name for each file of its package "
              "entry in the entry's order, the model's own file first; the entry holds 3 files and AuxPaths names "
              "BoxTextured.gltf: write AuxPaths0=\"BoxTextured.gltf\" AuxPaths1=\"BoxTextured0.bin\" on the Root.Model "
              "Box and pack the files in that order, --split Box=BoxTextured.gltf,BoxTextured0.bin)");
    EXPECT_EQ(Count(result.log, "Engine [Warning] Failed to load model: "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "Engine [Warning] Failed resource conversion 'Box' "), 1u) << result.log;
    // The texture the named files leave out: once, with the same cure.
    const std::string texture = "Engine [Warning] Could not locate model 'Box' texture: CesiumLogoFlat.png (";
    EXPECT_EQ(Count(result.log, texture), 1u) << result.log;
    EXPECT_NE(LineWith(result.log, texture)
                  .find("AuxPaths0=\"BoxTextured.gltf\" AuxPaths1=\"BoxTextured0.bin\" "
                        "AuxPaths2=\"CesiumLogoFlat.png\""),
        std::string::npos)
        << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// A scene's Opened handler runs before the application has started; the actor it adds gets its Created once, with
// the scene's own objects, after App.Start began. An actor added once the scene has started gets its Created at once,
// while it is added.
// A ring of children is refused with a Lua error that names the member as the reference does.
TEST(FirstProjectTraps, ObjectsAddedWhileASceneOpensAreCreatedOnceAndARingIsRefusedByItsReferenceName)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display";
    QenRunOptions options = DisplayOptions();
    const std::string opened = "App.Say('opened')\nlocal c = Template:_Clone()\nc.Name = 'Copy'\n"
                               "this:_Add_Children(c)\nApp.Say('added Copy')";
    const std::string scene
        = "<Game.SceneResource Name=\"Yard\" Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object>"
          "<Game.Scene Name=\"Yard\"><Children><Game.Actor Name=\"Template\" PhysicsType=\"Disabled\">"
          "<Event_Created Code=\"App.Say('created ' .. this.Name)\"/></Game.Actor></Children>"
          "<Event_Opened Code=\""
        + XmlAttribute(opened) + "\"/></Game.Scene></Object></Game.SceneResource>";
    const std::string start = "App.Say('start')\n" + WaitForFrames("3")
        + "local yard = Game.State.Scenes[1]\nwhile not yard.Finished do Root.Delay(Root.Time(0.1)) end\n"
          "local late = yard.Children[1]:_Clone()\nlate.Name = 'Late'\nyard:_Add_Children(late)\n"
          "App.Say('added Late')\n"
          "local a, b = Game.Object(), Game.Object()\na:_Add_Children(b)\n"
          "local ok, e = pcall(function() b.Children = { a } end)\nApp.Say('ring: ' .. tostring(e))\nRoot.Quit()";
    options.files["project.xml"] = "<Root Name=\"Traps\"><Resources>" + Window(kCountFrames) + scene + "</Resources>"
        + Plugins("<Canvases ControlName=\"Screen\"><Scenes Scenes=\"Yard\"/></Canvases>")
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Say\"><Children NodeType=\"arg\" "
          "Name=\"Text\" Type=\"String\"/><Script Code=\"Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
          "Root.LogLevel.Info, Text))\"/></Children><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] opened", "App [Info] added Copy", "App [Info] start", "App [Info] created Template",
                      "App [Info] created Copy", "App [Info] created Late", "App [Info] added Late",
                      "App [Info] ring: App.Start:" }),
        "")
        << result.log;
    for (const char* name : { "Template", "Copy", "Late" })
        EXPECT_EQ(Count(result.log, std::string("App [Info] created ") + name + "\n"), 1u) << name << result.log;
    EXPECT_NE(LineWith(result.log, "App [Info] ring: ")
                  .find(": Game.Object.Children: Cannot add an object to its own subtree."),
        std::string::npos)
        << result.log;
    EXPECT_EQ(result.log.find("Game::Object"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// Three runs of one statement whose placeholder an empty value leaves in place, on a real server: one Warning says
// what reaches the server and how to write an empty text; the rows hold the eight asterisks, sent as they stand.
TEST(FirstProjectTraps, AQueryWhosePlaceholderAnEmptyValueLeavesWarnsOnceForItsStatement)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    const std::string start
        = "local db = DatabaseMySQL.Database()\n"
          "if db:Connect('localhost', 'qen', 'secret', 'qen_test') ~= 1 then Root.Log.Add(Root.LogEntry("
          "Root.LogProcess.App, Root.LogLevel.Info, 'no connection')) Root.Quit() return end\n"
          "db:Query('CREATE OR REPLACE TABLE kept_rows (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)')\n"
          "for i = 1, 3 do db:Query([[INSERT INTO kept_rows (v) VALUES ('********')]], '') end\n"
          "db:Query([[INSERT INTO kept_rows (v) VALUES ('********')]], 'given')\n"
        + Say("'connected ' .. db.Connected") + "\nRoot.Quit()";
    QenRunOptions options;
    options.files["project.xml"] = "<Root Name=\"Ledger\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
                                   "BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"DatabaseMySQL\"/>"
        + Start(start) + "</Root>";
    const QenResult result = RunQen(options);
    ASSERT_NE(result.log.find("App [Info] connected 1"), std::string::npos) << result.log << result.err;
    EXPECT_EQ(Count(result.log,
                  "Engine [Warning] Query value is empty: the placeholder '********' stays in the statement and "
                  "reaches the server as the text ******** (an empty value puts nothing in; write '' in the statement "
                  "for an empty text).\n"),
        1u)
        << result.log;
    EXPECT_EQ(result.exitCode, 1) << "the Warning is the run's one";
    std::string rows;
    ASSERT_TRUE(server.Execute("SELECT v FROM qen_test.kept_rows ORDER BY id", &rows));
    EXPECT_EQ(rows, "********\n********\n********\ngiven\n");
}
