// The model reader's own program, through the real player: files that crash or stall the model library, a read that
// takes more memory than the reader may, and one that recurses past the read's stack, are each a Warning naming the
// model, and the run goes on to read the next model. A refusal of a model packed without file names names the model; a
// COLLADA scene nested 100 levels deep is read.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

struct ModelFile {
    std::string resource;
    std::string file; // empty: packed without AuxPaths
    std::string bytes;
};

// Inputs a fuzz campaign of the model import found the library crashing or stalling on.
std::string Finding(const std::string& name)
{
    return ReadFileBytes(SourcePath("tests/data/model-reader/" + name));
}

const ModelFile kTriangle { "Tri", "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n" };

// Each model in turn, then the triangle: each logs whether it read and how many meshes it holds.
QenResult RunModels(const std::vector<ModelFile>& models, const std::map<std::string, std::string>& environment = {})
{
    std::string resources;
    std::string script;
    QenRunOptions options;
    std::vector<ModelFile> all = models;
    all.push_back(kTriangle);
    for (const ModelFile& model : all) {
        const std::string packed = model.file.empty() ? model.resource + ".bin" : model.file;
        resources
            += "<Root.Model Name=\"" + model.resource + "\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>";
        if (!model.file.empty())
            script += model.resource + ".AuxPaths = { '" + model.file + "' }\n";
        script += "local format = " + model.resource + ".RFModel\n"
            + Say("'" + model.resource
                + " ' .. (format.Status == Root.ResourceFormatStatus.Success and ('meshes ' .. #format.Meshes) or "
                  "'not read')")
            + "\n";
        options.files[packed] = model.bytes;
        options.packArguments.push_back("--split");
        options.packArguments.push_back(model.resource + "=" + packed);
    }
    options.files["project.xml"] = "<Root Name=\"Reader\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script + "Root.Quit()") + "\"/></Children></API></Root>";
    options.environment = environment;
    // A stalled read is stopped after 30 seconds.
    options.timeoutSeconds = 120;
    return RunQen(options);
}

void ExpectWarningsAndTheTriangle(const QenResult& result, const std::vector<std::string>& warnings)
{
    ASSERT_NE(result.exitCode, -1) << result.log << result.err;
    for (const std::string& warning : warnings)
        EXPECT_NE(result.log.find("Engine [Warning] Failed to load model: " + warning + "\n"), std::string::npos)
            << warning << "\n"
            << result.log;
    EXPECT_NE(result.log.find("App [Info] Tri meshes 1\n"), std::string::npos) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
}

} // namespace

TEST(ModelReader, AseFilesThatCrashTheLibraryAreWarningsAndTheRunGoesOn)
{
    const QenResult result = RunModels({
        { "AseCut", "cut.ase", Finding("cut.ase") },
        { "AseWhole", "whole.ase", Finding("whole.ase") },
    });
    ExpectWarningsAndTheTriangle(result,
        { "the model reader stopped on signal 11 (SIGSEGV) (AseCut, cut.ase)",
            "the model reader stopped on signal 11 (SIGSEGV) (AseWhole, whole.ase)" });
    EXPECT_NE(result.log.find("App [Info] AseCut not read\n"), std::string::npos) << result.log;
}

// The two stalls run as cases of their own, side by side.
TEST(ModelReader, AnSmdNodesBlockCutShortIsStoppedAtTheTimeLimit)
{
    const QenResult result = RunModels({ { "SmdCut", "cut.smd", Finding("cut.smd") } });
    ExpectWarningsAndTheTriangle(result, { "the model reader did not finish within 30 seconds (SmdCut, cut.smd)" });
}

TEST(ModelReader, AnAc3dGroupChainPackedAsSmdIsStoppedAtTheTimeLimit)
{
    const QenResult result = RunModels({ { "Groups", "groups.smd", Finding("groups.smd") } });
    ExpectWarningsAndTheTriangle(result, { "the model reader did not finish within 30 seconds (Groups, groups.smd)" });
}

TEST(ModelReader, AReadPastTheMemoryLimitIsAWarning)
{
    // Test-only: each read asks for twice the limit before it reads anything, which only the limit refuses.
    const QenResult result
        = RunModels({ { "Big", "big.obj", kTriangle.bytes } }, { { "QEN_TEST_MODEL_READER_FAULT", "allocate" } });
    ASSERT_NE(result.exitCode, -1) << result.log << result.err;
    for (const char* model : { "Big, big.obj", "Tri, tri.obj" })
        EXPECT_NE(result.log.find(std::string("Engine [Warning] Failed to load model: the model reader ran out of its "
                                              "1073741824 bytes of memory (")
                      + model + ")\n"),
            std::string::npos)
            << result.log;
    EXPECT_NE(result.log.find("App [Info] Tri not read\n"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
}

TEST(ModelReader, AReadPastTheReadersStackIsRefusedAsNestedTooDeeplyAndANewReaderGoesOn)
{
    // Test-only: each read recurses without end, which only the guard below the read's stack stops. The reader ends
    // after its answer, and the next read is served by a new one, which answers the same.
    const QenResult result
        = RunModels({ { "Deep", "deep.obj", kTriangle.bytes } }, { { "QEN_TEST_MODEL_READER_FAULT", "overflow" } });
    ASSERT_NE(result.exitCode, -1) << result.log << result.err;
    for (const char* model : { "Deep, deep.obj", "Tri, tri.obj" })
        EXPECT_NE(result.log.find(std::string("Engine [Warning] Failed to load model: the model file is nested deeper "
                                              "than the model reader's stack of 67108864 bytes holds (")
                      + model + ")\n"),
            std::string::npos)
            << result.log;
    EXPECT_EQ(result.log.find("signal"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Tri not read\n"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Quitting application."), std::string::npos) << result.log;
}

TEST(ModelReader, ARefusalNamesItsModelAndADeepColladaSceneIsRead)
{
    // 100 nodes, one inside the other, the deepest with the triangle.
    std::string nodes;
    for (int i = 0; i < 100; ++i)
        nodes += "<node id=\"n" + std::to_string(i) + "\">";
    nodes += "<instance_geometry url=\"#g\"/>";
    for (int i = 0; i < 100; ++i)
        nodes += "</node>";
    const std::string collada
        = "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/"
          "COLLADASchema\" version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
          "<source id=\"p\"><float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>"
          "<technique_common><accessor source=\"#pa\" count=\"3\" stride=\"3\"><param name=\"X\" "
          "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
          "</accessor></technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" "
          "source=\"#p\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" "
          "source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry>"
          "</library_geometries><library_visual_scenes><visual_scene id=\"s\">"
        + nodes + "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>";
    const QenResult result = RunModels({
        { "Deep", "deep.dae", collada },
        // Packed without its file names: the main file is read under the name "null".
        { "Nameless", "", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n" },
    });
    ExpectWarningsAndTheTriangle(
        result, { "a PLY header does not end with an \"end_header\" line within 65536 bytes (Nameless)" });
    EXPECT_NE(result.log.find("App [Info] Deep meshes 1\n"), std::string::npos) << result.log;
}
