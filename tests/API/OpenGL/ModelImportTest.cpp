// Model import without a display: Debian's sample models against what "assimp info" prints, files the tests write,
// scenes built in memory for the conversion rules, auxiliary files from disk and memory, the sandbox, embedded
// textures against "assimp extract", the effect reader, and the format's copy, box and equality.
#include "API/OpenGL/ModelImport.h"
#include "API/GUI/RFImage.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "ModelReaderProgramReads.h"
#include "OpenGLTestTree.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using Root::Enum_LogLevel;
namespace fs = std::filesystem;

namespace {

// The closing slash is part of the value's contract: relative sample paths are appended to it
// directly, and the walk over the installed models cuts kModels.size() characters from a listed
// path to get the relative part, so "/usr/share/assimp/models/OBJ/spider.obj" becomes
// "OBJ/spider.obj". Without the slash both uses would go wrong.
const std::string kModels = "/usr/share/assimp/models/";

// Outside tools run under a memory limit: some sample models are made to exhaust memory, and a reader that takes it
// all would put the whole test run at the mercy of the kernel.
const std::string kToolLimit = "ulimit -v 4194304; ";

// Runs a command under the tool limit and returns what it printed, errors mixed in. The exit
// status is dropped, so callers judge by the text: a pipe that could not be opened, or a tool that
// printed nothing, gives an empty string. The redirection at the end binds to the last command of
// a chain such as "cd ... && assimp extract ...". The limit counts kibibytes, so 4194304 is 4 GiB
// of address space, which the tools started by the shell inherit.
std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((kToolLimit + command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        // Drains the pipe until the command closes its end; pclose then waits for it to finish, so
        // any file the command writes is complete when this function returns.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// Returns the file's bytes unchanged, NULs and line ends included. A file that is missing and one
// that is empty both give an empty string, so a caller that needs real content has to check the
// size, as the embedded texture test does.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Makes the folders above the file first, then replaces any file already there. The stream is a
// temporary that closes at the end of its statement, so the bytes are on disk before a tool is
// started on the path. The string's own length counts, which lets rows with NUL bytes through
// whole.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Counts the Warning records whose message begins with a given text; the search from position 0
// with rfind accepts a match at the very start only. An empty start matches every message, so
// Warnings(log, "") counts all Warnings, which the tests use to demand that there are none.
size_t Warnings(const QEN::LogCapture& log, const std::string& start)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : log.Entries())
        if (record.level == Enum_LogLevel::E_Warning && record.message.rfind(start, 0) == 0)
            ++count;
    return count;
}

// Keeps the resource, its model format and the source together, so that all of them live as long
// as a test looks at the result. Of the two sources, files is set by a disk import and memory by a
// memory import; the other stays null, and both are null after NewModel alone.
struct Imported {
    QEN::StrongPtr<Root::Model> resource;
    QEN::StrongPtr<OpenGL::RFModel> model;
    QEN::StrongPtr<Root::RFFilenames> files;
    QEN::StrongPtr<Root::RFMemoryFiles> memory;
    // Starts as a failure, so a value on which no import ran cannot pass for a successful one.
    int32_t status = Root::FormatFailed;
};

// Makes a Root.Model with an empty model format attached and imports nothing. The name matters:
// the expected Warnings end in "(Box, file)" or speak of model 'Box', so a change here changes the
// text many tests compare. The format has to be added to the resource because the import takes the
// name and the AuxPaths from there.
Imported NewModel()
{
    Imported made;
    made.resource = Root::Model::Func__New();
    made.resource->Name = "Box";
    made.model = OpenGL::RFModel::Func__New();
    made.resource->AddFormat(made.model);
    return made;
}

// Starts from a file list with the model's own file alone. The import itself adds the other files
// it opens, to this list and to the resource's AuxPaths, so made.files afterwards tells what was
// read. Callers pass paths inside the data root, where Sample puts its copies.
Imported ImportDisk(const std::string& path)
{
    Imported made = NewModel();
    made.files = Root::RFFilenames::Func__New();
    made.files->Files.emplace_back().Path = path;
    made.status = made.model->Func_Import(made.files);
    return made;
}

// Memory files with the AuxPaths they were requested under.
Imported ImportMemory(const QEN::Array<String>& auxPaths, const std::vector<std::string>& contents)
{
    Imported made = NewModel();
    // The names have to be in place before the import. Name and content pair up by position:
    // auxPaths[i] names contents[i], the model's own file first. The lists may differ in length on
    // purpose; an empty auxPaths leaves the model's file without a name, and a name without
    // content stands for an entry packed short.
    made.resource->AuxPaths = auxPaths;
    made.memory = Root::RFMemoryFiles::Func__New();
    for (const std::string& bytes : contents)
        made.memory->Files.emplace_back().Stream.WriteRawData(bytes.data(), int64_t(bytes.size()));
    // A successful import expires the memory files and empties their list, so a test that wants to
    // compare bytes later needs its own copy in contents. After a failed import they are still
    // there.
    made.status = made.model->Func_Import(made.memory);
    return made;
}

// Sums over the meshes of a model or of the tool's table. Meshes without vertices are counted both
// in meshes and in emptyMeshes, so meshes minus emptyMeshes is the number of filled ones.
struct Totals {
    size_t meshes = 0, vertices = 0, faces = 0, emptyMeshes = 0;
};

Totals Count(const OpenGL::RFModel& model)
{
    Totals totals;
    totals.meshes = model.Meshes.size();
    for (const OpenGL::ModelMesh& mesh : model.Meshes) {
        totals.vertices += mesh.Vertices.size();
        // Takes the face count the mesh stores, not one worked out from its indices; the sample
        // model test checks separately that there are three indices for each such face.
        totals.faces += size_t(mesh.Faces);
        totals.emptyMeshes += mesh.Vertices.empty() ? 1 : 0;
    }
    return totals;
}

// The summary of "assimp info", and the sums over its table's meshes of triangles.
struct AssimpInfo {
    // Keyed by the text before a line's first colon, with the value as printed. A count stays
    // text, and the tests turn their own numbers into text to compare.
    std::map<std::string, std::string> summary;
    Totals triangles;
};

// Runs "assimp info" on a file and sorts its lines in two: rows of the mesh table are added up in
// triangles, and other lines with a colon go to the summary. The path stands in single quotes in
// the command, so it must not hold one itself. If the tool fails, the expected keys are missing,
// and a test has to notice that before it compares.
AssimpInfo ReadAssimpInfo(const std::string& path)
{
    // The import's own post-processing steps, by the tool's switches (its mesh-splitting limit stays the default,
    // which none of the sample models reaches).
    const char* steps = " -cts -jiv -l -tri -gsn -slm -lbw -icl -rrm -sbpt -fd -fiv -guv -tuv -fi -om -og -fuv -fwo";
    AssimpInfo info;
    std::istringstream lines(Shell("assimp info '" + path + "'" + steps));
    for (std::string line; std::getline(lines, line);) {
        unsigned vertices = 0, bones = 0, faces = 0;
        char type[32] = {};
        // A table row is recognised from its brackets on, since a mesh's name comes before them
        // and may hold nearly anything. A row ending in "): [24 / 0 / 12 | triangle]" gives 24
        // vertices, no bones and 12 faces. The pattern takes at most 31 letters of the type, which
        // with the closing zero fills the 32 bytes.
        const size_t open = line.find("): [");
        if (open != std::string::npos
            && std::sscanf(line.c_str() + open, "): [%u / %u / %u | %31[a-z]]", &vertices, &bones, &faces, type) == 4) {
            // Only rows that are purely triangles count, as the import fills only such meshes.
            // Rows of other types are still consumed here, so they never reach the summary.
            if (std::string(type) == "triangle") {
                ++info.triangles.meshes;
                info.triangles.vertices += vertices;
                info.triangles.faces += faces;
            }
            continue;
        }
        // Splits at the first colon and skips the padding after it: "Meshes:      3" is stored as
        // "Meshes" with "3". A line with nothing after the colon is stored with an empty value,
        // and a line without a colon is passed over.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t value = line.find_first_not_of(' ', colon + 1);
        // The summary comes first; the table later repeats "Meshes:".
        info.summary.emplace(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return info;
}

// Gives each test a data root of its own below the temporary folder and an API tree registered
// afresh, and takes both down afterwards. Tests place models the import should be allowed to read
// under m_data, and files meant to lie outside the sandbox directly under m_base.
class ModelImportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart. Since ids are used
        // again, what an earlier run may have left under the same name is removed first.
        m_base = fs::temp_directory_path() / ("qen-model-import-" + std::to_string(getpid()));
        fs::remove_all(m_base);
        fs::create_directories(m_base / "share");
        // Has to be set before anything asks for the data path: Get_DataPath, called below for
        // m_data, then answers with a folder inside m_base, and the test run leaves the user's own
        // data folder alone.
        setenv("XDG_DATA_HOME", (m_base / "share").c_str(), 1);
        Root::gSystemLogOptions = Root::SystemLogOptions();
        QENTest::RegisterRootGUIAndOpenGL();
        m_data = Root::Filesystem::Get_DataPath() + "/models";
        fs::create_directories(m_data);
    }

    void TearDown() override
    {
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        // Options are put back here, not at the end of the test that changed them, because a
        // failing ASSERT leaves a test early. Otherwise the conversion logging one test turns on
        // could add records to the logs that later tests compare.
        Root::gSystemLogOptions = Root::SystemLogOptions();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        fs::remove_all(m_base);
    }

    // A folder of the sample models copied into the data root, where the sandbox lets the import read it.
    std::string Sample(const std::string& relative)
    {
        // The whole folder is copied, not the one file, since a model names companions beside it:
        // buffers, pictures, material libraries. Only the last folder's name is kept, so
        // "glTF2/BoxTextured-glTF/BoxTextured.gltf" is found again as
        // models/BoxTextured-glTF/BoxTextured.gltf. Companions that lie above that folder do not
        // come along.
        const fs::path source = kModels + relative;
        const fs::path folder = fs::path(m_data) / source.parent_path().filename();
        // A second sample from the same folder uses the copy already there. TearDown removes the
        // copies, so this holds within one test.
        if (!fs::exists(folder))
            fs::copy(source.parent_path(), folder, fs::copy_options::recursive);
        return (folder / source.filename()).string();
    }

    fs::path m_base;
    std::string m_data;
};

// A refusal in the library's own words, whichever they are: a file no check refuses first.
const std::string kLibrarysOwnWords = "<the library's own words>";

// One Warning that the model failed for a reason, neither a crash nor an empty one, naming the model and its file.
void ExpectRefusedInTheLibrarysWords(const QEN::LogCapture& log, const std::string& name)
{
    // The count has to be exactly one: a second Warning for the same failure is an error too. A
    // failing ASSERT leaves this helper only, and the calling loop goes on with its next row.
    ASSERT_EQ(Warnings(log, "Failed to load model: "), 1u) << log.Text();
    const std::string text = log.Text();
    const std::string tail = " (Box, " + name + ")";
    EXPECT_NE(text.find(tail), std::string::npos) << text;
    // The tail begins with a space, so the text searched for is "Failed to load model: (Box,
    // name)", which is how the message reads when the reason is empty.
    EXPECT_EQ(text.find("Failed to load model:" + tail), std::string::npos) << text;
    // A reason that speaks of a signal would mean that the reader was stopped by one, which does
    // not count as a refusal in the library's own words.
    EXPECT_EQ(text.find("signal"), std::string::npos) << text;
}

// A damaged-file row: Assimp's own tool is the oracle, refusing each file the import refuses and reading the others.
struct OracleRow {
    const char* what;
    std::string bytes;
    std::string refusal; // empty: Assimp and the import read it
};

// Writes each row to `path` for the tool, then imports it from memory under the path's file name. A file that
// imports holds `meshes` meshes when that is given.
void ExpectAsTheToolReads(const std::string& path, const std::vector<OracleRow>& rows, int meshes = -1)
{
    const std::string name = fs::path(path).filename().string();
    for (const OracleRow& row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(path, row.bytes);
        // The tool reads the row from disk under the same limits for memory and time in every run.
        // Running out of the 60 seconds also gives a status other than zero and so counts as a
        // refusal. The value is a wait status, not a plain exit code, which is why it is compared
        // with zero and nothing else.
        const int status = std::system((kToolLimit + "timeout 60 assimp info '" + path + "' >/dev/null 2>&1").c_str());
        EXPECT_EQ(status != 0, !row.refusal.empty()) << "assimp info's status " << status;
        // A new capture for each row, so that "exactly one Warning" speaks of this row alone.
        QEN::LogCapture log;
        // The import gets the bytes from memory under the bare file name. The extension still
        // chooses the reader, and the expected messages can name the file without the temporary
        // folder.
        Imported made = ImportMemory({ String(name) }, { row.bytes });
        if (row.refusal.empty()) {
            EXPECT_EQ(made.status, Root::FormatSuccess) << log.Text();
            if (meshes >= 0)
                EXPECT_EQ(made.model->Meshes.size(), size_t(meshes));
            continue;
        }
        EXPECT_EQ(made.status, Root::FormatFailed);
        if (row.refusal == kLibrarysOwnWords)
            ExpectRefusedInTheLibrarysWords(log, name);
        else
            EXPECT_EQ(Warnings(log, "Failed to load model: " + row.refusal + " (Box, " + name + ")"), 1u) << log.Text();
    }
}

// ---- The format ----

TEST_F(ModelImportFixture, TheFormatOffersItsFiltersAndImportsOnlyModelsFromFileSources)
{
    Imported made = NewModel();
    const String filters = made.model->Get_FileFilters();
    // The length pins the text down to its last bar: 24 characters up to the opening bracket, 49
    // of patterns, 2 for the closing bracket and bar, the 49 of patterns again, and 1 for the bar
    // at the end.
    EXPECT_EQ(filters.size(), 125u);
    EXPECT_EQ(filters,
        "Model and Effect Files (*.fbx;*.collada;*.dae;*.obj;*.gltf;*.glb;*.efkefc)|*.fbx;*.collada;"
        "*.dae;*.obj;*.gltf;*.glb;*.efkefc|");
    // The same source type is asked of two formats that differ only in the resource they belong
    // to: one on a Model, one on an Image. The image column is false throughout, so what decides
    // is the owner as well as the source.
    struct Case {
        QEN::StrongPtr<Root::APINode> type;
        bool model;
        bool image;
    } cases[] = {
        { Root::NodeOf(Root::RFFilenames::sType), true, false },
        { Root::NodeOf(Root::RFMemoryFiles::sType), true, false },
        { Root::NodeOf(Root::RFInternal::sType), false, false },
    };
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    QEN::StrongPtr<OpenGL::RFModel> onImage = OpenGL::RFModel::Func__New();
    image->AddFormat(onImage);
    for (const Case& c : cases) {
        EXPECT_EQ(made.model->Func_CanImport(c.type), c.model) << c.type->Name;
        EXPECT_EQ(onImage->Func_CanImport(c.type), c.image) << c.type->Name;
        EXPECT_FALSE(made.model->Func_CanExport(c.type));
    }
    // A marker mesh that no import made. It has to survive the refused import below, which shows
    // that a source of the wrong type is turned away before the model is cleared, and without any
    // log record.
    made.model->Meshes.emplace_back().Faces = 7;
    QEN::LogCapture log;
    EXPECT_EQ(made.model->Func_Import(Root::RFInternal::Func__New()), Root::FormatFailed);
    EXPECT_EQ(made.model->Meshes.size(), 1u);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// ---- Debian's sample models ----

TEST_F(ModelImportFixture, SampleModelsGiveTheCountsAssimpInfoPrints)
{
    for (const char* relative : { "glTF2/BoxTextured-glTF/BoxTextured.gltf", "glTF2/simple_skin/simple_skin.gltf",
             "OBJ/spider.obj", "Collada/duck.dae", "FBX/box.fbx" }) {
        SCOPED_TRACE(relative);
        AssimpInfo read = ReadAssimpInfo(kModels + relative);
        std::map<std::string, std::string>& info = read.summary;
        // Looking up a missing key in the map yields an empty string, so this one check catches a
        // tool that is absent, one that failed and one that prints differently. It comes before
        // the comparisons, which would otherwise fail with messages that hide the cause.
        ASSERT_FALSE(info["Meshes"].empty()) << "assimp info printed no counts";
        QEN::LogCapture log;
        Imported made = ImportDisk(Sample(relative));
        ASSERT_EQ(made.status, Root::FormatSuccess) << log.Text();
        const Totals totals = Count(*made.model);
        EXPECT_EQ(std::to_string(made.model->Materials.size()), info["Materials"]);
        EXPECT_EQ(std::to_string(made.model->Animations.size()), info["Animations"]);
        EXPECT_EQ(std::to_string(made.model->BoneDataOffset.size()), info["Bones"]);
        EXPECT_EQ(made.model->BoneNodes.size(), made.model->BoneDataOffset.size());
        // Only meshes of triangles are filled; the others stay as empty entries.
        EXPECT_EQ(totals.meshes - totals.emptyMeshes, read.triangles.meshes);
        EXPECT_EQ(totals.vertices, read.triangles.vertices);
        EXPECT_EQ(totals.faces, read.triangles.faces);
        // With triangles alone, the plain totals have to match the tool's summary, empty entries
        // included. With other primitives present the summary counts more than the import fills,
        // so here the test asks that at least one entry stayed empty.
        if (info["Primitive Types"] == "triangles") {
            EXPECT_EQ(std::to_string(totals.meshes), info["Meshes"]);
            EXPECT_EQ(std::to_string(totals.vertices), info["Vertices"]);
            EXPECT_EQ(std::to_string(totals.faces), info["Faces"]);
        } else {
            EXPECT_GT(totals.emptyMeshes, 0u);
        }
        for (const OpenGL::ModelMesh& mesh : made.model->Meshes) {
            EXPECT_EQ(mesh.Indices.size(), size_t(mesh.Faces) * 3);
            // The indices are signed 16-bit numbers. The cast to size_t turns a negative one into
            // a huge value, so this single comparison catches both ends of the range.
            for (int16_t index : mesh.Indices)
                ASSERT_LT(size_t(index), mesh.Vertices.size());
        }
    }
}

// ---- Files the tests write ----

TEST_F(ModelImportFixture, AnObjTriangleKeepsItsCornersAndAHugeMeshArrivesSplitWithValidIndices)
{
    const std::string triangle = m_data + "/tri/tri.obj";
    // The two legs have different lengths, 1 along X and 2 along Y, so each corner can be told
    // from the others and swapped axes would show in the box.
    WriteBytes(triangle, "v 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n");
    Imported made = ImportDisk(triangle);
    ASSERT_EQ(made.status, Root::FormatSuccess);
    ASSERT_EQ(made.model->Meshes.size(), 1u);
    const OpenGL::ModelMesh& mesh = made.model->Meshes[0];
    ASSERT_EQ(mesh.Indices.size(), 3u);
    // Assimp flips the winding and the import reverses it back: the file's corner order, as positions.
    const float expected[3][2] = { { 0, 0 }, { 1, 0 }, { 0, 2 } };
    for (int i = 0; i < 3; ++i) {
        // Goes through the index, as the order in which the vertices are stored is not what is
        // being tested; only the positions in corner order are.
        const OpenGL::ModelMeshVertex& v = mesh.Vertices.at(size_t(mesh.Indices[size_t(i)]));
        EXPECT_FLOAT_EQ(v.X, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.Y, expected[i][1]) << i;
    }
    EXPECT_EQ(mesh.MaxIndex, 2);
    EXPECT_EQ(mesh.MinIndex, 0);
    const Root::Box box = made.model->Get_BoundingBox();
    EXPECT_FLOAT_EQ(box.Width, 1.0f);
    EXPECT_FLOAT_EQ(box.Height, 2.0f);

    // 40,000 distinct vertices in triangles of their own.
    std::string obj;
    // Three vertices for each triangle make 40002, more than the 32768 a signed 16-bit index can
    // reach, so the mesh has to arrive in more than one part.
    const int triangles = 13334;
    // Vertex c of triangle t lies at (t, c, t % 7). No two share both t and c, so the step that
    // joins identical vertices cannot bring the number below the limit.
    for (int t = 0; t < triangles; ++t)
        for (int c = 0; c < 3; ++c)
            obj += "v " + std::to_string(t) + " " + std::to_string(c) + " " + std::to_string(t % 7) + "\n";
    // OBJ counts vertices from 1: triangle 0 uses 1, 2 and 3, and the last one, t = 13333, uses
    // 40000, 40001 and 40002.
    for (int t = 0; t < triangles; ++t)
        obj += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " + std::to_string(3 * t + 3)
            + "\n";
    const std::string large = m_data + "/large/large.obj";
    WriteBytes(large, obj);
    Imported split = ImportDisk(large);
    ASSERT_EQ(split.status, Root::FormatSuccess);
    EXPECT_GT(split.model->Meshes.size(), 1u);
    const Totals totals = Count(*split.model);
    // Splitting must neither lose nor double a face, so this is an equality. Vertices may be
    // repeated where parts are divided, so their sum below is only a lower bound.
    EXPECT_EQ(totals.faces, size_t(triangles));
    EXPECT_GE(totals.vertices, size_t(triangles) * 3);
    for (const OpenGL::ModelMesh& part : split.model->Meshes) {
        // The highest index an int16_t holds is 32767, which addresses 32768 vertices counted from
        // 0. One vertex more in a part would make its index wrap to a negative number.
        EXPECT_LE(part.Vertices.size(), 32768u);
        // MaxIndex is worked out again from the indices in use, so a value taken over from the
        // mesh before it was split would be noticed.
        int16_t highest = 0;
        for (int16_t index : part.Indices) {
            ASSERT_GE(index, 0);
            ASSERT_LT(size_t(index), part.Vertices.size());
            highest = std::max(highest, index);
        }
        EXPECT_EQ(part.MaxIndex, highest);
    }
}

TEST_F(ModelImportFixture, NamesFromModelFilesOutsideTheSandboxAreNeitherOpenedNorRecorded)
{
    // The model lies in <base>/share/<app>/models/m; three levels up is <base>, outside both roots.
    WriteBytes((m_base / "outside.png").string(), ReadBytes(kModels + "glTF2/BoxTextured-glTF/CesiumLogoFlat.png"));
    // Both outside files exist and are well formed, so a model that comes through without them
    // shows a refusal by place and not a file that was missing.
    WriteBytes((m_base / "outside.mtl").string(), "newmtl Outer\nKd 1 0 0\n");
    // This library lies beside the model and may be read, but the picture it names may not. The
    // rule has to hold for names found in auxiliary files, not just for those in the model itself.
    WriteBytes(m_data + "/m/inside.mtl", "newmtl Inner\nKd 0 1 0\nmap_Kd ../../../outside.png\n");
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The first case reaches outside in two steps, through an allowed library to a picture; the
    // second does so directly with the library. Both models still import, without a texture.
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        { "texture.obj", "mtllib inside.mtl\nusemtl Inner\n" },
        { "library.obj", "mtllib ../../../outside.mtl\nusemtl Outer\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(m_data + "/m/" + c.file, c.text + tri + "f 1 2 3\n");
        QEN::LogCapture log;
        Imported made = ImportDisk(m_data + "/m/" + c.file);
        ASSERT_EQ(made.status, Root::FormatSuccess) << log.Text();
        // The two lists are filled side by side, one name for each file, because a later memory
        // import pairs them by position. A refused file must appear in neither.
        EXPECT_EQ(made.files->Files.size(), made.resource->AuxPaths.size());
        for (const Root::ResourceFilename& file : made.files->Files)
            EXPECT_TRUE(Root::Filesystem::IsPathInside(file.Path, Root::Filesystem::Get_DataPath())) << file.Path;
        for (const QEN::LogRecord& record : log.Entries())
            EXPECT_EQ(record.message.find("Could not locate model '' auxiliary"), std::string::npos);
        for (const OpenGL::ModelMaterial& material : made.model->Materials)
            EXPECT_FALSE(material.TextureDiffuse);
        // The refusal has to be visible too: an Error record that mentions the outside name.
        // Importing without the picture and saying nothing would fail here.
        bool refused = false;
        for (const QEN::LogRecord& record : log.Entries())
            refused |= record.level == Enum_LogLevel::E_Error && record.message.find("outside") != std::string::npos;
        EXPECT_TRUE(refused) << log.Text();
    }
}

// ---- Auxiliary files ----

TEST_F(ModelImportFixture, ADiskImportRecordsItsFilesAndAMemoryImportFindsThemAgain)
{
    const std::string main = Sample("glTF2/BoxTextured-glTF/BoxTextured.gltf");
    Imported disk = ImportDisk(main);
    ASSERT_EQ(disk.status, Root::FormatSuccess);
    // The order is part of the contract: the model's own file first, then the buffer, then the
    // picture. It is the order in which a packed entry is later read back.
    ASSERT_EQ(disk.files->Files.size(), 3u);
    ASSERT_EQ(disk.resource->AuxPaths.size(), 3u);
    const char* names[] = { "BoxTextured.gltf", "BoxTextured0.bin", "CesiumLogoFlat.png" };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fs::path(disk.files->Files[i].Path).filename(), names[i]);
        EXPECT_EQ(fs::path(disk.resource->AuxPaths[i]).filename(), names[i]);
    }
    // AuxPaths holds absolute paths after a disk import. Memory imports still find the entries by
    // them, since the lookup compares the file name and not the folder.
    EXPECT_EQ(disk.resource->AuxPaths[0], disk.files->Files[0].Get_AbsolutePath());
    // The texture on disk: an image over a copy of the file record.
    ASSERT_EQ(disk.model->Materials.size(), 1u);
    QEN::StrongPtr<Root::Image> texture = disk.model->Materials[0].TextureDiffuse;
    ASSERT_TRUE(texture);
    auto diskTexture = texture->FindFormatAs<Root::RFFilenames>();
    ASSERT_TRUE(diskTexture);
    EXPECT_EQ(diskTexture->Files.at(0).Path, disk.files->Files[2].Path);
    // A second disk import starts the lists again and ends with the same three.
    EXPECT_EQ(disk.model->Func_Import(disk.files), Root::FormatSuccess);
    EXPECT_EQ(disk.files->Files.size(), 3u);
    EXPECT_EQ(disk.resource->AuxPaths.size(), 3u);

    // Collected in the order of disk.files, which is also the order of AuxPaths, so contents[2] is
    // the picture. This copy is needed because the memory import empties its own list.
    std::vector<std::string> contents;
    for (const Root::ResourceFilename& file : disk.files->Files)
        contents.push_back(ReadBytes(file.Path));
    // Has to be on before the import whose Debug record is looked for below.
    Root::gSystemLogOptions.LogResourceConversions = true;
    QEN::LogCapture log;
    Imported memory = ImportMemory(disk.resource->AuxPaths, contents);
    ASSERT_EQ(memory.status, Root::FormatSuccess) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Debug, "Resource expiring of RFMemoryFiles.")) << log.Text();
    EXPECT_EQ(memory.memory->Status, Root::Enum_ResourceFormatStatus::E_Expired);
    EXPECT_TRUE(memory.memory->Files.empty());
    // Both ways lead to equal meshes, the vertices from the separate buffer file included, so the
    // buffer was found by name in memory.
    EXPECT_EQ(memory.model->Meshes, disk.model->Meshes);
    QEN::StrongPtr<Root::Image> image = memory.model->Materials.at(0).TextureDiffuse;
    ASSERT_TRUE(image);
    auto bytes = image->FindFormatAs<Root::RFMemoryFiles>();
    ASSERT_TRUE(bytes);
    // The picture's bytes have to live on in a memory file of the image's own: by now the source's
    // list has been emptied, as the lines above show.
    Root::StreamMemory& stream = bytes->Files.at(0).Stream;
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(stream.GetRawData(0, stream.Get_Size())), size_t(stream.Get_Size())),
        contents[2]);
    EXPECT_EQ(Warnings(log, ""), 0u) << log.Text();

    // An image made before for the same entry is used again.
    Imported reused = NewModel();
    // Images are matched to AuxPaths by position. The picture is entry 2, so two other images fill
    // places 0 and 1 before the known one is added; with a single image it would stand in place 0
    // and belong to the model's own file.
    reused.resource->AuxPaths = disk.resource->AuxPaths;
    reused.resource->Func__Add_AuxImages(Root::Image::Func__New());
    reused.resource->Func__Add_AuxImages(Root::Image::Func__New());
    reused.resource->Func__Add_AuxImages(image);
    // Built by hand since ImportMemory starts from a new resource, which would have no images to
    // use again.
    reused.memory = Root::RFMemoryFiles::Func__New();
    for (const std::string& content : contents)
        reused.memory->Files.emplace_back().Stream.WriteRawData(content.data(), int64_t(content.size()));
    ASSERT_EQ(reused.model->Func_Import(reused.memory), Root::FormatSuccess);
    // Compares the pointers. An equal image made anew would not do: other users of the first one
    // have to go on sharing it.
    EXPECT_EQ(reused.model->Materials.at(0).TextureDiffuse.Ptr(), image.Ptr());

    // Without the texture's entry: one Warning naming the model and the texture.
    QEN::LogCapture missing;
    // A missing picture is no reason to fail: the meshes and the material arrive, with the texture
    // left empty. A missing buffer would be another matter, so the entry that is left out is the
    // picture.
    Imported partial
        = ImportMemory({ disk.resource->AuxPaths[0], disk.resource->AuxPaths[1] }, { contents[0], contents[1] });
    ASSERT_EQ(partial.status, Root::FormatSuccess);
    EXPECT_FALSE(partial.model->Materials.at(0).TextureDiffuse);
    EXPECT_EQ(Warnings(missing, "Could not locate model"), 1u) << missing.Text();
    // The cure follows: the entry's files by their names in AuxPaths, the texture's added.
    const String& first = disk.resource->AuxPaths[0];
    const String& second = disk.resource->AuxPaths[1];
    // The advice continues the existing numbering: two files are AuxPaths0 and AuxPaths1, so the
    // missing one becomes AuxPaths2 and comes last in the --split list. The names before it are
    // repeated as they are written, folders included.
    EXPECT_TRUE(missing.Contains(Enum_LogLevel::E_Warning,
        "Could not locate model 'Box' texture: CesiumLogoFlat.png (a packed model finds the files it names by its "
        "AuxPaths, one name for each file of its package entry in the entry's order, the model's own file first; the "
        "entry holds 2 files and AuxPaths names "
            + first + ", " + second + ": write AuxPaths0=\"" + first + "\" AuxPaths1=\"" + second
            + "\" AuxPaths2=\"CesiumLogoFlat.png\" on the Root.Model Box and pack the files in that order, --split Box="
            + first + "," + second + ",CesiumLogoFlat.png)"))
        << missing.Text();
}

TEST_F(ModelImportFixture, FileNamesMatchByNameAndExtensionIgnoringCase)
{
    Imported made = NewModel();
    made.resource->AuxPaths = { "C:/a/Model.FBX", "C:/a/tex/wood.png", "Tex/Stone.PNG" };
    // The index is the position in AuxPaths, or -1 for no match. "null" gives 0, the model's own
    // file, because that is the name the library is given for it when no better one is known.
    // "sub\stone.png" shows that a backslash also ends a folder, and "wood" that a name without
    // its extension does not match "wood.png".
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = { { "wood.PNG", 1 }, { "model.fbx", 0 }, { "stone.png", 2 }, { "sub\\stone.png", 2 },
        { "unknown.png", -1 }, { "null", 0 }, { "wood", -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(OpenGL::FindAuxPathIndex(*made.resource, c.name), c.index) << c.name;
    EXPECT_TRUE(OpenGL::IsSameFileName("stone.png", "Tex/Stone.PNG"));
    EXPECT_FALSE(OpenGL::IsSameFileName("stone.png", "Tex/Stone.jpg"));
}

TEST_F(ModelImportFixture, MemoryImportsReadTheFirstFileAsNullAndFailuresKeepTheModel)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Without AuxPaths there is no extension to go by. Whether the bytes are recognised is left
    // open, and the meshes are compared further down only if they were.
    Imported made = ImportMemory({}, { triangle });
    // Assimp picks its reader by the name's extension, and "null" has none: the bytes are read by content.
    QEN::LogCapture log;
    Imported named = ImportMemory({ "tri.obj" }, { triangle });
    EXPECT_EQ(named.status, Root::FormatSuccess) << log.Text();
    EXPECT_EQ(named.model->Meshes.size(), 1u);
    if (made.status == Root::FormatSuccess)
        EXPECT_EQ(made.model->Meshes, named.model->Meshes);

    // A failed read keeps the meshes it had and names Assimp's error.
    log.Clear();
    // The second import runs on the same model that already holds a mesh, so it shows the order of
    // work: the old content may be replaced only after the new file has been read. The source
    // keeps its file and its status as well, since it expires on success alone.
    QEN::StrongPtr<Root::RFMemoryFiles> broken = Root::RFMemoryFiles::Func__New();
    broken->Files.emplace_back().Stream.WriteRawData("not a model", 11);
    named.resource->AuxPaths = { "broken.obj" };
    EXPECT_EQ(named.model->Func_Import(broken), Root::FormatFailed);
    EXPECT_EQ(named.model->Meshes.size(), 1u);
    EXPECT_EQ(Warnings(log, "Failed to load model: "), 1u) << log.Text();
    EXPECT_EQ(broken->Status, Root::Enum_ResourceFormatStatus::E_Success);
    EXPECT_EQ(broken->Files.size(), 1u);

    // An effect file goes to Assimp, which cannot read it.
    log.Clear();
    // The length is given because the bytes contain zeros, at the first of which a plain literal
    // would end. No effects library is installed in this test, unlike in the one about clones, so
    // the file falls through to Assimp and is refused.
    Imported effect = ImportMemory({ "fire.efkefc" }, { std::string("SKFE\x10\x00\x00\x00", 8) });
    EXPECT_EQ(effect.status, Root::FormatFailed);
    EXPECT_EQ(Warnings(log, "Failed to load model: "), 1u) << log.Text();
}

TEST_F(ModelImportFixture, ADamagedFileThatAStepCannotHandleIsRefusedByAssimpsCheck)
{
    // Assimp's triangulation asserts on the faces this damaged file gives, which stops the process; its check of the
    // scene runs first and refuses the file instead.
    const std::string damaged("OFF\n4 2 0\n0 0 02 \xff\x00"
                              "2\n4 0 1 2 3\n",
        31);
    QEN::LogCapture log;
    Imported made = ImportMemory({ "damaged.off" }, { damaged });
    EXPECT_EQ(made.status, Root::FormatFailed);
    EXPECT_TRUE(made.model->Meshes.empty());
    EXPECT_EQ(Warnings(log, "Failed to load model: Validation failed: "), 1u) << log.Text();
}

// A file cut inside an object or scope is refused by Assimp in the reader's program, with its own words, as its own
// tool (the oracle) refuses it; what the library loses of the scene it built is lost in that program, which the
// player replaces once it has grown.
TEST_F(ModelImportFixture, AFileCutInsideAnObjectIsRefusedAsAssimpRefusesIt)
{
    // Declared first so that it is still alive during every import of the loop and is destroyed
    // after the last one.
    const QENTest::ModelReadsInTheReadersProgram inTheProgram;
    // One frame with one mesh of one triangle. The spacing is part of the test: the rows below cut
    // and replace at exact pieces of this text, and " }\n}" has to occur first where the mesh and
    // then the frame end.
    const std::string x
        = "xof 0303txt 0032\n"
          "Frame Root {\n"
          " FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }\n"
          " Mesh m {\n"
          "  3;\n"
          "  0.0;0.0;0.0;,\n"
          "  1.0;0.0;0.0;,\n"
          "  0.0;1.0;0.0;;\n"
          "  1;\n"
          "  3;0,1,2;;\n"
          " }\n"
          "}\n";
    // The last corner of an FBX polygon is stored as its bitwise complement, so 0,1,-3 is the
    // triangle 0, 1, 2. The two links tie geometry 100 to model 200 and the model to the root;
    // without them the geometry would not be part of the scene.
    const std::string fbx = "; FBX 7.4.0 project file\n"
                            "FBXHeaderExtension: {\n"
                            "\tFBXHeaderVersion: 1003\n"
                            "\tFBXVersion: 7400\n"
                            "}\n"
                            "Objects: {\n"
                            "\tGeometry: 100, \"Geometry::tri\", \"Mesh\" {\n"
                            "\t\tVertices: *9 {\n"
                            "\t\t\ta: 0,0,0,1,0,0,0,1,0\n"
                            "\t\t}\n"
                            "\t\tPolygonVertexIndex: *3 {\n"
                            "\t\t\ta: 0,1,-3\n"
                            "\t\t}\n"
                            "\t\tGeometryVersion: 124\n"
                            "\t}\n"
                            "\tModel: 200, \"Model::tri\", \"Mesh\" {\n"
                            "\t\tVersion: 232\n"
                            "\t}\n"
                            "}\n"
                            "Connections: {\n"
                            "\tC: \"OO\",100,200\n"
                            "\tC: \"OO\",200,0\n"
                            "}\n";
    // A B3D node holding a mesh of one triangle: chunks of a tag and the length of what follows.
    auto chunk = [](const std::string& tag, const std::string& body, size_t extra = 0) {
        // With extra above zero the header claims more bytes than the body has, which is how the
        // rows make a chunk that runs past its end. The true body is written either way.
        const size_t length = body.size() + extra;
        std::string head = tag;
        // Writes the length lowest byte first: 300, which is 0x12C, becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            head += char((length >> (8 * i)) & 0xFF);
        return head + body;
    };
    auto words = [](std::initializer_list<float> values) {
        std::string bytes;
        for (float value : values)
            bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return bytes;
    };
    auto ints = [](std::initializer_list<int32_t> values) {
        std::string bytes;
        for (int32_t value : values)
            bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return bytes;
    };
    // Three integers and three positions of three floats, 12 + 36 = 48 bytes. The triangle chunk
    // below has 16: a -1 and the corners 0, 1 and 2.
    const std::string vertices = chunk("VRTS", ints({ 0, 0, 0 }) + words({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }));
    const std::string triangles = chunk("TRIS", ints({ -1, 0, 1, 2 }));
    auto b3d = [&](size_t meshExtra, size_t fileExtra) {
        const std::string mesh = chunk("MESH", ints({ -1 }) + vertices + triangles, meshExtra);
        // The count of 4 takes the literal's closing zero along, as names in the format end with
        // one. Ten floats follow: position, scale and a rotation with its real part first. The
        // node's length is computed from the true size of its body, so an extra in the mesh is not
        // passed on; b3d(1, 1) lengthens the mesh and the file but not the node between them.
        const std::string node = chunk("NODE", std::string("tri", 4) + words({ 0, 0, 0, 1, 1, 1, 1, 0, 0, 0 }) + mesh);
        return chunk("BB3D", ints({ 1 }) + node, fileExtra);
    };
    const std::string wholeB3d = b3d(0, 0);
    const std::string& ownWords = kLibrarysOwnWords;
    // This name and the ones like it below all refer to kLibrarysOwnWords. They tell the reader of
    // the table which format a row is about; the check is the same for each.
    const std::string& pastB3d = ownWords;
    // Cuts at the first occurrence of the mark. A mark that is not in the text gives the whole
    // text back, and a row expecting a refusal then fails, since the whole file imports.
    auto before = [](const std::string& text, const std::string& mark) { return text.substr(0, text.find(mark)); };
    // Changes the first occurrence only. Text that is not found makes replace throw, so a row
    // cannot silently test the unchanged file after someone edits a sample.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string& inX = ownWords;
    const std::string& inFbx = ownWords;
    const std::string& orderFbx = ownWords;
    const std::string stl = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                            "endloop\nendfacet\nendsolid t\n";
    const std::string& inStl = ownWords;
    const std::string& notNumbers = ownWords;
    struct Cut {
        const char* what;
        const char* name;
        std::string bytes;
        std::string refusal; // empty: the whole file, which imports
    };
    // Strings with NULs carry their length, or they would end at the zero: " }\n\0}" has 5 bytes.
    // Other numbers follow from the samples: x.size() - 2 drops the last brace and its line end,
    // and in the B3D file the transform begins after 8 + 4 + 8 + 4 = 24 bytes (file header,
    // version, node header, name), so a cut at 30 falls inside it. The rows that pass matter as
    // much as the others: they keep checks from refusing odd files the library reads.
    const Cut cuts[] = {
        { "whole X file", "tri.x", x, "" },
        { "X in the frame's name line", "cut.x", before(x, " FrameTransformMatrix"), inX },
        { "X in the matrix", "cut.x", before(x, "0.0,1.0;;"), inX },
        { "X in the mesh's vertices", "cut.x", before(x, "  1.0;0.0;0.0;,"), inX },
        { "X after the mesh's faces", "cut.x", before(x, " }\n}"), inX },
        { "X before the frame's end", "cut.x", x.substr(0, x.size() - 2), inX },
        { "X in an unknown object", "cut.x", "xof 0303txt 0032\nSomething {\n 1; 2;\n", inX },
        { "X in a template", "cut.x",
            "xof 0303txt 0032\ntemplate Thing {\n <3D82AB43-62DA-11cf-AB39-0020AF71E433>\n FLOAT a;\n", inX },
        { "X with a word after its objects", "cut.x", x + "Word\n", inX },
        { "X with a comma after its objects", "cut.x", x + ",\n", inX },
        { "X with a word and a closing brace after its objects", "cut.x", x + "Word }\n", inX },
        { "X with a closing brace after its objects", "tri.x", x + "}\n", "" },
        { "X frame with a word before its closing brace", "cut.x", replaced(x, " }\n}", " }\n Word\n}"), inX },
        { "X cut by a NUL before its frame's closing brace", "cut.x", replaced(x, " }\n}", std::string(" }\n\0}", 5)),
            inX },
        { "X with a NUL and a closing brace after its objects", "cut.x", x + std::string("\0}", 2), inX },
        { "X frame with an unknown object after its mesh", "tri.x", replaced(x, " }\n}", " }\n Word { 1; }\n}"), "" },
        { "X frame with an unknown object whose braces follow a closing one", "tri.x",
            replaced(x, " }\n}", " }\n Word } { }\n}"), "" },
        { "X with an unknown object whose braces follow a closing one", "tri.x", x + "Word } { }\n", "" },
        { "whole FBX file", "tri.fbx", fbx, "" },
        { "FBX in the header", "cut.fbx", before(fbx, "\tFBXVersion"), inFbx },
        { "FBX in the vertices", "cut.fbx", before(fbx, "0,1,0\n"), inFbx },
        { "FBX after the geometry", "cut.fbx", before(fbx, "\tModel:"), inFbx },
        { "FBX before the last link's end", "cut.fbx", fbx.substr(0, fbx.size() - 2), inFbx },
        { "FBX cut by a NUL in the vertices", "cut.fbx", replaced(fbx, "0,1,0\n", std::string("0,1\0,0\n", 7)), inFbx },
        { "FBX value where a key belongs", "bad.fbx", replaced(fbx, "\t\tVersion", "\t\t232\n\t\tVersion"), orderFbx },
        { "FBX comma where a key belongs", "bad.fbx", replaced(fbx, "\t\tVersion", "\t\t,Version"), orderFbx },
        { "FBX scope after a scope", "bad.fbx", replaced(fbx, "232\n\t}", "232\n\t}{}"), orderFbx },
        { "FBX scope without a key", "bad.fbx", replaced(fbx, "Objects: {", "{ }\nObjects: {"), orderFbx },
        { "FBX ending in a value", "bad.fbx", fbx + "Extra: 1\n", orderFbx },
        { "FBX ending in a key", "bad.fbx", fbx + "Extra:\n", orderFbx },
        { "FBX values on one line without a comma", "tri.fbx", replaced(fbx, "232", "232 233"), "" },
        { "FBX values on the next line without a comma", "tri.fbx", replaced(fbx, "232", "232\n233"), "" },
        { "FBX cut in a string by a NUL", "cut.fbx", replaced(fbx, "0,1,0\n", std::string("0,1,0\n\"a\0\"", 10)),
            inFbx },
        { "FBX with a string left open after its document", "tri.fbx", fbx + "\"left", "" },
        { "whole STL file", "tri.stl", stl, "" },
        { "STL cut after a facet's second vertex", "cut.stl", before(stl, "vertex 0 1 0"), inStl },
        { "STL facet of four vertices", "tri.stl", replaced(stl, "vertex 0 1 0\n", "vertex 0 1 0\nvertex 1 1 0\n"),
            "" },
        { "STL vertex before the first facet", "tri.stl", replaced(stl, "facet", "vertex 5 5 5\nfacet"), "" },
        { "STL second solid of two vertices", "cut.stl", stl + before(stl, "vertex 0 1 0"), inStl },
        { "STL cut by a NUL between its facet's normal and its vertices", "cut.stl",
            replaced(stl, "outer loop\n", std::string("\0", 1)), inStl },
        { "STL facet without a normal", "bad.stl", replaced(stl, "facet normal 0 0 1", "facet"), inStl },
        { "STL facet of two vertices beside one of one", "bad.stl",
            replaced(stl, "vertex 0 1 0\n", "endloop\nendfacet\nfacet normal 0 0 1\nvertex 0 1 0\n"), inStl },
        { "STL second solid of a facet without vertices", "bad.stl",
            stl + "solid u\nfacet normal 0 0 1\nendfacet\nendsolid u\n", inStl },
        { "STL vertex coordinate that is a word", "bad.stl", replaced(stl, "vertex 1 0 0", "vertex 1 x 0"),
            notNumbers },
        { "STL number ended by a control character", "bad.stl", replaced(stl, "vertex 1 0 0", "vertex 1 0\x1c 0"),
            notNumbers },
        { "STL facet normal without numbers", "bad.stl", replaced(stl, "normal 0 0 1", "normal"), notNumbers },
        { "STL coordinate of two minus signs", "bad.stl", replaced(stl, "normal 0 0 1", "normal 0 --1 1"), notNumbers },
        { "STL numbers with signs, points and exponents", "tri.stl",
            replaced(stl, "vertex 0 1 0", "vertex -0 +1.5e-1 .25E2"), "" },
        { "whole B3D file", "tri.b3d", wholeB3d, "" },
        { "B3D cut in the triangles", "cut.b3d", wholeB3d.substr(0, wholeB3d.size() - 6), pastB3d },
        { "B3D cut in the node's transform", "cut.b3d", before(wholeB3d, "MESH").substr(0, 30), pastB3d },
        { "B3D mesh and file longer than their bytes", "cut.b3d", b3d(1, 1), pastB3d },
        { "B3D file longer than its chunks", "cut.b3d", b3d(0, 4) + std::string(4, '\0'), pastB3d },
        { "B3D file's length past its end", "cut.b3d", b3d(0, 100), pastB3d },
    };
    // Outside the data root on purpose: the tool alone reads these files from disk, while the
    // import gets the same bytes from memory, so the sandbox plays no part in the result.
    const std::string folder = (m_base / "cut").string();
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        const std::string path = folder + "/" + cut.name;
        WriteBytes(path, cut.bytes);
        const int status = std::system((kToolLimit + "assimp info '" + path + "' >/dev/null 2>&1").c_str());
        // Checks the table against the tool before the import is checked against the table. If a
        // library version behaves otherwise, this line says so, and the import is not blamed for
        // it.
        EXPECT_EQ(status != 0, !cut.refusal.empty()) << "assimp info's status " << status;
        QEN::LogCapture log;
        Imported made = ImportMemory({ cut.name }, { cut.bytes });
        if (cut.refusal.empty()) {
            EXPECT_EQ(made.status, Root::FormatSuccess) << log.Text();
            // Every file that passes holds exactly one mesh, so a reader that accepts a file but
            // loses its content is noticed too.
            EXPECT_EQ(made.model->Meshes.size(), 1u);
            continue;
        }
        EXPECT_EQ(made.status, Root::FormatFailed);
        if (cut.refusal != ownWords) {
            EXPECT_EQ(Warnings(log, "Failed to load model: " + cut.refusal + " (Box, " + cut.name + ")"), 1u)
                << log.Text();
            continue;
        }
        ExpectRefusedInTheLibrarysWords(log, cut.name);
    }
}

// An ASE file whose reader would read or write past what it made, or recurse or unfold without end, is refused before
// it: Assimp's own tool (the oracle) crashes on each refused file and reads each passed one.
TEST_F(ModelImportFixture, AnAseFileTheReaderWouldCrashOnIsRefusedAsAssimpFailsOnIt)
{
    // Writes one helper object for each pair of name and parent. An empty parent leaves the parent
    // line out altogether, which makes the object a child of none.
    auto helpers = [](const std::vector<std::pair<std::string, std::string>>& objects) {
        std::string text;
        for (const auto& [name, parent] : objects)
            text += "*HELPEROBJECT {\n\t*NODE_NAME \"" + name + "\"\n"
                + (parent.empty() ? "" : "\t*NODE_PARENT \"" + parent + "\"\n") + "}\n";
        return text;
    };
    const std::string head = "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FIRSTFRAME 0\n}\n";
    const std::string mesh
        = "*GEOMOBJECT {\n\t*NODE_NAME \"tri\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n"
          "\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0\t0 0 0\n"
          "\t\t\t*MESH_VERTEX 1\t1 0 0\n\t\t\t*MESH_VERTEX 2\t0 1 0\n\t\t}\n"
          "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    1"
          "\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n\t\t}\n\t}\n}\n";
    const std::string whole = head + mesh;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        return text.replace(text.find(from), from.size(), to);
    };
    // Sixty-one objects that unfold without bound. Each level has two objects of one name, and a
    // child finds its parent by name, so both parents take both children: 2 nodes on the first
    // level, 4 on the next and 2 to the 30th on the last. They hang below "self", which names
    // itself as its parent.
    std::vector<std::pair<std::string, std::string>> doubled { { "self", "self" } };
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 2; ++k)
            doubled.push_back({ "a" + std::to_string(i), i ? "a" + std::to_string(i - 1) : "self" });
    const std::string faces = "an ASE face list holds a face its mesh does not have";
    // Here the refusals are spelled out, because the import's own checks turn these files away
    // before the library reads them. The row with "NUMFACES 4" lists a single face, and the one
    // with corner 200000 has a mesh of 3 vertices. A helper that is its own parent passes, so such
    // a ring alone is not what is refused.
    const std::vector<OracleRow> rows = {
        { "whole", whole, "" },
        { "with helpers, one its own parent", whole + helpers({ { "h", "" }, { "c", "c" }, { "d", "c" } }), "" },
        { "corner past the vertices", replaced("C:    2", "C:    200000"), faces },
        { "face numbered past the count", replaced("FACE 0:", "FACE 20:"), faces },
        { "face number that is a word", replaced("FACE 0:", "FACE x:"), faces },
        { "face left out of the list", replaced("NUMFACES 1", "NUMFACES 4"), faces },
        { "counted faces with an empty list and no vertices",
            head + "*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_NUMFACES 12\n\t\t*MESH_FACE_LIST {\n\t\t}\n\t}\n}\n", faces },
        { "object inside another's block closing a ring",
            whole + helpers({ { "a1", "a0" }, { "a1", "" }, { "a2", "a1" }, { "a3", "a2" } })
                + "*HELPEROBJECT {\n\t*NODE_PARENT \"a3\"\n*HELPEROBJECT {\n\t*NODE_NAME \"a0\"\n}\n}\n",
            "an ASE object begins inside another block" },
        { "names doubling under an object its own parent", whole + helpers(doubled),
            "an ASE node tree unfolds into more than 65536 nodes" },
    };
    // One mesh is asked of each file that imports: helper objects add nodes, not meshes.
    ExpectAsTheToolReads((m_base / "ase" / "model.ase").string(), rows, 1);
}

// A BVH hierarchy with a token its reader cannot read is refused before Assimp reads it, which loses the joints it
// made; Assimp's tool refuses each such file too, and reads the ones that pass.
// A hierarchy the reader cannot read is refused by it in the reader's program, with its own words (and what it loses
// of the joints it made is lost there), as its own tool refuses it.
TEST_F(ModelImportFixture, ABvhHierarchyTheReaderCannotReadIsRefusedAsAssimpRefusesIt)
{
    const QENTest::ModelReadsInTheReadersProgram inTheProgram;
    // The root and the joint have three channels each, so the single frame has six values. The
    // root's offset differs from the joint's, so that replacing "OFFSET 0 1 0" followed by
    // CHANNELS changes the joint and nothing else.
    const std::string bvh = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n"
                            "JOINT j\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
                            "End Site\n{\nOFFSET 0 1 0\n}\n}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0 0 0 0\n";
    // Replaces the first occurrence, and throws if the text is not there, so a row never runs on
    // the unchanged hierarchy by accident.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = bvh;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string& bad = kLibrarysOwnWords;
    const std::vector<OracleRow> rows = {
        { "whole", bvh, "" },
        { "signed and fractional offsets", replaced("OFFSET 0 1 0\nCHANNELS", "OFFSET +1 .5 -2e1\nCHANNELS"), "" },
        { "unknown keyword", replaced("OFFSET 0 1 0\nCHANNELS", "OFFSET 0 1 0\nSCALE 1\nCHANNELS"), bad },
        { "no opening brace", replaced("JOINT j\n{", "JOINT j\n("), bad },
        { "brace as a name", replaced("JOINT j", "JOINT {"), bad },
        { "cut in the root", bvh.substr(0, 60), bad },
        { "cut in the end site", bvh.substr(0, 130), bad },
        { "offset word", replaced("OFFSET 0 1 0\nCHANNELS", "OFFSET 0 one 0\nCHANNELS"), bad },
        { "offset dot", replaced("OFFSET 0 1 0\nCHANNELS", "OFFSET 0 . 0\nCHANNELS"), bad },
        { "misspelt channel", replaced("Zrotation", "Zrotatio"), bad },
        { "channel in lower case", replaced("Zrotation", "zrotation"), bad },
        { "end without site", replaced("End Site", "End Sight"), bad },
        { "channels in an end site", replaced("Site\n{\nOFFSET", "Site\n{\nCHANNELS 0\nOFFSET"), bad },
    };
    // No mesh count is given: for motion files the test asks only whether they are read.
    ExpectAsTheToolReads((m_base / "bvh" / "motion.bvh").string(), rows);
}

// ---- Embedded textures ----

TEST_F(ModelImportFixture, AnEmbeddedCompressedTextureBecomesAnImageOfExactlyItsBytes)
{
    const std::string glb = Sample("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    // The oracle: assimp extract writes the texture's bytes as they are stored.
    const fs::path extracted = m_base / "extract";
    fs::create_directories(extracted);
    // Extraction writes its pictures beside the model under the model's name, so a copy called
    // box.glb in a folder of its own makes the result's name known: box_img0.png.
    fs::copy_file(glb, extracted / "box.glb");
    Shell("cd '" + extracted.string() + "' && assimp extract box.glb");
    const std::string expected = ReadBytes((extracted / "box_img0.png").string());
    // A failed extraction reads as an empty string, and comparing with that would prove nothing.
    ASSERT_GT(expected.size(), 100u);

    Imported made = ImportDisk(glb);
    ASSERT_EQ(made.status, Root::FormatSuccess);
    // The importer owns the scene it returns and frees it when destroyed, so it has to stay in
    // scope until the last ImportMaterialTexture call. The file is read a second time here because
    // the test needs the scene itself, which the import does not hand out.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(glb, 0);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->mNumTextures, 1u);
    // The members are the resource, the disk files and the memory files. One source is given and
    // the other is null, as in a real import.
    OpenGL::ModelImportSource source { made.resource.Ptr(), made.files.Ptr(), nullptr };
    QEN::LogCapture log;
    QEN::StrongPtr<Root::Image> image = OpenGL::ImportMaterialTexture(*scene, source, "*0");
    ASSERT_TRUE(image);
    auto files = image->FindFormatAs<Root::RFMemoryFiles>();
    ASSERT_TRUE(files);
    ASSERT_EQ(files->Files.size(), 1u);
    Root::StreamMemory& stream = files->Files[0].Stream;
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(stream.GetRawData(0, stream.Get_Size())), size_t(stream.Get_Size())),
        expected);
    // The material of the model itself took the same texture.
    ASSERT_TRUE(made.model->Materials.at(0).TextureDiffuse);
    EXPECT_EQ(made.model->Materials[0].TextureDiffuse->FindFormatAs<Root::RFMemoryFiles>()->Files.at(0).Stream, stream);
    // Numbers past the textures, negative ones and a second asterisk go on to the later places, and are missing.
    for (const char* name : { "*1", "*-1", "**0" })
        EXPECT_FALSE(OpenGL::ImportMaterialTexture(*scene, source, name)) << name;
    EXPECT_EQ(Warnings(log, "Could not locate model"), 3u) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not locate model 'Box' texture: *1")) << log.Text();
}

// ---- Scene conversion ----

// A scene with one mesh of two triangles named by two bones, two animations and one material.
struct SceneBuilder {
    aiScene scene;

    SceneBuilder()
    {
        // The least a scene needs here: a root node to hang children on, and one material, which
        // meshes refer to by their default index 0.
        scene.mRootNode = new aiNode("root");
        scene.mNumMaterials = 1;
        scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
    }

    // Adds a triangle mesh whose vertices are not shared: face f uses 3f, 3f + 1 and 3f + 2, so
    // AddMesh(3) gives one face. Vertex v lies at (v, v % 2, 0), which puts the first three at (0,
    // 0), (1, 1) and (2, 0). Vertices beyond a multiple of three belong to no face.
    aiMesh* AddMesh(unsigned vertices)
    {
        auto* mesh = new aiMesh();
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = vertices;
        mesh->mVertices = new aiVector3D[vertices];
        for (unsigned v = 0; v < vertices; ++v)
            mesh->mVertices[v] = aiVector3D(float(v), float(v % 2), 0.0f);
        mesh->mNumFaces = vertices / 3;
        mesh->mFaces = new aiFace[mesh->mNumFaces];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            mesh->mFaces[f].mNumIndices = 3;
            mesh->mFaces[f].mIndices = new unsigned[3] { 3 * f, 3 * f + 1, 3 * f + 2 };
        }
        // The array grows by one with each call. Only the old array of pointers is deleted, not
        // the meshes, so pointers returned by earlier calls stay valid.
        auto** meshes = new aiMesh*[scene.mNumMeshes + 1];
        for (unsigned m = 0; m < scene.mNumMeshes; ++m)
            meshes[m] = scene.mMeshes[m];
        meshes[scene.mNumMeshes++] = mesh;
        delete[] scene.mMeshes;
        scene.mMeshes = meshes;
        return mesh;
    }

    // Gives a mesh its bones; to be called once for each mesh, since an earlier array would be
    // overwritten and lost. Vertex numbers in the weights count within this mesh.
    static void SetBones(aiMesh& mesh, std::vector<std::pair<std::string, std::vector<aiVertexWeight>>> bones)
    {
        mesh.mNumBones = unsigned(bones.size());
        mesh.mBones = new aiBone*[bones.size()];
        for (size_t b = 0; b < bones.size(); ++b) {
            auto* bone = new aiBone();
            bone->mName = aiString(bones[b].first);
            // Marks the bone's offset matrix with a translation of its place plus one. A test can
            // then tell which mesh a shared bone's matrix came from: "hand" has 2 as the second
            // bone of one mesh and 1 as the only bone of another.
            bone->mOffsetMatrix.a4 = float(b + 1);
            bone->mNumWeights = unsigned(bones[b].second.size());
            bone->mWeights = new aiVertexWeight[bone->mNumWeights];
            std::copy(bones[b].second.begin(), bones[b].second.end(), bone->mWeights);
            mesh.mBones[b] = bone;
        }
    }

    aiNode* AddChild(aiNode& parent, const std::string& name)
    {
        auto* child = new aiNode(name);
        aiNode* children[] = { child };
        // The node copies the pointers into an array of its own and owns the child from then on,
        // so the local array may go and the returned pointer stays usable as long as the scene
        // lives.
        parent.addChildren(1, children);
        return child;
    }

    // Each pair holds the ticks per second and the names of the nodes the animation moves. All
    // channels get the same keys, at different times for position, scale and rotation, so keys
    // stored in the wrong list would be noticed.
    void SetAnimations(std::vector<std::pair<double, std::vector<std::string>>> animations)
    {
        scene.mNumAnimations = unsigned(animations.size());
        scene.mAnimations = new aiAnimation*[animations.size()];
        for (size_t a = 0; a < animations.size(); ++a) {
            auto* animation = new aiAnimation();
            animation->mDuration = 48.0;
            animation->mTicksPerSecond = animations[a].first;
            animation->mNumChannels = unsigned(animations[a].second.size());
            animation->mChannels = new aiNodeAnim*[animation->mNumChannels];
            for (size_t c = 0; c < animations[a].second.size(); ++c) {
                auto* channel = new aiNodeAnim();
                channel->mNodeName = aiString(animations[a].second[c]);
                channel->mNumPositionKeys = 2;
                channel->mPositionKeys = new aiVectorKey[2] { aiVectorKey(0.0, aiVector3D(1, 2, 3)),
                    aiVectorKey(10.0, aiVector3D(4, 5, 6)) };
                channel->mNumScalingKeys = 1;
                channel->mScalingKeys = new aiVectorKey[1] { aiVectorKey(5.0, aiVector3D(2, 2, 2)) };
                channel->mNumRotationKeys = 1;
                channel->mRotationKeys = new aiQuatKey[1] { aiQuatKey(3.0, aiQuaternion(0.5f, 0.1f, 0.2f, 0.3f)) };
                animation->mChannels[c] = channel;
            }
            scene.mAnimations[a] = animation;
        }
    }
};

TEST_F(ModelImportFixture, TheConversionSpreadsWeightsSharesBonesAndSizesNodeAnimationsOnFirstUse)
{
    SceneBuilder built;
    aiMesh* first = built.AddMesh(3);
    aiMesh* second = built.AddMesh(3);
    auto* lines = built.AddMesh(3);
    // Still has vertices and a face of three corners, so it is the type alone that makes the
    // conversion leave this mesh empty.
    lines->mPrimitiveTypes = aiPrimitiveType_LINE;
    SceneBuilder::SetBones(*first,
        { { "arm", { aiVertexWeight(0, 0.5f), aiVertexWeight(2, 1.0f) } }, { "hand", { aiVertexWeight(0, 0.3f) } } });
    SceneBuilder::SetBones(*second, { { "hand", { aiVertexWeight(1, 1.0f) } } });
    aiNode* arm = built.AddChild(*built.scene.mRootNode, "arm");
    aiNode* hand = built.AddChild(*arm, "hand");
    // A second node of the same name, outside the arm, to show which of the two the bone table
    // takes.
    built.AddChild(*built.scene.mRootNode, "hand");
    hand->mNumMeshes = 2;
    hand->mMeshes = new unsigned[2] { 0, 1 };
    // A rate of 0 stands for a file that gives none. The second animation moves only "hand", so
    // that node has to get an empty place for the first.
    built.SetAnimations({ { 0.0, { "root" } }, { 30.0, { "hand" } } });

    Imported made = NewModel();
    OpenGL::ModelImportSource source { made.resource.Ptr(), nullptr, nullptr };
    OpenGL::RFModel& model = *made.model;
    OpenGL::ConvertModelScene(model, built.scene, source);

    ASSERT_EQ(model.Meshes.size(), 3u);
    EXPECT_TRUE(model.Meshes[2].Vertices.empty());
    EXPECT_EQ(model.Meshes[2].MaterialIndex, 0);
    const OpenGL::ModelMesh& mesh = model.Meshes[0];
    // Vertex 0: 0.5 and 0.3 spread to 1; vertex 1 has no weight; vertex 2 has all of one bone.
    const float weights[12] = { 0.55f, 0.35f, 0.05f, 0.05f, 0, 0, 0, 0, 1, 0, 0, 0 };
    const float ids[12] = { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(mesh.BoneWeights.at(i), weights[i], 1e-6) << i;
        EXPECT_EQ(mesh.BoneIDs.at(i), ids[i]) << i;
    }
    // These lists lead from a mesh's bones to the model's. "hand" is the first bone of the second
    // mesh but the model's bone 1, because the first mesh had already added it.
    EXPECT_EQ(mesh.BoneIndices, (QEN::Array<int32_t> { 0, 1 }));
    EXPECT_EQ(model.Meshes[1].BoneIndices, (QEN::Array<int32_t> { 1 }));
    ASSERT_EQ(model.BoneDataOffset.size(), 2u);
    // The offset matrix is stored transposed: its translation is in the last row.
    EXPECT_EQ(model.BoneDataOffset[1].M41, 2.0f);
    EXPECT_EQ(model.BoneDataFinal, model.BoneDataOffset);
    // The reversed corners.
    EXPECT_EQ(mesh.Indices, (QEN::Array<int16_t> { 2, 1, 0 }));

    ASSERT_EQ(model.Animations.size(), 2u);
    // The animation without a rate gets 24 ticks per second; the next one keeps its 30.
    EXPECT_EQ(model.Animations[0].Frequency, 24.0);
    EXPECT_EQ(model.Animations[0].Duration, 48.0);
    EXPECT_EQ(model.Animations[1].Frequency, 30.0);
    // The root is moved by the first animation alone, yet has a place for both. A node's list gets
    // the full number of animations at its first channel, so that an animation's number can be
    // used as the index; a node no animation moves, like "arm", has an empty list.
    ASSERT_EQ(model.RootNode.Animations.size(), 2u);
    OpenGL::ModelNode& handNode = model.RootNode.Nodes.at(0).Nodes.at(0);
    ASSERT_EQ(handNode.Animations.size(), 2u);
    EXPECT_TRUE(handNode.Animations[0].KeysPosition.empty());
    const OpenGL::ModelNodeAnimation& keys = handNode.Animations[1];
    ASSERT_EQ(keys.KeysPosition.size(), 2u);
    EXPECT_EQ(keys.KeysPosition[1].Time, 10.0);
    EXPECT_EQ(keys.KeysPosition[1].Value, Root::Vector3(4, 5, 6));
    EXPECT_EQ(keys.KeysScale.at(0).Time, 5.0);
    // Assimp's quaternion takes its real part first, (0.5, 0.1, 0.2, 0.3), while the model stores
    // it last.
    EXPECT_EQ(keys.KeysOrientation.at(0).Value, Root::Vector4(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_TRUE(model.RootNode.Nodes.at(0).Animations.empty());
    EXPECT_EQ(handNode.MeshIndices, (QEN::Array<int32_t> { 0, 1 }));
    // Both "hand" nodes carry the bone; the table points at the first in pre-order.
    EXPECT_EQ(handNode.Bone, 1);
    EXPECT_EQ(model.RootNode.Nodes.at(1).Bone, 1);
    EXPECT_EQ(model.RootNode.Bone, -1);
    ASSERT_EQ(model.BoneNodes.size(), 2u);
    // Compares addresses: the table points into the node tree itself, so the nodes must not move
    // once it has been filled.
    EXPECT_EQ(model.BoneNodes[0], &model.RootNode.Nodes[0]);
    EXPECT_EQ(model.BoneNodes[1], &handNode);
}

TEST_F(ModelImportFixture, MaterialColoursFollowTheAmbientAndOpacityRules)
{
    // An opacity below zero means that the material gets no such property, and ambient tells
    // whether the colour is added at all. A material without a property and one with a black value
    // are different cases here.
    struct Case {
        const char* name;
        bool ambient;
        aiColor4D ambientColor;
        float opacity;
        Root::ColorHDR expectedAmbient;
        Root::ColorHDR expectedDiffuse;
    } cases[] = {
        { "black ambient keeps its alpha", true, aiColor4D(0, 0, 0, 0.5f), -1, Root::ColorHDR(0.8f, 0.2f, 0.2f, 0.5f),
            Root::ColorHDR(0.8f, 0.2f, 0.2f, 1) },
        { "coloured ambient", true, aiColor4D(0.1f, 0, 0, 1), -1, Root::ColorHDR(0.1f, 0, 0, 1),
            Root::ColorHDR(0.8f, 0.2f, 0.2f, 1) },
        { "no ambient copies diffuse", false, aiColor4D(), -1, Root::ColorHDR(0.8f, 0.2f, 0.2f, 1),
            Root::ColorHDR(0.8f, 0.2f, 0.2f, 1) },
        { "opacity sets both alphas", false, aiColor4D(), 0.25f, Root::ColorHDR(0.8f, 0.2f, 0.2f, 0.25f),
            Root::ColorHDR(0.8f, 0.2f, 0.2f, 0.25f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder built;
        aiMaterial& material = *built.scene.mMaterials[0];
        // The material copies the values it is given, so locals will do.
        aiColor4D diffuse(0.8f, 0.2f, 0.2f, 1.0f);
        material.AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        if (c.ambient)
            material.AddProperty(&c.ambientColor, 1, AI_MATKEY_COLOR_AMBIENT);
        if (c.opacity >= 0)
            material.AddProperty(&c.opacity, 1, AI_MATKEY_OPACITY);
        float shininess = 12.0f;
        float strength = 0.4f;
        material.AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
        material.AddProperty(&strength, 1, AI_MATKEY_SHININESS_STRENGTH);
        Imported made = NewModel();
        OpenGL::ModelImportSource source { made.resource.Ptr(), nullptr, nullptr };
        OpenGL::ConvertModelScene(*made.model, built.scene, source);
        const OpenGL::ModelMaterial& converted = made.model->Materials.at(0);
        EXPECT_EQ(converted.Ambient, c.expectedAmbient);
        EXPECT_EQ(converted.Diffuse, c.expectedDiffuse);
        EXPECT_EQ(converted.Power, 12.0f);
        // No specular colour was set, so it is black, and the shininess strength of 0.4 is kept in
        // its alpha.
        EXPECT_EQ(converted.Specular, Root::ColorHDR(0, 0, 0, 0.4f));
        EXPECT_EQ(converted.Emissive, Root::ColorHDR(0, 0, 0, 1));
    }
}

// ---- The effect files and the format's copies ----

TEST_F(ModelImportFixture, TheEffectReaderReadsInPlaceAndRefusesReadsPastTheEnd)
{
    const uint8_t data[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    OpenGL::ModelEffectFileReader reader(data, 10);
    uint8_t buffer[10] = {};
    EXPECT_EQ(reader.Read(buffer, 4), 4u);
    EXPECT_EQ(reader.Read(buffer + 4, 6), 6u);
    EXPECT_EQ(reader.GetPosition(), 10);
    EXPECT_EQ(std::memcmp(buffer, data, 10), 0);
    EXPECT_EQ(reader.Read(buffer, 1), 0u);
    // Two bytes are left at position 8, and three are asked for: the reader gives none and stays
    // where it is, instead of a part. A caller can take any count other than the one it asked for
    // as the end.
    reader.Seek(8);
    EXPECT_EQ(reader.Read(buffer, 3), 0u);
    EXPECT_EQ(reader.GetPosition(), 8);
    // Going past the end is accepted by Seek itself; the read that follows is what has to give
    // nothing.
    reader.Seek(50);
    EXPECT_EQ(reader.Read(buffer, 1), 0u);
    EXPECT_EQ(reader.GetLength(), 10);

    Imported made = NewModel();
    made.resource->AuxPaths = { "fire.efkefc", "tex/smoke.png" };
    made.memory = Root::RFMemoryFiles::Func__New();
    // The two files differ in length, 3 and 4 bytes, so the length of the reader tells which one
    // was found.
    made.memory->Files.emplace_back().Stream.WriteRawData("abc", 3);
    made.memory->Files.emplace_back().Stream.WriteRawData("png!", 4);
    OpenGL::ModelImportSource source { made.resource.Ptr(), nullptr, made.memory.Ptr() };
    // The name differs from "tex/smoke.png" in case and folder and is still found, by the same
    // matching as for textures.
    std::unique_ptr<OpenGL::ParticleEffects::FileReader> found = OpenGL::OpenEffectMemoryFile(source, u"Smoke.PNG");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetLength(), 4);
    QEN::LogCapture log;
    EXPECT_FALSE(OpenGL::OpenEffectMemoryFile(source, u"other.png"));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "Could not locate effect 'Box' auxiliary file: other.png (a packed model finds the files it names by its "
        "AuxPaths, one name for each file of its package entry in the entry's order, the model's own file first; the "
        "entry holds 2 files and AuxPaths names fire.efkefc, tex/smoke.png: write AuxPaths0=\"fire.efkefc\" "
        "AuxPaths1=\"tex/smoke.png\" AuxPaths2=\"other.png\" on the Root.Model Box and pack the files in that order, "
        "--split Box=fire.efkefc,tex/smoke.png,other.png)"))
        << log.Text();
    // A name AuxPaths gives a place the entry does not fill: the entry is packed short.
    made.memory->Files.pop_back();
    EXPECT_FALSE(OpenGL::OpenEffectMemoryFile(source, u"smoke.png"));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "Could not locate effect 'Box' auxiliary file: smoke.png (AuxPaths names it as file 2 of the package entry, "
        "which holds 1 file: pack the files in that order, --split Box=fire.efkefc,tex/smoke.png)"))
        << log.Text();
}

// A library that takes every ".efkefc" file for an effect.
class FakeEffects final : public OpenGL::ParticleEffects::Library {
public:
    // The smallest library that lets an import decide whether a file is an effect. Nothing here
    // plays one, so there is no manager to return.
    bool CreateRenderer() override { return true; }
    void ReleaseRenderer() override { }
    std::shared_ptr<OpenGL::ParticleEffects::Manager> CreateManager(int32_t) override { return nullptr; }
    std::shared_ptr<OpenGL::ParticleEffects::Effect> Load(
        OpenGL::ParticleEffects::FileInterface& files, const std::u16string& path) override
    {
        // The suffix has 7 characters. The length is tested first because a shorter name would
        // make the subtraction wrap around and substr throw.
        if (path.size() < 7 || path.substr(path.size() - 7) != u".efkefc")
            return nullptr;
        // Opens the file through the interface it is given, so an effect loads only if the import
        // can supply that name. The content is not looked at, which is why the test can pass any
        // bytes.
        std::unique_ptr<OpenGL::ParticleEffects::FileReader> reader = files.OpenRead(path);
        return reader ? std::make_shared<OpenGL::ParticleEffects::Effect>() : nullptr;
    }
};

TEST_F(ModelImportFixture, ClonesReferToTheirOwnNodesAndNeverShareAnEffect)
{
    SceneBuilder built;
    built.AddMesh(3);
    SceneBuilder::SetBones(*built.scene.mMeshes[0], { { "arm", { aiVertexWeight(0, 1.0f) } } });
    aiNode* arm = built.AddChild(*built.scene.mRootNode, "arm");
    arm->mNumMeshes = 1;
    arm->mMeshes = new unsigned[1] { 0 };
    Imported made = NewModel();
    OpenGL::ModelImportSource source { made.resource.Ptr(), nullptr, nullptr };
    OpenGL::ConvertModelScene(*made.model, built.scene, source);

    QEN::StrongPtr<OpenGL::RFModel> clone = QEN::StaticCast<OpenGL::RFModel>(made.model->AbstractClone());
    ASSERT_EQ(clone->BoneNodes.size(), 1u);
    // The table has to point into the clone's tree. Pointers copied as they are would still lead
    // to the original's nodes, and the values would look equal.
    EXPECT_EQ(clone->BoneNodes[0], &clone->RootNode.Nodes.at(0));
    EXPECT_EQ(*clone, *made.model);
    // Lets go of the original, and of its nodes with it, before the clone's pointer is followed
    // below.
    made = Imported();
    EXPECT_EQ(clone->BoneNodes[0]->Bone, 0);

    // An effect import keeps the meshes away and gives the fixed box; copies import their own effect.
    auto previous = OpenGL::ParticleEffects::Install(std::make_unique<FakeEffects>());
    Imported effect = ImportMemory({ "fire.efkefc" }, { "effect bytes" });
    // Taken out before the first ASSERT, so that a failure that ends the test early does not leave
    // the fake library to the tests after it.
    OpenGL::ParticleEffects::Install(nullptr);
    ASSERT_EQ(effect.status, Root::FormatSuccess);
    ASSERT_TRUE(effect.model->Effect);
    EXPECT_TRUE(effect.model->Meshes.empty());
    EXPECT_EQ(effect.memory->Status, Root::Enum_ResourceFormatStatus::E_Expired);
    EXPECT_EQ(effect.model->Get_BoundingBox(), Root::Box(-128, -128, -128, 256, 256, 256));
    QEN::StrongPtr<OpenGL::RFModel> effectClone = QEN::StaticCast<OpenGL::RFModel>(effect.model->AbstractClone());
    // A copy does not take the loaded effect over. Its status is Expired instead, the mark that
    // its content has to be imported before use; Overwrite below follows the same rule.
    EXPECT_FALSE(effectClone->Effect);
    EXPECT_EQ(effectClone->Status, Root::Enum_ResourceFormatStatus::E_Expired);
    QEN::StrongPtr<OpenGL::RFModel> target = OpenGL::RFModel::Func__New();
    target->Overwrite(effect.model);
    EXPECT_FALSE(target->Effect);
    EXPECT_EQ(target->Status, Root::Enum_ResourceFormatStatus::E_Expired);
}

TEST_F(ModelImportFixture, TheBoundingBoxIsComputedOnceFromThePlacedVertices)
{
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    OpenGL::ModelMesh& mesh = model->Meshes.emplace_back();
    for (const Root::Vector3& p : { Root::Vector3(0, 0, 0), Root::Vector3(1, 0, 0), Root::Vector3(0, 2, 0) })
        mesh.Vertices.emplace_back().Set_Position(p);
    // A mesh counts only where a node places it. The zero box returned here also means "not
    // computed yet", so the next call, after the root has got the mesh, works it out afresh.
    EXPECT_EQ(model->Get_BoundingBox(), Root::Box()) << "no node places the mesh";
    model->RootNode.MeshIndices = { 0 };
    EXPECT_EQ(model->Get_BoundingBox(), Root::Box(0, 0, 0, 1, 2, 0));
    // Stored: moving the vertices changes nothing until a zero box is set.
    mesh.Vertices[1].X = 5;
    EXPECT_EQ(model->Get_BoundingBox(), Root::Box(0, 0, 0, 1, 2, 0));
    // Setting a zero box asks for a new computation. The vertices now reach from 0 to 5 along X,
    // and the root moves them by 10, so the box starts at 10 with a width of 5; height and depth
    // are unchanged.
    model->Set_BoundingBox(Root::Box());
    model->RootNode.TransformationLocal.M41 = 10;
    EXPECT_EQ(model->Get_BoundingBox(), Root::Box(10, 0, 0, 5, 2, 0));
}

// ---- The installed test models ----

// Every test model that Assimp reads, as "assimp info" with the import's own steps says, is read by the import too: the
// checks before Assimp's readers refuse none of them. The walk takes the files the checks concern: those of the
// readers with checks (PLY, COLLADA and zipped COLLADA, OBJ with its material libraries, OFF, glTF, FBX, AC3D, X, BVH,
// X3D, XGL, OpenGEX, B3D, SMD, ASE), XML files and zip archives, by name or by their first bytes.
TEST_F(ModelImportFixture, EveryTestModelAssimpReadsPassesTheChecks)
{
    // The package's own list is walked, so models a later package adds are covered without a
    // change here. If the package is missing, the text is dpkg's complaint, which the next line
    // prints.
    const std::string listing = Shell("dpkg -L assimp-testmodels");
    ASSERT_NE(listing.find(kModels), std::string::npos) << "assimp-testmodels is not installed: " << listing;
    // The same switches as in ReadAssimpInfo plus the check of the scene's structure, so that a
    // model the tool passes has gone through the validation as well.
    const char* steps
        = " -cts -jiv -l -tri -gsn -slm -lbw -icl -rrm -sbpt -fd -fiv -guv -tuv -fi -om -og -fuv -fwo -vds";
    std::istringstream lines(listing);
    size_t walked = 0;
    size_t read = 0;
    for (std::string path; std::getline(lines, path);) {
        // The list also names folders and files elsewhere, such as documentation.
        if (path.rfind(kModels, 0) != 0 || !fs::is_regular_file(path))
            continue;
        std::string extension = fs::path(path).extension().string();
        // The cast matters: tolower is undefined for negative values, which a byte above 127 has
        // where char is signed.
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const std::string head = ReadBytes(path).substr(0, 1024);
        // The extension alone would miss archives and COLLADA files under other names, so the
        // first 1024 bytes are looked at as well; "PK" followed by 3 and 4 begins a zip archive.
        const bool concerned = extension == ".ply" || extension == ".dae" || extension == ".zae" || extension == ".xml"
            || extension == ".obj" || extension == ".off" || extension == ".fbx" || extension == ".ac"
            || extension == ".acc" || extension == ".ac3d" || extension == ".x" || extension == ".bvh"
            || extension == ".gltf" || extension == ".glb" || extension == ".x3d" || extension == ".xgl"
            || extension == ".zgl" || extension == ".ogex" || extension == ".b3d" || extension == ".smd"
            || extension == ".ase" || head.rfind("PK\x03\x04", 0) == 0 || head.rfind("ply", 0) == 0
            || head.find("<COLLADA") != std::string::npos;
        if (!concerned)
            continue;
        ++walked;
        SCOPED_TRACE(path);
        const int status
            = std::system((kToolLimit + "timeout 120 assimp info '" + path + "'" + steps + " >/dev/null 2>&1").c_str());
        // A file the tool itself refuses, or does not finish within 120 seconds, says nothing
        // about the import and is passed over. It still counts as walked.
        if (status != 0)
            continue;
        ++read;
        QEN::LogCapture log;
        Imported made = ImportDisk(Sample(path.substr(kModels.size())));
        // Files the import reads otherwise than the tool for reasons of its own, none of them a check: a buffer in
        // a folder the sample copy leaves out, and steps that drop meshes the tool keeps.
        const bool apart = path.find("IncorrectVertexArrays/Cube.gltf") != std::string::npos
            || path.find("BoxWithInfinites.glb") != std::string::npos
            || path.find("ThreeCubesGreen_UTF16") != std::string::npos;
        // For these files the import's status is left open. They only have to be free of a refusal
        // for nesting too deep.
        if (apart)
            EXPECT_EQ(log.Text().find(" nests deeper than "), std::string::npos) << log.Text();
        else
            EXPECT_EQ(made.status, Root::FormatSuccess) << log.Text();
    }
    // The package's files of those formats and its archives, most of which Assimp reads.
    EXPECT_GE(walked, 200u);
    EXPECT_GE(read, 160u);
}

// A zipped COLLADA file is read with the pictures it holds, from disk and from memory, with or without a manifest;
// one whose manifest names no document (which stops the process inside Assimp's reader) is refused, under a name
// of its own and under one no reader claims (where every reader tries it).
TEST_F(ModelImportFixture, AZippedColladaFileIsReadWithItsPicturesAndADamagedOneIsRefused)
{
    for (const char* relative : { "Collada/duck.zae", "Collada/duck_nomanifest.zae" }) {
        SCOPED_TRACE(relative);
        const std::string path = Sample(relative);
        QEN::LogCapture log;
        Imported disk = ImportDisk(path);
        ASSERT_EQ(disk.status, Root::FormatSuccess) << log.Text();
        ASSERT_FALSE(disk.model->Meshes.empty());
        // The same archive goes through memory under its bare name, and equal numbers of vertices
        // show that both ways reached the document inside.
        EXPECT_EQ(Count(*disk.model).vertices,
            Count(*ImportMemory({ fs::path(path).filename().string() }, { ReadBytes(path) }).model).vertices);
        bool textured = false;
        for (const OpenGL::ModelMaterial& material : disk.model->Materials)
            textured = textured || material.TextureDiffuse;
        EXPECT_TRUE(textured) << "the picture inside the archive";
        EXPECT_EQ(Warnings(log, ""), 0u) << log.Text();
    }
    // The duck with a manifest that names no document, written by Python's zipfile.
    const std::string damaged = m_data + "/damaged/nodaeroot.zae";
    fs::create_directories(fs::path(damaged).parent_path());
    // Copies every entry of the archive and replaces the manifest alone, so that the missing
    // document name is the one thing wrong with it. "written" is printed last, and errors come
    // back in the same text, so comparing the whole output proves that the script ran to its end.
    const std::string written = Shell("/usr/bin/python3 -c \"import zipfile\n"
                                      "source = zipfile.ZipFile('"
        + kModels + "Collada/duck.zae')\nout = zipfile.ZipFile('" + damaged
        + "', 'w', zipfile.ZIP_DEFLATED)\nfor name in source.namelist():\n"
          "    out.writestr(name, b'<manifest><x/></manifest>' if name == 'manifest.xml' else source.read(name))\n"
          "out.close()\nprint('written')\"");
    ASSERT_EQ(written, "written\n");
    // No reader claims the extension ".model", so the archive has to be recognised by its content.
    // The check must hold here too, because the library then tries its readers one after another.
    const std::string renamed = m_data + "/damaged/duck.model";
    fs::copy_file(damaged, renamed);
    for (const std::string& path : { damaged, renamed }) {
        SCOPED_TRACE(path);
        const std::string name = fs::path(path).filename().string();
        // The reason is the same for both ways, but the name in the message is not: a disk import
        // gives the whole path, a memory import the name from AuxPaths.
        for (const bool fromMemory : { false, true }) {
            QEN::LogCapture log;
            Imported made = fromMemory ? ImportMemory({ name }, { ReadBytes(path) }) : ImportDisk(path);
            EXPECT_EQ(made.status, Root::FormatFailed);
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
                "Failed to load model: a zipped COLLADA file's manifest names no document (Box, "
                    + (fromMemory ? name : path) + ")"))
                << log.Text();
        }
    }
}

} // namespace
