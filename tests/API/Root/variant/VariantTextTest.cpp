// Variant construction from constant text: every form, the messages of bad forms and the error flag.
#include "VariantFixture.h"

#include "API/Root/variant/StreamVariants.h"

using QEN::LogCapture;
using Root::Enum_LogLevel;
using Root::Variant;

namespace {

constexpr int32_t kArrayFlag = int32_t(Root::Enum_APINodeFlags::E_array);
constexpr int32_t kWeakFlag = int32_t(Root::Enum_APINodeFlags::E_weak);
constexpr int32_t kPointerFlag = int32_t(Root::Enum_APINodeFlags::E_pointer);

// The elements' texts joined by "|", for one comparison per case.
String Joined(const Variant& value)
{
    if (!value.Get_IsArray())
        return value.Get_String();
    String text;
    for (const Variant& element : value.Get_Array())
        text += (text.empty() ? "" : "|") + element.Get_String();
    return "{" + text + "}";
}

// The generated constructor of Root.Pair: reads two ints from the stream.
void PairCaller(Root::Stream& parameters, void*, void* result)
{
    auto pair = std::make_unique<VariantTesting::Pair>();
    pair->A = parameters.Func_ReadInt();
    pair->B = parameters.Func_ReadInt();
    *static_cast<void**>(result) = pair.release();
}

} // namespace

class VariantText : public VariantTesting::Fixture { };

TEST_F(VariantText, ScalarTextAndEnumForms)
{
    const struct {
        const char* text;
        const char* type;
        int32_t flags;
        const char* expected;
        const char* resultType;
    } cases[] = {
        { "12abc", "int", 0, "12", "int" },
        { "abc", "int", 0, "0", "int" },
        { "", "int", 0, "0", "int" },
        { "99999999999", "int", 0, "2147483647", "int" },
        { "-1", "byte", 0, "255", "byte" },
        { "300", "byte", 0, "44", "byte" },
        { "70000", "short", 0, "4464", "short" },
        { "-9223372036854775809", "Long", 0, "-9223372036854775808", "Long" },
        { "2.5", "float", 0, "2.5", "float" },
        { " 1e2", "double", 0, "100", "double" },
        { "", "bool", 0, "0", "bool" },
        { "false", "bool", 0, "0", "bool" },
        { "0", "bool", 0, "0", "bool" },
        { "FALSE", "bool", 0, "1", "bool" },
        { "no", "bool", 0, "1", "bool" },
        { " false", "bool", 0, "1", "bool" },
        { "\"quoted\"", "String", 0, "quoted", "String" },
        { "\"open", "String", 0, "\"open", "String" },
        { "\"\"", "String", 0, "", "String" },
        { "plain", "LocalizedString", 0, "plain", "String" },
        { "Root.Fill.Hatched", "Root.Fill", 0, "2", "int" },
        { "{1, 2, 3}", "int", kArrayFlag, "{1|2|3}", "int" },
        { "", "int", kArrayFlag, "{}", "int" },
        { "{}", "int", kArrayFlag, "{0}", "int" },
        { "1,2", "int", kArrayFlag, "{1|2}", "int" },
        { "{false, false}", "bool", kArrayFlag, "{0|1}", "bool" },
        { "{\"a,b\", c}", "String", kArrayFlag, "{a,b| c}", "String" },
        { "{Root.Fill.Solid,2}", "Root.Fill", kArrayFlag, "{1|2}", "int" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " from " + c.text);
        Variant::ConstructionError = true;
        LogCapture capture;
        Variant value(c.text, Find(c.type), c.flags);
        EXPECT_FALSE(Variant::ConstructionError);
        EXPECT_EQ(Joined(value), c.expected);
        EXPECT_EQ(value.Get_Type(), Find(c.resultType));
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(VariantText, BadFormsLeaveTheVariantEmptyAndSetTheFlag)
{
    const struct {
        const char* text;
        const char* type;
        int32_t flags;
        const char* message;
    } cases[] = {
        { "Root.Fill.Striped", "Root.Fill", 0,
            "Could not construct variant enum/flags 'Root.Fill' from: Root.Fill.Striped" },
        { "thing", "Root.Thing", kWeakFlag, "Could not construct variant weak pointer from: thing" },
        { "thing", "Root.Thing", kPointerFlag, "Could not construct variant strong pointer from: thing" },
        { "x", "Root.Thing", 0, "Could not construct variant for raw type: Root.Thing" },
        { "{x}", "Root.Thing", kArrayFlag, "Could not construct variant array from type: Root.Thing" },
    };
    const struct {
        Root::Enum_SystemLaunchMode mode;
        Enum_LogLevel level;
    } modes[] = { { Root::Enum_SystemLaunchMode::E_Client, Enum_LogLevel::E_Warning },
        { Root::Enum_SystemLaunchMode::E_Slave, Enum_LogLevel::E_Verbose } };
    for (const auto& mode : modes) {
        Root::SystemInfo::LaunchMode = mode.mode;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            LogCapture capture;
            Variant value(c.text, Find(c.type), c.flags);
            EXPECT_TRUE(Variant::ConstructionError);
            EXPECT_TRUE(value.Get_IsEmpty());
            EXPECT_TRUE(LoggedOnly(capture, mode.level, c.message));
        }
    }
}

TEST_F(VariantText, NullAndUnresolvedTypesFailSilently)
{
    LogCapture capture;
    Variant none("1", nullptr, 0);
    EXPECT_TRUE(Variant::ConstructionError);
    Variant("1", Find("int"), 0);
    EXPECT_FALSE(Variant::ConstructionError);
    Variant unresolved("1", Root::APINode::Func_FindURI("Nowhere.Type"), 0);
    EXPECT_TRUE(Variant::ConstructionError);
    EXPECT_TRUE(unresolved.Get_IsEmpty());
    Variant weakNull("null", Find("Root.Thing"), kWeakFlag);
    EXPECT_FALSE(Variant::ConstructionError);
    EXPECT_EQ(weakNull.Get_Type(), Find("Root.Thing"));
    EXPECT_EQ(weakNull.Flags, kWeakFlag);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(VariantText, ArrayOfVariantsIsRefusedWithoutTheFlag)
{
    LogCapture capture;
    Variant value("{1}", Find("Root.Variant"), kArrayFlag);
    EXPECT_FALSE(Variant::ConstructionError);
    EXPECT_TRUE(value.Get_IsEmpty());
    EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, "Variant arrays not supported yet!"));
}

TEST_F(VariantText, StructuresAreBuiltThroughTheirGeneratedConstructors)
{
    QEN::StrongPtr<Root::APINode> pairType = Find("Root.Pair");
    QEN::StrongPtr<Root::APINode> constructor = pairType->Func_GetDefaultConstructor(2);
    ASSERT_TRUE(constructor);
    QEN::StrongPtr<Root::APINode> generated = Root::APINode::Func__New();
    generated->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    generated->ScripterCaller = &PairCaller;
    constructor->GeneratedFunctions.at(0) = generated;
    pairType->GeneratedFunctions.at(0) = generated;

    const struct {
        const char* text;
        int32_t a;
        int32_t b;
    } cases[] = { { "{1, 2}", 1, 2 }, { "", 7, 8 }, { "{5}", 5, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Variant value(c.text, pairType, 0);
        EXPECT_FALSE(Variant::ConstructionError);
        auto* pair = static_cast<VariantTesting::Pair*>(value.GetCPointer());
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->A, c.a);
        EXPECT_EQ(pair->B, c.b);
    }
    // Items keep their spaces, so the nested lists follow their commas directly.
    Variant array("{{1, 2},{3, 4}}", pairType, kArrayFlag);
    ASSERT_EQ(array.Size(), 2);
    EXPECT_EQ(static_cast<VariantTesting::Pair*>(array.ElementAt(1).GetCPointer())->B, 4);
}

TEST_F(VariantText, StructureWithoutGeneratedConstructorFails)
{
    LogCapture capture;
    Variant value("", Find("Root.Pair"), 0);
    EXPECT_TRUE(Variant::ConstructionError);
    EXPECT_TRUE(value.Get_IsEmpty());
    EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Warning, "Constructor has not been generated: Root.Pair"));
    capture.Clear();
    // The empty item fails; "x" finds the two-argument constructor without a generated node: a default value.
    Variant array("{,x}", Find("Root.Pair"), kArrayFlag);
    EXPECT_TRUE(Variant::ConstructionError);
    ASSERT_EQ(array.Size(), 1);
    EXPECT_EQ(static_cast<VariantTesting::Pair*>(array.ElementAt(0).GetCPointer())->A, 0);
    EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Warning, "Constructor has not been generated: Root.Pair"));
}
