// Search and stable sorts over variant arrays, and the element-operation object that holds nothing.
#include "API/Root/variant/Array.h"
#include "API/Root/variant/ArrayValue.h"
#include "Base/Abstract.h"
#include "VariantFixture.h"

using QEN::LogCapture;
using Root::Enum_ArraySortMethod;
using Root::Enum_LogLevel;
using Root::Variant;

namespace {

using Method = Enum_ArraySortMethod;

// The fixture is itself called Array, so the tests must spell the class they check as Root::Array;
// QEN::Array is the container that holds the elements.
class Array : public VariantTesting::Fixture {
protected:
    // An array of variants, each element a variant of its own type.
    static Variant Of(const QEN::Array<Variant>& elements)
    {
        // Each element is copied to the heap, and release() gives up the copy so that its raw
        // pointer can go into the block list. The type passed along tells the Variant what the
        // untyped pointers refer to.
        QEN::Array<void*> blocks;
        for (const Variant& element : elements)
            blocks.push_back(std::make_unique<Variant>(element).release());
        return Variant(blocks, Find("Root.Variant"));
    }
    // Turns elements of any type into texts, so one kind of expected list serves every case. The
    // element types themselves are therefore not checked.
    static QEN::StringArray Texts(const QEN::Array<Variant>& elements)
    {
        QEN::StringArray texts;
        for (const Variant& element : elements)
            texts.push_back(element.Get_String());
        return texts;
    }
    static QEN::StringArray Sorted(const Variant& array, Method method)
    {
        return Texts(Root::Array::Func_Sort(array, 0, false, method));
    }
};

TEST_F(Array, SearchFindsTheFirstEqualElement)
{
    // 5 stands at positions 2 and 5, and the search must report the earlier one.
    const Variant ints(QEN::Array<int32_t> { 7, 8, 5, 9, 1, 5 });
    EXPECT_EQ(Root::Array::Func_Search(ints, Variant(int32_t(5))), 2);
    EXPECT_TRUE(Root::Array::Func_Contains(ints, Variant(int32_t(5))));
    EXPECT_EQ(Root::Array::Func_Search(ints, Variant(int32_t(4))), -1);
    EXPECT_FALSE(Root::Array::Func_Contains(ints, Variant(int32_t(4))));
    const Variant texts(QEN::Array<String> { "a", "b", "c" });
    EXPECT_EQ(Root::Array::Func_Search(texts, Variant("c")), 2);
    // An empty array is a valid input and gives -1 like any value not found.
    EXPECT_EQ(Root::Array::Func_Search(Variant(QEN::Array<String> {}), Variant("c")), -1);
}

TEST_F(Array, AValueThatIsNoArrayIsLoggedAndHoldsNothing)
{
    // Each call must log exactly this one error, so the capture is cleared in between; otherwise a
    // later check would also see the earlier messages.
    LogCapture log;
    EXPECT_FALSE(Root::Array::Func_Contains(Variant(int32_t(3)), Variant(int32_t(3))));
    EXPECT_TRUE(LoggedOnly(log, Enum_LogLevel::E_Error, "Cannot convert variant to array."));
    log.Clear();
    // A text is not treated as an array of one element, even when the value searched for is the
    // same text.
    EXPECT_EQ(Root::Array::Func_Search(Variant("abc"), Variant("abc")), -1);
    EXPECT_TRUE(LoggedOnly(log, Enum_LogLevel::E_Error, "Cannot convert variant to array."));
    log.Clear();
    EXPECT_TRUE(Root::Array::Func_Sort(Variant(1.5), 0, false, Method::E_Default).empty());
    EXPECT_TRUE(LoggedOnly(log, Enum_LogLevel::E_Error, "Cannot convert variant to array."));
}

TEST_F(Array, SortsStablyByEveryMethod)
{
    const Variant letters(QEN::Array<String> { "b", "B", "a" });
    const Variant numbers(QEN::Array<String> { "10", "9", "100" });
    // Each row gives an input, a method and the expected order as texts. Sorted as texts, 100
    // comes before 9 because 1 sorts before 9; the default and numerical methods compare such
    // texts by value and put 9 first.
    const struct {
        const char* name;
        Variant array;
        Method method;
        QEN::StringArray expected;
    } cases[] = {
        { "sensitive letters", letters, Method::E_AlphabeticalSensitive, { "B", "a", "b" } },
        { "insensitive letters keep b before B", letters, Method::E_AlphabeticalInsensitive, { "a", "b", "B" } },
        { "insensitive B before b", Variant(QEN::Array<String> { "B", "b", "a" }), Method::E_AlphabeticalInsensitive,
            { "a", "B", "b" } },
        { "sensitive number texts", numbers, Method::E_AlphabeticalSensitive, { "10", "100", "9" } },
        { "default number texts by value", numbers, Method::E_Default, { "9", "10", "100" } },
        { "numerical number texts", numbers, Method::E_Numerical, { "9", "10", "100" } },
        { "numerical longs", Variant(QEN::Array<int64_t> { 10, 9, 100 }), Method::E_Numerical, { "9", "10", "100" } },
        { "default doubles", Variant(QEN::Array<double> { 2.5, -1, 0 }), Method::E_Default, { "-1", "0", "2.5" } },
        // Every number also counts as a text, so a number and another text order as texts.
        { "default number and text", Of({ Variant(int32_t(1)), Variant("x") }), Method::E_Default, { "1", "x" } },
        { "default text and number", Of({ Variant("x"), Variant(int32_t(1)) }), Method::E_Default, { "1", "x" } },
        { "default mixed variants", Of({ Variant(2.5), Variant("10"), Variant(int64_t(3)) }), Method::E_Default,
            { "2.5", "3", "10" } },
        { "high bytes after ASCII", Variant(QEN::Array<String> { "\xC3\xA9", "z", "" }),
            Method::E_AlphabeticalSensitive, { "", "z", "\xC3\xA9" } },
        { "prefix first", Variant(QEN::Array<String> { "abc", "ab", "a" }), Method::E_AlphabeticalSensitive,
            { "a", "ab", "abc" } },
        { "unknown method keeps the order", numbers, Method(7), { "10", "9", "100" } },
        { "empty", Variant(QEN::Array<String> {}), Method::E_Default, {} },
        { "one element", Variant(QEN::Array<String> { "only" }), Method::E_Numerical, { "only" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is recorded before sorting and compared again afterwards, because the sort
        // must return a new order and leave the array it was given alone.
        const QEN::StringArray before = Texts(c.array.Get_Array());
        EXPECT_EQ(Sorted(c.array, c.method), c.expected);
        EXPECT_EQ(Texts(c.array.Get_Array()), before);
    }
}

TEST_F(Array, LongsPast2To53CompareAsIntegers)
{
    // 2^53 + 1 has no exact double. Converted to double, big and big - 1 would tie, and a stable
    // sort would then leave big in front of the first big - 1.
    const int64_t big = (int64_t(1) << 53) + 1;
    const Variant longs(QEN::Array<int64_t> { big, big - 1, -big, big - 1 });
    const QEN::Array<Variant> sorted = Root::Array::Func_Sort(longs, 0, false, Method::E_Numerical);
    // ASSERT is used for the size because the loop below indexes four elements.
    ASSERT_EQ(sorted.size(), 4u);
    const int64_t expected[] = { -big, big - 1, big - 1, big };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sorted[i].Get_Long(), expected[i]) << i;
    // The default method must reach the same order, so it may not go through doubles either.
    EXPECT_EQ(Texts(Root::Array::Func_Sort(longs, 0, false, Method::E_Default)), Texts(sorted));
    // Held inside variants, the values still compare as integers.
    const QEN::Array<Variant> held = Root::Array::Func_Sort(Of(longs.Get_Array()), 0, false, Method::E_Numerical);
    ASSERT_EQ(held.size(), 4u);
    EXPECT_EQ(held[1].Get_Long(), big - 1);
    EXPECT_EQ(held[3].Get_Long(), big);
}

TEST_F(Array, EqualKeysKeepTheirInputOrder)
{
    // Equal under the method, told apart by the text: a stable sort never swaps them.
    const Variant mixed(QEN::Array<String> { "2", "1.0", "02", "1", "2.0", "01" });
    // Three texts have the value 1 and three the value 2. Within each group they stay as they
    // stood in the input: 1.0, 1, 01 and then 2, 02, 2.0.
    EXPECT_EQ(Sorted(mixed, Method::E_Numerical), (QEN::StringArray { "1.0", "1", "01", "2", "02", "2.0" }));
    const Variant letters(QEN::Array<String> { "bB", "Bb", "a", "BB", "bb" });
    // Apart from the a, all these texts are equal when case is ignored, so they keep their input
    // order.
    EXPECT_EQ(Sorted(letters, Method::E_AlphabeticalInsensitive), (QEN::StringArray { "a", "bB", "Bb", "BB", "bb" }));
}

TEST_F(Array, DefaultSortsObjectsByAddress)
{
    // This list keeps the objects alive while their addresses are compared.
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> objects;
    for (int i = 0; i < 5; ++i)
        objects.push_back(QEN::NewPtr<QEN::Abstract>());
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> expected = objects;
    // std::less gives a total order over pointers to unrelated objects, which the built-in < does
    // not guarantee.
    std::sort(expected.begin(), expected.end(),
        [](const auto& a, const auto& b) { return std::less<const QEN::Abstract*>()(a.Ptr(), b.Ptr()); });
    // Allocations often come at rising addresses. Reversing the list keeps a sort that does
    // nothing from passing by luck in that case.
    std::reverse(objects.begin(), objects.end());
    const QEN::Array<Variant> sorted = Root::Array::Func_Sort(Variant(objects), 0, false, Method::E_Default);
    ASSERT_EQ(sorted.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i].Get_Pointer().Ptr(), expected[i].Ptr()) << i;
}

TEST_F(Array, RecordsAreEqualOnlyToThemselves)
{
    // Both records are built the same way and still differ: equality here means being the same
    // object.
    const Root::Array a;
    const Root::Array b;
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == b);
}

TEST(ArrayValue, OperationsLeaveItUnchangedAndQueriesGiveNeutralAnswers)
{
    // Every operation that would store something is called before the queries, so the answers
    // below show that none of them had an effect.
    QEN::StrongPtr<Root::ArrayValue> value = Root::ArrayValue::Func__New();
    value->Func_Set({ Variant(int32_t(1)) });
    value->Func_Add(Variant(int32_t(2)));
    value->Func_InsertAt(0, Variant(int32_t(3)));
    value->Func_SetAt(0, Variant(int32_t(4)));
    EXPECT_EQ(value->Get_Size(), 0);
    EXPECT_TRUE(value->Func_GetAt(0).Get_IsEmpty());
    EXPECT_TRUE(value->Func_GetBackAt(0).Get_IsEmpty());
    EXPECT_TRUE(value->Func_Mid(0, 1).Get_IsEmpty());
    EXPECT_FALSE(value->Func_Contains(Variant(int32_t(2))));
    // The search answers 0 here, not -1 as Root::Array::Func_Search does for a value it cannot
    // find. A 0 from this object therefore does not mean that the element is at the front.
    EXPECT_EQ(value->Func_Search(Variant(int32_t(2))), 0);

    QEN::StrongPtr<QEN::Abstract> clone = Root::ArrayValue::Func__Clone(value);
    ASSERT_TRUE(clone);
    // The clone must be an object of its own and not a second pointer to the same one.
    EXPECT_NE(clone.Ptr(), value.Ptr());
    // The cast gives null if the clone had another type, so it is asserted before the pointer is
    // dereferenced.
    const auto* typed = dynamic_cast<const Root::ArrayValue*>(clone.Ptr());
    ASSERT_TRUE(typed);
    // Two distinct objects compare equal here, unlike the Root::Array records above.
    EXPECT_TRUE(*typed == *value);
}

} // namespace
