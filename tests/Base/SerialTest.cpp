// The shared behaviour of every serializer: nesting limit, references by URI, objects in place, parents.
#include "Base/Serial.h"

#include "Base/LogCapture.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

using namespace QENTest;
using QEN::LogLevel;

namespace {

// The base class with its String slot storing into a text, so references can be read and written.
class TextSerial : public QEN::Serial {
public:
    explicit TextSerial(bool reading) { m_reading = reading; }
    void Serialize(const char* name, String* value, const String& defaultValue) override
    {
        if (m_reading)
            *value = stored;
        else
            stored = *value;
    }
    using QEN::Serial::Serialize;
    void SetParent(const StrongPtr<Abstract>& parent) { m_parent = parent; }
    String stored;
};

const char* const g_recursion = "Recursive pointer detected during serialization: '";

} // namespace

TEST(Serial, AcceptsTwentyFiveLevelsAndRefusesDeeperOnes)
{
    TestTree tree;
    QEN::LogCapture log;
    QEN::Serial serial;
    for (int level = 1; level <= 25; ++level) {
        int32_t count = 3;
        serial.Begin("Level", &count, true, false);
        ASSERT_EQ(count, 3) << level;
    }
    EXPECT_FALSE(serial.HasError());
    EXPECT_EQ(log.Count(), 0u);

    for (int level = 26; level <= 27; ++level) {
        int32_t count = 3;
        serial.Begin("Level", &count, true, false);
        EXPECT_EQ(count, 0);
    }
    String message = String(g_recursion) + "void' to 'void'";
    EXPECT_TRUE(serial.HasError());
    EXPECT_EQ(serial.GetError(), message);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, message));

    for (int level = 27; level > 0; --level)
        serial.End("Level", false);
    EXPECT_EQ(serial.GetNestingDepth(), 0);
}

TEST(Serial, RecursionMessageNamesParentAndThisTypes)
{
    TestTree tree;
    QEN::LogCapture log;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->child = QEN::NewPtr<Sample>();
    QEN::Serial serial;
    serial.SetThis(sample->child.Ptr());
    for (int level = 0; level < 26; ++level) {
        int32_t count = 1;
        serial.Begin(nullptr, &count, false, false);
    }
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, String(g_recursion) + "void' to 'Test.Sample'"));
}

TEST(Serial, WritesNodeReferencesAsURIText)
{
    TestTree tree;
    struct Case {
        const char* name;
        bool set;
        const char* text;
    };
    const Case cases[] = {
        { "Type", true, "Test.Circle" },
        { "Type", false, "" },
        { nullptr, false, "void" },
        { nullptr, true, "Test.Circle" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextSerial writer(false);
        WeakPtr<QENTest::TestNode> node;
        if (c.set)
            node = tree.circleType;
        writer.SerializeAPINode(c.name, &node, String(), false);
        EXPECT_EQ(writer.stored, c.text);
    }
}

TEST(Serial, ReadsNodeReferencesByURI)
{
    TestTree tree;
    struct Case {
        const char* name;
        const char* text;
        const char* expected; // URI of the node read, "" for an empty handle
    };
    const Case cases[] = {
        { "Type", "Test.Circle", "Test.Circle" },
        { "Type", "", "" },
        { nullptr, "void", "" },
        { "Type", "Test.Missing", "Test.Missing" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextSerial reader(true);
        reader.stored = c.text;
        WeakPtr<QENTest::TestNode> node = tree.squareType;
        reader.SerializeAPINode(c.name, &node, String(), false);
        StrongPtr<QENTest::TestNode> found = node.lock();
        EXPECT_EQ(found ? found->GetURI() : String(), c.expected);
    }
    EXPECT_EQ(tree.Find("Test.Missing")->NodeType, 12);
}

TEST(Serial, ReadingTheSameURILeavesTheHandleAlone)
{
    TestTree tree;
    TextSerial reader(true);
    reader.stored = "Test.Circle";
    WeakPtr<QENTest::TestNode> node = tree.circleType;
    tree.circleType->Name = "Renamed";
    reader.stored = "Test.Renamed";
    reader.SerializeAPINode("Type", &node, String(), false);
    EXPECT_EQ(node.lock(), tree.circleType);
}

TEST(Serial, NodesOfATreeBeingReadResolveFromItsRoot)
{
    TestTree tree;
    struct Case {
        const char* text;
        StrongPtr<QENTest::TestNode> expected;
    };
    // "App" names the root of the tree that This belongs to; an argument node is not taken.
    const Case cases[] = {
        { "App.Test.Circle", tree.circleType },
        { "App.Test.Sample.Argument", tree.Find("App.Test.Sample.Argument") },
        { "Test.Square", tree.squareType },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextSerial reader(true);
        reader.SetThis(tree.sampleType.Ptr());
        reader.stored = c.text;
        WeakPtr<QENTest::TestNode> node;
        reader.SerializeAPINode("Type", &node, String(), false);
        EXPECT_EQ(node.lock(), c.expected);
    }
}

TEST(Serial, ResourceOfAnotherTypeIsRefusedWithAWarning)
{
    TestTree tree;
    QEN::LogCapture log;
    TextSerial reader(true);
    reader.stored = "Test.Circle";
    WeakPtr<Abstract> resource;
    bool visited = false;
    reader.SerializeResource("Resource", &resource, tree.sampleType, String(), &visited, false);
    EXPECT_FALSE(resource);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, "Resource points to type 'APINode' instead of 'Test.Sample'."))
        << log.Text();

    reader.SerializeResource("Resource", &resource, tree.apiNodeType, String(), &visited, false);
    EXPECT_EQ(resource.lock(), StrongPtr<Abstract>(tree.circleType));
}

TEST(Serial, ObjectsAreWalkedWithThisAsTheirParent)
{
    TestTree tree;
    class OwnerProbe : public QEN::Serial {
    public:
        void Serialize(const char* name, int32_t* value, int32_t) override
        {
            if (nameSeen)
                return;
            parentSeen = m_parent;
            nameSeen = m_currentName;
        }
        using QEN::Serial::Serialize;
        StrongPtr<Abstract> parentSeen;
        const char* nameSeen = nullptr;
    };
    StrongPtr<Sample> owner = QEN::NewPtr<Sample>();
    StrongPtr<Sample> part = QEN::NewPtr<Sample>();
    OwnerProbe probe;
    probe.SetThis(owner.Ptr());
    probe.SerializeObject("Part", part.Ptr());
    EXPECT_EQ(probe.parentSeen, owner);
    EXPECT_STREQ(probe.nameSeen, "Part");
    EXPECT_EQ(probe.GetThis(), owner);
    EXPECT_EQ(probe.GetCurrentName(), nullptr);

    StrongPtr<Abstract> empty;
    probe.SerializePointer("Empty", &empty, false);
    EXPECT_FALSE(empty);
}

TEST(Serial, ParentIsHandedOutOnlyAsItsOwnType)
{
    TestTree tree;
    TextSerial serial(true);
    StrongPtr<Sample> parent = QEN::NewPtr<Sample>();
    serial.SetParent(parent);
    EXPECT_EQ(serial.GetParent<Sample>(), parent);
    EXPECT_FALSE(serial.GetParent<Shape>());
    serial.SetParent({});
    EXPECT_FALSE(serial.GetParent<Sample>());
}
