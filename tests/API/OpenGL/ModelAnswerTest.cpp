// The model reader's answer and its program: the program answers byte for byte as the reader linked into this
// process does, with the same files recorded; a program that cannot start, ends without an answer or sends what is no
// message is a failure that says so; and the player's reader refuses an answer cut anywhere, one whose counts or
// indices name more than it holds, and one nested past its bounds.
#include "API/OpenGL/ModelReader/ModelAnswer.h"
#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/ModelReader/ModelReaderInternal.h"
#include "API/OpenGL/ModelReaderChild.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Base/LogCapture.h"
#include "OpenGLTestTree.h"
#include "TestPaths.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace Answer = OpenGL::ModelAnswer;

const std::string kSamples = "/usr/share/assimp/models/";

std::string SampleBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ModelAnswerFixture : public ::testing::Test {
protected:
    void SetUp() override { QENTest::RegisterRootGUIAndOpenGL(); }
    void TearDown() override
    {
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
    }
};

// One read of a packed model, in this process or in the reader's program.
struct PackedRead {
    QEN::StrongPtr<Root::Model> resource = Root::Model::Func__New();
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    std::string answer;
    OpenGL::ModelReadFailure failure;
    bool read = false;

    PackedRead(const QEN::Array<String>& names, const std::vector<std::string>& contents, bool inChild,
        const std::string& program = QENTest::BuildPath("qen-model-reader"))
    {
        resource->Name = "Packed";
        resource->AuxPaths = names;
        for (const std::string& bytes : contents)
            files->Files.emplace_back().Stream.WriteRawData(bytes.data(), int64_t(bytes.size()));
        OpenGL::ModelImportSource source { resource.Ptr(), nullptr, files.Ptr() };
        OpenGL::ModelSourceChannel channel(source, names.empty() ? String("null") : names[0]);
        const std::string main = names.empty() ? "null" : names[0];
        read = inChild
            ? OpenGL::RunModelReaderChild(program, main, OpenGL::ModelSourceKind::Memory, channel, answer, failure)
            : OpenGL::ReadModelAnswer(main, OpenGL::ModelSourceKind::Memory, channel, answer, failure);
    }
};

// Appends the records of a small model: a triangle mesh per entry of `meshes`, a bone, an animation and nodes.
struct AnswerBuilder {
    std::string bytes { Answer::kMagic };
    Answer::Writer out { bytes };

    void Materials(uint32_t count, uint8_t slot = 0, uint32_t embedded = 0)
    {
        out.Put(count);
        for (uint32_t m = 0; m < count; ++m) {
            out.Put(slot);
            if (slot == 2)
                out.Put(embedded);
            out.Put(uint8_t(0));
            for (int i = 0; i < 17; ++i)
                out.Put(1.0f);
        }
    }
    void Mesh(int32_t material, uint32_t vertices, int16_t corner, int32_t boneIndex = -1, float boneId = 0.0f)
    {
        out.Put(uint8_t(1));
        out.Put(material);
        out.Put(vertices);
        // A count past what the bytes hold is given without its vertices.
        const uint32_t written = vertices <= 40000 ? vertices : 3;
        for (uint32_t v = 0; v < written * Answer::kVertexFloats; ++v)
            out.Put(float(v));
        out.Put(uint8_t(boneIndex >= 0 ? 1 : 0));
        if (boneIndex >= 0) {
            for (uint32_t s = 0; s < written * 4; ++s)
                out.Put(boneId);
            for (uint32_t s = 0; s < written * 4; ++s)
                out.Put(0.25f);
            out.Put(uint32_t(1));
            out.Put(boneIndex);
        }
        out.Put(uint32_t(1));
        for (int16_t c : { int16_t(0), int16_t(1), corner })
            out.Put(c);
    }
    void Node(int32_t mesh, int32_t bone, uint32_t children, uint32_t entries = 0)
    {
        for (int i = 0; i < 16; ++i)
            out.Put(float(i % 5 == 0));
        out.Put(uint32_t(mesh >= 0 ? 1 : 0));
        if (mesh >= 0)
            out.Put(mesh);
        out.Put(bone);
        out.Put(children);
        out.Put(entries);
        for (uint32_t e = 0; e < entries; ++e) {
            out.Put(uint32_t(1)), out.Put(2.0), out.Put(1.0f), out.Put(2.0f), out.Put(3.0f);
            out.Put(uint32_t(0));
            out.Put(uint32_t(0));
        }
    }
};

struct Shape {
    int32_t material = 0;
    uint32_t vertices = 3;
    int16_t corner = 2;
    int32_t meshBone = 0;
    float boneId = 0.0f;
    uint32_t bones = 1;
    int32_t nodeMesh = 0;
    int32_t nodeBone = 0;
    uint32_t entries = 1;
    uint8_t slot = 0;
    uint32_t embedded = 0;
    uint32_t chain = 1; // nodes, each the only child of the one before
    uint32_t nodeCount = 0; // 0: the chain's length
    std::string tail;
};

std::string Build(const Shape& shape)
{
    AnswerBuilder built;
    built.Materials(1, shape.slot, shape.embedded);
    built.out.Put(uint32_t(1));
    built.Mesh(shape.material, shape.vertices, shape.corner, shape.meshBone, shape.boneId);
    built.out.Put(shape.bones);
    for (uint32_t b = 0; b < shape.bones * 16; ++b)
        built.out.Put(1.0f);
    built.out.Put(uint32_t(1));
    built.out.Put(48.0), built.out.Put(24.0);
    built.out.Put(shape.nodeCount ? shape.nodeCount : shape.chain);
    for (uint32_t n = 0; n < shape.chain; ++n)
        built.Node(n == 0 ? shape.nodeMesh : -1, n == 0 ? shape.nodeBone : -1, n + 1 < shape.chain ? 1 : 0,
            n == 0 ? shape.entries : 0);
    built.out.Put(uint32_t(1));
    built.out.Put(uint32_t(4)), built.out.Put(uint32_t(0)), built.out.Put(uint32_t(4));
    built.out.Raw("PNG!", 4);
    return built.bytes + shape.tail;
}

} // namespace

TEST_F(ModelAnswerFixture, TheReadersProgramAnswersAsTheReaderInThisProcess)
{
    const struct {
        const char* what;
        QEN::Array<String> names;
        std::vector<std::string> files;
    } rows[] = {
        { "an OBJ file with its material library", { "spider.obj", "spider.mtl" },
            { SampleBytes(kSamples + "OBJ/spider.obj"), SampleBytes(kSamples + "OBJ/spider.mtl") } },
        { "a binary glTF file with an embedded picture", { "box.glb" },
            { SampleBytes(kSamples + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb") } },
        { "an animated X file", { "anim_test.x" }, { SampleBytes(kSamples + "X/anim_test.x") } },
        { "a skinned and animated X file", { "BCN_Epileptic.X" }, { SampleBytes(kSamples + "X/BCN_Epileptic.X") } },
        { "a zipped COLLADA file", { "human.zae" }, { SampleBytes(kSamples + "Collada/human.zae") } },
        { "a file packed without its name", {}, { SampleBytes(kSamples + "PLY/Wuson.ply") } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string& file : row.files)
            ASSERT_FALSE(file.empty()) << "assimp-testmodels missing";
        QEN::LogCapture log;
        const PackedRead here(row.names, row.files, false);
        const PackedRead child(row.names, row.files, true);
        ASSERT_TRUE(here.read) << here.failure.fault;
        ASSERT_TRUE(child.read) << child.failure.fault;
        EXPECT_EQ(child.answer, here.answer);
        OpenGL::ModelAnswerContent content;
        String fault;
        EXPECT_TRUE(OpenGL::ParseModelAnswer(child.answer, content, fault)) << fault;
        EXPECT_FALSE(content.Meshes.empty());
    }
}

namespace {

// Serves one file; the first time it is opened, it reads another model through the reader's program, as a handler of
// a read's messages may.
class NestingChannel final : public OpenGL::ModelFileChannel {
public:
    explicit NestingChannel(int depth)
        : m_depth(depth)
    {
    }
    bool Exists(const std::string& name) override { return name == "tri.obj"; }
    File Open(const std::string& name, const std::string&) override
    {
        if (m_depth > 0 && !m_nested) {
            NestingChannel inner(m_depth - 1);
            std::string answer;
            OpenGL::ModelReadFailure failure;
            m_nested = true;
            nestedRead = OpenGL::RunModelReaderChild(QENTest::BuildPath("qen-model-reader"), "tri.obj",
                OpenGL::ModelSourceKind::Memory, inner, answer, failure);
        }
        File file;
        if (name == "tri.obj") {
            file.status = Opened::File;
            file.isMain = true;
            file.bytes = m_bytes;
        }
        return file;
    }
    bool nestedRead = false;

private:
    int m_depth;
    bool m_nested = false;
    std::string m_bytes = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
};

} // namespace

TEST_F(ModelAnswerFixture, AReadThatBeginsDuringAnotherGetsAReaderOfItsOwn)
{
    NestingChannel outer(1);
    std::string answer;
    OpenGL::ModelReadFailure failure;
    EXPECT_TRUE(OpenGL::RunModelReaderChild(
        QENTest::BuildPath("qen-model-reader"), "tri.obj", OpenGL::ModelSourceKind::Memory, outer, answer, failure))
        << failure.fault;
    EXPECT_TRUE(outer.nestedRead);
    OpenGL::ModelAnswerContent content;
    String fault;
    EXPECT_TRUE(OpenGL::ParseModelAnswer(answer, content, fault)) << fault;
}

TEST_F(ModelAnswerFixture, AProgramThatCannotStartOrAnswersNothingIsAFailureThatSaysHow)
{
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const struct {
        const char* program;
        std::string fault;
    } rows[] = {
        { "/nonexistent/qen-model-reader",
            "the model reader /nonexistent/qen-model-reader cannot be started: No such file or directory" },
        // Ends at once, without reading the request.
        { "/bin/true", "the model reader ended with status 0 without an answer" },
        // Prints its argument where the messages go.
        { "/bin/echo", "the model reader sent a malformed message" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        const PackedRead read({ "tri.obj" }, { tri }, true, row.program);
        EXPECT_FALSE(read.read);
        EXPECT_EQ(read.failure.fault, row.fault);
        EXPECT_EQ(read.failure.file, "tri.obj");
    }
}

TEST_F(ModelAnswerFixture, AnAnswerCutAnywhereOrNamingMoreThanItHoldsIsRefused)
{
    const std::string whole = Build(Shape());
    OpenGL::ModelAnswerContent content;
    String fault;
    ASSERT_TRUE(OpenGL::ParseModelAnswer(whole, content, fault)) << fault;
    ASSERT_EQ(content.Meshes.size(), 1u);
    EXPECT_EQ(content.Meshes[0].Indices, (QEN::Array<int16_t> { 0, 1, 2 }));
    EXPECT_EQ(content.Meshes[0].MaxIndex, 2);
    EXPECT_EQ(content.RootNode.Animations.at(0).KeysPosition.at(0).Value, Root::Vector3(1, 2, 3));
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(OpenGL::ParseModelAnswer(std::string_view(whole).substr(0, length), content, fault)) << length;

    const uint32_t depth = Answer::kNodeDepthLimit;
    const struct {
        const char* what;
        Shape shape;
        const char* fault; // empty: read
    } rows[] = {
        { "a mesh of a material it does not have", { .material = 1 }, "it holds malformed records in its meshes" },
        { "a corner past the vertices", { .corner = 3 }, "it holds malformed records in its meshes" },
        { "a negative corner", { .corner = -1 }, "it holds malformed records in its meshes" },
        { "more vertices than corners address", { .vertices = 40000 }, "it holds malformed records in its meshes" },
        { "more vertices than bytes", { .vertices = 0xFFFFFFFF }, "it holds malformed records in its meshes" },
        { "a mesh's bone past the table", { .meshBone = 1 }, "it holds malformed records in its bones" },
        { "a vertex's bone past the table", { .boneId = 1.0f }, "it holds malformed records in its bones" },
        { "a vertex's bone between two", { .boneId = 0.5f }, "it holds malformed records in its bones" },
        { "a node's mesh past the meshes", { .nodeMesh = 1 }, "it holds malformed records in its node tree" },
        { "a node's bone past the table", { .nodeBone = 1 }, "it holds malformed records in its node tree" },
        { "animation entries of another count", { .entries = 2 }, "it holds malformed records in its node tree" },
        { "a node count above the nodes", { .nodeCount = 2 }, "it holds malformed records in its node tree" },
        { "a chain at the depth bound", { .chain = depth }, "" },
        { "a chain past the depth bound", { .chain = depth + 1 }, "it holds malformed records in its node tree" },
        { "an embedded texture it holds", { .slot = 2 }, "" },
        { "an embedded texture past the textures", { .slot = 2, .embedded = 1 },
            "a material names an embedded texture it does not hold" },
        { "a slot of no kind", { .slot = 3 }, "it holds malformed records in its materials" },
        { "a byte past the records", { .tail = "x" }, "it holds bytes past its records" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const bool read = OpenGL::ParseModelAnswer(Build(row.shape), content, fault);
        EXPECT_EQ(read, std::string(row.fault).empty()) << fault;
        EXPECT_EQ(fault, row.fault);
    }
    EXPECT_FALSE(OpenGL::ParseModelAnswer("QMA2" + whole.substr(4), content, fault));
    EXPECT_EQ(fault, "it does not begin as an answer");
}

// The one bound on depth for every format, on a scene as deep as a reader that did not run out of stack built it.
TEST(ModelAnswerWriter, ANodeTreePastTheDepthBoundIsRefusedWithTheBound)
{
    for (const int depth : { 1, 1024, 1025, 5000 }) {
        SCOPED_TRACE(depth);
        aiScene scene;
        scene.mRootNode = new aiNode("n0");
        aiNode* bottom = scene.mRootNode;
        for (int level = 1; level < depth; ++level) {
            auto* child = new aiNode("n" + std::to_string(level));
            child->mParent = bottom;
            bottom->mChildren = new aiNode* [1] { child };
            bottom->mNumChildren = 1;
            bottom = child;
        }
        std::string answer;
        const std::string fault = OpenGL::WriteModelAnswer(scene, answer);
        EXPECT_EQ(fault, depth > 1024 ? "the model's node tree is nested deeper than 1024 levels" : "");
        EXPECT_EQ(answer.empty(), depth > 1024);
    }
}
