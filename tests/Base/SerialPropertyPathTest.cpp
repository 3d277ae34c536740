// The property getter and changer: values, elements, counts, removals, moves, names, types, marks and scripts.
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"

#include "Base/InstanceMeta.h"
#include "Base/LogCapture.h"
#include "Base/VariantAccess.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

using namespace QENTest;
using QEN::LogLevel;
using QEN::SerialPropertyPath;

namespace {

// Runs the sample's ordinary Serialize with the getter in place of a reader or writer, so the
// member walk itself finds the path. Names and indices are parallel, one pair for each step. A
// path that matches nothing leaves the result empty.
std::any Get(Sample& sample, const QEN::StringArray& names, const Array<int32_t>& indices, int32_t aspects = 0)
{
    QEN::PropertyGetter getter(names, indices);
    getter.mAspects = aspects;
    sample.Serialize(&getter);
    // Whatever the path, the walk has to leave the getter as it began: depth zero and only the
    // base index -1 on the stack. Checking it here covers the tests that read through this helper.
    EXPECT_EQ(getter.mDepth, 0);
    EXPECT_EQ(getter.mBeyondCount, 0);
    EXPECT_EQ(getter.mIndexStack, Array<int32_t> { -1 });
    return getter.mVariant;
}

// The counterpart of Get for writing. Despite the name of the flag it returns, the result also
// reports changes to plain members such as Real or Child.
bool Change(Sample& sample, const QEN::StringArray& names, const Array<int32_t>& indices, const std::any& value,
    int32_t aspects = 0)
{
    QEN::PropertyChanger changer(names, indices, value);
    changer.mAspects = aspects;
    sample.Serialize(&changer);
    EXPECT_EQ(changer.mDepth, 0);
    return changer.IsArrayChanged();
}

StrongPtr<Abstract> PointerOf(const std::any& value)
{
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The held
    // type has to be exactly StrongPtr<Abstract>; an empty handle of that type passes, so a null
    // object and a wrong type stay distinct.
    const auto* pointer = std::any_cast<StrongPtr<Abstract>>(&value);
    EXPECT_TRUE(pointer) << value.type().name();
    return pointer ? *pointer : StrongPtr<Abstract>();
}

} // namespace

TEST(PropertyGetter, ReadsValuesAndElementsByPath)
{
    TestTree tree;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    sample->texts = { "A", "B", "C" };
    struct Case {
        QEN::StringArray names;
        Array<int32_t> indices;
        std::any expected;
    };
    // The last index decides what is read from an array: 1 on Texts gives the element "B", while
    // -1 gives the count, 3. Indices in earlier steps select the element to descend into, so { 2,
    // -1 } on Points and X reads X of the third point.
    const Case cases[] = {
        { { "Byte" }, { -1 }, uint8_t(200) },
        { { "Number" }, { -1 }, int32_t(123456) },
        { { "Text" }, { -1 }, sample->text },
        { { "Kind" }, { -1 }, int32_t(2) },
        { { "Texts" }, { 1 }, String("B") },
        { { "Texts" }, { -1 }, int32_t(3) },
        { { "Point", "Y" }, { -1, -1 }, int32_t(-4) },
        { { "Points", "X" }, { 2, -1 }, int32_t(5) },
        { { "Children" }, { -1 }, int32_t(2) },
        { { "Children", "Number" }, { 1, -1 }, int32_t(101) },
        { { "Children", "Ints" }, { 0, -1 }, int32_t(0) },
        { { "Child", "Text" }, { -1, -1 }, String("child") },
        { { "Missing" }, { -1 }, std::any() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.back() + " " + std::to_string(c.indices.back()));
        std::any value = Get(*sample, c.names, c.indices);
        // The types must agree exactly, so a byte may not come back as an int. An empty result has
        // the type void, which settles the Missing case here. It is fatal because the cast to
        // String below would throw on another type.
        ASSERT_EQ(value.type(), c.expected.type());
        if (const auto* text = std::any_cast<String>(&c.expected)) {
            EXPECT_EQ(std::any_cast<String>(value), *text);
        } else if (c.expected.has_value()) {
            // Both sides are widened by the same accessor, so one comparison serves the different
            // integer types.
            EXPECT_EQ(QEN::GetVariantAccess().GetLong(value), QEN::GetVariantAccess().GetLong(c.expected));
        }
    }
}

TEST(PropertyGetter, ReadsEnumsAndFlagsByName)
{
    TestTree tree;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    EXPECT_EQ(std::any_cast<String>(Get(*sample, { "Kind" }, { -1 }, SerialPropertyPath::ByName)), "Second");
    EXPECT_EQ(std::any_cast<String>(Get(*sample, { "Options" }, { -1 }, SerialPropertyPath::ByName)), "A,C");
    // Without ByName the flags come back as a number, and the cast succeeds only if that number is
    // held as a 64-bit integer.
    EXPECT_EQ(std::any_cast<int64_t>(Get(*sample, { "WideOptions" }, { -1 })), 6);
}

TEST(PropertyChanger, SetsReplacesAndClearsAnOwnedObject)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    // An unset owned member reads as a typed null handle, not as an empty result; PointerOf would
    // report the latter.
    EXPECT_FALSE(PointerOf(Get(*sample, { "Child" }, { -1 })));

    StrongPtr<Sample> b = QEN::NewPtr<Sample>();
    sample->child = b;
    EXPECT_EQ(PointerOf(Get(*sample, { "Child" }, { -1 })), b);

    StrongPtr<Sample> c = QEN::NewPtr<Sample>();
    // The conversion matters because std::any keeps the exact type it is given, and a
    // StrongPtr<Sample> would be a different type from a StrongPtr<Abstract>.
    EXPECT_TRUE(Change(*sample, { "Child" }, { -1 }, StrongPtr<Abstract>(c)));
    EXPECT_EQ(sample->child, c);
    EXPECT_TRUE(Change(*sample, { "Child" }, { -1 }, StrongPtr<Abstract>()));
    EXPECT_FALSE(sample->child);

    // The member was cleared just above, so the local handle c is what keeps this object alive for
    // the weak reference.
    sample->peer = c;
    EXPECT_EQ(std::any_cast<WeakPtr<Abstract>>(Get(*sample, { "Peer" }, { -1 })).lock(), c);
    // A weak member is read as a weak handle but accepts a strong one when set.
    EXPECT_TRUE(Change(*sample, { "Peer" }, { -1 }, StrongPtr<Abstract>(b)));
    EXPECT_EQ(sample->peer.lock(), b);
}

TEST(PropertyChanger, ChangesValuesElementsAndNestedMembers)
{
    TestTree tree;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    // The text is converted to the member's own type, giving the number 2.5.
    EXPECT_TRUE(Change(*sample, { "Real" }, { -1 }, String("2.5")));
    EXPECT_EQ(sample->real, 2.5);
    EXPECT_TRUE(Change(*sample, { "Texts" }, { 2 }, String("changed")));
    EXPECT_EQ(sample->texts[2], "changed");
    EXPECT_TRUE(Change(*sample, { "Point", "X" }, { -1, -1 }, int32_t(9)));
    EXPECT_EQ(sample->point, (Point { 9, -4 }));
    EXPECT_TRUE(Change(*sample, { "Children", "Text" }, { 1, -1 }, String("second")));
    EXPECT_EQ(sample->children[1]->text, "second");
    EXPECT_EQ(sample->children[0]->text, "");
    // An integer given to the array itself is a new count. Growing from three to five keeps the
    // old values and fills the rest with zero.
    EXPECT_TRUE(Change(*sample, { "Ints" }, { -1 }, int32_t(5)));
    EXPECT_EQ(sample->ints, (Array<int32_t> { 7, -8, 9, 0, 0 }));
    // An array of the matching type replaces the whole contents, size included.
    EXPECT_TRUE(Change(*sample, { "Floats" }, { -1 }, Array<float> { 4.0f }));
    EXPECT_EQ(sample->floats, Array<float> { 4.0f });
    EXPECT_FALSE(Change(*sample, { "Missing" }, { -1 }, int32_t(1)));
}

TEST(PropertyChanger, ReportsBadIndicesAndSizesAndChangesNothing)
{
    TestTree tree;
    QEN::LogCapture log;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    // With Remove the integer is an index, not a count. The same value without that aspect would
    // resize the array to five.
    Change(*sample, { "Ints" }, { -1 }, int32_t(5), SerialPropertyPath::Remove);
    EXPECT_EQ(sample->ints.size(), 3u);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Invalid 'int' array remove index: 5, size: 3")) << log.Text();

    Change(*sample, { "Ints" }, { -1 }, int32_t(-1));
    EXPECT_EQ(sample->ints.size(), 3u);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Invalid count value for Ints: -1")) << log.Text();

    Change(*sample, { "Texts" }, { 7 }, String("x"));
    EXPECT_EQ(sample->texts.size(), 3u);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Invalid 'String' array index: 7, size: 3")) << log.Text();

    // With two children the valid indices are 0 and 1, so nothing is removed.
    Change(*sample, { "Children" }, { -1 }, int32_t(3), SerialPropertyPath::Remove);
    EXPECT_EQ(sample->children.size(), 2u);
}

TEST(PropertyChanger, MovesAnElementBySuccessiveSwaps)
{
    TestTree tree;
    struct Case {
        int32_t source;
        int32_t destination;
        Array<int32_t> expected;
        bool changed;
    };
    // Moving 0 to 2 swaps neighbours: { 10, 20, 30 } becomes { 20, 10, 30 } and then { 20, 30, 10
    // }. Swapping the two ends directly would give { 30, 20, 10 }. A move onto the same index
    // alters nothing yet counts as a change, whereas an index out of range does not.
    const Case cases[] = {
        { 0, 2, { 20, 30, 10 }, true },
        { 2, 0, { 30, 10, 20 }, true },
        { 1, 1, { 10, 20, 30 }, true },
        { 3, 0, { 10, 20, 30 }, false },
        { -1, 0, { 10, 20, 30 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.destination));
        QEN::LogCapture log;
        StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
        sample->ints = { 10, 20, 30 };
        bool changed
            = Change(*sample, { "Ints" }, { -1 }, Array<int32_t> { c.source, c.destination }, SerialPropertyPath::Move);
        EXPECT_EQ(sample->ints, c.expected);
        EXPECT_EQ(changed, c.changed);
        if (!c.changed)
            EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error,
                "Invalid move values for Ints: " + std::to_string(c.source) + ", " + std::to_string(c.destination)))
                << log.Text();
    }
}

TEST(PropertyChanger, RemovesAndMovesElementsOfHandleArrays)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    Array<StrongPtr<Sample>> elements;
    for (int i = 0; i < 4; ++i) {
        elements.push_back(QEN::NewPtr<Sample>());
        elements.back()->number = i;
    }
    // The local array keeps the original order, so the expected results below can be written in
    // terms of it.
    sample->children = elements;
    EXPECT_EQ(QEN::GetVariantAccess().GetLong(Get(*sample, { "Children" }, { -1 })), 4);

    // The first element goes to the end and the others shift down by one, giving 1, 2, 3, 0.
    EXPECT_TRUE(Change(*sample, { "Children" }, { -1 }, Array<int32_t> { 0, 3 }, SerialPropertyPath::Move));
    EXPECT_EQ(sample->children, (Array<StrongPtr<Sample>> { elements[1], elements[2], elements[3], elements[0] }));

    // Index 1 refers to the order after the move, so the element removed is the original number 2.
    EXPECT_TRUE(Change(*sample, { "Children" }, { -1 }, int32_t(1), SerialPropertyPath::Remove));
    EXPECT_EQ(sample->children, (Array<StrongPtr<Sample>> { elements[1], elements[3], elements[0] }));

    QEN::LogCapture log;
    // Destination 3 was valid while there were four elements; with three left it is out of range.
    Change(*sample, { "Children" }, { -1 }, Array<int32_t> { 0, 3 }, SerialPropertyPath::Move);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Invalid move values for Children: 0, 3")) << log.Text();
    EXPECT_EQ(sample->children.size(), 3u);
}

TEST(PropertyChanger, SetsEnumsAndFlagsByName)
{
    TestTree tree;
    QEN::LogCapture log;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    // The empty part between the commas is skipped without spoiling the rest, so A and C together
    // give 5.
    EXPECT_TRUE(Change(*sample, { "Options" }, { -1 }, String("A,,C"), SerialPropertyPath::ByName));
    EXPECT_EQ(sample->options, 5);
    // Parts are not trimmed, so " C" with its leading blank is unknown, hence the two spaces in
    // the warning. The result replaces the old flags instead of adding to them, so 5 drops to 1.
    EXPECT_TRUE(Change(*sample, { "Options" }, { -1 }, String("A, C"), SerialPropertyPath::ByName));
    EXPECT_EQ(sample->options, 1);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, "Unknown property changer flag constant:  C.")) << log.Text();

    EXPECT_TRUE(Change(*sample, { "Kind" }, { -1 }, String("First"), SerialPropertyPath::ByName));
    EXPECT_EQ(sample->kind, 1);
    // An unknown name resets the enum to 0 rather than keeping the previous 1, and still counts as
    // a change.
    EXPECT_TRUE(Change(*sample, { "Kind" }, { -1 }, String("Fourth"), SerialPropertyPath::ByName));
    EXPECT_EQ(sample->kind, 0);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, "Unknown property changer enum constant: Fourth."));
}

TEST(PropertyChanger, MarksTheMembersOnItsPathAsOverridden)
{
    TestTree tree;
    struct Case {
        int32_t aspects;
        bool mark;
    };
    const Case cases[] = {
        { 0, true },
        { SerialPropertyPath::KeepOverride, false },
        { SerialPropertyPath::Reset, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspects);
        StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
        // Only the Reset case starts with the mark set, so a false result there shows that it was
        // cleared. The others start unmarked, which shows whether the change sets it.
        sample->numberOverride = c.aspects == SerialPropertyPath::Reset;
        Change(*sample, { "Number" }, { -1 }, int32_t(8), c.aspects);
        EXPECT_EQ(sample->number, 8);
        EXPECT_EQ(sample->numberOverride, c.mark);
    }
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->numberOverride = true;
    // The mark can itself be read by path, as a member whose name is the original one prefixed
    // with _Override_.
    EXPECT_EQ(std::any_cast<bool>(Get(*sample, { "_Override_Number" }, { -1 })), true);
}

TEST(PropertyChanger, ReadsAndReplacesDynamicTypes)
{
    TestTree tree;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    sample->shapes.push_back(QEN::NewPtr<Square>());
    // With DynamicType the result is the type node of the object, not the object itself.
    EXPECT_EQ(PointerOf(Get(*sample, { "Shapes" }, { 0 }, SerialPropertyPath::DynamicType)),
        StrongPtr<Abstract>(tree.squareType));
    EXPECT_EQ(PointerOf(Get(*sample, { "Shape" }, { -1 }, SerialPropertyPath::DynamicType)),
        StrongPtr<Abstract>(tree.circleType));

    // Held to show that replacing the element at index 2 leaves its neighbours as the same
    // objects.
    StrongPtr<Shape> untouched = sample->shapes[0];
    EXPECT_TRUE(
        Change(*sample, { "Shapes" }, { 2 }, StrongPtr<Abstract>(tree.circleType), SerialPropertyPath::DynamicType));
    EXPECT_EQ(sample->shapes[2]->GetType().lock(), tree.circleType);
    EXPECT_EQ(sample->shapes[0], untouched);

    EXPECT_TRUE(Change(*sample, { "Shape" }, { -1 }, String("Test.Square"), SerialPropertyPath::DynamicType));
    EXPECT_EQ(sample->shape->GetType().lock(), tree.squareType);

    QEN::LogCapture log;
    // A type that does not fit the declared one is not merely ignored: the previous square is
    // dropped and the member ends up empty.
    Change(*sample, { "Shape" }, { -1 }, String("Test.Other"), SerialPropertyPath::DynamicType);
    EXPECT_FALSE(sample->shape);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Warning, "Dynamic type 'Test.Other' is not a 'Test.Shape'."));
}

TEST(PropertyChanger, BindsAndReadsPropertyScripts)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    StrongPtr<QENTest::TestScript> script = QEN::NewPtr<QENTest::TestScript>();
    QEN::PropertyChanger changer({ "Point", "X" }, { -1, -1 }, StrongPtr<Abstract>(script));
    changer.mAspects = SerialPropertyPath::Script;
    // The Script aspect requires an owner, and the Get and Change helpers do not set one, so this
    // test drives the changer and getter directly.
    changer.mOwnerObject = sample;
    sample->Serialize(&changer);
    EXPECT_TRUE(changer.IsArrayChanged());
    ASSERT_TRUE(sample->mMeta);
    // The key is the complete path as given to the changer, including the -1 for steps without an
    // element index.
    QEN::PropertyPath key { { "Point", "X" }, { -1, -1 } };
    EXPECT_EQ(sample->mMeta->mPropertyScripts.at(key), script);
    EXPECT_EQ(sample->mMeta->mPropertyScripts.size(), 1u);

    QEN::PropertyGetter getter({ "Point", "X" }, { -1, -1 });
    getter.mAspects = SerialPropertyPath::Script;
    getter.mOwnerObject = sample;
    sample->Serialize(&getter);
    EXPECT_EQ(PointerOf(getter.mVariant), StrongPtr<Abstract>(script));

    // Only the value is set on the eraser; its path, aspects and owner come from the getter it is
    // built from. An integer 0 in place of a script handle removes the entry from the table.
    QEN::PropertyChanger eraser(getter);
    eraser.mVariant = int32_t(0);
    sample->Serialize(&eraser);
    EXPECT_TRUE(sample->mMeta->mPropertyScripts.empty());
}

using PropertyChangerDeathTest = ::testing::Test;

TEST_F(PropertyChangerDeathTest, ScriptAspectNeedsAnOwner)
{
    // In this style the child process runs the test binary again from the start instead of
    // continuing from a fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the fatal assertion ends only that one. It has to
    // exit with code 1 rather than die from a signal, and the brackets are escaped because the
    // message is matched as a regular expression.
    EXPECT_EXIT(
        {
            TestTree tree;
            StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
            QEN::PropertyGetter getter({ "Number" }, { -1 });
            getter.mAspects = SerialPropertyPath::Script;
            sample->Serialize(&getter);
        },
        ::testing::ExitedWithCode(1), "Engine \\[Fatal\\] Failed assertion: mOwnerObject");
}
