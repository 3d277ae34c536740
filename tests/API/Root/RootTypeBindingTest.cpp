// The Root type binders on the real description: every type node gets its hooks and the creatable classes their
// creator; a node the tree lacks is reported and passed by, and the types after it are still bound.
#include "API/Root/RootModule.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using Root::APINode;
using TypeNode = QEN::StrongPtr<APINode>;

size_t CountOf(const QEN::LogCapture& log, const String& text)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : log.Entries())
        count += record.level == QEN::LogLevel::E_Error && record.message == text ? 1 : 0;
    return count;
}

String ReadRootDescription()
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/API/Root/Root.xml");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The 93 types of the registration, in its order.
const char* const kTypes[] = { "APINode", "Vector2", "Vector3", "Vector4", "Matrix4x4", "Rect", "RectInt",
    "MatrixProjectionInfo", "Box", "Color", "ColorHDR", "Time", "MapStringVariant", "MapStringBool", "MapStringInt",
    "MapStringFloat", "MapStringString", "MapStringPointer", "MapStringWeak", "MapSymbolVariant", "MapSymbolInt",
    "Variant", "Instance", "DatabaseResult", "Database", "Stream", "StreamMemory", "StreamFile", "StreamVariants",
    "ScriptConnection", "ScriptNodeEntry", "ScriptNodeProxy", "ScriptNode", "Script", "Callback", "CCallback", "Tween",
    "LogEntry", "Log", "ArrayValue", "Value", "Array", "Timer", "Filesystem", "Text", "Math", "Cursor",
    "ScriptEvaluation", "Structure", "ResourceFormat", "Resource", "ThemeInfo", "SystemThemeSet", "Stylesheet",
    "UnloadedResource", "ObjectResource", "Module", "ImageParameters", "Image", "ImageList", "FontParameters", "Font",
    "Model", "Audio", "RFPackageEntry", "Raw", "RFCacheFiles", "RFNull", "RFInternal", "ResourceFilename",
    "ResourceMemoryFile", "RFFilenames", "RFTemporaryFiles", "RFMemoryFiles", "ResourceStylesheetRuleSelector",
    "ResourceStylesheetRuleSelectorSet", "ResourceStylesheetRuleDeclaration", "ResourceStylesheetRule", "RFStylesheet",
    "Plugin", "EditorToolbarTool", "Config", "RootConfig", "ProjectPlugin", "ProjectResourceFolder",
    "ProjectResourceURIHistory", "Project", "WaitCallback", "SystemLogOptions", "SystemInfo", "TestClassesParent",
    "TestClassesChild", "TestSerialObject" };

class RootTypeBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadRootDescription());
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    }
    void TearDown() override { QEN::gAPI.reset(); }

    static TypeNode Type(const char* name) { return QEN::gAPI->Find(String("Root.") + name); }
};

TEST_F(RootTypeBinding, EveryTypeNodeGetsItsHooks)
{
    QEN::LogCapture log;
    // The start-up order: the hand-written binders, then the generated member registration.
    Root::RegisterTypes();
    Root::RegisterMembers();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    for (const char* name : kTypes) {
        SCOPED_TRACE(name);
        TypeNode node = Type(name);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->Get_CopyFunction());
        EXPECT_TRUE(node->Get_EqualFunction());
        EXPECT_TRUE(node->Get_SerializeFunction());
    }
}

// The classes the glue binds (values, records, static-function classes, streams) are bound by the type registration
// itself, before any member registration runs, so that a missing node is reported there.
TEST_F(RootTypeBinding, TheTypeRegistrationBindsTheGluedClassesItself)
{
    const char* const glued[] = { "Vector2", "Vector3", "Vector4", "Matrix4x4", "Rect", "RectInt", "Box", "Color",
        "ColorHDR", "Time", "MapStringVariant", "MapStringBool", "MapStringInt", "MapStringFloat", "MapStringString",
        "MapStringPointer", "MapStringWeak", "MapSymbolVariant", "MapSymbolInt", "Variant", "DatabaseResult",
        "Database", "Stream", "StreamMemory", "StreamFile", "StreamVariants", "Callback", "Tween", "Log", "Value",
        "Filesystem", "Text", "Math", "Cursor", "Structure", "ImageParameters", "EditorToolbarTool", "WaitCallback",
        "SystemLogOptions", "SystemInfo" };
    QEN::LogCapture log;
    Root::RegisterTypes();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    for (const char* name : glued) {
        SCOPED_TRACE(name);
        TypeNode node = Type(name);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->Get_CopyFunction());
        EXPECT_TRUE(node->Get_EqualFunction());
        EXPECT_TRUE(node->Get_SerializeFunction());
        EXPECT_FALSE(node->Get_NewFunction());
    }
}

// The abstract types copy nothing and never compare equal, even to themselves; the stream still has its serialize
// hook, which writes and reads nothing.
TEST_F(RootTypeBinding, AbstractTypesCopyNothingAndTheStreamStoresNothing)
{
    Root::RegisterTypes();
    Root::RegisterMembers();
    Root::StreamMemory stream;
    for (const char* name : { "Stream", "Database", "DatabaseResult", "ResourceFormat" }) {
        SCOPED_TRACE(name);
        TypeNode node = Type(name);
        ASSERT_TRUE(node && node->Get_CopyFunction() && node->Get_EqualFunction());
        EXPECT_EQ(node->Get_CopyFunction()(nullptr), nullptr);
        EXPECT_EQ(node->Get_CopyFunction()(&stream), nullptr);
        EXPECT_FALSE(node->Get_EqualFunction()(&stream, &stream));
    }
    TypeNode node = Type("Stream");
    ASSERT_TRUE(node->Get_SerializeFunction());
    stream.Func_WriteInt(7);
    String bytes;
    QEN::SerialBinaryWrite writer(&bytes);
    node->Get_SerializeFunction()(&stream, &writer);
    EXPECT_TRUE(bytes.empty());
    String stored = "\x01\x02\x03\x04";
    QEN::SerialBinaryRead reader(&stored);
    node->Get_SerializeFunction()(&stream, &reader);
    EXPECT_EQ(reader.GetSeek(), 0);
    EXPECT_EQ(stream.Get_Size(), 4);
}

// The classes that only carry functions: a copy is a new empty object, an object equals only itself, and nothing is
// written or read.
TEST_F(RootTypeBinding, ClassesOfFunctionsOnlyCompareByAddressAndStoreNothing)
{
    Root::RegisterTypes();
    Root::RegisterMembers();
    for (const char* name : { "Text", "Math", "Log", "Filesystem", "Structure", "SystemInfo", "Array", "Value" }) {
        SCOPED_TRACE(name);
        TypeNode node = Type(name);
        ASSERT_TRUE(node && node->Get_CopyFunction() && node->Get_EqualFunction() && node->Get_SerializeFunction()
            && node->Get_ReleaseFunction());
        void* first = node->Get_CopyFunction()(nullptr);
        void* second = node->Get_CopyFunction()(first);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        EXPECT_TRUE(node->Get_EqualFunction()(first, first));
        EXPECT_FALSE(node->Get_EqualFunction()(first, second));
        String bytes;
        QEN::SerialBinaryWrite writer(&bytes);
        node->Get_SerializeFunction()(first, &writer);
        EXPECT_TRUE(bytes.empty());
        String stored = "\x01\x02\x03\x04";
        QEN::SerialBinaryRead reader(&stored);
        node->Get_SerializeFunction()(first, &reader);
        EXPECT_EQ(reader.GetSeek(), 0);
        node->Get_ReleaseFunction()(first);
        node->Get_ReleaseFunction()(second);
    }
}

// A node the tree lacks: one "Could not register type." for it (and "Type is not registered." where it would get a
// URI look-up), the class stays unbound without a creator, and the registration goes on with the types after it.
TEST_F(RootTypeBinding, AMissingTypeNodeIsReportedAndTheOthersAreBound)
{
    const struct Case {
        const char* missing;
        size_t unregistered;
        const char* later;
    } cases[] = {
        { "Timer", 0, "Module" },
        { "Image", 1, "Model" },
        { "Plugin", 1, "Module" },
        { "ScriptNodeEntry", 0, "ScriptConnection" },
        { "MatrixProjectionInfo", 0, "Stylesheet" },
        { "Instance", 0, "ObjectResource" },
        { "Resource", 1, "Font" },
        { "ScriptNode", 0, "ScriptEvaluation" },
        { "APINode", 1, "Timer" },
        // Classes the glue binds: values, static-function classes, streams and the flow value node.
        { "Vector2", 0, "Vector3" },
        { "Variant", 0, "Instance" },
        { "Stream", 0, "StreamMemory" },
        { "Text", 0, "Math" },
        { "Value", 0, "Array" },
        { "SystemInfo", 0, "TestClassesParent" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        SetUp();
        TypeNode node = Type(c.missing);
        ASSERT_TRUE(node);
        TypeNode parent = node->Parent.lock();
        parent->Children.erase(std::find(parent->Children.begin(), parent->Children.end(), node));
        node->Parent.reset();
        QEN::gAPI->ClearCache();
        QEN::LogCapture log;
        Root::RegisterTypes();
        EXPECT_EQ(CountOf(log, "Could not register type."), 1u) << log.Text();
        EXPECT_EQ(CountOf(log, "Type is not registered."), c.unregistered) << log.Text();
        EXPECT_EQ(log.Count(), 1u + c.unregistered) << log.Text();
        EXPECT_FALSE(node->Get_NewFunction());
        EXPECT_FALSE(node->Get_FindURI());
        TypeNode later = Type(c.later);
        ASSERT_TRUE(later);
        EXPECT_TRUE(later->Get_EqualFunction());
        TearDown();
    }
}

} // namespace
