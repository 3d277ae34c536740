// The object of an object resource read from a project file: only a class of the resource's type is ever made, as the
// internal format reads it; binary data keeps its own order.
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "ObjectResourceFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;

namespace {

class StoredClass : public ObjectResourceFixture {
protected:
    // Reads the resource's stored text as the project file holds it.
    StrongPtr<TreeResource> Read(const String& xml)
    {
        StrongPtr<TreeResource> resource = TreeResource::Make("Read");
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        EXPECT_FALSE(reader.HasError()) << reader.GetError();
        resource->Serialize(&reader);
        return resource;
    }
};

} // namespace

TEST_F(StoredClass, OnlyAClassOfTheResourcesTypeIsMade)
{
    struct Case {
        const char* what;
        String xml;
        const char* made; // the class of the object read, or null for none
        const char* warning;
    };
    const Case cases[] = {
        { "the type itself", "<Root Type=\"Test.Node\"><Object><Test.Node Name=\"A\"/></Object></Root>", "Test.Node",
            nullptr },
        { "a derived class", "<Root Type=\"Test.Node\"><Object><Test.Button Name=\"A\"/></Object></Root>",
            "Test.Button", nullptr },
        { "a base of the type", "<Root Type=\"Test.Button\"><Object><Test.Node Name=\"A\"/></Object></Root>", nullptr,
            "Dynamic type 'Test.Node' is not a 'Test.Button'." },
        { "a class beside the type", "<Root Type=\"Test.Button\"><Object><Test.Form/></Object></Root>", nullptr,
            "Dynamic type 'Test.Form' is not a 'Test.Button'." },
        { "no type and a record", "<Root><Object><Root.ResourceFilename/></Object></Root>", nullptr,
            "Refused to create data object of type 'Root.ResourceFilename'." },
        { "no type and an engine class", "<Root><Object><Test.Node Name=\"A\"/></Object></Root>", "Test.Node",
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t made = TreeNode::sMade;
        QEN::LogCapture capture;
        StrongPtr<TreeResource> resource = Read(c.xml);
        if (!c.made) {
            EXPECT_FALSE(resource->Object);
            EXPECT_EQ(TreeNode::sMade, made);
            EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, c.warning)) << capture.Text();
            continue;
        }
        ASSERT_TRUE(resource->Object) << capture.Text();
        EXPECT_EQ(Root::NodeOf(resource->Object->GetType(false))->GetURI(), c.made);
        EXPECT_EQ(TreeNode::sMade, made + 1);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(StoredClass, BinaryDataReadsBackTheObjectAndItsType)
{
    StrongPtr<TreeResource> stored = TreeResource::Make("Stored");
    stored->Set_Type(nodeClass);
    stored->Object = MakeTree();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);
    StrongPtr<TreeResource> read = TreeResource::Make("Read");
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    ASSERT_TRUE(read->Object);
    EXPECT_EQ(read->Type.lock(), nodeClass);
    EXPECT_EQ(Walk(*read, read->Object), Walk(*stored, stored->Object));
}
