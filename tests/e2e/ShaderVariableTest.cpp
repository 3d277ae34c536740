// A packed project with a GLSL shader resource whose start script names the shader: a shader publishes no member of
// the application, so its name is no script variable. The script reads it as nil, once, with the engine's message
// for a missing variable, and goes on; the shader stays reachable through the resource list.
#include "TempFolder.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace QENTest;

namespace {

const char* const kVertex = "#version 140\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
const char* const kFragment = "#version 140\nvoid main() { gl_FragColor = vec4(1.0); }\n";

std::string ShaderNamingProject()
{
    // One chunk, so that the reads run in order within one line of the project script.
    const std::string code = Say("'Quad is ' .. type(Quad)") + "\n"
        + "local found = nil\nlocal resources = Root.SystemInfo.Resources\n"
          "for i = 1, #resources do if resources[i] and resources[i].Name == 'Quad' then found = resources[i] end end\n"
        + Say("'Listed ' .. found.Name") + "\n" + Say("'Still running'") + "\nGUI.Windows[1]:Hide()";
    const std::string start = "load(" + LuaQuoted(code) + ")()";
    return "<Root Name=\"Shaders\"><Resources>"
           "<OpenGL.Shader Name=\"Quad\" Type=\"OpenGL.ShaderData\"><Formats><Root.RFInternal/></Formats>"
           "<Object><OpenGL.ShaderData Name=\"Quad\"><Event_ProgramVertex Language=\"GLSL\" Code=\""
        + XmlAttribute(kVertex) + "\"/><Event_ProgramFragment Language=\"GLSL\" Code=\"" + XmlAttribute(kFragment)
        + "\"/></OpenGL.ShaderData></Object></OpenGL.Shader>"
          "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Shaders\"><Size X=\"200\" Y=\"100\"/></GUI.Window></Object>"
          "</GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

TEST(ShaderVariable, AScriptNamingAShaderResourceReadsNilAndGoesOn)
{
    QenRunOptions options = GuiRunOptions();
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    // The Error opens its box: OK goes on with the run (Cancel would end it there).
    const TempFolder answers;
    std::ofstream(answers.File("answers.txt")) << "ok\n";
    options.environment["QEN_DIALOG_ANSWERS"] = answers.File("answers.txt");
    options.files["project.xml"] = ShaderNamingProject();
    options.timeoutSeconds = 60;
    QenResult result = RunQen(options);
    EXPECT_NE(result.exitCode, -1) << result.err;
    for (const char* line : { "App [Info] Quad is nil", "[Error] Variable does not exist: Quad",
             "App [Info] Listed Quad", "App [Info] Still running" })
        EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
    EXPECT_EQ(result.log.find("_Res_"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
