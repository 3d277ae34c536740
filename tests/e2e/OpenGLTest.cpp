// The OpenGL module registered by the real player from its full description: a run that does nothing stays quiet,
// and a script builds a mesh from vertex records, reads past its end and meets a wrong argument count.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QENTest;

namespace {

// Lines above Verbose that the engine wrote, without their time, besides those every run writes when it starts and
// ends.
std::string OpenGLEngineLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("App [") != std::string::npos)
            continue;
        bool lifecycle = false;
        for (const char* text : { "Engine [Info] ~~ Starting app powered by QEN. ~~",
                 "Engine [Info] Quitting application.", "Engine [Info] Finishing application with exit code: 0x" })
            lifecycle = lifecycle || line.find(text) != std::string::npos;
        if (lifecycle)
            continue;
        for (const char* level : { "[Info]", "[Warning]", "[Error]", "[Fatal]" })
            if (line.find(level) != std::string::npos)
                found += line.substr(line.find("Engine [")) + "\n";
    }
    return found;
}

QenResult RunOpenGLStart(const std::vector<std::string>& rows)
{
    std::string code;
    for (const std::string& row : rows)
        code += (code.empty() ? "" : "\n") + row;
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    return RunQen(options);
}

} // namespace

TEST(OpenGLStartup, ThePlugInRegistersQuietly)
{
    QenResult result = RunOpenGLStart({ Say("'started'") });
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("App [Info] started"), std::string::npos) << result.log;
    EXPECT_EQ(OpenGLEngineLines(result.log), "") << result.log;
}

TEST(OpenGLStartup, AScriptBuildsAMeshAndMisusesIt)
{
    QenResult result = RunOpenGLStart({ "local mesh = OpenGL.ModelMesh()",
        "mesh.Vertices = { OpenGL.ModelMeshVertex._New5(1.5, 2, 3), OpenGL.ModelMeshVertex._New5(4, 5, 6),"
        " OpenGL.ModelMeshVertex._New5(7, 8, 9) }",
        Say("'first x: ' .. mesh.Vertices[1].X"), Say("'size: ' .. mesh:_Size_Vertices()"),
        "local spare = mesh:_GetAt_Vertices(5)", Say("'after the bad index'"),
        "local caught = table.pack(pcall(OpenGL.ModelMeshVertex._New3, 1, 2, 3, 4, 5))",
        Say("'caught: ' .. tostring(caught[1]) .. ' ' .. caught[2]") });
    ASSERT_NE(result.exitCode, -1) << result.err;
    // The run's exit code comes from its log: the one error it logs, the bad index, makes it 1.
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_EQ(
        OpenGLEngineLines(result.log), "Engine [Error] Invalid 'OpenGL.ModelMeshVertex' array index: 5, size: 3\n")
        << result.log;
    EXPECT_NE(result.log.find("App [Info] first x: 1.5"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] size: 3"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("[Error] Invalid 'OpenGL.ModelMeshVertex' array index: 5, size: 3"), std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] after the bad index"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] caught: false Function 'OpenGL::ModelMeshVertex::_New3' expected 6 to 14 "
                              "arguments, but 5 was provided."),
        std::string::npos)
        << result.log;
}
