// Container members: handle arrays, owned members with defaults, property-script tables.
#include "Base/Serial.h"

#include "Base/InstanceMeta.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialStreamRead.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Base/StreamMemory.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

#include <deque>

using namespace QENTest;
using QEN::LogLevel;

namespace {

// Elements of a declared type that may have no creator.
class Holder : public Abstract {
    QEN_OBJECT(Holder)

public:
    // Readers and writers both go through this one method, so the order of the two calls is also
    // the binary layout. With no items, the first four bytes are the item count and the next four
    // the script count, which the tests that inspect or patch raw bytes depend on.
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        serial->SerializeChildren("Items", &items, itemType, nullptr);
        serial->SerializeScripts("_PropertyScripts", &scripts);
    }
    // Not stored with the data. A reader needs it to create the elements, so it has to be set
    // before Serialize; the tests that store only scripts leave it null because they have no
    // items.
    StrongPtr<QENTest::TestNode> itemType;
    Array<StrongPtr<Abstract>> items;
    QEN::Serial::ScriptTable scripts;

protected:
    Holder() = default;
};

// Builds a path of a single step. Names and indices are parallel lists, and -1 means the member
// itself rather than one of its elements, so Path("Number", -1) is { { "Number" }, { -1 } }.
QEN::PropertyPath Path(const String& name, int32_t index)
{
    return { { name }, { index } };
}

} // namespace

TEST(Serial, WarnsAboutArrayElementsItCannotCreate)
{
    TestTree tree;
    struct Case {
        StrongPtr<QENTest::TestNode> type;
        const char* warning;
        bool created;
    };
    // The first two types cannot yield an element, and each gives its own reason. A null warning
    // marks the case where creation works and the log has to stay empty.
    const Case cases[] = {
        { tree.shapeType, "Cannot create instance of class: Test.Shape", false },
        { tree.abstractType, "Creating a dummy Abstract instance.", false },
        { tree.circleType, nullptr, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->GetURI());
        QEN::LogCapture log;
        StrongPtr<Holder> holder = QEN::NewPtr<Holder>();
        holder->itemType = c.type;
        QEN::SerialXMLRead reader;
        // In XML an array is a run of sibling elements named after the member, so these two tags
        // mean a count of two.
        reader.Parse("<Root><Items/><Items/></Root>");
        holder->Serialize(&reader);
        // The size follows the stored count even when nothing can be created: a failed element
        // leaves an empty slot, so later elements keep their indices. The check is fatal because
        // the next line indexes the array.
        ASSERT_EQ(holder->items.size(), 2u);
        EXPECT_EQ(bool(holder->items[1]), c.created);
        if (c.warning)
            EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, c.warning)) << log.Text();
        // The failure at index 0 must not stop the walk, so the message for index 1 is expected in
        // addition to the one that names the cause.
        if (!c.created)
            EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, "Missing element index 1 of array with 2 element(s)."))
                << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

TEST(Serial, AbsentOwnedMemberKeepsOnlyAnObjectItsDefaultMade)
{
    TestTree tree;
    // The member is picked by position, so the name check below catches a reordered type tree
    // before the wrong default is edited.
    StrongPtr<QENTest::TestNode> member = tree.sampleType->Children[1];
    ASSERT_EQ(member->Name, "Child");
    struct Case {
        const char* defaultText;
        bool kept;
    };
    const Case cases[] = { { "null", false }, { "", false }, { "Test.Sample", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultText);
        // The type node is shared by the iterations, so the default is overwritten before each
        // read.
        member->Default = c.defaultText;
        StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
        // The member starts out filled. Starting from an empty one, a false result could not tell
        // a cleared member from one that was never touched.
        sample->child = QEN::NewPtr<Sample>();
        QEN::SerialXMLRead reader;
        reader.Parse("<Root/>");
        sample->Serialize(&reader);
        EXPECT_EQ(bool(sample->child), c.kept);
    }
}

TEST(Serial, WritesAnEmptyHandleArrayAsAZeroCountOnlyInBinary)
{
    TestTree tree;
    StrongPtr<Holder> holder = QEN::NewPtr<Holder>();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    holder->Serialize(&writer);
    // Two 32-bit counts of zero, one for the items and one for the script table, make the eight
    // bytes.
    EXPECT_EQ(data, String(8, '\0'));

    QEN::SerialXMLWrite xml;
    holder->Serialize(&xml);
    String text;
    xml.Print(text);
    // Print leaves a terminating zero inside the string's length. The literal's own terminator is
    // not counted when it becomes a String, so one is appended by hand.
    EXPECT_EQ(text, String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n") + '\0');
}

TEST(Serial, RoundTripsPropertyScriptTables)
{
    TestTree tree;
    StrongPtr<Holder> holder = QEN::NewPtr<Holder>();
    StrongPtr<QENTest::TestScript> first = QEN::NewPtr<QENTest::TestScript>();
    holder->scripts[Path("Number", -1)] = first;
    // A two-step key: the Text member of the element at index 2 of Children. It checks that
    // indices and names beyond the first step survive.
    holder->scripts[{ { "Children", "Text" }, { 2, -1 } }] = QEN::NewPtr<QENTest::TestScript>();

    String data;
    QEN::SerialBinaryWrite binaryWriter(&data);
    holder->Serialize(&binaryWriter);
    QEN::SerialXMLWrite xmlWriter;
    holder->Serialize(&xmlWriter);
    String text;
    xmlWriter.Print(text);
    EXPECT_NE(text.find("<_PropertyScripts>"), String::npos) << text;
    // The XML form flattens a key into numbered attributes, the number being the step. Step 1 is
    // Text with index -1, and step 0 carries the element index 2.
    EXPECT_NE(text.find("Attributes1=\"Text\" Indices0=\"2\" Indices1=\"-1\""), String::npos) << text;

    QEN::SerialBinaryRead binaryReader(&data);
    QEN::SerialXMLRead xmlReader;
    xmlReader.Parse(text);
    QEN::Serial* readers[] = { &binaryReader, &xmlReader };
    for (QEN::Serial* reader : readers) {
        QEN::LogCapture log;
        StrongPtr<Holder> read = QEN::NewPtr<Holder>();
        read->Serialize(reader);
        ASSERT_EQ(read->scripts.size(), 2u);
        for (const auto& [path, script] : holder->scripts) {
            // Fatal, because at() throws for a key that is not there.
            ASSERT_TRUE(read->scripts.count(path));
            EXPECT_TRUE(read->scripts.at(path));
            // The keys must match but the objects must not: reading creates new scripts instead of
            // sharing the stored ones.
            EXPECT_NE(read->scripts.at(path), script);
        }
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

TEST(Serial, PairsStoredScriptsWithExistingEntriesFirst)
{
    TestTree tree;
    StrongPtr<Holder> stored = QEN::NewPtr<Holder>();
    stored->scripts[Path("Number", -1)] = QEN::NewPtr<QENTest::TestScript>();
    stored->scripts[Path("Text", -1)] = QEN::NewPtr<QENTest::TestScript>();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);

    // The existing entry keeps its script object when the stored key matches it.
    const QEN::PropertyPath firstStored = stored->scripts.begin()->first;
    StrongPtr<Holder> read = QEN::NewPtr<Holder>();
    StrongPtr<QENTest::TestScript> existing = QEN::NewPtr<QENTest::TestScript>();
    read->scripts[firstStored] = existing;
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    // One stored key matches the existing entry and the other is added, which makes two.
    EXPECT_EQ(read->scripts.size(), 2u);
    EXPECT_EQ(read->scripts.at(firstStored), existing);

    // A stored key that differs from the entry it pairs with is added beside it instead of stopping the process.
    StrongPtr<Holder> other = QEN::NewPtr<Holder>();
    other->scripts[Path("Elsewhere", 3)] = existing;
    // The first read left the position at the end of the data, so the same reader has to be
    // rewound before it can be used again.
    reader.SetSeek(0);
    other->Serialize(&reader);
    // Neither stored key equals Elsewhere, so the one existing entry and the two stored ones add
    // up to three.
    EXPECT_EQ(other->scripts.size(), 3u);
    EXPECT_EQ(other->scripts.at(Path("Elsewhere", 3)), existing);
    EXPECT_TRUE(other->scripts.count(Path("Number", -1)));
    EXPECT_TRUE(other->scripts.count(Path("Text", -1)));
}

// A damaged count in a byte reader: the entries that are there are read, then one overrun ends the table instead of
// a message or an empty entry per claimed element.
TEST(Serial, AScriptTableCountPastTheEndKeepsTheEntriesThatAreThere)
{
    TestTree tree;
    StrongPtr<Holder> stored = QEN::NewPtr<Holder>();
    stored->scripts[Path("Number", -1)] = QEN::NewPtr<QENTest::TestScript>();
    stored->scripts[Path("Text", -1)] = QEN::NewPtr<QENTest::TestScript>();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);
    // No items, then the table's count.
    const int32_t two = 2;
    // Offset 4 skips the zero item count. Should the layout change, this stops the test before the
    // patch below overwrites some other field.
    ASSERT_EQ(data.compare(4, 4, reinterpret_cast<const char*>(&two), 4), 0);
    // Far past the end, yet under the bound on a table's bytes (a larger claim is refused whole).
    const int32_t claimed = 500000;
    data.replace(4, 4, reinterpret_cast<const char*>(&claimed), 4);

    QEN::StreamMemory stream(data);
    QEN::SerialBinaryRead binaryReader(&data);
    QEN::SerialStreamRead streamReader(&stream);
    QEN::Serial* readers[] = { &binaryReader, &streamReader };
    for (QEN::Serial* reader : readers) {
        QEN::LogCapture log;
        StrongPtr<Holder> read = QEN::NewPtr<Holder>();
        read->Serialize(reader);
        EXPECT_EQ(read->scripts.size(), 2u);
        EXPECT_TRUE(read->scripts.count(Path("Number", -1)));
        EXPECT_TRUE(read->scripts.count(Path("Text", -1)));
        // Two entries are read and the third attempt overruns. Exactly one message shows that the
        // loop ended there and did not go on through the other 499,997 claimed entries.
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_NE(log.Text().find("Stream buffer read overrun"), String::npos) << log.Text();
    }
}

namespace {

class ShapeHolder : public Abstract {
    QEN_OBJECT(ShapeHolder)

public:
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        // No element type is passed, so the concrete type of each shape has to come from the data.
        // This is the only member, which puts its count at byte 0.
        serial->SerializeDynamicChildren("Shapes", &shapes);
    }
    Array<StrongPtr<Shape>> shapes;

protected:
    ShapeHolder() = default;
};

} // namespace

TEST(Serial, ADynamicArrayCountPastTheEndKeepsTheElementsThatAreThere)
{
    TestTree tree;
    StrongPtr<ShapeHolder> stored = QEN::NewPtr<ShapeHolder>();
    StrongPtr<Circle> circle = QEN::NewPtr<Circle>();
    circle->radius = 2.5f;
    StrongPtr<Square> square = QEN::NewPtr<Square>();
    square->side = 7;
    stored->shapes = { circle, square };
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);
    const int32_t two = 2;
    ASSERT_EQ(data.compare(0, 4, reinterpret_cast<const char*>(&two), 4), 0);
    // A million claimed: walking them all as empty elements took most of a minute.
    const int32_t claimed = 1000000;
    data.replace(0, 4, reinterpret_cast<const char*>(&claimed), 4);

    QEN::StreamMemory stream(data);
    QEN::SerialBinaryRead binaryReader(&data);
    QEN::SerialStreamRead streamReader(&stream);
    QEN::Serial* readers[] = { &binaryReader, &streamReader };
    for (QEN::Serial* reader : readers) {
        QEN::LogCapture log;
        StrongPtr<ShapeHolder> read = QEN::NewPtr<ShapeHolder>();
        read->Serialize(reader);
        ASSERT_EQ(read->shapes.size(), 2u);
        // The array holds handles to Shape, so the cast shows that the concrete type was restored;
        // only then is the static cast below valid.
        ASSERT_TRUE(dynamic_cast<Circle*>(read->shapes[0].Ptr()));
        EXPECT_EQ(static_cast<Circle*>(read->shapes[0].Ptr())->radius, 2.5f);
        ASSERT_TRUE(dynamic_cast<Square*>(read->shapes[1].Ptr()));
        EXPECT_EQ(static_cast<Square*>(read->shapes[1].Ptr())->side, 7);
        EXPECT_NE(log.Text().find("Stream buffer read overrun"), String::npos) << log.Text();
    }
}

namespace {

// Native values live in a pool the test owns; the hooks create and walk them as points.
std::deque<Point> g_nativePool;
// Filled by the static Resolve callback, which has no reader instance to record into.
std::vector<int32_t> g_resolutionOrder;

class NativeHolder : public Abstract {
    QEN_OBJECT(NativeHolder)

public:
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        // The elements are untyped pointers, so creating and walking them depends entirely on the
        // type node and the installed hooks. The node is not stored and has to be set on the
        // reading side too.
        serial->SerializeNativePointers("Points", &points, type);
        // The value is embedded in the holder, so its address is passed and the data is read in
        // place.
        serial->SerializeNativePointer("Single", &single, type);
    }
    StrongPtr<QENTest::TestNode> type;
    Array<void*> points;
    Point single;

protected:
    NativeHolder() = default;
};

} // namespace

TEST(Serial, WalksNativePointersThroughTheTypesFunctions)
{
    TestTree tree;
    // Starts from the current hooks so that those not replaced below stay as they are.
    QEN::SerialHooks hooks = QEN::GetSerialHooks();
    // A deque keeps references to its elements valid when it grows at the end, so pointers handed
    // out earlier survive later calls. A vector could move the points.
    hooks.NewNative = [](const StrongPtr<QEN::TypeNode>&) -> void* { return &g_nativePool.emplace_back(); };
    hooks.SerializeNative = [](const StrongPtr<QEN::TypeNode>&, void* instance, QEN::Serial* serial) {
        static_cast<Point*>(instance)->Serialize(serial);
    };
    QEN::SerialHooks previous = QEN::SetSerialHooks(hooks);

    StrongPtr<NativeHolder> stored = QEN::NewPtr<NativeHolder>();
    stored->type = tree.otherType;
    Point first { 1, 2 };
    Point second { 3, 4 };
    stored->points = { &first, &second };
    stored->single = { 5, 6 };
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);

    StrongPtr<NativeHolder> read = QEN::NewPtr<NativeHolder>();
    read->type = tree.otherType;
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    // Restored before the assertions, because a failing ASSERT returns from the test at once and
    // would leave these hooks in place for later tests.
    QEN::SetSerialHooks(previous);

    ASSERT_EQ(read->points.size(), 2u);
    EXPECT_EQ(*static_cast<Point*>(read->points[0]), first);
    EXPECT_EQ(*static_cast<Point*>(read->points[1]), second);
    EXPECT_EQ(read->single, stored->single);
    // Ending exactly at the end of the data shows that the reader consumed what the writer
    // produced, with nothing skipped or left over.
    EXPECT_EQ(reader.GetSeek(), static_cast<int32_t>(data.size()));
}

TEST(Serial, RunsDeferredResolutionsNewestFirstWhenTheArrayEnds)
{
    TestTree tree;
    // A reader that defers each weak element to the end of its array.
    class DeferringReader : public QEN::Serial {
    public:
        DeferringReader() { m_reading = true; }
        void Begin(const char* name, int32_t* count, bool array, bool dynamic) override
        {
            // The base runs first, so the count set after it is the one that stands. Two matches
            // the size of the targets array.
            QEN::Serial::Begin(name, count, array, dynamic);
            *count = 2;
        }
        void SerializeWeak(const char*, WeakPtr<Abstract>* handle, bool) override
        {
            // Nothing is assigned yet. The handle, its target and its index are recorded now,
            // while the current index is still that of this element.
            Defer(handle, &Resolve, targets[m_currentIndex], nullptr, m_currentIndex);
        }
        static StrongPtr<Abstract> Resolve(const StrongPtr<Abstract>& target, const StrongPtr<Abstract>&, int32_t index)
        {
            g_resolutionOrder.push_back(index);
            return target;
        }
        StrongPtr<Abstract> targets[2];
    };
    DeferringReader reader;
    // The targets own the objects. The array holds only weak handles, so without these owners
    // lock() would give null.
    reader.targets[0] = QEN::NewPtr<Sample>();
    reader.targets[1] = QEN::NewPtr<Sample>();
    Array<WeakPtr<Abstract>> elements;
    // Element 0 is deferred first and element 1 second; at the end of the array they are resolved
    // in reverse, which records 1 and then 0.
    reader.SerializeChildren("Links", &elements, tree.sampleType);
    ASSERT_EQ(elements.size(), 2u);
    // Reversing the order must not swap the results: each resolution stays tied to the handle it
    // was deferred for.
    EXPECT_EQ(elements[0].lock(), reader.targets[0]);
    EXPECT_EQ(elements[1].lock(), reader.targets[1]);
    EXPECT_EQ(g_resolutionOrder, (std::vector<int32_t> { 1, 0 }));
}
