// Libraries that serve one feature are mapped by the real player only once the feature is first used: a project of
// the GUI and OpenGL modules starts without the model reader, Assimp, librsvg, FreeImage or the OpenXR loader, and
// reading a model brings the reader and Assimp and gives the model's mesh.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

TEST(FeatureLibraries, AreMappedOnlyWhenTheirFeatureIsFirstUsed)
{
    const std::string script = "local function mapped() "
                               "local found = {} "
                               "for line in io.lines('/proc/self/maps') do "
                               "for _, name in ipairs({ 'libqen%-model%-reader', 'libassimp', 'librsvg', "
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
    EXPECT_NE(
        result.log.find("App [Info] before: [], meshes: 1, after: [libassimp libqen-model-reader]"), std::string::npos)
        << result.log;
}
