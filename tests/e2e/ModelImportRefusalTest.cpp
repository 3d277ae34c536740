// Packed model files that used to hang or stop the player inside the library that reads them, that the library
// gives up on and loses memory over, or whose node tree it would take many seconds to build: a project imports each in
// turn, each is refused with the model import's failure message (the check's words, or the library's where no check is
// made first), and the run goes on to its end. Files of Debian's test
// models that the checks once refused (a PLY with a modeller's note in its header, zipped COLLADA files with and
// without a manifest) and files of the formats checked first (FBX, AC3D, X in its three forms, BVH) are read, with
// the vertex counts "assimp info" gives.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include <unistd.h>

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
        "Failed to load model: a PLY header does not end with an \"end_header\" line within 65536 bytes (PlyHeader, "
        "header.ply)" },
    { "PlyFace", "'face.ply'",
        "Failed to load model: a PLY face has fewer than three vertex indices (PlyFace, face.ply)" },
    { "Collada", "'arrays.dae'",
        "Failed to load model: a COLLADA data array holds 9 values, its count says 0 (Collada, arrays.dae)" },
    { "ObjMaterial", "'model.obj', 'model.mtl'",
        "Failed to load model: a material library has a statement before its first \"newmtl\" (ObjMaterial, "
        "model.mtl)" },
    { "Zipped", "'nodaeroot.zae'",
        "Failed to load model: a zipped COLLADA file's manifest names no document (Zipped, nodaeroot.zae)" },
    { "XMesh", "'mesh.x'",
        "Failed to load model: an X mesh has more elements than the file has room for (XMesh, mesh.x)" },
    { "XName", "'name.x'", "Failed to load model: an X object's name is longer than 1023 bytes (XName, name.x)" },
    { "Ac3dSurfaces", "'surfaces.ac'",
        "Failed to load model: an AC3D object has more surfaces than the file has lines (Ac3dSurfaces, surfaces.ac)" },
    // Files the library gives up on in the reader's program, with its own words (what it loses of them is lost there).
    { "XCut", "'cut.x'",
        "Failed to load model: Line 4: Unexpected end of file reached while parsing frame (XCut, cut.x)" },
    { "FbxCut", "'cut.fbx'", "Failed to load model: FBX-Parser unexpected end of file (FbxCut, cut.fbx)" },
    { "BvhToken", "'token.bvh'",
        "Failed to load model: token.bvh:5 - Unknown keyword \"SCALE\". (BvhToken, token.bvh)" },
    { "B3dCut", "'cut.b3d'", "Failed to load model: B3D Importer - error in B3D file data: EOF (B3dCut, cut.b3d)" },
    { "FbxOrder", "'order.fbx'",
        "Failed to load model: FBX-Parser (TOK_DATA, line 3, col 6) unexpected token, expected TOK_KEY (FbxOrder, "
        "order.fbx)" },
    { "XWord", "'word.x'",
        "Failed to load model: Line 9: Unexpected end of file while parsing unknown segment. (XWord, word.x)" },
    { "StlCut", "'cut.stl'", "Failed to load model: STL: Invalid number of vertices (StlCut, cut.stl)" },
    // Files whose node tree the library would spend many seconds on: one that repeated names unfold, and one of
    // many objects, each of which the reader looks through for the children of every node.
    { "AseNames", "'names.ase'",
        "Failed to load model: an ASE node tree unfolds into more than 65536 nodes (AseNames, names.ase)" },
    { "AseLookups", "'apart.ase'",
        "Failed to load model: an ASE node tree takes the reader more than 67108864 object look-ups (AseLookups, "
        "apart.ase)" },
};

// 8,200 helper objects, each a root: 8,200 times 8,200 look-ups.
std::string AseObjectsApart()
{
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FIRSTFRAME 0\n}\n";
    for (int i = 0; i < 8200; ++i) {
        const std::string name = "o" + std::to_string(i);
        text += "*HELPEROBJECT {\n\t*NODE_NAME \"" + name + "\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"" + name
            + "\"\n\t}\n}\n";
    }
    return text;
}

const std::string kTestModels = "/usr/share/assimp/models/";

// Debian's zipped duck with a manifest that names no document, written by Python's zipfile: Assimp's COLLADA reader
// stops the process on it.
std::string ZaeWithoutDocument()
{
    const std::string path = testing::TempDir() + "qen-nodaeroot-" + std::to_string(getpid()) + ".zae";
    RunCommand("/usr/bin/python3 -c \"import zipfile\nsource = zipfile.ZipFile('" + kTestModels
        + "Collada/duck.zae')\nout = zipfile.ZipFile('" + path
        + "', 'w', zipfile.ZIP_DEFLATED)\nfor name in source.namelist():\n"
          "    out.writestr(name, b'<manifest><x/></manifest>' if name == 'manifest.xml' else source.read(name))\n"
          "out.close()\"");
    const std::string bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

std::string StartScript()
{
    std::string script;
    for (const Refused& refused : kRefused) {
        const std::string name = refused.resource;
        script += name + ".AuxPaths = { " + refused.files + " }\n";
        script += "local _ = " + name + ".RFModel\n" + Say("'" + name + " done'") + "\n";
    }
    return script + Say("'Still running'") + "\nGUI.Windows[1]:Hide()";
}

std::string Project()
{
    std::string resources;
    for (const Refused& refused : kRefused)
        resources += "<Root.Model Name=\"" + std::string(refused.resource)
            + "\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>";
    // A window keeps the run going while the start script imports; hiding it ends the run.
    resources += "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
                 "<GUI.Window Name=\"Main\" Caption=\"Refusals\"><Size X=\"160\" Y=\"100\"/></GUI.Window></Object>"
                 "</GUI.WindowResource>";
    return "<Root Name=\"Refusals\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(StartScript()) + "\"/></Children></API></Root>";
}

} // namespace

TEST(ModelImportRefusal, MalformedModelFilesAreRefusedAndTheRunGoesOn)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.files["header.ply"] = CorpusFile("ply-header-without-end-hang-in-assimp");
    options.files["face.ply"] = CorpusFile("ply-face-without-indices-abort-in-assimp");
    options.files["arrays.dae"] = CorpusFile("collada-array-count-null-read-in-assimp");
    const auto [obj, mtl] = ObjFiles();
    options.files["model.obj"] = obj;
    options.files["model.mtl"] = mtl;
    options.files["nodaeroot.zae"] = ZaeWithoutDocument();
    options.files["mesh.x"] = CorpusFile("x-mesh-count-out-of-memory-in-assimp");
    options.files["name.x"] = CorpusFile("x-binary-name-length-desync-overflow-in-assimp");
    options.files["surfaces.ac"] = CorpusFile("ac3d-short-vertex-list-surface-count-out-of-memory-in-assimp");
    options.files["cut.x"] = "xof 0303txt 0032\nFrame Root {\n Frame Child {\n }\n";
    options.files["cut.fbx"] = "Objects: {\n\tModel: 200, \"Model::tri\", \"Mesh\" {\n";
    options.files["token.bvh"] = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nSCALE 1\n}\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
    options.files["cut.b3d"] = CorpusFile("b3d-cut-in-a-chunk-leak-in-assimp");
    options.files["order.fbx"] = CorpusFile("fbx-value-where-a-key-belongs-leak-in-assimp");
    options.files["word.x"] = CorpusFile("x-word-after-the-objects-leak-in-assimp");
    options.files["cut.stl"] = CorpusFile("truncated-stl-leak-in-assimp");
    options.files["names.ase"] = CorpusFile("ase-repeated-names-lookups-timeout-in-assimp");
    options.files["apart.ase"] = AseObjectsApart();
    for (const auto& [name, bytes] : options.files)
        ASSERT_FALSE(bytes.empty()) << name;
    options.packArguments = { "--split", "PlyHeader=header.ply", "--split", "PlyFace=face.ply", "--split",
        "Collada=arrays.dae", "--split", "ObjMaterial=model.obj,model.mtl", "--split", "Zipped=nodaeroot.zae",
        "--split", "XMesh=mesh.x", "--split", "XName=name.x", "--split", "Ac3dSurfaces=surfaces.ac", "--split",
        "XCut=cut.x", "--split", "FbxCut=cut.fbx", "--split", "BvhToken=token.bvh", "--split", "B3dCut=cut.b3d",
        "--split", "FbxOrder=order.fbx", "--split", "XWord=word.x", "--split", "StlCut=cut.stl", "--split",
        "AseNames=names.ase", "--split", "AseLookups=apart.ase" };
    // Each import used to hang or stop the process: the run ends well within this.
    options.timeoutSeconds = 90;
    const QenResult result = RunQen(options);
    // The refusals are warnings, which the exit code reports once the run has gone to its end.
    ASSERT_EQ(result.exitCode, 1) << result.log << result.err;
    for (const Refused& refused : kRefused) {
        SCOPED_TRACE(refused.resource);
        EXPECT_NE(result.log.find(std::string("Engine [Warning] ") + refused.message), std::string::npos) << result.log;
        EXPECT_NE(result.log.find(std::string("App [Info] ") + refused.resource + " done"), std::string::npos)
            << result.log;
    }
    EXPECT_NE(result.log.find("App [Info] Still running"), std::string::npos) << result.log << result.err;
}

namespace {

struct Accepted {
    const char* resource;
    const char* file;
    const char* source;
    bool textured; // a picture the package holds
};

const Accepted kAccepted[] = {
    { "Wuson", "Wuson.ply", "PLY/Wuson.ply", false },
    { "Duck", "duck.zae", "Collada/duck.zae", true },
    { "DuckPlain", "duck_nomanifest.zae", "Collada/duck_nomanifest.zae", true },
    // Files of the formats whose counts and values are checked before they are read.
    { "FbxBox", "box.fbx", "FBX/box.fbx", false },
    { "WusonAc", "Wuson.ac", "AC/Wuson.ac", false },
    { "XText", "anim_test.x", "X/anim_test.x", false },
    { "XBinary", "fromtruespace_bin32.x", "X/fromtruespace_bin32.x", false },
    // The text file compressed here (the package has no compressed file "assimp info" counts as the import does).
    { "XCompressed", "anim_test_compressed.x", "tzip:X/anim_test.x", false },
    { "Boxing", "Boxing_Toes.bvh", "BVH/Boxing_Toes.bvh", false },
};

// The vertices "assimp info" counts with the import's own steps.
std::string AssimpVertices(const std::string& path)
{
    // Under a memory limit, as every outside reader of model files runs in the tests.
    const std::string info = RunCommand("ulimit -v 4194304; assimp info '" + path
        + "' -cts -jiv -l -tri -gsn -slm -lbw -icl -rrm -sbpt -fd -fiv -guv -tuv -fi -om -og -fuv -fwo -vds");
    const size_t at = info.find("Vertices:");
    if (at == std::string::npos)
        return "none";
    const size_t digits = info.find_first_of("0123456789", at);
    return info.substr(digits, info.find_first_not_of("0123456789", digits) - digits);
}

std::string AcceptedProject()
{
    std::string resources;
    std::string script;
    for (const Accepted& accepted : kAccepted) {
        const std::string name = accepted.resource;
        resources += "<Root.Model Name=\"" + name + "\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>";
        script += name + ".AuxPaths = { '" + accepted.file + "' }\n";
        script += "local model = " + name
            + ".RFModel\nlocal vertices = 0\n"
              "for i = 1, #model.Meshes do vertices = vertices + #model.Meshes[i].Vertices end\n"
            + Say("'" + name
                + " vertices ' .. vertices .. ' textured ' .. tostring(#model.Materials > 0 and "
                  "model.Materials[1].TextureDiffuse ~= null)")
            + "\n";
    }
    resources += "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
                 "<GUI.Window Name=\"Main\" Caption=\"Accepted\"><Size X=\"160\" Y=\"100\"/></GUI.Window></Object>"
                 "</GUI.WindowResource>";
    return "<Root Name=\"Accepted\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script + "GUI.Windows[1]:Hide()") + "\"/></Children></API></Root>";
}

// A test model's path, or for "tzip:" and a model, that text X file compressed as the format's compressed form
// stores it (blocks of raw deflate data, each after its length and a "CK" mark), written by Python's zlib under the
// test's temporary folder.
std::string AcceptedPath(const Accepted& accepted)
{
    const std::string source = accepted.source;
    if (source.rfind("tzip:", 0) != 0)
        return kTestModels + source;
    const std::string path = testing::TempDir() + "qen-" + std::to_string(getpid()) + "-" + accepted.file;
    RunCommand("/usr/bin/python3 -c \"import struct, zlib\ndata = open('" + kTestModels + source.substr(5)
        + "', 'rb').read()\nout = data[:8] + b'tzip' + data[12:16] + bytes(6)\nz = zlib.compressobj(9, "
          "zlib.DEFLATED, -15)\nfor i in range(16, len(data), 32768):\n    block = z.compress(data[i:i + 32768]) + "
          "z.flush(zlib.Z_SYNC_FLUSH)\n    out += struct.pack('<HH', len(block), 0x4B43) + block\n"
          "open('"
        + path + "', 'wb').write(out)\"");
    return path;
}

} // namespace

TEST(ModelImportRefusal, TestModelsTheChecksOnceRefusedAreRead)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = AcceptedProject();
    std::map<std::string, std::string> paths;
    for (const Accepted& accepted : kAccepted) {
        paths[accepted.resource] = AcceptedPath(accepted);
        options.files[accepted.file] = ReadFileBytes(paths[accepted.resource]);
        ASSERT_FALSE(options.files[accepted.file].empty()) << accepted.source << ": assimp-testmodels missing";
        options.packArguments.push_back("--split");
        options.packArguments.push_back(std::string(accepted.resource) + "=" + accepted.file);
    }
    options.timeoutSeconds = 90;
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const Accepted& accepted : kAccepted) {
        SCOPED_TRACE(accepted.resource);
        const std::string line = std::string("App [Info] ") + accepted.resource + " vertices "
            + AssimpVertices(paths[accepted.resource]) + " textured " + (accepted.textured ? "true" : "false") + "\n";
        EXPECT_NE(result.log.find(line), std::string::npos) << line << result.log;
    }
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    for (const auto& [resource, path] : paths)
        if (path.rfind(kTestModels, 0) != 0)
            std::remove(path.c_str());
}
