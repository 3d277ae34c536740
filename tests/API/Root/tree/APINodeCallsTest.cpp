// Calls of function nodes through a parameter stream, constants, constructor choice and instance creation.
#include "APINodeTestTree.h"

#include "API/Root/script/Script.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/InstanceMeta.h"

using Root::Enum_APINodeType;
using NodePtr = QEN::StrongPtr<Root::APINode>;

namespace {

// A memory stream that also hands out queued variants, as the variant stream does.
class VariantQueue : public Root::StreamMemory {
public:
    // Reading past the last queued item yields an empty variant and still advances both counters,
    // so a surplus read shows up in `reads` instead of failing. The cast is unchecked, so the
    // caller must pass a real Root::Variant.
    void Func_ReadVariant(QEN::VariantValue& value) override
    {
        static_cast<Root::Variant&>(value) = m_next < items.size() ? items[m_next] : Root::Variant();
        ++m_next;
        ++reads;
    }
    // One number serves as the byte position of the base stream and as the item index of the
    // queue. Zero rewinds both; any other value means an item here, so 3 stands just behind three
    // queued items.
    void Set_Seek(int64_t position) override
    {
        StreamMemory::Set_Seek(position);
        m_next = static_cast<size_t>(position);
    }

    QEN::Array<Root::Variant> items;
    // Counts reads over the stream's whole life; a seek does not reset it.
    int32_t reads = 0;

private:
    size_t m_next = 0;
};

// A native caller: reads two ints and answers whether their sum is positive.
void SumIsPositive(Root::Stream& parameters, void* self, void* result)
{
    const int32_t a = parameters.Func_ReadInt();
    const int32_t b = parameters.Func_ReadInt();
    // The result slot may be null, in which case the sum is dropped. Otherwise it must point to
    // storage for a bool, which is why the tests reach this caller through Func_CallBool.
    if (result)
        *static_cast<bool*>(result) = a + b > 0;
}

// Only compared with null by the tests, because the run belongs to the caller and may be gone once
// the call returns. What a test wants to inspect afterwards is copied out, as g_locals is.
Root::APINode::UserFunctionRun* g_lastRun = nullptr;
QEN::Array<std::pair<String, Root::Variant>> g_locals;
Root::Variant g_return;
bool g_pause = false;

void FakeEngine(Root::APINode::UserFunctionRun& run)
{
    g_lastRun = &run;
    g_locals = run.locals;
    run.result = g_return;
    // Setting g_pause is not enough to pause: the calling operation must also have asked to keep
    // the context. The address of g_pause then serves as a context that a test can recognise by
    // comparing pointers.
    run.paused = g_pause && run.keepPausedContext;
    run.pausedContext = run.paused ? &g_pause : nullptr;
}

class Calls : public APINode {
protected:
    void SetUp() override
    {
        APINode::SetUp();
        // The runner is a static shared by all nodes, so the earlier one is kept here and put back
        // in TearDown. Without that, later tests in the same process would still run the fake.
        m_previousRunner = Root::APINode::sUserFunctionRunner;
        Root::APINode::sUserFunctionRunner = &FakeEngine;
        // These globals outlive a test, so each one starts from a known state: no run seen, no
        // locals, an empty return value and no pause.
        g_lastRun = nullptr;
        g_locals.clear();
        g_return = Root::Variant();
        g_pause = false;
        m_function = NewNode(Enum_APINodeType::E_function, "Mix");
        for (const char* name : { "First", "Second", "Third" })
            m_function->AddChild(NewNode(Enum_APINodeType::E_arg, name));
        m_function->Set_Script(Root::Script::Func__New());
        // The text is never executed, since FakeEngine answers instead, but it must not be empty:
        // a script without code does not reach the runner.
        m_function->Get_Script()->Code = "return First";
        for (int value : { 7, 8, 9 })
            m_parameters.items.push_back(Root::Variant::FromInt(value));
    }
    void TearDown() override
    {
        Root::APINode::sUserFunctionRunner = m_previousRunner;
        APINode::TearDown();
    }

    Root::APINode::UserFunctionRunner m_previousRunner = nullptr;
    NodePtr m_function;
    VariantQueue m_parameters;
};

} // namespace

TEST_F(Calls, NativeCallerReadsFromTheRewoundStream)
{
    NodePtr function = NewNode(Enum_APINodeType::E_function, "Sum");
    function->ScripterCaller = &SumIsPositive;
    Root::StreamMemory parameters;
    parameters.Func_WriteInt(5);
    parameters.Func_WriteInt(-2);
    // The two writes leave the position at 8, behind the data. The call has to rewind before the
    // caller can read 5 and -2, whose sum 3 is positive; the two four-byte reads then end at 8
    // again.
    EXPECT_TRUE(function->Func_CallBool(parameters, nullptr));
    EXPECT_EQ(parameters.Get_Seek(), 8);
    Root::StreamMemory negative;
    negative.Func_WriteInt(-5);
    negative.Func_WriteInt(2);
    EXPECT_FALSE(function->Func_CallBool(negative, nullptr));
}

TEST_F(Calls, UnresolvedNodeCallsNothingAndLeavesTheStream)
{
    NodePtr placeholder = Root::APINode::Func_FindURI("Missing.Function");
    // The placeholder gets a working caller on purpose, so that the false result comes from the
    // node being unresolved and not from having nothing to call.
    placeholder->ScripterCaller = &SumIsPositive;
    Root::StreamMemory parameters;
    parameters.Func_WriteInt(5);
    EXPECT_FALSE(placeholder->Func_CallBool(parameters, nullptr));
    // Still 4, the position after the single write: the call neither rewound the stream nor read
    // from it. The other operations likewise answer with their own empty value.
    EXPECT_EQ(parameters.Get_Seek(), 4);
    EXPECT_TRUE(placeholder->Func_CallArrayString(parameters, nullptr).empty());
    EXPECT_EQ(placeholder->CallPointer(parameters, nullptr), nullptr);
}

TEST_F(Calls, UserFunctionGetsOneLocalPerArgumentChild)
{
    // Starts behind the three queued items, so the locals can only receive 7, 8 and 9 if the call
    // rewinds first. Without a rewind, each would be an empty variant.
    m_parameters.Set_Seek(3);
    g_return = Root::Variant::FromBool(true);
    EXPECT_TRUE(m_function->Func_CallBool(m_parameters, nullptr));
    EXPECT_EQ(m_parameters.reads, 3);
    ASSERT_EQ(g_locals.size(), 3u);
    const char* names[] = { "First", "Second", "Third" };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_locals[i].first, names[i]);
        EXPECT_EQ(g_locals[i].second.ToInt(), 7 + int(i));
    }
}

TEST_F(Calls, UserFunctionResultsConvertByOperation)
{
    // g_return is still empty here, and an empty variant converts to false.
    EXPECT_FALSE(m_function->Func_CallBool(m_parameters, nullptr));
    // A lone string is not wrapped into a one-element array; the array operation returns an empty
    // one.
    g_return = Root::Variant::FromString("single");
    EXPECT_TRUE(m_function->Func_CallArrayString(m_parameters, nullptr).empty());
    // Elements are converted one by one, so the int 2 comes back as the text "2". The variant
    // operation below hands the same value back unconverted.
    g_return = Root::Variant::FromArray({ Root::Variant::FromString("a"), Root::Variant::FromInt(2) }, Find("String"));
    EXPECT_EQ(m_function->Func_CallArrayString(m_parameters, nullptr), (QEN::Array<String> { "a", "2" }));
    EXPECT_EQ(m_function->Func_CallUserVariant(m_parameters, nullptr), g_return);
}

TEST_F(Calls, FunctionWithoutCallerOrValidScriptDoesNothing)
{
    // With no native caller and no code there is nothing to run. The call ends before the runner
    // is reached, and silently, so the log must stay empty as well.
    m_function->Get_Script()->Code.clear();
    QEN::LogCapture capture;
    m_function->Func_Call(m_parameters, nullptr);
    EXPECT_EQ(g_lastRun, nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(Calls, UserVariantCallRefusesSystemFunctionsAndHandsOutPausedContexts)
{
    g_pause = true;
    // This operation asks for the paused context, so the fake pauses and the context comes back in
    // place of a result, as a raw pointer variant that carries no type.
    Root::Variant paused = m_function->Func_CallUserVariant(m_parameters, nullptr);
    EXPECT_TRUE(paused.IsPointer());
    EXPECT_FALSE(paused.Get_Type());
    EXPECT_EQ(paused.ToRawPointer(), &g_pause);

    // A native caller makes this a system function even though the valid script is still attached,
    // so the call is refused with an Error and an empty variant.
    m_function->ScripterCaller = &SumIsPositive;
    QEN::LogCapture capture;
    EXPECT_TRUE(m_function->Func_CallUserVariant(m_parameters, nullptr).IsEmpty());
    EXPECT_TRUE(
        capture.Contains(Root::Enum_LogLevel::E_Error, "Cannot call user variant function on a system function."));
}

TEST_F(Calls, CallFindURIUsesTheTypeSlot)
{
    NodePtr shape = Find("Shapes.Shape");
    QEN::LogCapture capture;
    EXPECT_FALSE(shape->Func_CallFindURI("x", nullptr, shape));
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Cannot find URI via type: Shapes.Shape"));
    shape->Set_FindURI([](const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain,
                           const QEN::StrongPtr<Root::APINode>& type) -> QEN::StrongPtr<QEN::Abstract> {
        // Testing `type` as well makes the lookup fail unless the call passes its type argument on
        // to the slot.
        return uri == "Shapes.Circle" && type ? QEN::gAPI->Find(uri) : nullptr;
    });
    EXPECT_EQ(shape->Func_CallFindURI("Shapes.Circle", nullptr, shape).Ptr(), Find("Shapes.Circle").Ptr());
}

TEST_F(Calls, ConstantTextsConvertByURIOrNumber)
{
    NodePtr edges = Find("Shapes.Edges");
    // Parts joined by a bar are combined bitwise, as 4|2 gives 6, and may mix full URIs with
    // numbers. One bad part voids the whole text. Since empty text is valid and also gives 0, only
    // the second function tells a zero from a failure.
    struct Case {
        const char* text;
        int32_t value;
        bool valid;
    } cases[] = {
        { "Shapes.Edges.Right|1", 5, true },
        { "", 0, true },
        { "Shapes.Edges.Top", 2, true },
        { "Shapes.Edges.Right|Bottom", 0, false },
        { "Right", 0, false },
        { "4|2", 6, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(edges->Func_ConvertConstantString(c.text), c.value);
        EXPECT_EQ(edges->Func_CanConvertConstantString(c.text), c.valid);
    }
    EXPECT_EQ(Find("Shapes.Fill")->Func_ConvertConstantString(Find("Shapes.Shape.Fill")->Default), 1);
}

TEST_F(Calls, DefaultAndLongestConstructors)
{
    NodePtr type = NewNode(Enum_APINodeType::E_class, "T");
    // Adds an unnamed function to the class as a constructor, with one argument per given text. An
    // empty text leaves the argument without a default value; "2" makes it optional.
    auto constructor = [&](std::initializer_list<const char*> defaults) {
        NodePtr node = NewNode(Enum_APINodeType::E_function, "");
        for (const char* value : defaults) {
            NodePtr argument = NewNode(Enum_APINodeType::E_arg, "a");
            argument->Default = value;
            node->AddChild(argument);
        }
        type->AddChild(node);
        return node;
    };
    EXPECT_FALSE(type->Func_GetDefaultConstructor(0));
    NodePtr empty = constructor({});
    // A constructor without arguments does not count as a longest one, so the result is null
    // although the class has a constructor.
    EXPECT_FALSE(type->Func_GetLongestConstructor());
    type->Children.clear();
    NodePtr one = constructor({ "" });
    NodePtr optional = constructor({ "", "2" });
    NodePtr two = constructor({ "", "" });
    EXPECT_EQ(type->Func_GetDefaultConstructor(1), one);
    EXPECT_EQ(type->Func_GetDefaultConstructor(2), optional);
    EXPECT_EQ(type->Func_GetDefaultConstructor(3), two);
    // Two constructors tie at two arguments; the one returned was added earlier and has a default
    // for its second argument.
    EXPECT_EQ(type->Func_GetLongestConstructor(), optional);
}

TEST_F(Calls, NewUsesTheCreatorOrBuildsUserClassesOnTheirNativeBase)
{
    QEN::LogCapture capture;
    EXPECT_FALSE(Find("Shapes.Shape")->Func_New());
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Cannot create instance of class: Shapes.Shape"));

    NodePtr nodeClass = Find("Root.APINode");
    nodeClass->Set_NewFunction([] { return QEN::StrongPtr<QEN::Abstract>(Root::APINode::Func__New()); });
    NodePtr user = NewNode(Enum_APINodeType::E_class, "Special");
    // The user class has no creator of its own. Its instance is made by the creator of the class
    // its type leads to, so GetType() names the user class while GetType(true) names the native
    // one.
    user->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_user);
    user->Set_Type(nodeClass);
    Find("Shapes")->AddChild(user);
    QEN::StrongPtr<QEN::Abstract> made = user->Func_New();
    ASSERT_TRUE(made);
    EXPECT_TRUE(dynamic_cast<Root::APINode*>(made.Ptr()));
    EXPECT_EQ(Root::NodeOf(made->GetType()), user);
    EXPECT_EQ(Root::NodeOf(made->GetType(true)), nodeClass);

    // A structure is never made by its creator.
    NodePtr structure = NewNode(Enum_APINodeType::E_class, "Pair");
    structure->Flags = int32_t(Root::Enum_APINodeFlags::E_struct);
    // This creator would produce an APINode, so the failed cast below shows that it was not used.
    structure->Set_NewFunction(nodeClass->Get_NewFunction());
    QEN::StrongPtr<QEN::Abstract> bare = structure->Func_New();
    ASSERT_TRUE(bare);
    EXPECT_FALSE(dynamic_cast<Root::APINode*>(bare.Ptr()));
    EXPECT_EQ(Root::NodeOf(bare->GetType()), structure);
}

TEST_F(Calls, NewOnALoopingUserChainEnds)
{
    NodePtr a = NewNode(Enum_APINodeType::E_class, "A");
    NodePtr b = NewNode(Enum_APINodeType::E_class, "B");
    a->GeneratedFlags = b->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_user);
    // Each class names the other as its base, so the search for a native base never meets one. It
    // must give up with null instead of circling for ever.
    a->Set_Type(b);
    b->Set_Type(a);
    EXPECT_FALSE(a->Func_New());
}

TEST_F(Calls, StructureCopyAndComparison)
{
    QEN::LogCapture capture;
    EXPECT_EQ(Find("Shapes.Shape")->CopyStructure(nullptr), nullptr);
    EXPECT_TRUE(capture.Contains(
        Root::Enum_LogLevel::E_Warning, "Cannot create copy of class that is not actually a structure: Shapes.Shape"));
    EXPECT_EQ(Find("Abstract")->CopyStructure(nullptr), nullptr);

    NodePtr user = NewNode(Enum_APINodeType::E_class, "Pair");
    user->Flags = int32_t(Root::Enum_APINodeFlags::E_struct);
    user->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_user);
    // With a null source a fresh instance is made. For a user structure the returned void pointer
    // addresses a QEN::Abstract, which the cast below relies on.
    void* copy = user->CopyStructure(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Root::NodeOf(static_cast<QEN::Abstract*>(copy)->GetType()), user);
    void* other = user->CopyStructure(copy);
    EXPECT_TRUE(user->CompareStructure(copy, copy));
    // The second instance was made from the first, yet the two compare unequal; the same pointer
    // given twice compares equal.
    EXPECT_FALSE(user->CompareStructure(copy, other));

    NodePtr native = NewNode(Enum_APINodeType::E_type, "Native");
    capture.Clear();
    EXPECT_EQ(native->CopyStructure(nullptr), nullptr);
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Cannot create copy of structure: Native"));
    // Even one pointer given twice yields false here, unlike for the user structure above, because
    // this node has no way to compare and reports that instead.
    EXPECT_FALSE(native->CompareStructure(copy, copy));
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Cannot compare structure: Native"));
}
