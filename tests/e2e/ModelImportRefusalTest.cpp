// Packed model and font files that used to hang or stop the player inside the libraries that read them: a project
// imports each in turn, each is refused with its format's failure message, and the run goes on to its end.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace QENTest;

namespace {

std::string CorpusFile(const std::string& name)
{
    // Corpus inputs begin with the fuzz target's choice byte (the file name extension); the file follows.
    const std::string bytes = ReadFileBytes(SourcePath("tests/fuzz/corpus/model_import/" + name));
    return bytes.empty() ? bytes : bytes.substr(1);
}

// The main file and the material library of the OBJ input, split where the fuzz target splits its files.
std::pair<std::string, std::string> ObjFiles()
{
    const std::string bytes = CorpusFile("obj-material-before-newmtl-write-in-assimp");
    const std::string split = "\n--qen-file--\n";
    const size_t first = bytes.find(split);
    const size_t second = bytes.find(split, first + split.size());
    return { bytes.substr(0, first), bytes.substr(first + split.size(), second - first - split.size()) };
}

struct Refused {
    const char* resource;
    const char* files; // AuxPaths, as a Lua list
    const char* message;
};

const Refused kRefused[] = {
    { "PlyHeader", "'header.ply'",
        "Failed to load model: a PLY header does not end with an \"end_header\" line within 65536 bytes (header.ply)" },
    { "PlyFace", "'face.ply'", "Failed to load model: a PLY face has fewer than three vertex indices (face.ply)" },
    { "Collada", "'arrays.dae'",
        "Failed to load model: a COLLADA data array holds 9 values, its count says 0 (arrays.dae)" },
    { "ObjMaterial", "'model.obj', 'model.mtl'",
        "Failed to load model: a material library has a statement before its first \"newmtl\" (model.mtl)" },
};

std::string StartScript()
{
    std::string script;
    for (const Refused& refused : kRefused) {
        script += std::string(refused.resource) + ".AuxPaths = { " + refused.files + " }\n";
        script += "local imported = " + std::string(refused.resource) + ".RFModel\n";
        script += Say("'" + std::string(refused.resource)
                      + " imported ' .. tostring(imported ~= nil and #imported.Meshes "
                        "> 0)")
            + "\n";
    }
    // A glyph atlas at a size no text needs: measured and refused before any glyph is rendered.
    script += "local glyphs = Huge.RFFont\n" + Say("'Huge imported ' .. tostring(glyphs ~= nil)") + "\n";
    return script + Say("'Still running'");
}

std::string Project()
{
    std::string resources;
    for (const Refused& refused : kRefused)
        resources += "<Root.Model Name=\"" + std::string(refused.resource)
            + "\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>";
    resources += "<Root.Font Name=\"Huge\"><Parameters Family=\"Packed Sans\" Size=\"3000\"/>"
                 "<Formats><Root.RFPackageEntry/></Formats></Root.Font>";
    return "<Root Name=\"Refusals\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(StartScript()) + "\"/></Children></API></Root>";
}

} // namespace

TEST(ModelImportRefusal, MalformedModelsAndAnOversizedFontAreRefusedAndTheRunGoesOn)
{
    QenRunOptions options;
    options.files["project.xml"] = Project();
    options.files["header.ply"] = CorpusFile("ply-header-without-end-hang-in-assimp");
    options.files["face.ply"] = CorpusFile("ply-face-without-indices-abort-in-assimp");
    options.files["arrays.dae"] = CorpusFile("collada-array-count-null-read-in-assimp");
    const auto [obj, mtl] = ObjFiles();
    options.files["model.obj"] = obj;
    options.files["model.mtl"] = mtl;
    options.files["huge.ttf"] = ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const auto& [name, bytes] : options.files)
        ASSERT_FALSE(bytes.empty()) << name;
    options.packArguments = { "--split", "PlyHeader=header.ply", "--split", "PlyFace=face.ply", "--split",
        "Collada=arrays.dae", "--split", "ObjMaterial=model.obj,model.mtl", "--split", "Huge=huge.ttf" };
    // Each import used to hang or stop the process: the run ends well within this.
    options.timeoutSeconds = 90;
    const QenResult result = RunQen(options);
    ASSERT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const Refused& refused : kRefused) {
        SCOPED_TRACE(refused.resource);
        EXPECT_NE(result.log.find(std::string("Engine [Warning] ") + refused.message), std::string::npos) << result.log;
        EXPECT_NE(result.log.find(std::string("App [Info] ") + refused.resource + " imported false"), std::string::npos)
            << result.log;
    }
    EXPECT_NE(result.log.find("Engine [Error] Font glyphs exceed 67108864 bytes of images: "), std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("App [Info] Huge imported false"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Still running"), std::string::npos) << result.log;
}
