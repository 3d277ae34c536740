// Libraries that serve one feature are mapped by the real player only once the feature is first used: a project of
// the GUI and OpenGL modules starts without Assimp, librsvg, FreeImage or the OpenXR loader, and reading a model gives
// the model's mesh without ever mapping Assimp: the model reader's own program reads it. SDL, which serves gamepads,
// comes only with a module that reads devices.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

TEST(FeatureLibraries, AreMappedOnlyWhenTheirFeatureIsFirstUsed)
{
    const std::string script = "local function mapped() "
                               "local found = {} "
                               "for line in io.lines('/proc/self/maps') do "
                               "for _, name in ipairs({ 'libassimp', 'librsvg', "
                               "'libopenxr_loader', 'libfreeimage' }) do "
                               "if line:find(name) then found[name:gsub('%%', '')] = true end end end "
                               "local names = {} for name in pairs(found) do names[#names + 1] = name end "
                               "table.sort(names) return table.concat(names, ' ') end "
                               "local before = mapped() "
                               "Tri.AuxPaths = { 'tri.obj' } "
                               "local meshes = #Tri.RFModel.Meshes "
        + Say("'before: [' .. before .. '], meshes: ' .. meshes .. ', after: [' .. mapped() .. ']'");
    const std::string project
        = "<Root Name=\"Features\"><Resources>"
          "<Root.Model Name=\"Tri\"><Formats><Root.RFPackageEntry/></Formats></Root.Model></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"/><Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    // GTK starts without a window: its libraries' own leaks are suppressed as in the other display runs.
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = project;
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/><Plugin Name=\"OpenGL\"/></Root>";
    options.files["tri.obj"] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    options.packArguments = { "--split", "Tri=tri.obj" };
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] before: [], meshes: 1, after: []"), std::string::npos) << result.log;
}

TEST(FeatureLibraries, DeviceLibrariesComeOnlyWithAModuleThatReadsDevices)
{
    // A window with a canvas, so that the Game module, when listed, makes its devices for it at its start.
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Devices\"><Size X=\"200\" Y=\"150\"/><Children>"
          "<GUI.Canvas Name=\"View\" Renderer=\"OpenGL\"><Position X=\"0\" Y=\"0\"/><Size X=\"160\" Y=\"120\"/>"
          "</GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string script = "local function mapped(name) "
                               "for line in io.lines('/proc/self/maps') do "
                               "if line:find(name, 1, true) then return true end end return false end "
        + Say("'SDL: ' .. tostring(mapped('/libSDL2')) .. ', GL: ' .. tostring(mapped('/libepoxy'))") + "\nRoot.Quit()";
    const struct {
        const char* name;
        std::string plugins; // project configuration of the modules past GUI
        const char* listed;
        const char* expected;
    } cases[] = {
        { "drawing alone", "<Plugins Plugin=\"OpenGL\"/>", "<Plugin Name=\"OpenGL\"/>",
            "App [Info] SDL: false, GL: true" },
        { "a game, which reads its devices at its start",
            "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"><Config><Game.Config><Canvases "
            "ControlName=\"View\"/></Game.Config></Config></Plugins>",
            "<Plugin Name=\"OpenGL\"/><Plugin Name=\"Game\"/>", "App [Info] SDL: true, GL: true" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::string project = "<Root Name=\"Devices\"><Resources>" + window
            + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
              "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
            + each.plugins
            + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + XmlAttribute(script) + "\"/></Children></API></Root>";
        QenRunOptions options = GuiRunOptions();
        options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
        options.files["project.xml"] = project;
        options.files["API/plugins.xml"]
            = std::string("<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/>") + each.listed + "</Root>";
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_NE(result.log.find(each.expected), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    }
}
