// Root::Structure: evaluation, runs, validation and transcription of text on a real engine; type and
// handle tests; the refusals with their messages.
#include "API/Root/script/Structure.h"

#include "API/Root/RootModule.h"
#include "API/Root/script/ScriptEvaluation.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/values/Time.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/PropertyInterpolation.h"
#include "TranscriberFixture.h"

#include <vector>

namespace {

// The language is passed as a plain number, so the tests can also hand over values outside the
// known ones, such as -1.
constexpr int32_t kNone = 0;
constexpr int32_t kFlow = 1;
constexpr int32_t kExpression = 2;
constexpr int32_t kLua = 3;
constexpr int32_t kCSS = 4;
constexpr int32_t kCPP = 7;
// A property of an object that the running function got as its argument.
constexpr const char* kTarget = "target.TickCallInterval";

} // namespace

// Has the same name as the tested class, so the tests write Root::Structure in full. It stands in
// for a running function: a real engine, a context, and an argument named target whose object the
// tests read and write.
class Structure : public TranscriberFixture {
protected:
    void SetUp() override
    {
        // The API tree has to exist first: the engine registers its types from it, and Find below
        // looks up Root.APINode in it.
        SetUpWith("; Root members", &Root::RegisterMembers);
        // The system state is static and outlives the test, so the old value is kept here and put
        // back in TearDown.
        m_savedState = Root::SystemInfo::State;
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        // Context and engine refer to each other, so that code run through the engine finds the
        // context of the function that is meant to be running.
        m_context.mEngine = m_engine.get();
        m_engine->mContext = &m_context;
        m_this = Root::APINode::Func__New();
        m_function = Root::APINode::Func__New();
        m_function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        QEN::StrongPtr<Root::APINode> argument = Root::APINode::Func__New();
        argument->NodeType = int32_t(Root::Enum_APINodeType::E_property);
        // The function node declares the argument and its type, which lets target.TickCallInterval
        // be resolved by name. The value itself goes into the context's locals under the same
        // name, so both spellings must agree.
        argument->Name = "target";
        argument->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_local);
        argument->Set_Type(Find("Root.APINode"));
        m_function->AddChild(argument);
        m_context.mNode = m_function;
        m_context.Local("target") = Root::Variant(QEN::StrongPtr<QEN::Abstract>(m_this));
    }
    // Gives a reference, so tests can set the starting value as well as read the result.
    float& Target() { return m_this->TickCallInterval; }
    void TearDown() override
    {
        // Interpolations keep their own copy of the context, so they go first. Then the context
        // lets go of the nodes, and the global pointer is emptied before the engine is destroyed,
        // so that it never points to a dead engine. The base fixture comes last, as in the reverse
        // of SetUp.
        m_engine->mInterpolations.clear();
        m_context.mNode = nullptr;
        m_context.mLocals = QEN::ScriptContext::Locals();
        m_function = nullptr;
        m_this = nullptr;
        m_engine->mContext = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        Root::SystemInfo::State = m_savedState;
        TranscriberFixture::TearDown();
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::APINode> m_this;
    QEN::StrongPtr<Root::APINode> m_function;
    Root::Enum_SystemState m_savedState = Root::Enum_SystemState::E_Editing;
};

// Expression and flow text hand back their value with Return(...), Lua with its own return
// statement. A chunk that returns nothing gives an empty variant and is no error.
TEST_F(Structure, EvaluatesExpressionsAndLuaInTheRunningContext)
{
    EXPECT_EQ(Root::Structure::Func_Evaluate(kExpression, "Return(1+2)").Get_Long(), 3);
    EXPECT_EQ(Root::Structure::Func_Evaluate(kFlow, "Return(Math.Maximum(4, 9))").Get_Long(), 9);
    EXPECT_EQ(Root::Structure::Func_Evaluate(kLua, "return 6 * 7").Get_Long(), 42);
    // A comparison comes back as a number, 1 for true, because the Lua made for it ends in "and 1
    // or 0".
    EXPECT_EQ(Root::Structure::Func_Evaluate(kExpression, "Return(2 = 2)").Get_Long(), 1);
    EXPECT_TRUE(Root::Structure::Func_Evaluate(kLua, "local unused = 1").IsEmpty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Unlike Func_Evaluate, a run hands out the evaluation object, which keeps the result readable and
// lets the caller terminate the run through its context.
TEST_F(Structure, RunKeepsTheResultInItsEvaluation)
{
    QEN::StrongPtr<Root::ScriptEvaluation> evaluation = Root::Structure::Func_Run(kExpression, "Return(5 * 5)");
    ASSERT_TRUE(evaluation);
    EXPECT_EQ(evaluation->Get_Return().Get_Long(), 25);
    evaluation->Func_Terminate();
    EXPECT_TRUE(evaluation->GetContext()->mTerminated);

    // A language that cannot be run gives a null evaluation, so callers have to test the pointer
    // before they use it.
    EXPECT_FALSE(Root::Structure::Func_Run(kCSS, "a { }"));
    EXPECT_EQ(OnlyLogEntry(), "5|Cannot evaluate expression with selected language.");
}

// Text that does not hold up is an ordinary answer of false and logs nothing. Only a language that
// cannot be validated is reported.
TEST_F(Structure, ValidatesByLanguage)
{
    EXPECT_FALSE(Root::Structure::Func_Validate(kLua, "x ="));
    EXPECT_TRUE(Root::Structure::Func_Validate(kLua, "x = 1"));
    EXPECT_TRUE(Root::Structure::Func_Validate(kExpression, "1 + 2"));
    EXPECT_FALSE(Root::Structure::Func_Validate(kExpression, "1 +"));
    EXPECT_FALSE(Root::Structure::Func_Validate(kFlow, "nowhere"));
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    // The text is the one that was valid as Lua above, so the refusal can come only from the
    // language.
    for (int32_t language : { kNone, kCSS, kCPP, -1 }) {
        SCOPED_TRACE(language);
        m_log.Clear();
        EXPECT_FALSE(Root::Structure::Func_Validate(language, "x = 1"));
        EXPECT_EQ(OnlyLogEntry(), "5|Invalid transcription language.");
    }
}

TEST_F(Structure, TranscribesToLuaOnly)
{
    // Equality becomes == in Lua and the truth value becomes a number; this text would evaluate to
    // 0.
    EXPECT_EQ(Root::Structure::Func_Transcribe(kLua, "1 = 2"), "(((1) == (2)) and 1 or 0)");
    EXPECT_EQ(m_log.Count(), 0u);
    EXPECT_EQ(Root::Structure::Func_Transcribe(kExpression, "1 + 2"), "");
    EXPECT_EQ(OnlyLogEntry(), "5|Invalid transcription language.");
}

// A dotted name is a row of identifiers joined by single dots. Empty parts, a leading digit,
// blanks and calls are refused, while underscores and later digits are allowed. The value handed
// over is empty, as a refused name never gets as far as using it.
TEST_F(Structure, SetByNameTakesOnlyDottedNames)
{
    for (const char* name : { "x = 1 Root.Quit()", "a..b", "1a", "", "a.", "f()", "a b" }) {
        SCOPED_TRACE(name);
        m_log.Clear();
        EXPECT_FALSE(Root::Structure::IsDottedName(name));
        Root::Structure::Func_SetByName(name, Root::Variant());
        EXPECT_EQ(OnlyLogEntry(), "5|Invalid name for assignment: " + String(name));
    }
    for (const char* name : { "x", "Position.X", "_a1.b_2" })
        EXPECT_TRUE(Root::Structure::IsDottedName(name)) << name;
}

TEST_F(Structure, TestsTypesAndHandles)
{
    QEN::StrongPtr<QEN::Abstract> script = m_script;
    QEN::StrongPtr<Root::APINode> scriptType = Find("Root.Script");
    QEN::StrongPtr<Root::APINode> abstractType = Find("Abstract");
    EXPECT_TRUE(Root::Structure::Func_IsType(script, scriptType, false));
    // With false as the third argument only the object's own type counts. Left out, as in the next
    // check, base types are accepted too.
    EXPECT_FALSE(Root::Structure::Func_IsType(script, abstractType, false));
    EXPECT_TRUE(Root::Structure::Func_IsType(script, abstractType));
    EXPECT_TRUE(Root::Structure::Func_PointerEqual(nullptr, nullptr));
    EXPECT_FALSE(Root::Structure::Func_PointerEqual(script, nullptr));
    EXPECT_FALSE(Root::Structure::Func_PointerValid(nullptr));
    EXPECT_TRUE(Root::Structure::Func_PointerValid(script));
    EXPECT_EQ(m_log.Count(), 0u);

    // A null type and a null object are both answered with false, each with its own message, so
    // the log has to be emptied between the two calls.
    EXPECT_FALSE(Root::Structure::Func_IsType(script, nullptr));
    EXPECT_EQ(OnlyLogEntry(), "5|Invalid type being checked.");
    m_log.Clear();
    EXPECT_FALSE(Root::Structure::Func_IsType(nullptr, scriptType));
    EXPECT_EQ(OnlyLogEntry(), "5|Pointer is null and cannot have its object's type checked.");
}

// An instance function called without an object is not run: the call logs and returns an empty
// variant. Root.Quit takes no object, so null is fine there.
TEST_F(Structure, CallByNameWantsTheObjectOfAnInstanceFunction)
{
    EXPECT_TRUE(Root::Structure::Func_CallByName("Root.Script.Clear", {}, nullptr).IsEmpty());
    EXPECT_EQ(OnlyLogEntry(), "5|Function expected instance: Root.Script.Clear");
    m_log.Clear();
    Root::Structure::Func_CallByName("Root.Script.Clear", {}, m_script);
    Root::Structure::Func_CallByName("Root.Quit", {}, nullptr);
    EXPECT_EQ(m_log.Count(), 0u);
}

TEST_F(Structure, SetByNameAssignsEvenFromALaterLineOfTheRunningScript)
{
    m_context.mLine = 3;
    Root::Structure::Func_SetByName(kTarget, Root::Variant(7.0));
    EXPECT_EQ(Target(), 7.0f);
    // A lone "=" stays the assignment here, where the expression operations read it as a comparison.
    EXPECT_EQ(Root::Structure::Func_Evaluate(kExpression, String("Return(") + kTarget + " = 7)").Get_Long(), 1);
    // The evaluated text compared the property with 7 and gave 1; the value has to be the same as
    // before it.
    EXPECT_EQ(Target(), 7.0f);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// The start value is read when the call is made, here 2, but the property changes only when the
// interpolations are advanced. With no duration the first step goes right to the end value, and
// the finished interpolation leaves the list.
TEST_F(Structure, InterpolateWithZeroDurationReachesTheTargetOnTheFirstTick)
{
    Target() = 2.0f;
    Root::Structure::Func_Interpolate(kTarget, Root::Variant(10.0), Root::Time());
    ASSERT_EQ(m_engine->mInterpolations.size(), 1u);
    EXPECT_EQ(m_engine->mInterpolations[0]->Start.ToDouble(), 2.0);
    EXPECT_EQ(Target(), 2.0f) << "nothing runs before a tick";
    QEN::AdvancePropertyInterpolations(*m_engine, 0.016);
    EXPECT_EQ(Target(), 10.0f);
    EXPECT_TRUE(m_engine->mInterpolations.empty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(Structure, InterpolateMovesFromTheCurrentValueToTheTargetOverItsDuration)
{
    Target() = 0.0f;
    // Four steps of 0.5 use up this duration, so it stands for 2 seconds given in nanoseconds.
    Root::Structure::Func_Interpolate(kTarget, Root::Variant(8.0), Root::Time(2000000000));
    // The caller's locals change after the call: the interpolation keeps its own copy of the context.
    m_context.Local("__setvalue") = Root::Variant(-1.0);
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        QEN::AdvancePropertyInterpolations(*m_engine, 0.5);
        // The movement is linear: 8 * 0.5 / 2 = 2 for each step, so the values are 2, 4, 6 and 8.
        // The interpolation stays listed through step 3 and is removed in the step that reaches
        // the target.
        EXPECT_FLOAT_EQ(Target(), 2.0f * frame);
        EXPECT_EQ(m_engine->mInterpolations.size(), frame < 4 ? 1u : 0u);
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Each name would do more than name a property if it were put into Lua text as it is: a second
// assignment, a closed bracket, a comment or a call. Assignment and interpolation must both refuse
// it with the same message.
TEST_F(Structure, NamesThatAreNotDottedPathsNeverBecomeLua)
{
    Target() = 1.0f;
    const String target = kTarget;
    for (const String& name : std::vector<String> { target + " = 5 " + target, target + "; " + target + " = 5",
             target + ") " + target + " = (5", target + " --", "Root.Quit()" }) {
        SCOPED_TRACE(name);
        m_log.Clear();
        Root::Structure::Func_SetByName(name, Root::Variant(3.0));
        EXPECT_EQ(OnlyLogEntry(), "5|Invalid name for assignment: " + name);
        m_log.Clear();
        Root::Structure::Func_Interpolate(name, Root::Variant(3.0), Root::Time());
        EXPECT_EQ(OnlyLogEntry(), "5|Invalid name for assignment: " + name);
        // The refusal comes before anything is queued, so no later tick can touch the property.
        // The unchanged value after the loop confirms this for all the names.
        EXPECT_TRUE(m_engine->mInterpolations.empty());
    }
    EXPECT_EQ(Target(), 1.0f);
}
