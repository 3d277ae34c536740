// Root::Structure: evaluation, runs, validation and transcription of text on a real engine; type and
// handle tests; the refusals with their messages.
#include "API/Root/Structure.h"

#include "API/Root/ScriptEvaluation.h"
#include "API/Root/SystemInfo.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/ScriptContext.h"
#include "TranscriberFixture.h"

namespace {

// Language codes that the tests pass as plain int32_t values. Flow, expression and Lua text can be
// evaluated and validated here, transcription accepts Lua alone, and a code outside a call's own
// set gives an empty or false result plus one log entry.
constexpr int32_t kNone = 0;
constexpr int32_t kFlow = 1;
constexpr int32_t kExpression = 2;
constexpr int32_t kLua = 3;
constexpr int32_t kCSS = 4;
constexpr int32_t kCPP = 7;

} // namespace

// Puts a live engine on top of the transcriber fixture: the system state is switched to running
// and the engine is tied to the inherited m_context, so text can be evaluated and not just
// transcribed.
class Structure : public TranscriberFixture {
protected:
    void SetUp() override
    {
        TranscriberFixture::SetUp();
        // Root::SystemInfo::State is static and outlives the test, so its value is kept before
        // being overwritten and TearDown puts it back.
        m_savedState = Root::SystemInfo::State;
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        // The link goes both ways: the context points to the engine and, on the next line, the
        // engine to the context.
        m_context.mEngine = m_engine.get();
        m_engine->mContext = &m_context;
    }
    void TearDown() override
    {
        // Both pointers are cleared before the engine is destroyed, so the global does not outlive
        // its target. The base fixture is torn down last because m_context belongs to it.
        m_engine->mContext = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        Root::SystemInfo::State = m_savedState;
        TranscriberFixture::TearDown();
    }

    std::unique_ptr<QEN::Engine> m_engine;
    Root::Enum_SystemState m_savedState = Root::Enum_SystemState::E_Editing;
};

TEST_F(Structure, EvaluatesExpressionsAndLuaInTheRunningContext)
{
    EXPECT_EQ(Root::Structure::Func_Evaluate(kExpression, "Return(1+2)").Get_Long(), 3);
    EXPECT_EQ(Root::Structure::Func_Evaluate(kFlow, "Return(Math.Maximum(4, 9))").Get_Long(), 9);
    EXPECT_EQ(Root::Structure::Func_Evaluate(kLua, "return 6 * 7").Get_Long(), 42);
    // In expression text a single = compares, and a true comparison comes back as the number 1.
    EXPECT_EQ(Root::Structure::Func_Evaluate(kExpression, "Return(2 = 2)").Get_Long(), 1);
    // A Lua chunk without a return statement is no error: the result is an empty variant and the
    // log stays clean.
    EXPECT_TRUE(Root::Structure::Func_Evaluate(kLua, "local unused = 1").IsEmpty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(Structure, RunKeepsTheResultInItsEvaluation)
{
    // Func_Run returns the evaluation object, not the value. The result, 25, is read from it
    // afterwards, and the evaluation can still be terminated.
    QEN::StrongPtr<Root::ScriptEvaluation> evaluation = Root::Structure::Func_Run(kExpression, "Return(5 * 5)");
    ASSERT_TRUE(evaluation);
    EXPECT_EQ(evaluation->Get_Return().Get_Long(), 25);
    evaluation->Func_Terminate();
    EXPECT_TRUE(evaluation->GetContext()->mTerminated);

    // A language that cannot be run gives a null evaluation and a log entry.
    EXPECT_FALSE(Root::Structure::Func_Run(kCSS, "a { }"));
    EXPECT_EQ(OnlyLogEntry(), "5|Cannot evaluate expression with selected language.");
}

TEST_F(Structure, ValidatesByLanguage)
{
    EXPECT_FALSE(Root::Structure::Func_Validate(kLua, "x ="));
    EXPECT_TRUE(Root::Structure::Func_Validate(kLua, "x = 1"));
    EXPECT_TRUE(Root::Structure::Func_Validate(kExpression, "1 + 2"));
    EXPECT_FALSE(Root::Structure::Func_Validate(kExpression, "1 +"));
    EXPECT_FALSE(Root::Structure::Func_Validate(kFlow, "nowhere"));
    // Text that fails validation only returns false. The log is used for unsupported languages, as
    // the loop below shows.
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    for (int32_t language : { kNone, kCSS, kCPP, -1 }) {
        SCOPED_TRACE(language);
        // Cleared in each round so that the entry checked belongs to this language.
        m_log.Clear();
        EXPECT_FALSE(Root::Structure::Func_Validate(language, "x = 1"));
        EXPECT_EQ(OnlyLogEntry(), "5|Invalid transcription language.");
    }
}

TEST_F(Structure, TranscribesToLuaOnly)
{
    // The single = becomes Lua's ==, and the and/or wrapper turns the boolean into a number. For 1
    // = 2 the Lua text therefore yields 0.
    EXPECT_EQ(Root::Structure::Func_Transcribe(kLua, "1 = 2"), "(((1) == (2)) and 1 or 0)");
    EXPECT_EQ(m_log.Count(), 0u);
    // Expression text can be evaluated and validated, but it is no transcription target: the
    // result is an empty string and a log entry.
    EXPECT_EQ(Root::Structure::Func_Transcribe(kExpression, "1 + 2"), "");
    EXPECT_EQ(OnlyLogEntry(), "5|Invalid transcription language.");
}

TEST_F(Structure, SetByNameTakesOnlyDottedNames)
{
    // Refused are spaces, parentheses, a leading digit, an empty name and empty parts, as in
    // "a..b" and "a.". The first entry begins like a valid assignment but goes on with a call.
    for (const char* name : { "x = 1 Root.Quit()", "a..b", "1a", "", "a.", "f()", "a b" }) {
        SCOPED_TRACE(name);
        m_log.Clear();
        EXPECT_FALSE(Root::Structure::IsDottedName(name));
        Root::Structure::Func_SetByName(name, Root::Variant());
        EXPECT_EQ(OnlyLogEntry(), "5|Invalid name for assignment: " + String(name));
    }
    // Underscores may stand anywhere in a part, and digits anywhere after its first character.
    for (const char* name : { "x", "Position.X", "_a1.b_2" })
        EXPECT_TRUE(Root::Structure::IsDottedName(name)) << name;
}

TEST_F(Structure, TestsTypesAndHandles)
{
    QEN::StrongPtr<QEN::Abstract> script = m_script;
    QEN::StrongPtr<Root::APINode> scriptType = Find("Root.Script");
    QEN::StrongPtr<Root::APINode> abstractType = Find("Abstract");
    // With false as the third argument only the object's own type matches. When it is left out,
    // base types count too, so the script also passes as Abstract.
    EXPECT_TRUE(Root::Structure::Func_IsType(script, scriptType, false));
    EXPECT_FALSE(Root::Structure::Func_IsType(script, abstractType, false));
    EXPECT_TRUE(Root::Structure::Func_IsType(script, abstractType));
    EXPECT_TRUE(Root::Structure::Func_PointerEqual(nullptr, nullptr));
    EXPECT_FALSE(Root::Structure::Func_PointerEqual(script, nullptr));
    EXPECT_FALSE(Root::Structure::Func_PointerValid(nullptr));
    EXPECT_TRUE(Root::Structure::Func_PointerValid(script));
    EXPECT_EQ(m_log.Count(), 0u);

    // A null type and a null object are each refused with their own message, while the pointer
    // tests above take null silently.
    EXPECT_FALSE(Root::Structure::Func_IsType(script, nullptr));
    EXPECT_EQ(OnlyLogEntry(), "5|Invalid type being checked.");
    m_log.Clear();
    EXPECT_FALSE(Root::Structure::Func_IsType(nullptr, scriptType));
    EXPECT_EQ(OnlyLogEntry(), "5|Pointer is null and cannot have its object's type checked.");
}

TEST_F(Structure, CallByNameWantsTheObjectOfAnInstanceFunction)
{
    EXPECT_TRUE(Root::Structure::Func_CallByName("Root.Script.Clear", {}, nullptr).IsEmpty());
    EXPECT_EQ(OnlyLogEntry(), "5|Function expected instance: Root.Script.Clear");
    m_log.Clear();
    // With an object the instance function runs. Root.Quit needs none, so a null object is
    // accepted there.
    Root::Structure::Func_CallByName("Root.Script.Clear", {}, m_script);
    Root::Structure::Func_CallByName("Root.Quit", {}, nullptr);
    EXPECT_EQ(m_log.Count(), 0u);
}
