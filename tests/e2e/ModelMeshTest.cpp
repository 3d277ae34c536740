// Meshes through the real player: a packed project's Draw script builds two triangles from script vertices and
// draws them, the first without materials once (reported, answered in the message box, and drawn with the default
// material), the second glowing red;
// a capture of the screen shows each triangle's colour at its centre. The start script stores a model with one mesh
// as XML and reads it back.
#include "TempFolder.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace QENTest;

namespace {

// One statement a line, as the event script reader wants. Records live in script globals, not in locals: the
// reader copies a structure local back into the engine when the script ends (see the report). The first frame
// draws the plain triangle without materials, which is reported in a message box; later frames give it the
// default material themselves.
const char* const kMeshDraw
    = "RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
      "rawset(_G, 'Plain', OpenGL.ModelMesh())\n"
      "rawget(_G, 'Plain').Vertices = { "
      "OpenGL.ModelMeshVertex._New5(20, 170, 0, Root.ColorHDR(1, 1, 1, 1), Root.ColorHDR(0, 0, 0, 1), 0, 0), "
      "OpenGL.ModelMeshVertex._New5(140, 170, 0, Root.ColorHDR(1, 1, 1, 1), Root.ColorHDR(0, 0, 0, 1), 1, 0), "
      "OpenGL.ModelMeshVertex._New5(80, 30, 0, Root.ColorHDR(1, 1, 1, 1), Root.ColorHDR(0, 0, 0, 1), 0.5, 1) }\n"
      "rawget(_G, 'Plain').Indices = { 0, 1, 2 }\n"
      "if rawget(_G, 'Reported') then\n"
      "  RenderContext:DrawMesh(rawget(_G, 'Plain'), { OpenGL.ModelMaterial() }, Root.ColorHDR(0, 1, 0, 1))\n"
      "else\n"
      "  rawset(_G, 'Reported', true)\n"
      "  RenderContext:DrawMesh(rawget(_G, 'Plain'))\n"
      "end\n"
      "rawset(_G, 'Glowing', OpenGL.ModelMesh())\n"
      "rawget(_G, 'Glowing').Vertices = { OpenGL.ModelMeshVertex._New7(180, 170, 0, 0, 0), "
      "OpenGL.ModelMeshVertex._New7(300, 170, 0, 1, 0), OpenGL.ModelMeshVertex._New7(240, 30, 0, 0.5, 1) }\n"
      "rawget(_G, 'Glowing').Indices = { 0, 1, 2 }\n"
      "rawset(_G, 'Glow', OpenGL.ModelMaterial())\n"
      "rawget(_G, 'Glow').Ambient = Root.ColorHDR(0, 0, 0, 1)\n"
      "rawget(_G, 'Glow').Emissive = Root.ColorHDR(1, 0, 0, 1)\n"
      "RenderContext:DrawMesh(rawget(_G, 'Glowing'), { rawget(_G, 'Glow') })\n";

const char* const kMeshStart
    = "local model = OpenGL.RFModel()\n"
      "model.Meshes = { OpenGL.ModelMesh() }\n"
      "model.Meshes[1].Vertices = { OpenGL.ModelMeshVertex._New5(1, 2, 3, Root.ColorHDR(1, 0, 0, 1), "
      "Root.ColorHDR(0, 0, 0, 1), 0.25, 0.5), OpenGL.ModelMeshVertex._New7(4, 5, 6, 1, 1) }\n"
      "model.Meshes[1].BoneIDs = { 0, 1, 0, 0, 1, 0, 0, 0 }\n"
      "model.Meshes[1].BoneWeights = { 0.5, 0.5, 0, 0, 1, 0, 0, 0 }\n"
      "model.Meshes[1].Indices = { 0, 1, 1 }\n"
      "model.Meshes[1]:UpdateMetrics()\n"
      "local path = Root.Filesystem.DataPath .. '/model.xml'\n"
      "local written = Root.Filesystem.FileWriteXMLObject(path, model)\n"
      "local read = Root.Filesystem.FileReadXMLObject(path, Root.APINode.FindURI('OpenGL.RFModel'))\n"
      "local same = #read.Meshes == 1 and read.Meshes[1] == model.Meshes[1] and read.RootNode == model.RootNode "
      "and read.Meshes[1].Faces == 1\n";

std::string MeshStart()
{
    return std::string(kMeshStart)
        + Say("'Model written ' .. tostring(written) .. ', equality ' .. (same and 1 or 0) .. ', bone weight ' .. "
              "read.Meshes[1].BoneWeights[2]")
        + "\nRoot.Delay(Root.Time(2))\n"
          "GUI.Windows[1].Caption = 'Meshes drawn'\n"
          "Root.Delay(Root.Time(3))\n"
        + Say("'Hiding'") + "\nGUI.Windows[1]:Hide()";
}

std::string MeshProject()
{
    return "<Root Name=\"Meshes\"><Resources>"
           "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
           "<GUI.Window Name=\"Main\" Caption=\"Meshes\"><Size X=\"320\" Y=\"200\"/><Children>"
           "<GUI.Canvas Name=\"Drawn\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"320\" Y=\"200\"/>"
           "<Event_Draw Code=\""
        + XmlAttribute(kMeshDraw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>"
          "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(MeshStart()) + "\"/></Children></API></Root>";
}

} // namespace

TEST(ModelMesh, ScriptMeshesAreDrawnAndAModelRoundTripsThroughXML)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    QenRunOptions options = GuiRunOptions();
    options.environment["MESA_SHADER_CACHE_DIR"] = std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.files["project.xml"] = MeshProject();
    // The model's XML goes to the project's data folder, which lies in the home folder: the run gets one of its own.
    const TempFolder home;
    options.environment["HOME"] = home.Path();
    options.environment["XDG_DATA_HOME"] = "";
    const std::filesystem::path folder = std::filesystem::path(QENTest::ProgramFolder()) / "model-mesh-boxes";
    std::filesystem::create_directories(folder);
    const std::string answers = (folder / "answers.txt").string();
    const std::string record = (folder / "record.txt").string();
    std::ofstream(answers) << "ok\nok\nok\n";
    std::filesystem::remove(record);
    options.environment["QEN_DIALOG_ANSWERS"] = answers;
    options.environment["QEN_DIALOG_RECORD"] = record;
    options.timeoutSeconds = 80;
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Meshes drawn", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Meshes drawn appeared\n" << result.log << result.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const WindowBox box = WindowGeometry(id);
    const std::string picture = std::string(QENTest::ProgramFolder()) + "/model-mesh.png";
    std::filesystem::remove(picture);
    RunCommand("timeout 20 import -window root '" + picture + "'");

    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end";
    QenResult result = run.get();
    EXPECT_NE(result.log.find("App [Info] Model written 1, equality 1, bone weight 0.5\n"), std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] Hiding"), std::string::npos) << result.log;
    // The mesh drawn without materials is reported once, the box is answered and the player goes on; the error
    // makes the exit code 1. Nothing else goes wrong.
    EXPECT_NE(
        result.log.find("Engine [Error] Invalid 'OpenGL.ModelMaterial' array index: 0, size: 0\n"), std::string::npos)
        << result.log;
    const std::string boxes = ReadFileBytes(record);
    EXPECT_NE(boxes.find("caption=Engine Error\ttext=Invalid 'OpenGL.ModelMaterial' array index: 0, size: 0"),
        std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find("message-box", boxes.find("message-box") + 1), std::string::npos) << boxes;
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Warning]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    Pixels pixels;
    ASSERT_TRUE(ReadPicture(picture, pixels)) << picture;
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
    };
    // No scene publishes an ambient light here: the default material, lit by nothing, comes out black; the glowing
    // one shows its emissive red.
    const Probe probes[] = {
        { "default material triangle centre", 80, 120, 0, 0, 0 },
        { "glowing triangle centre", 240, 120, 255, 0, 0 },
        { "between the triangles", 160, 60, 255, 255, 255 },
    };
    for (const Probe& probe : probes) {
        const unsigned char* p = pixels.At(box.x + probe.x, box.y + probe.y);
        EXPECT_TRUE(std::abs(p[0] - probe.r) <= 2 && std::abs(p[1] - probe.g) <= 2 && std::abs(p[2] - probe.b) <= 2)
            << probe.what << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " in " << picture;
    }
}
