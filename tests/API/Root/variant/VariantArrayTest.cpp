// Variant arrays: element access, insertion, removal, replacement and whole-array setting, with bad indices.
#include "VariantFixture.h"

#include "Base/Abstract.h"

using QEN::LogCapture;
using QEN::StrongPtr;
using Root::Enum_LogLevel;
using Root::Variant;

namespace {

// Runs the array operations of Variant against the type tree that the fixture builds before each
// test. Two tests are tables of lambdas that change or query a fresh variant, after which the log,
// the contents and in one table the type are compared with the row. The others follow how an array
// gets its element type, how weak and structure elements are handed out, and which append stops
// the process. This helper reads an array's elements as ints, so one comparison covers both their
// values and order.
QEN::Array<int32_t> Ints(const Variant& array)
{
    QEN::Array<int32_t> values;
    for (const Variant& element : array.Get_Array())
        values.push_back(element.Get_Int());
    return values;
}

} // namespace

class VariantArray : public VariantTesting::Fixture { };

TEST_F(VariantArray, OperationsOnAnIntArray)
{
    // New elements are converted to the array's int type: the text 42 becomes 42, abc becomes 0
    // and 2.9 is cut to 2. Inserting past the end logs an error but still appends the element,
    // whereas a bad index for removing or setting leaves the array as it was. Set back counts from
    // the end, so 0 means index 2 of three elements.
    const struct {
        const char* name;
        std::function<void(Variant&)> change;
        QEN::Array<int32_t> expected;
        // Null means that the operation must log nothing.
        const char* message;
    } cases[] = {
        { "append text 42", [](Variant& v) { v.Func__Add_Array(Variant("42")); }, { 1, 2, 3, 42 }, nullptr },
        { "append text abc", [](Variant& v) { v.Func__Add_Array(Variant("abc")); }, { 1, 2, 3, 0 }, nullptr },
        { "append float 2.9", [](Variant& v) { v.Func__Add_Array(Variant(2.9f)); }, { 1, 2, 3, 2 }, nullptr },
        { "insert at 0", [](Variant& v) { v.Func__InsertAt_Array(0, Variant(int32_t(9))); }, { 9, 1, 2, 3 }, nullptr },
        { "insert at size", [](Variant& v) { v.Func__InsertAt_Array(3, Variant(int32_t(9))); }, { 1, 2, 3, 9 },
            nullptr },
        { "insert past the end", [](Variant& v) { v.Func__InsertAt_Array(5, Variant(int32_t(9))); }, { 1, 2, 3, 9 },
            "Invalid 'int' array insert index: 5, size: 3" },
        { "remove at 1", [](Variant& v) { v.Func__RemoveAt_Array(1); }, { 1, 3 }, nullptr },
        { "remove at 3", [](Variant& v) { v.Func__RemoveAt_Array(3); }, { 1, 2, 3 },
            "Invalid 'int' array remove index: 3, size: 3" },
        { "set at 2", [](Variant& v) { v.Func__SetAt_Array(2, Variant("7")); }, { 1, 2, 7 }, nullptr },
        { "set at -1", [](Variant& v) { v.Func__SetAt_Array(-1, Variant(int32_t(7))); }, { 1, 2, 3 },
            "Invalid 'int' array index: -1, size: 3" },
        { "set back at 0", [](Variant& v) { v.Func__SetBackAt_Array(0, Variant(int32_t(7))); }, { 1, 2, 7 }, nullptr },
        { "insert before the text 2", [](Variant& v) { v.Func__Insert_Array(Variant("2"), Variant(int32_t(5))); },
            { 1, 5, 2, 3 }, nullptr },
        { "remove the text 2", [](Variant& v) { v.Func__Remove_Array(Variant("2")); }, { 1, 3 }, nullptr },
        { "remove a missing value", [](Variant& v) { v.Func__Remove_Array(Variant(int32_t(8))); }, { 1, 2, 3 },
            nullptr },
        { "clear", [](Variant& v) { v.Func__Clear_Array(); }, {}, nullptr },
        { "set from mixed list",
            [](Variant& v) {
                // Each element of the list is converted on its own, so the text 4 gives 4 and 5.5
                // gives 5.
                v.Set_Array({ Variant("4"), Variant(5.5) });
            },
            { 4, 5 }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Variant array(QEN::Array<int32_t> { 1, 2, 3 });
        LogCapture capture;
        c.change(array);
        if (c.message)
            EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, c.message));
        else
            EXPECT_EQ(capture.Count(), 0u) << capture.Text();
        EXPECT_EQ(Ints(array), c.expected);
        // The element type stays int after every operation, even when text was added or the array
        // was cleared.
        EXPECT_EQ(array.Get_Type(), Find("int"));
    }
}

TEST_F(VariantArray, ElementAccessWithBadIndicesGivesTheDefault)
{
    Variant array(QEN::Array<int32_t> { 4 });
    LogCapture capture;
    // With one element, index 1 is the first invalid one; the read logs an error and yields an
    // element that reads as 0.
    EXPECT_EQ(array.ElementAt(1).Get_Int(), 0);
    EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, "Invalid 'int' array index: 1, size: 1"));
    // The earlier message has to go, or the count of 0 below could not hold.
    capture.Clear();
    // Index 0 from the back is the last element, here also the only one.
    EXPECT_EQ(array.Func__GetBackAt_Array(0).Get_Int(), 4);
    EXPECT_EQ(capture.Count(), 0u);
    Variant empty(QEN::Array<String> {});
    // An empty array has no last element, so even 0 is a bad index here: one message is logged and
    // the result reads as empty text.
    EXPECT_EQ(empty.Func__GetBackAt_Array(0).Get_String(), "");
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
}

TEST_F(VariantArray, OperationsOnAVariantThatIsNoArray)
{
    const struct {
        const char* name;
        std::function<void(Variant&)> operation;
        const char* message;
    } cases[] = {
        { "access", [](Variant& v) { v.ElementAt(0); }, "Cannot access elements of variant that is not an array." },
        { "size", [](Variant& v) { v.Size(); }, "Cannot get number of elements of variant that is not an array." },
        { "remove", [](Variant& v) { v.Func__RemoveAt_Array(0); },
            "Cannot remove elements of variant that is not an array." },
        { "replace", [](Variant& v) { v.Func__SetAt_Array(0, Variant(int32_t(1))); },
            "Cannot replace elements of variant that is not an array." },
        { "array", [](Variant& v) { v.Get_Array(); }, "Cannot convert variant to array." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A text serves as the scalar, so that the check at the end of the loop can show that the
        // rejected operation left it unchanged.
        Variant value("x");
        LogCapture capture;
        c.operation(value);
        EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, c.message));
        EXPECT_EQ(value.Get_String(), "x");
    }
    LogCapture capture;
    Variant safe("x");
    // The SafeArray calls treat a scalar as an array without elements: size 0, an empty element
    // and no log entry.
    EXPECT_EQ(safe.Func__Size_SafeArray(), 0);
    EXPECT_TRUE(safe.Func__GetAt_SafeArray(0).Get_IsEmpty());
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(VariantArray, AppendingOrInsertingIntoAScalarMakesAOneElementArray)
{
    Variant value("x");
    // The old text is not kept as a first element; the variant becomes an int array that holds
    // just the 7.
    value.Func__Add_Array(Variant(int32_t(7)));
    EXPECT_EQ(Ints(value), QEN::Array<int32_t> { 7 });
    EXPECT_EQ(value.Get_Type(), Find("int"));
    Variant other(int32_t(1));
    LogCapture capture;
    // Only index 0 fits a variant without elements, so 2 logs an error, yet the element is still
    // stored as the first one.
    other.Func__InsertAt_Array(2, Variant("z"));
    EXPECT_TRUE(
        LoggedOnly(capture, Enum_LogLevel::E_Error, "Cannot insert non-0 element of variant that is not an array."));
    ASSERT_EQ(other.Size(), 1);
    EXPECT_EQ(other.ElementAt(0).Get_String(), "z");
    Variant empty;
    // The first element added to an empty variant fixes the element type, here bool. The int and
    // the text that follow are added to that bool array and do not change its type.
    empty.Func__Add_Array(Variant(true));
    empty.Func__Add_Array(Variant(int32_t(0)));
    empty.Func__Add_Array(Variant("5"));
    EXPECT_EQ(empty.Size(), 3);
    EXPECT_EQ(empty.Get_Type(), Find("bool"));
}

TEST_F(VariantArray, ClearingKeepsTheKindAndSettingFixesItFromTheFirstElement)
{
    Variant texts(QEN::Array<String> { "a", "b" });
    // The cleared array remains an array of String, which is why the int 7 added next is stored as
    // the text 7.
    texts.Func__Clear_Array();
    texts.Func__Add_Array(Variant(int32_t(7)));
    EXPECT_EQ(texts.ElementAt(0).Get_Type(), Find("String"));
    EXPECT_EQ(texts.ElementAt(0).Get_String(), "7");
    Variant mixed;
    // The first element makes this an int array, so the text 2 becomes 2 and 3.5 is cut to 3.
    mixed.Set_Array({ Variant(int32_t(1)), Variant("2"), Variant(3.5f) });
    EXPECT_EQ(Ints(mixed), (QEN::Array<int32_t> { 1, 2, 3 }));
    // An empty list has no first element to take a type from. An array stays an array with size 0,
    // while the scalar below becomes an empty variant.
    texts.Set_Array({});
    EXPECT_EQ(texts.Size(), 0);
    EXPECT_TRUE(texts.Get_IsArray());
    Variant scalar(int32_t(1));
    scalar.Set_Array({});
    EXPECT_TRUE(scalar.Get_IsEmpty());
    LogCapture capture;
    Variant dictionaries;
    // A dictionary is a valid variant but not a possible element type, so setting the array is
    // refused with an error that names the type.
    dictionaries.Set_Array({ Variant(Root::MapStringVariant()) });
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Error, "Could not set variant array of type: Root.MapStringVariant"));
}

TEST_F(VariantArray, WeakArraysHandOutStrongElements)
{
    QEN::Array<QEN::WeakPtr<QEN::Abstract>> handles;
    StrongPtr<QEN::Abstract> alive = QEN::NewPtr<QEN::Abstract>();
    handles.push_back(alive);
    {
        StrongPtr<QEN::Abstract> gone = QEN::NewPtr<QEN::Abstract>();
        // The weak entry does not keep this object alive, so it has expired once the scope ends,
        // while the first entry still has its owner.
        handles.push_back(gone);
    }
    Variant array;
    // The flags mark the variant as an array of weak handles before the handles are stored in it.
    array.Flags = int32_t(Root::Enum_APINodeFlags::E_weak) | int32_t(Root::Enum_APINodeFlags::E_array);
    array.Set_ValueArrayWeak(handles);
    EXPECT_EQ(array.ElementAt(0).Get_Pointer(), alive);
    Variant dead = array.ElementAt(1);
    // The element carries only the pointer flag, without weak or array, and that holds for an
    // expired entry too. Its pointer is null, but its type is still known.
    EXPECT_EQ(dead.Flags, int32_t(Root::Enum_APINodeFlags::E_pointer));
    EXPECT_FALSE(dead.Get_Pointer());
    EXPECT_EQ(dead.Get_Type(), Find("Abstract"));
}

TEST_F(VariantArray, StructureElementsAreCopies)
{
    auto first = std::make_unique<VariantTesting::Pair>(VariantTesting::Pair { 1, 2 });
    // The unique pointer gives up the block, which is passed on as a raw pointer together with the
    // type whose copy, release and equality functions the fixture sets.
    Variant array(QEN::Array<void*> { first.release() }, Find("Root.Pair"));
    Variant element = array.ElementAt(0);
    // The 5 goes into the copy held by element; reading the array again still finds 1.
    static_cast<VariantTesting::Pair*>(element.GetCPointer())->A = 5;
    EXPECT_EQ(static_cast<VariantTesting::Pair*>(array.ElementAt(0).GetCPointer())->A, 1);
    {
        auto given = std::make_unique<VariantTesting::Pair>(VariantTesting::Pair { 3, 4 });
        Variant value(static_cast<void*>(given.release()), Find("Root.Pair"));
        array.Func__SetAt_Array(0, value);
    }
    // The variant that supplied the 3 is gone by now, so the array must hold a copy of its own.
    EXPECT_EQ(static_cast<VariantTesting::Pair*>(array.ElementAt(0).GetCPointer())->A, 3);
    // An empty variant is accepted by a structure array and adds an element.
    array.Func__Add_Array(Variant());
    EXPECT_EQ(array.Size(), 2);
}

// GoogleTest runs suites whose names end in DeathTest before the others, which is why this test
// has a suite of its own.
class VariantArrayDeathTest : public VariantTesting::Fixture { };

TEST_F(VariantArrayDeathTest, AppendingAnotherTypeToARawPointerArrayStops)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The array has no element type and the variant is a non-empty int, so neither side of the
    // asserted condition holds. The parentheses and bars are escaped because the text is a regular
    // expression.
    EXPECT_EXIT(
        {
            Variant array(QEN::Array<void*> {}, nullptr);
            array.Func__Add_Array(Variant(int32_t(1)));
        },
        testing::ExitedWithCode(1), "Failed assertion: Value.Get_IsEmpty\\(\\) \\|\\| m_Type == Value.Get_Type\\(\\)");
}
