// The variant's storage, copies, comparison, tests and conversions.
#include "VariantFixture.h"

#include "Base/Abstract.h"
#include "Base/InstanceMeta.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

using QEN::LogCapture;
using QEN::StrongPtr;
using Root::Enum_LogLevel;
using Root::MapStringVariant;
using Root::Variant;

namespace {

// These are bits of one flag word and can be combined: an array of strong pointers carries kArray
// | kPointer.
constexpr int32_t kPointer = int32_t(Root::Enum_APINodeFlags::E_pointer);
constexpr int32_t kWeak = int32_t(Root::Enum_APINodeFlags::E_weak);
constexpr int32_t kCPointer = int32_t(Root::Enum_APINodeFlags::E_cpointer);
constexpr int32_t kArray = int32_t(Root::Enum_APINodeFlags::E_array);

} // namespace

class TaggedVariant : public VariantTesting::Fixture { };

TEST_F(TaggedVariant, TypedConstructorsStoreTheirIntrinsicType)
{
    // For arrays the type names the element and the array itself shows only in the flags, so an
    // int array has type int with kArray. A dictionary is held through a raw pointer and therefore
    // carries kCPointer.
    const struct {
        const char* type;
        Variant value;
        int32_t flags;
    } cases[] = {
        { "String", Variant(String("x")), 0 },
        { "bool", Variant(true), 0 },
        { "byte", Variant(uint8_t(3)), 0 },
        { "short", Variant(int16_t(-3)), 0 },
        { "int", Variant(int32_t(3)), 0 },
        { "Long", Variant(int64_t(3)), 0 },
        { "float", Variant(1.5f), 0 },
        { "double", Variant(1.5), 0 },
        { "Abstract", Variant(StrongPtr<QEN::Abstract>()), kPointer },
        { "int", Variant(QEN::Array<int32_t> { 1, 2 }), kArray },
        { "String", Variant(QEN::Array<String> { "a" }), kArray },
        { "Abstract", Variant(QEN::Array<StrongPtr<QEN::Abstract>> {}), kArray | kPointer },
        { "Root.MapStringVariant", Variant(MapStringVariant()), kCPointer },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.value.Get_Type(), Find(c.type));
        EXPECT_EQ(c.value.Flags, c.flags);
        // Empty means having no type, not having no content: the null pointer and the array
        // without elements in this table both count as non-empty.
        EXPECT_FALSE(c.value.Get_IsEmpty());
    }
    EXPECT_TRUE(Variant().Get_IsEmpty());
}

TEST_F(TaggedVariant, MarkerVariantHoldsTheConstantNodeAndConvertsToNothing)
{
    // The marker's type is the node of the enum constant itself, not of the enum. It therefore
    // counts as non-empty, but has no number to give: reading one returns 0 and logs an error.
    Variant marker(Root::Enum_VariantType::E_Various);
    EXPECT_EQ(marker.Get_Type(), Find("Root.VariantType.Various"));
    EXPECT_TRUE(marker.Func_IsVariantType(1));
    EXPECT_FALSE(marker.Func_IsVariantType(0));
    EXPECT_FALSE(marker.Get_IsEmpty());
    LogCapture capture;
    EXPECT_EQ(marker.Get_Int(), 0);
    EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, "Cannot convert variant to numeric type."));
}

TEST_F(TaggedVariant, CopiedDictionaryIsIndependent)
{
    MapStringVariant map;
    map.Set("a", Variant(int32_t(1)));
    // Lives on the heap so that it can be destroyed midway, which shows whether the copy depends
    // on its storage.
    auto copy = std::make_unique<Variant>(map);
    Variant second = *copy;
    // Changes are made on a separate map and then stored back, so the first variant must still
    // report one entry while the second has two.
    MapStringVariant changed = second.Get_Dictionary();
    changed.Set("b", Variant(int32_t(2)));
    second.Set_Dictionary(changed);
    EXPECT_EQ(copy->Get_Dictionary().Get_Size(), 1);
    // If the two variants shared one block, the reads below would touch freed memory.
    copy.reset();
    EXPECT_EQ(second.Get_Dictionary().Get_Size(), 2);
    EXPECT_EQ(second.Get_Dictionary().Get("a").Get_Int(), 1);
}

TEST_F(TaggedVariant, CopiesShareStrongObjectsAndObserveWeakOnes)
{
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    Variant strong(object);
    // One reference belongs to the local pointer and one to the variant. The copy in the block
    // below adds a third, and leaving the block gives it back.
    EXPECT_EQ(object.UseCount(), 2);
    {
        Variant copy = strong;
        EXPECT_EQ(object.UseCount(), 3);
        EXPECT_EQ(copy.Get_Pointer(), object);
    }
    EXPECT_EQ(object.UseCount(), 2);
    Variant weak;
    weak.Set_Weak(object);
    Variant weakCopy = weak;
    // Neither the weak variant nor its copy adds to the count.
    EXPECT_EQ(object.UseCount(), 2);
    // Both strong holders must let go, the variant and the local pointer, before the object dies
    // and the weak copy reads as null.
    strong = Variant();
    object = nullptr;
    EXPECT_FALSE(weakCopy.Get_Pointer());
}

TEST_F(TaggedVariant, SelfAssignmentAndCopiesLeaveTypeURIBehind)
{
    Variant text("kept");
    // Assigning through a reference to the same object makes this a true self-assignment; code
    // that released the old text before copying would lose it.
    const Variant& alias = text;
    text = alias;
    EXPECT_EQ(text.Get_String(), "kept");
    // Set_Type also records the type's URI in the variant. A copy takes the type but leaves that
    // text blank.
    text.Set_Type(Find("String"));
    EXPECT_EQ(text.TypeURI, "String");
    Variant copy = text;
    EXPECT_TRUE(copy.TypeURI.empty());
}

TEST_F(TaggedVariant, GetTypeResolvesADeadTypeAgainFromItsURI)
{
    // A node created on its own has no parent, so there is no path from which a URI could be
    // built.
    QEN::StrongPtr<Root::APINode> replaced = Root::APINode::Func__New();
    Variant value(int32_t(5));
    value.Set_Type(replaced);
    EXPECT_TRUE(value.TypeURI.empty()) << "a node outside the tree has no URI";
    value.Set_Type(Find("Root.Thing"));
    // Drops the weak link but leaves TypeURI. Get_Type then finds the node through the URI and
    // stores it in Type again, which the check two lines below confirms.
    value.Type.reset();
    EXPECT_EQ(value.Get_Type(), Find("Root.Thing"));
    EXPECT_EQ(value.Type.lock(), Find("Root.Thing"));
    replaced = nullptr;
    Variant dead;
    {
        QEN::StrongPtr<Root::APINode> gone = Root::APINode::Func__New();
        dead.Set_Type(gone);
    }
    EXPECT_TRUE(dead.TypeURI.empty());
}

TEST_F(TaggedVariant, CopyOfAnUntypedRawPointerIsNullAndLogged)
{
    // A local variable, so the variant must not try to free the address. Without a type it has no
    // means to copy or release what the pointer refers to.
    int block = 0;
    Variant raw(static_cast<void*>(&block));
    LogCapture capture;
    // Copying needs the type to know how to duplicate the block, so the copy ends up null with an
    // error, while the source keeps its pointer.
    Variant copy = raw;
    EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, "Could not copy variant without type."));
    EXPECT_EQ(copy.GetCPointer(), nullptr);
    EXPECT_EQ(raw.GetCPointer(), &block);
    // Moves keep the pointer: the paused-run handle of a user call travels this way.
    Variant moved = std::move(raw);
    EXPECT_EQ(moved.GetCPointer(), &block);
}

TEST_F(TaggedVariant, StructureBlocksAreCopiedAndFreedThroughTheirType)
{
    // release() hands ownership to the variant, and the type Root.Pair given beside the pointer is
    // what makes copying, comparing and freeing the block possible.
    auto block = std::make_unique<VariantTesting::Pair>(VariantTesting::Pair { 1, 2 });
    Variant structure(static_cast<void*>(block.release()), Find("Root.Pair"));
    Variant copy = structure;
    auto* original = static_cast<VariantTesting::Pair*>(structure.GetCPointer());
    auto* copied = static_cast<VariantTesting::Pair*>(copy.GetCPointer());
    ASSERT_NE(copied, nullptr);
    // The copy has a block of its own. Writing 9 into it leaves the original at 1 and makes the
    // two unequal; putting 1 back makes them equal, so the content is compared and not the
    // address.
    EXPECT_NE(copied, original);
    copied->A = 9;
    EXPECT_EQ(original->A, 1);
    EXPECT_FALSE(copy == structure);
    copied->A = 1;
    EXPECT_TRUE(copy == structure);
}

// ---- Value members ----

TEST_F(TaggedVariant, ValueMembersNeverTouchTypeOrFlagsAndNeverScribble)
{
    // The Value setters write the stored value only. Type and flags stay as they were, unlike with
    // Set_Int and the other typed setters tested below.
    Variant number(int32_t(5));
    number.Set_ValueInt(3);
    EXPECT_EQ(number.Get_Int(), 3);
    EXPECT_EQ(number.Get_Type(), Find("int"));

    // An int written over a live text replaces it; the text is released, not reinterpreted.
    Variant text("a long text that lives on the heap, not in the small buffer");
    // After this the type still says String while the storage holds an int. Get_String follows the
    // type, finds no text and returns an empty string; Get_ValueInt reads the storage and returns
    // 7.
    text.Set_ValueInt(7);
    EXPECT_EQ(text.Get_Type(), Find("String"));
    EXPECT_EQ(text.Get_String(), "");
    EXPECT_EQ(text.Get_ValueInt(), 7);

    // Flags claiming an array over a scalar read as an empty array and release cleanly.
    Variant flagged(int32_t(4));
    // The flags now claim an array while the storage still holds the int 4. Reads must check the
    // storage as well: the size is 0, and the first added element starts a new array of size 1.
    flagged.Set_Flags(kArray);
    EXPECT_EQ(flagged.Size(), 0);
    flagged.Func__Add_Array(Variant(int32_t(1)));
    EXPECT_EQ(flagged.Size(), 1);
    EXPECT_EQ(flagged.ElementAt(0).Get_Int(), 1);
    EXPECT_EQ(flagged.Get_ValueString(), "");
    EXPECT_TRUE(flagged.Get_ValueArrayString().empty());
}

TEST_F(TaggedVariant, TypedSettersReplaceValueTypeAndFlags)
{
    // Starts as text, so Set_Int has to replace the type along with the value.
    Variant value("text");
    value.Set_Int(5);
    EXPECT_EQ(value.Get_Type(), Find("int"));
    EXPECT_EQ(value.Get_Int(), 5);
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    // The override type is what the object reports as its class, and Set_Pointer takes the
    // variant's type from there: Root.Thing instead of Abstract.
    object->mMeta = std::make_unique<QEN::InstanceMeta>();
    object->mMeta->SetOverrideType(Find("Root.Thing"));
    value.Set_Pointer(object);
    EXPECT_EQ(value.Get_Type(), Find("Root.Thing"));
    EXPECT_EQ(value.Flags, kPointer);
    // With no object to ask, the type falls back to Abstract. An expired weak pointer, set further
    // below, does the same.
    value.Set_Pointer(nullptr);
    EXPECT_EQ(value.Get_Type(), Find("Abstract"));
    // Declared outside the block so that it outlives the object it observes.
    QEN::WeakPtr<QEN::Abstract> gone;
    {
        StrongPtr<QEN::Abstract> temporary = QEN::NewPtr<QEN::Abstract>();
        gone = temporary;
    }
    value.Set_Weak(gone);
    EXPECT_EQ(value.Get_Type(), Find("Abstract"));
    EXPECT_EQ(value.Flags, kWeak);
    Variant before(int32_t(1));
    // Set_Variant has no effect on a variant of type int: the text is dropped and the 1 stays.
    before.Set_Variant(Variant("ignored"));
    EXPECT_EQ(before.Get_Int(), 1);
}

// ---- Comparison ----

TEST_F(TaggedVariant, EqualityFollowsTheTypeRules)
{
    StrongPtr<QEN::Abstract> a = QEN::NewPtr<QEN::Abstract>();
    StrongPtr<QEN::Abstract> b = QEN::NewPtr<QEN::Abstract>();
    // A weak variant is made through its setter, since the constructor from a strong pointer gives
    // a strong one.
    Variant weakA;
    weakA.Set_Weak(a);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Scalars of different kinds are converted before comparing, so int 5 equals the text "5". An
    // empty variant equals another empty one but not int 0. Pointers compare by the object they
    // refer to, whether held weakly or strongly, and NaN is unequal to itself, also inside an
    // array.
    const struct {
        const char* name;
        Variant left;
        Variant right;
        bool equal;
    } cases[] = {
        { "two empty", Variant(), Variant(), true },
        { "empty and int 0", Variant(), Variant(int32_t(0)), false },
        { "int 5 and text 5", Variant(int32_t(5)), Variant("5"), true },
        { "int 5 and Long 5", Variant(int32_t(5)), Variant(int64_t(5)), true },
        { "float and double 0.5", Variant(0.5f), Variant(0.5), true },
        { "bool true and int 1", Variant(true), Variant(int32_t(1)), true },
        { "float 1.5 and text 1.5", Variant(1.5f), Variant("1.5"), true },
        { "NaN and NaN", Variant(nan), Variant(nan), false },
        { "weak and strong to one object", weakA, Variant(a), true },
        { "weak and strong to two objects", weakA, Variant(b), false },
        { "strong to two objects", Variant(a), Variant(b), false },
        { "texts differ", Variant("a"), Variant("b"), false },
        { "int arrays", Variant(QEN::Array<int32_t> { 1, 2 }), Variant(QEN::Array<int32_t> { 1, 2 }), true },
        { "int arrays differ", Variant(QEN::Array<int32_t> { 1, 2 }), Variant(QEN::Array<int32_t> { 1, 3 }), false },
        { "float arrays with NaN", Variant(QEN::Array<float> { NAN }), Variant(QEN::Array<float> { NAN }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(c.left == c.right, c.equal);
        // Inequality must be the exact opposite in all rows, including NaN, where == gives false
        // and != gives true.
        EXPECT_EQ(c.left != c.right, !c.equal);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(TaggedVariant, SameValueIsEqualityWithoutConversions)
{
    StrongPtr<QEN::Abstract> a = QEN::NewPtr<QEN::Abstract>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Here the types must match as well, so int 5 and Long 5 differ although == accepts them, and
    // two empty variants are not the same. The NaN and signed zero rows rule out comparing raw
    // bytes: equal NaN bits must give false, while -0.0 and 0.0 must give true.
    const struct {
        const char* name;
        Variant left;
        Variant right;
        bool same;
    } cases[] = {
        { "two empty", Variant(), Variant(), false },
        { "bools", Variant(true), Variant(true), true },
        { "bools differ", Variant(true), Variant(false), false },
        { "int 5 and Long 5", Variant(int32_t(5)), Variant(int64_t(5)), false },
        { "int 5 and text 5", Variant(int32_t(5)), Variant("5"), false },
        { "floats", Variant(0.25f), Variant(0.25f), true },
        { "floats differ", Variant(0.25f), Variant(0.5f), false },
        { "texts", Variant("a"), Variant("a"), true },
        { "texts differ", Variant("a"), Variant("b"), false },
        { "float arrays", Variant(QEN::Array<float> { 1, 1, 1, 1 }), Variant(QEN::Array<float> { 1, 1, 1, 1 }), true },
        { "float arrays differ", Variant(QEN::Array<float> { 1, 1, 1, 1 }), Variant(QEN::Array<float> { 1, 1, 0, 1 }),
            false },
        { "float arrays of two lengths", Variant(QEN::Array<float> { 1, 1, 1 }),
            Variant(QEN::Array<float> { 1, 1, 1, 1 }), false },
        { "float and double arrays", Variant(QEN::Array<float> { 1 }), Variant(QEN::Array<double> { 1 }), false },
        { "empty float arrays", Variant(QEN::Array<float> {}), Variant(QEN::Array<float> {}), true },
        { "float arrays with a NaN", Variant(QEN::Array<float> { 1, nan }), Variant(QEN::Array<float> { 1, nan }),
            false },
        { "float arrays with zeros of two signs", Variant(QEN::Array<float> { -0.0f, 1 }),
            Variant(QEN::Array<float> { 0.0f, 1 }), true },
        { "float arrays differ last", Variant(QEN::Array<float> { 1, 2, 3 }), Variant(QEN::Array<float> { 1, 2, 4 }),
            false },
        { "one object", Variant(a), Variant(a), true },
        { "an object and nothing", Variant(a), Variant(StrongPtr<QEN::Abstract>()), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(c.left.IsSameValue(c.right), c.same);
        // The result may not depend on which side asks, which matters most for arrays of different
        // lengths.
        EXPECT_EQ(c.right.IsSameValue(c.left), c.same);
        // The implication runs one way: the same value is also equal, but equal values such as int
        // 5 and Long 5 need not be the same.
        if (c.same)
            EXPECT_TRUE(c.left == c.right);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(TaggedVariant, AssignmentBetweenPlainKindsTakesValueTypeAndFlags)
{
    // A plain variant is overwritten in place: every pair of kinds, each way.
    StrongPtr<QEN::Abstract> a = QEN::NewPtr<QEN::Abstract>();
    Variant weak;
    weak.Set_Weak(a);
    // Eleven values give 121 pairs, so text, arrays and pointers are each overwritten by plain
    // numbers and the other way round.
    const Variant values[] = { Variant(), Variant(true), Variant(int32_t(-7)), Variant(int64_t(1) << 40), Variant(2.5f),
        Variant(0.125), Variant("text"), Variant(QEN::Array<float> { 1, 2, 3, 4 }),
        Variant(QEN::Array<String> { "x", "y" }), weak, Variant(a) };
    const size_t count = std::size(values);
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            SCOPED_TRACE(std::to_string(i) + " into " + std::to_string(j));
            const Variant& from = values[i];
            // A fresh copy for each pair keeps the table unchanged. It also means that the pairs
            // with i equal to j assign between two separate variants and are no self-assignment.
            Variant target = values[j];
            target = from;
            // Type and flags are checked directly because equality alone would accept a converted
            // value. For the empty variant both sides lock to null.
            EXPECT_EQ(target.Type.lock(), from.Type.lock());
            EXPECT_EQ(target.Flags, from.Flags);
            EXPECT_TRUE(target == from);
        }
    }
    // The local pointer and the strong table entry make two. An assignment that forgot to release
    // its old object would leave the count higher, and one that released too often would leave it
    // lower.
    EXPECT_EQ(a.UseCount(), 2) << "the one strong copy in the table";
}

TEST_F(TaggedVariant, ArraysOfDifferentTypesAreUnequalWithAMessage)
{
    LogCapture capture;
    // Scalars of different numeric types are converted, arrays are not: 1 in an int array and 1.0
    // in a float array are unequal, and the error names both element types.
    EXPECT_FALSE(Variant(QEN::Array<int32_t> { 1 }) == Variant(QEN::Array<float> { 1.0f }));
    EXPECT_TRUE(
        LoggedOnly(capture, Enum_LogLevel::E_Error, "Cannot compare variant arrays of different types: int, float"));
}

TEST_F(TaggedVariant, ObjectEqualComparesObjectsByTheirTypeEquality)
{
    QEN::StrongPtr<Root::APINode> thing = Find("Root.Thing");
    // The function accepts whatever pair it is given, so a false result below cannot come from it.
    thing->Set_EqualFunction([](const void*, const void*) { return true; });
    // Builds a new object per call, each reporting Root.Thing as its type, so that the equality
    // function set above applies to it.
    auto make = [&] {
        StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
        object->mMeta->SetOverrideType(thing);
        return object;
    };
    Variant first(make());
    Variant second(make());
    // The operator compares which object is held and finds two different ones. Func_ObjectEqual
    // asks the type's equality function instead, which says yes.
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first.Func_ObjectEqual(second));
    // A null on one side decides the result before the equality function can, since that function
    // would have returned true.
    EXPECT_FALSE(first.Func_ObjectEqual(Variant(StrongPtr<QEN::Abstract>())));
}

TEST_F(TaggedVariant, AVariantWhoseTypeDiedIsEmptyAndConvertsSilently)
{
    Variant value;
    {
        QEN::StrongPtr<Root::APINode> temporary = Root::APINode::Func__New();
        value = Variant(int32_t(5));
        // Writes the weak link directly instead of calling Set_Type, so no URI is recorded from
        // which the type could be found again. The node dies at the end of the block while the
        // stored 5 remains.
        value.Type = temporary;
    }
    LogCapture capture;
    EXPECT_TRUE(value.Get_IsEmpty());
    // Without a living type the stored 5 is out of reach: the variant converts like an empty one,
    // giving 0 and an empty text without a message.
    EXPECT_EQ(value.Get_Int(), 0);
    EXPECT_EQ(value.Get_String(), "");
    EXPECT_TRUE(value == Variant());
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

// ---- Tests and conversions ----

TEST_F(TaggedVariant, TypeTests)
{
    // A text is numeric when all of it reads as a number, so "1e3" passes and "12abc" does not.
    // The empty text passes too.
    EXPECT_TRUE(Variant("1e3").Get_IsNumeric());
    EXPECT_FALSE(Variant("12abc").Get_IsNumeric());
    EXPECT_TRUE(Variant("").Get_IsNumeric());
    // Get_IsString tells whether the value can be given as text, not whether it is stored as text.
    // Empty variants, numbers and object pointers therefore pass, and dictionaries do not.
    EXPECT_TRUE(Variant().Get_IsString());
    EXPECT_TRUE(Variant(int32_t(1)).Get_IsString());
    EXPECT_TRUE(Variant(StrongPtr<QEN::Abstract>()).Get_IsString());
    EXPECT_FALSE(Variant(MapStringVariant()).Get_IsString());
    EXPECT_TRUE(Variant(MapStringVariant()).Get_IsDictionary());
    EXPECT_TRUE(Variant(QEN::Array<int32_t> {}).Get_IsArray());
    EXPECT_TRUE(Variant(StrongPtr<QEN::Abstract>()).Get_IsPointer());
}

TEST_F(TaggedVariant, NumericConversionsFollowTheTable)
{
    // Narrowing keeps the low bits: 300 - 256 = 44 as a byte, 70000 - 65536 = 4464 as a short, and
    // 2^32 + 1 becomes 1 as an int. Doubles are cut toward zero, so -2.7 gives -2. Text is read as
    // a number even for bool, which makes "true" false and "1" true. Get_Int accepts the leading
    // digits of "12abc", while Get_SafeInt rejects the whole text and gives 0.
    const struct {
        const char* name;
        Variant value;
        // Returning double lets one table hold getters of different types; the integers used here
        // are small enough for a double to hold exactly.
        std::function<double(const Variant&)> read;
        double expected;
    } cases[] = {
        { "int of spaced 42x", Variant(" 42x"), [](const Variant& v) { return v.Get_Int(); }, 42 },
        { "int of x", Variant("x"), [](const Variant& v) { return v.Get_Int(); }, 0 },
        { "int of double -2.7", Variant(-2.7), [](const Variant& v) { return v.Get_Int(); }, -2 },
        { "int of Long 2^32+1", Variant(int64_t(4294967297)), [](const Variant& v) { return v.Get_Int(); }, 1 },
        { "bool of text true", Variant("true"), [](const Variant& v) { return v.Get_Bool(); }, 0 },
        { "bool of text 1", Variant("1"), [](const Variant& v) { return v.Get_Bool(); }, 1 },
        { "bool of NaN", Variant(std::nan("")), [](const Variant& v) { return v.Get_Bool(); }, 1 },
        { "byte of int 300", Variant(int32_t(300)), [](const Variant& v) { return v.Get_Byte(); }, 44 },
        { "short of int 70000", Variant(int32_t(70000)), [](const Variant& v) { return v.Get_Short(); }, 4464 },
        { "short of byte 255", Variant(uint8_t(255)), [](const Variant& v) { return v.Get_Short(); }, 255 },
        { "Long of short -2", Variant(int16_t(-2)), [](const Variant& v) { return double(v.Get_Long()); }, -2 },
        { "float of double 0.1", Variant(0.1), [](const Variant& v) { return v.Get_Float(); }, double(0.1f) },
        { "double of text 2.5e1", Variant("2.5e1"), [](const Variant& v) { return v.Get_Double(); }, 25 },
        { "SafeInt of 12abc", Variant("12abc"), [](const Variant& v) { return v.Get_SafeInt(); }, 0 },
        { "Int of 12abc", Variant("12abc"), [](const Variant& v) { return v.Get_Int(); }, 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        // An exact comparison works for the float row because its expected value is the float 0.1f
        // widened to double, not the double 0.1.
        EXPECT_EQ(c.read(c.value), c.expected);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(TaggedVariant, TextConversions)
{
    // Held as the base class, so the variant is built from a plain object pointer and must find
    // out by itself that the object is a node with a path to print.
    StrongPtr<QEN::Abstract> node = Find("Root.Thing");
    // Numbers print in their shortest plain form: 2.0 loses its fraction, 0.1f shows no float
    // rounding digits, and 1e20 is written out without an exponent. Null pointers and empty
    // variants give an empty text.
    const struct {
        const char* name;
        Variant value;
        const char* expected;
    } cases[] = {
        { "double 2.0", Variant(2.0), "2" },
        { "int -7", Variant(int32_t(-7)), "-7" },
        { "float 0.1", Variant(0.1f), "0.1" },
        { "double 1e20", Variant(1e20), "100000000000000000000" },
        { "bool true", Variant(true), "1" },
        { "byte 200", Variant(uint8_t(200)), "200" },
        { "pointer to a node", Variant(node), "Root.Thing" },
        { "null pointer", Variant(StrongPtr<QEN::Abstract>()), "" },
        { "empty", Variant(), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(c.value.Get_String(), c.expected);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(TaggedVariant, ImpossibleConversionsLogByLaunchMode)
{
    // Captured by reference in the pointer row, so it has to outlive the loops that call the
    // lambdas.
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    // The conversions are stored as functions and not run while the table is built, because each
    // must run once per launch mode with its own log capture in place.
    const struct {
        const char* name;
        std::function<void()> convert;
        Enum_LogLevel clientLevel;
        const char* message;
    } cases[] = {
        { "array to numeric", [] { Variant(QEN::Array<int32_t> {}).Get_Int(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant array to numeric type." },
        { "pointer to numeric", [&] { Variant(object).Get_Int(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant to numeric type." },
        { "array to string", [] { Variant(QEN::Array<int32_t> {}).Get_String(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant array to string." },
        { "dictionary to string", [] { Variant(MapStringVariant()).Get_String(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant to string type." },
        { "int to pointer", [] { Variant(int32_t(4)).Get_Pointer(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant numeric type to pointer: 4" },
        { "text to pointer", [] { Variant("x").Get_Pointer(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant string type to pointer: x" },
        { "array to pointer", [] { Variant(QEN::Array<int32_t> {}).Get_Pointer(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant array to pointer." },
        { "int to dictionary", [] { Variant(int32_t(1)).Get_Dictionary(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant to dictionary." },
        { "array to dictionary", [] { Variant(QEN::Array<int32_t> {}).Get_Dictionary(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant array to dictionary." },
        { "int to variant", [] { Variant(int32_t(1)).Get_Variant(); }, Enum_LogLevel::E_Error,
            "Cannot convert variant to variant." },
    };
    // The Process mode logs like the client; in the Server mode the same messages drop to Verbose.
    const struct {
        Root::Enum_SystemLaunchMode mode;
        bool client;
    } modes[] = { { Root::Enum_SystemLaunchMode::E_Client, true }, { Root::Enum_SystemLaunchMode::E_Server, false },
        { Root::Enum_SystemLaunchMode::E_Process, true } };
    for (const auto& mode : modes) {
        // The mode is static state read at the time of the conversion, so it must be set before
        // the rows run.
        Root::SystemInfo::LaunchMode = mode.mode;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode.client ? " (client)" : " (server)"));
            LogCapture capture;
            c.convert();
            EXPECT_TRUE(LoggedOnly(capture, mode.client ? c.clientLevel : Enum_LogLevel::E_Verbose, c.message));
        }
    }
}

TEST_F(TaggedVariant, RawPointerConversionsLogAtError)
{
    // The Server mode lowers the conversion messages of the previous test to Verbose. Choosing it
    // here shows that raw pointer conversions stay at Error regardless.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    const struct {
        Variant value;
        const char* message;
    } cases[] = {
        { Variant(QEN::Array<int32_t> {}), "Cannot convert variant array to void pointer." },
        { Variant(int32_t(1)), "Cannot convert variant numeric type to void pointer." },
        { Variant("x"), "Cannot convert variant string type to void pointer." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture capture;
        EXPECT_EQ(c.value.GetCPointer(), nullptr);
        EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, c.message));
    }
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    // Object pointers do convert: the result is the address of the held object.
    EXPECT_EQ(Variant(object).GetCPointer(), object.Ptr());
    LogCapture capture;
    // An empty text stands for no object and gives null silently, whereas "x" logs an error in the
    // test above.
    EXPECT_EQ(Variant("").Get_Pointer(), nullptr);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(TaggedVariant, VariantReferencesAreFollowed)
{
    // The inner variant is handed over as a raw block of type Root.Variant, and the outer one
    // takes ownership of it through that type.
    auto inner = std::make_unique<Variant>(int32_t(42));
    Variant reference(static_cast<void*>(inner.release()), Find("Root.Variant"));
    EXPECT_TRUE(reference.Get_IsVariant());
    // The getters pass through the outer variant to the inner one, so number, text and the numeric
    // test all answer for the 42 inside.
    EXPECT_EQ(reference.Get_Int(), 42);
    EXPECT_EQ(reference.Get_String(), "42");
    EXPECT_TRUE(reference.Get_IsNumeric());
    EXPECT_EQ(reference.Get_Variant().Get_Int(), 42);
    Variant copy = reference;
    // The copy has an inner variant of its own at another address, so the equality below has to
    // come from the contents.
    EXPECT_NE(copy.GetCPointer(), reference.GetCPointer());
    EXPECT_TRUE(copy == reference);
}

TEST_F(TaggedVariant, SafeStringNamesArraysAndPlainObjects)
{
    // An object that is no node has no path to print, so its text falls back to its type name in
    // angle brackets.
    StrongPtr<QEN::Abstract> plain = QEN::NewPtr<QEN::Abstract>();
    plain->mMeta = std::make_unique<QEN::InstanceMeta>();
    plain->mMeta->SetOverrideType(Find("Root.Thing"));
    EXPECT_EQ(Variant(QEN::Array<int32_t> { 1, 2, 3 }).Get_SafeString(), "<array(3)>");
    EXPECT_EQ(Variant(plain).Get_SafeString(), "<Root.Thing>");
    // A node still prints its own path, without brackets, as Get_String does.
    EXPECT_EQ(Variant(StrongPtr<QEN::Abstract>(Find("Root.Thing"))).Get_SafeString(), "Root.Thing");
    LogCapture capture;
    // Get_Int on an object pointer logs an error; the safe getter returns 0 quietly. The safe
    // array and dictionary getters likewise give empty containers for an int.
    EXPECT_EQ(Variant(plain).Get_SafeInt(), 0);
    EXPECT_TRUE(Variant(int32_t(1)).Get_SafeArray().empty());
    EXPECT_EQ(Variant(int32_t(1)).Get_SafeDictionary().Get_Size(), 0);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(TaggedVariant, CloneCopiesObjectsButNotTheirType)
{
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    // The type is passed explicitly, so the later check shows that the clone keeps this type and
    // does not work out a new one from the object.
    Variant original(object, Find("Root.Thing"));
    Variant clone = original.Func_Clone();
    // The object is duplicated, but the type is still the very same node. As pointers compare by
    // identity, the clone and the original are unequal.
    EXPECT_NE(clone.Get_Pointer(), object);
    ASSERT_TRUE(clone.Get_Pointer());
    EXPECT_EQ(clone.Get_Type(), Find("Root.Thing"));
    EXPECT_FALSE(clone == original);
    // The null element checks that cloning goes element by element: the first object is replaced
    // by a duplicate, the null stays null, and the size remains 2.
    Variant array(QEN::Array<StrongPtr<QEN::Abstract>> { object, nullptr });
    Variant clonedArray = array.Func_Clone();
    ASSERT_EQ(clonedArray.Size(), 2);
    EXPECT_NE(clonedArray.ElementAt(0).Get_Pointer(), object);
    EXPECT_FALSE(clonedArray.ElementAt(1).Get_Pointer());
}
