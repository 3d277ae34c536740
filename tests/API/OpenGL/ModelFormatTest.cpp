// The stored model format: binary bytes against an independent writer, XML documents, count limits and nesting,
// and the owned image members with the decisions they make while writing, reading, walking and skipping.
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/OwnedImage.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Image.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ModelTestSupport.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

using OpenGL::ModelMaterial;
using OpenGL::ModelMesh;
using OpenGL::ModelNode;
using OpenGL::RFModel;
using Root::Enum_LogLevel;

// Runs a command line through the shell and gives back what it prints, standard error included.
// The exit status is not looked at, and a pipe that cannot be opened gives an empty string, so
// callers judge by the text alone.
String RunCommand(const String& command)
{
    String output;
    // The redirection matters to the XML test: xmllint reports malformed input on standard error,
    // and without it that test would see the empty answer it expects even for a broken document.
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// The bytes the independent writer gives for one of its cases.
String OracleBytes(const char* name)
{
    const String hex = RunCommand(
        "/usr/bin/python3 '" + String(QENTest::SourceFolder()) + "/tests/API/OpenGL/model_oracle.py' " + name);
    String bytes;
    // Two digits make one byte, and the bound leaves out an odd last character such as a line end:
    // "0a1b\n" has five characters, so i takes 0 and 2 and stops at 4. A pair that is no hex, such
    // as the "Tr" of a Python traceback, makes std::stoi throw and the test fail.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Comparing hex text instead of raw bytes keeps a failed expectation readable. The loop variable
// is unsigned because a negative char would index before the digit table; byte 0xAF gives 'a' (10)
// and 'f' (15).
String Hex(const String& bytes)
{
    static const char digits[] = "0123456789abcdef";
    String text;
    for (unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// A template, because meshes, nodes, vertices, materials and whole models all pass through here;
// the type needs only a Serialize that accepts the writer.
template <class T> String WriteBinary(T& value)
{
    String data;
    QEN::SerialBinaryWrite writer(&data);
    value.Serialize(&writer);
    return data;
}

// The data comes by value, so the reader gets the address of a local copy and the caller can read
// the same string again. What the value held before the call is left in place on purpose of
// several tests, which check what a read replaces and what it keeps.
template <class T> void ReadBinary(String data, T& value)
{
    QEN::SerialBinaryRead reader(&data);
    value.Serialize(&reader);
}

String WriteXML(QEN::Abstract& object)
{
    QEN::SerialXMLWrite writer;
    object.Serialize(&writer);
    String text;
    writer.Print(text);
    // Zero bytes at the end are dropped so that the text can be searched, saved for xmllint and
    // parsed as a plain document.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Returns nothing because ASSERT_FALSE needs a void function. On a parse error it leaves this
// function before the object is touched, but the calling test goes on with its next line.
void ReadXML(const String& text, QEN::Abstract& object)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    object.Serialize(&reader);
}

// The bytes that follow the model's own members: the resource format's part.
String BasePart()
{
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    // The qualified name switches off virtual dispatch, so the base class's members alone are
    // written. Appended to the independent writer's bytes, they complete the expected form of a
    // whole model.
    model->Root::ResourceFormat::Serialize(&writer);
    return data;
}

ModelMesh SkinnedMesh()
{
    ModelMesh mesh = QENTest::MeshOfVertices(3);
    mesh.MaterialIndex = 1;
    mesh.Vertices[1].Color = Root::ColorHDR(1.0f, 0.0f, 0.0f, 1.0f);
    mesh.Vertices[2].TV0 = 0.5f;
    // Four slots belong to each vertex, so three vertices need twelve ids and twelve weights. The
    // weights of a vertex add up to 1: 0.25 + 0.75 for the first, a single 1 for the other two.
    mesh.BoneIDs = { 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    mesh.BoneWeights = { 0.25f, 0.75f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    mesh.BoneIndices = { 4, 9 };
    // The -1 among the indices makes sure that a negative value survives storage as well.
    mesh.Indices = { 0, 1, 2, 2, -1, 0 };
    mesh.Func_UpdateMetrics();
    return mesh;
}

// Adds nothing to the shared fixture; it gives the tests below their suite name.
class ModelFormat : public QENTest::ModelFixture { };

// ---- Binary bytes ----

TEST_F(ModelFormat, BinaryBytesMatchTheIndependentWriter)
{
    QEN::StrongPtr<RFModel> empty = RFModel::Func__New();
    const String model = OracleBytes("empty-model");
    // A fatal check, since a script that did not run would give an empty or unrelated string, and
    // the comparison after it would then say little about the model.
    ASSERT_EQ(model.size(), 244u);
    EXPECT_EQ(Hex(WriteBinary(*empty)), Hex(model + BasePart()));

    ModelMesh mesh;
    mesh.MaterialIndex = 2;
    mesh.Vertices.resize(1);
    mesh.BoneIDs = { 1, 0, 0, 0 };
    mesh.BoneWeights = { 0.75f, 0.25f, 0, 0 };
    mesh.BoneIndices = { 7 };
    mesh.Indices = { 0, 0, 0 };
    mesh.Func_UpdateMetrics();
    const String meshBytes = WriteBinary(mesh);
    EXPECT_EQ(Hex(meshBytes), Hex(OracleBytes("one-vertex-mesh")));
    // The vertex alone: 22 floats and the two presence words.
    EXPECT_EQ(WriteBinary(mesh.Vertices[0]).size(), 96u);

    ModelNode node;
    node.MeshIndices = { 4, 5 };
    node.Nodes.resize(1);
    node.Nodes[0].Bone = 3;
    node.Animations.resize(1);
    // The three key lists differ in length (two, one and one) and in values, so a writer that
    // mixed up their order would not match the expected bytes.
    node.Animations[0].KeysPosition = { { 0.0, { 1, 2, 3 } }, { 12.5, { 4, 5, 6 } } };
    node.Animations[0].KeysScale = { { 0.0, { 1, 1, 1 } } };
    node.Animations[0].KeysOrientation = { { 3.0, { 0, 0, 0.6f, 0.8f } } };
    // The order of the factors shows in the bytes: one order keeps the translation at 10, 20, 30,
    // the other scales it to 20, 40, 60.
    node.TransformationLocal = Root::Matrix4x4::Multiply(
        Root::Matrix4x4::CreateScaling(Root::Vector3(2, 2, 2)), Root::Matrix4x4::CreateTranslation({ 10, 20, 30 }));
    node.Bone = 1;
    const String nodeBytes = WriteBinary(node);
    EXPECT_EQ(Hex(nodeBytes), Hex(OracleBytes("animated-node")));

    // Read back, each is its source again.
    QEN::StrongPtr<RFModel> readModel = RFModel::Func__New();
    // The target starts out different from the source. A read that skipped the root node because
    // it holds defaults would leave 5 here and fail the comparison.
    readModel->RootNode.Bone = 5;
    ReadBinary(WriteBinary(*empty), *readModel);
    EXPECT_TRUE(*readModel == *empty);
    ModelMesh readMesh;
    ReadBinary(meshBytes, readMesh);
    EXPECT_TRUE(readMesh == mesh);
    ModelNode readNode;
    ReadBinary(nodeBytes, readNode);
    EXPECT_TRUE(readNode == node);
}

TEST_F(ModelFormat, AWholeModelRoundTripsInBinary)
{
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    // One mesh has bones and indices and the other is made of vertices alone, so filled and plain
    // meshes follow each other in the same stream.
    model->Meshes = { SkinnedMesh(), QENTest::MeshOfVertices(2) };
    model->Materials.resize(2);
    model->Materials[1].TextureDiffuseOffset = Root::Vector2(0.5f, 0.0f);
    model->Materials[1].Emissive = Root::ColorHDR(1.0f, 0.0f, 0.0f, 1.0f);
    model->Materials[1].Power = 4.0f;
    model->Animations = { { 10.0, 24.0 } };
    model->BoneDataOffset = { Root::Matrix4x4::CreateTranslation({ 1, 2, 3 }) };
    model->BoneDataFinal = { Root::Matrix4x4(), Root::Matrix4x4() };
    model->RootNode = QENTest::NodeChain(3);
    // Started before both the write and the read, so a message from either one fails the test.
    QEN::LogCapture log;
    QEN::StrongPtr<RFModel> read = RFModel::Func__New();
    ReadBinary(WriteBinary(*model), *read);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_TRUE(*read == *model);
}

// ---- XML ----

TEST_F(ModelFormat, AnEmptyModelWritesNoneOfItsMembersInXML)
{
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    const String xml = WriteXML(*model);
    // The search is for the bare names anywhere in the text, so neither an element nor an
    // attribute may carry one.
    for (const char* name : { "Meshes", "Materials", "Animations", "BoneDataOffset", "BoneDataFinal", "RootNode" })
        EXPECT_EQ(xml.find(name), String::npos) << name << " in " << xml;
}

TEST_F(ModelFormat, ASkinnedIndexedMeshKeepsItsArraysThroughXML)
{
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    model->Meshes = { SkinnedMesh() };
    model->RootNode = QENTest::NodeChain(2);
    model->RootNode.MeshIndices = { 0 };
    const String xml = WriteXML(*model);
    const String path = String(QENTest::ProgramFolder()) + "/skinned-mesh.xml";
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before xmllint opens it.
    std::ofstream(path) << xml;
    EXPECT_EQ(RunCommand("xmllint --noout '" + path + "'"), "");
    // Only what differs from its defaults is written.
    EXPECT_EQ(xml.find("NX"), String::npos) << xml;
    // Vertex 2 has a TV0 of 0.5, so this member must appear, while the normals were left as they
    // were.
    EXPECT_NE(xml.find("TV0"), String::npos) << xml;

    QEN::StrongPtr<RFModel> read = RFModel::Func__New();
    ReadXML(xml, *read);
    // Fatal, because the next line takes a reference to the first mesh.
    ASSERT_EQ(read->Meshes.size(), 1u);
    const ModelMesh& mesh = read->Meshes[0];
    // The arrays are compared one by one before the whole mesh, so that a failure names the array
    // that changed.
    EXPECT_EQ(mesh.BoneIDs, model->Meshes[0].BoneIDs);
    EXPECT_EQ(mesh.BoneWeights, model->Meshes[0].BoneWeights);
    EXPECT_EQ(mesh.Indices, model->Meshes[0].Indices);
    EXPECT_TRUE(mesh == model->Meshes[0]);
    EXPECT_TRUE(read->RootNode == model->RootNode);
}

TEST_F(ModelFormat, MaterialUniformsAreNeverStored)
{
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    model->Materials.resize(1);
    model->Materials[0].Uniforms.Set(11, Root::Variant(int32_t(4)));
    model->Materials[0].Diffuse = Root::ColorHDR(0.5f, 0.5f, 0.5f, 1.0f);
    const String xml = WriteXML(*model);
    // The member's name is written although its entries are not. That difference between a present
    // and an absent member decides what a read does with a map that already holds values, as the
    // second half of the test shows.
    EXPECT_NE(xml.find("Uniforms"), String::npos) << xml;

    QEN::StrongPtr<RFModel> fresh = RFModel::Func__New();
    ReadXML(xml, *fresh);
    ASSERT_EQ(fresh->Materials.size(), 1u);
    EXPECT_EQ(fresh->Materials[0].Uniforms.Get_Size(), 0);
    EXPECT_EQ(fresh->Materials[0].Diffuse, model->Materials[0].Diffuse);

    // Into a material that holds values: a present member keeps them, an absent one empties the map.
    QEN::StrongPtr<RFModel> holding = RFModel::Func__New();
    holding->Materials.resize(1);
    // The key differs from the 11 set in the source. A read that merged stored entries would leave
    // two here, one that cleared the map would leave none, so the size of 1 proves that the map
    // was not touched.
    holding->Materials[0].Uniforms.Set(12, Root::Variant(int32_t(5)));
    ReadXML(xml, *holding);
    EXPECT_EQ(holding->Materials[0].Uniforms.Get_Size(), 1);
    QEN::StrongPtr<RFModel> plain = RFModel::Func__New();
    plain->Materials.resize(1);
    const String withoutUniforms = WriteXML(*plain);
    ReadXML(withoutUniforms, *holding);
    EXPECT_EQ(holding->Materials[0].Uniforms.Get_Size(), 0);
}

// ---- Limits and nesting ----

TEST_F(ModelFormat, AVertexCountAboveTheLimitIsRefused)
{
    ModelMesh kept = QENTest::MeshOfVertices(2);
    String refused;
    // The first word is the member before the vertices, the second their count, one above the
    // largest that is accepted. The refusal must come from the count itself, before the two
    // vertices already held are resized or overwritten.
    const int32_t header[2] = { 0, 762601 };
    refused.append(reinterpret_cast<const char*>(header), sizeof header);
    refused.append(96, '\0');
    QEN::LogCapture log;
    ReadBinary(refused, kept);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid count value for Vertices: 762601")) << log.Text();
    EXPECT_EQ(kept.Vertices.size(), 2u);
    EXPECT_EQ(kept.Vertices[1].X, 1.0f);

    // The largest count that fits is read.
    ModelMesh largest;
    largest.Vertices.resize(762600);
    // A mark in the last vertex shows that the read reached the end of the array and did not stop
    // early.
    largest.Vertices.back().X = 5.0f;
    const String data = WriteBinary(largest);
    ModelMesh read;
    // A second capture, because the first one already holds the refusal.
    QEN::LogCapture quiet;
    ReadBinary(data, read);
    EXPECT_EQ(quiet.Count(), 0u) << quiet.Text();
    ASSERT_EQ(read.Vertices.size(), 762600u);
    EXPECT_EQ(read.Vertices.back().X, 5.0f);
}

TEST_F(ModelFormat, AnAbsentRootNodeReadsAsTheDefaultNode)
{
    // Twenty zero bytes are the counts, four bytes each, of the five arrays stored before the root
    // node. The zero word after them says that the node is absent.
    String data(20, '\0');
    const int32_t absent = 0;
    data.append(reinterpret_cast<const char*>(&absent), sizeof absent);
    data += BasePart();
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    model->RootNode = QENTest::NodeChain(2);
    ReadBinary(data, *model);
    EXPECT_TRUE(model->RootNode == ModelNode());
}

TEST_F(ModelFormat, ATreeDeeperThanTheNestingLimitLosesItsDeepestLevels)
{
    QEN::StrongPtr<RFModel> model = RFModel::Func__New();
    model->RootNode = QENTest::NodeChain(30);
    QEN::LogCapture log;
    const String data = WriteBinary(*model);
    EXPECT_NE(log.Text().find("Recursive pointer detected during serialization: '"), String::npos) << log.Text();
    // Writing leaves the tree itself alone.
    EXPECT_EQ(QENTest::ChainDepth(model->RootNode), 30);

    QEN::StrongPtr<RFModel> read = RFModel::Func__New();
    // Depth counts from 0, so levels 0 to 24 survive and the chain is 25 nodes long instead of 30.
    ReadBinary(data, *read);
    // The members of the node at depth d open d + 2 levels below the model: depth 24 reaches the 26th.
    EXPECT_EQ(QENTest::ChainDepth(read->RootNode), 25);
    const ModelNode* node = &read->RootNode;
    // The step stays on the same node when there is no child. A chain that came back too short
    // then fails on its Bone value instead of being indexed past its end.
    for (int depth = 0; depth < 25; ++depth, node = node->Nodes.empty() ? node : &node->Nodes[0])
        EXPECT_EQ(node->Bone, depth);
}

// ---- Vertex views ----

// A processing pass that gives the views' floats new values; the vertex's own floats it leaves alone.
class ViewChanger : public QEN::Serial {
public:
    // Both flags together mark a pass that visits values and may change them, as opposed to one
    // that loads stored data.
    ViewChanger()
    {
        m_reading = true;
        m_processor = true;
    }
    void Serialize(const char* name, float* value, float) override
    {
        // The enclosing member's name is null for the floats of the vertex itself, which is how
        // they are told apart from the floats inside a view. It must be tested before a String is
        // made from it.
        const char* view = GetCurrentName();
        if (view && String(view) == "Position" && String(name) == "Y")
            *value = 9.0f;
        if (view && String(view) == "Texture0" && String(name) == "X")
            *value = 0.5f;
        if (view)
            visited.push_back(String(view) + "." + name);
    }
    using Serial::Serialize;

    std::vector<String> visited;
};

TEST_F(ModelFormat, OnlyProcessorsWalkTheVertexViewsAndAChangeGoesThroughTheSetter)
{
    OpenGL::ModelMeshVertex vertex = OpenGL::ModelMeshVertex::Func__New7(1, 2, 3, 0.25f, 0.75f);
    ViewChanger changer;
    vertex.Serialize(&changer);
    // Only Y was changed by the pass; X and Z must come back from the view as they went in.
    EXPECT_EQ(vertex.Get_Position(), Root::Vector3(1, 9, 3));
    EXPECT_EQ(vertex.Get_Texture0(), Root::Vector2(0.5f, 0.75f));
    for (const char* view : { "Position.X", "Normal.Z", "Tangent.X", "Binormal.Y", "Texture0.Y" })
        EXPECT_NE(std::find(changer.visited.begin(), changer.visited.end(), view), changer.visited.end()) << view;
    // A writer stops after the sixteen stored members.
    EXPECT_EQ(WriteBinary(vertex).size(), 96u);
}

// ---- Owned images ----

// Records the calls an owned member makes. A loading pass reports the member stored or not as told; the nesting
// limit and the skipping of a property path can be set up in front.
class RecordingSerial : public QEN::Serial {
public:
    enum class Kind { Writer, Loader, Visitor };

    // The three kinds differ in the flags of the base class: a writer sets none, a loader sets
    // reading and parenting, a visitor sets reading and processor.
    explicit RecordingSerial(Kind kind, bool stored = true)
        : m_stored(stored)
    {
        m_reading = kind != Kind::Writer;
        mParenting = kind == Kind::Loader;
        m_processor = kind == Kind::Visitor;
    }
    void Skip() { m_skipDepth = 1; }
    void AtNestingLimit() { m_depth = QEN::MaxSerialDepth; }

    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override
    {
        // Worked out before the base call, which may change the depth. With the depth set to the
        // maximum, one more level exceeds it, and the loader then leaves the count as the base
        // class gave it.
        const bool limited = m_depth + 1 > QEN::MaxSerialDepth;
        Serial::Begin(name, count, array, dynamic);
        if (mParenting && !limited)
            *count = m_stored ? 1 : 0;
        // Recorded after all changes, so the list shows the count that the caller gets back.
        calls.push_back("Begin " + std::to_string(*count));
    }
    void Next(const char*, int32_t, bool) override { calls.push_back("Next"); }
    void End(const char* name, bool dynamic) override
    {
        Serial::End(name, dynamic);
        calls.push_back("End");
    }
    // Notes whether the handle is filled at the moment of the call and does not go into the
    // object, so the lists stay short.
    void SerializePointer(const char*, QEN::StrongPtr<QEN::Abstract>* handle, bool) override
    {
        calls.push_back(*handle ? "Pointer" : "Pointer empty");
    }

    std::vector<String> calls;

private:
    bool m_stored;
};

using Calls = std::vector<String>;

TEST_F(ModelFormat, AnOwnedImageIsWrittenAsPresentOrAbsent)
{
    QEN::StrongPtr<Root::Image> canvas;
    RecordingSerial without(RecordingSerial::Kind::Writer);
    OpenGL::SerializeOwnedImage(&without, "Canvas", &canvas);
    EXPECT_EQ(without.calls, (Calls { "Begin 0", "Pointer empty", "End" }));

    canvas = Root::Image::Func__New();
    RecordingSerial with(RecordingSerial::Kind::Writer);
    OpenGL::SerializeOwnedImage(&with, "Canvas", &canvas);
    EXPECT_EQ(with.calls, (Calls { "Begin 1", "Pointer", "Next", "End" }));

    // A visitor meeting an empty member makes nothing; a property path off its way only opens and closes it.
    QEN::StrongPtr<Root::Image> empty;
    RecordingSerial visitor(RecordingSerial::Kind::Visitor);
    OpenGL::SerializeOwnedImage(&visitor, "Canvas", &empty);
    EXPECT_EQ(visitor.calls, (Calls { "Begin 0", "Pointer empty", "End" }));
    EXPECT_FALSE(empty);
    // Both an empty and a filled member are tried: on a skipped path the pointer is not even
    // handed to the serial, so neither can change.
    for (QEN::StrongPtr<Root::Image>* member : { &empty, &canvas }) {
        RecordingSerial skipping(RecordingSerial::Kind::Loader, false);
        skipping.Skip();
        Root::Image* before = member->Ptr();
        OpenGL::SerializeOwnedImage(&skipping, "Canvas", member);
        EXPECT_EQ(skipping.calls, (Calls { "Begin 0", "End" }));
        EXPECT_EQ(member->Ptr(), before);
    }
}

TEST_F(ModelFormat, ReadingAStoredImageMakesOneOrReadsIntoTheOneThere)
{
    ModelMaterial stored;
    stored.TextureDiffuse = Root::Image::Func__New();
    stored.TextureDiffuse->Width = 7;
    stored.TextureDiffuse->Height = 5;
    const String data = WriteBinary(stored);

    QEN::LogCapture log;
    ModelMaterial fresh;
    ReadBinary(data, fresh);
    ASSERT_TRUE(fresh.TextureDiffuse);
    EXPECT_EQ(fresh.TextureDiffuse->Width, 7);
    EXPECT_EQ(fresh.TextureDiffuse->Height, 5);
    EXPECT_FALSE(fresh.TextureNormal);
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    ModelMaterial existing;
    existing.TextureDiffuse = Root::Image::Func__New();
    Root::Image* before = existing.TextureDiffuse.Ptr();
    ReadBinary(data, existing);
    // The same object must be kept and filled, so that others who hold a reference to it see the
    // new values.
    EXPECT_EQ(existing.TextureDiffuse.Ptr(), before);
    EXPECT_EQ(existing.TextureDiffuse->Width, 7);

    // A member of the bare Abstract type can only be made as a placeholder, with a warning.
    QEN::StrongPtr<QEN::Abstract> anything;
    RecordingSerial loader(RecordingSerial::Kind::Loader);
    OpenGL::SerializeOwned<QEN::Abstract>(
        &loader, "Anything", &anything, Root::NodeOf(QEN::Abstract::sType), &Root::Image::NewAbstract);
    // The capture has been running since before the first read; its count was checked to be zero
    // above, so this warning can only come from the placeholder.
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Creating a dummy Abstract instance.")) << log.Text();
    EXPECT_TRUE(anything);
}

TEST_F(ModelFormat, AnImageMissingFromStoredDataStaysOnlyWhenItsMemberHasADefault)
{
    QEN::StrongPtr<RFModel> owner = RFModel::Func__New();
    QEN::StrongPtr<Root::APINode> ownerType = Root::NodeOf(owner->GetType(false));
    ASSERT_TRUE(ownerType);
    struct Case {
        const char* what;
        const char* defaultText;
        bool defaultObject;
        bool declared;
        bool hasThis;
        bool stays;
    };
    const Case cases[] = {
        { "no member node", "", false, false, true, false },
        { "a member without a default", "", false, true, true, false },
        { "a default of null", "null", false, true, true, false },
        { "a default text", "Root.Image()", false, true, true, true },
        { "a default object", "", true, true, true, true },
        { "no this-object to ask", "Root.Image()", false, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::StrongPtr<Root::APINode> member;
        // The member's description is hung under the type node of the owner, where the read looks
        // it up by name to learn whether it has a default.
        if (c.declared) {
            member = Root::APINode::Func__New();
            member->Name = "TextureNormal";
            member->Default = c.defaultText;
            if (c.defaultObject)
                member->Set_DefaultObject(Root::Variant(true));
            ownerType->AddChild(member);
        }
        QEN::StrongPtr<Root::Image> normal = Root::Image::Func__New();
        RecordingSerial loader(RecordingSerial::Kind::Loader, false);
        if (c.hasThis)
            loader.SetThis(QEN::StrongPtr<QEN::Abstract>(owner));
        OpenGL::SerializeOwnedImage(&loader, "TextureNormal", &normal);
        EXPECT_EQ(bool(normal), c.stays);
        // An image that stays is not passed to SerializePointer at all. One that goes is cleared
        // first, so the call sees an empty handle.
        const Calls expected = c.stays ? Calls { "Begin 0", "End" } : Calls { "Begin 0", "Pointer empty", "End" };
        EXPECT_EQ(loader.calls, expected);
        // The type node is the same object for every row. Without the removal, the next row would
        // find this row's member and its default.
        if (member) {
            auto& children = ownerType->Children;
            children.erase(std::find(children.begin(), children.end(), member));
        }
    }
}

TEST_F(ModelFormat, AWriterCutAtTheNestingLimitLeavesALiveImageAlone)
{
    QEN::StrongPtr<Root::Image> canvas = Root::Image::Func__New();
    canvas->Width = 9;
    Root::Image* before = canvas.Ptr();
    for (RecordingSerial::Kind kind : { RecordingSerial::Kind::Writer, RecordingSerial::Kind::Visitor }) {
        QEN::LogCapture log;
        RecordingSerial cut(kind);
        cut.AtNestingLimit();
        OpenGL::SerializeOwnedImage(&cut, "Canvas", &canvas);
        EXPECT_NE(log.Text().find("Recursive pointer detected during serialization: '"), String::npos);
        EXPECT_EQ(cut.calls, (Calls { "Begin 0", "End" }));
        // Fatal, because the next line reads through the pointer.
        ASSERT_EQ(canvas.Ptr(), before);
        EXPECT_EQ(canvas->Width, 9);
    }
    // A loading pass cut there reads the member as absent, and empties it.
    RecordingSerial loader(RecordingSerial::Kind::Loader);
    loader.AtNestingLimit();
    OpenGL::SerializeOwnedImage(&loader, "Canvas", &canvas);
    EXPECT_FALSE(canvas);
}

} // namespace
