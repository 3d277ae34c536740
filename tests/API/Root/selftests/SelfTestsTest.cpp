// The Root self-tests on the real tree: every check holds, every test runs through its node's stream caller and
// through Lua, a failed check stops the process with its message, and the standard run calls the test nodes.
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/log/Log.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/selftests/SelfTestsInternal.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Diagnostics.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaSelfTest.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/RunStep.h"
#include "tests/API/Root/project/ProjectFixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <regex>

using namespace QENTest;
using Root::Enum_LogLevel;

namespace {

// Names without the Root prefix, used both to find the nodes and to build the Lua calls. A test
// listed here must have a stream caller as well as a Lua caller.
const char* const kStreamTests[] = { "TestGeneral", "TestText", "TestVariant", "TestColor", "TestVector", "TestMatrix",
    "TestClasses", "TestStreams", "TestSerial", "TestScript", "TestConfig" };

class SelfTests : public ProjectFixture {
protected:
    void SetUp() override { SetUpWith("; Root members", &Root::RegisterMembers); }
    void TearDown() override
    {
        // This static would outlive the test, so it is released before the base fixture takes down
        // the tree.
        QEN::Abstract::sType.reset();
        ProjectFixture::TearDown();
    }

    // Runs the code in a script and gives the text it logged last.
    String RunLua(const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        // The size before the run tells whether this code logged anything. Without it, an older
        // entry could be taken for the script's result.
        const size_t before = Root::Log::Entries.size();
        // Create provides the context with the engine that runs the script; ReleaseEngine gives it
        // up again once the run is over.
        QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
        context.mEngine->RunScript(script, context);
        context.ReleaseEngine();
        // The returned marker cannot match an expected text, and it carries the captured log, so a
        // failed comparison also shows what went wrong in the script.
        if (Root::Log::Entries.size() == before)
            return "<nothing logged: " + m_log.Text() + ">";
        return Root::Log::Entries.back().Message;
    }

    // Looks only for the levels Error and Fatal. The tests may log other entries along the way, so
    // an empty log would be too much to ask.
    bool HasFailureOrError() const
    {
        for (const QEN::LogRecord& record : m_log.Entries())
            if (record.level == Enum_LogLevel::E_Error || record.level == Enum_LogLevel::E_Fatal)
                return true;
        return false;
    }
};

// Every row's message is the failure prefix and an expression; a row's condition holds on the real tree.
template <class Context>
void ExpectRowsHold(const Context& context, std::span<const Root::SelfTestRow<Context>> rows, size_t count)
{
    // The expected count is passed in because an empty or shortened table would otherwise pass
    // without a word. A mismatch leaves only this helper, and the calling test goes on.
    ASSERT_EQ(rows.size(), count);
    for (const Root::SelfTestRow<Context>& row : rows) {
        SCOPED_TRACE(row.message);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the prefix.
        EXPECT_EQ(String(row.message).rfind("Failed assertion: ", 0), 0u);
        EXPECT_GT(String(row.message).size(), String("Failed assertion: ").size());
        EXPECT_TRUE(row.holds(context));
    }
}

} // namespace

TEST_F(SelfTests, EveryTestNodeHasItsCallersAndPassesThroughItsStreamCaller)
{
    for (const char* name : kStreamTests) {
        SCOPED_TRACE(name);
        Node node = Find(String("Root.") + name);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->ScripterCaller);
        EXPECT_TRUE(node->LuaCaller);
        Root::StreamMemory parameters;
        // The test functions take neither parameters nor an object, so an empty stream and null
        // are enough. A check that fails in here ends the whole process, so coming back from the
        // call already means that the test passed.
        node->Func_Call(parameters, nullptr);
    }
    // The value pass-through is for Lua only.
    Node variant = Find("Root.TestScriptVariant");
    ASSERT_TRUE(variant);
    EXPECT_FALSE(variant->ScripterCaller);
    EXPECT_TRUE(variant->LuaCaller);
    EXPECT_FALSE(HasFailureOrError()) << m_log.Text();
}

TEST_F(SelfTests, EveryTestPassesThroughLua)
{
    // The calls are joined into one chunk, such as "Root.TestGeneral() Root.TestText() ". Lua
    // needs no separator between statements other than the blank.
    String calls;
    for (const char* name : kStreamTests)
        calls += String("Root.") + name + "() ";
    // The entry is logged after all the calls, so "passed" comes back only when the script got
    // through each of them.
    EXPECT_EQ(
        RunLua(calls + "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'passed'))"), "passed");
    // The 7 goes from Lua into a variant, through the test function and back to Lua, where
    // tostring must still give the plain number.
    EXPECT_EQ(RunLua("local v = Root.TestScriptVariant(Root.Variant(7)) "
                     "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, tostring(v)))"),
        "7");
    EXPECT_FALSE(HasFailureOrError()) << m_log.Text();
}

TEST_F(SelfTests, EveryRowHoldsOnTheRealTree)
{
    using detail_none = Root::detail::NoSelfTestContext;
    ExpectRowsHold(detail_none {}, Root::detail::ClassesSelfTestRows(), 3);
    ExpectRowsHold(detail_none {}, Root::detail::GeneralNodeSelfTestRows(), 2);
    // Each setting must be enough by itself for the search to find what the rows ask for.
    for (int32_t lists : { 1, 2 })
        ExpectRowsHold(Root::detail::GeneralSelfTestSearch(lists), Root::detail::GeneralSearchSelfTestRows(), 2);
    // With no list at all nothing is found: the search rows are no tautology.
    EXPECT_FALSE(Root::detail::GeneralSelfTestSearch(0));
    ExpectRowsHold(detail_none {}, Root::detail::TextSelfTestRows(), 21);
    ExpectRowsHold(detail_none {}, Root::detail::VariantSelfTestRows(), 1);
    ExpectRowsHold(Root::detail::VectorSelfTest {}, Root::detail::VectorSelfTestRows(), 7);
    ExpectRowsHold(Root::detail::MakeMatrixSelfTest(), Root::detail::MatrixSelfTestRows(), 16);
    // Without this check an empty list of angles would skip the whole loop and pass.
    ASSERT_EQ(Root::detail::RotationSelfTestAngles().size(), 6u);
    for (const Root::Vector3& v : Root::detail::RotationSelfTestAngles()) {
        SCOPED_TRACE(std::to_string(v.X) + " " + std::to_string(v.Y) + " " + std::to_string(v.Z));
        Root::detail::RotationSelfTest rotation = Root::detail::MakeRotationSelfTest(v);
        ExpectRowsHold(rotation, Root::detail::RotationAngleSelfTestRows(), 3);
        ExpectRowsHold(rotation, Root::detail::RotationMatrixSelfTestRows(), 4);
        // The look-at rows read the points counted here, so the count must come before them. The
        // angle and matrix rows above do not wait for it.
        Root::detail::CountLookAtPoints(rotation);
        EXPECT_EQ(rotation.points, 5);
        ExpectRowsHold(rotation, Root::detail::RotationLookAtSelfTestRows(), 3);
    }
    EXPECT_FALSE(HasFailureOrError()) << m_log.Text();
}

// The look-at rows count agreements: a quaternion that is off loses points.
TEST_F(SelfTests, LookAtPointsDropForAnotherOrientation)
{
    Root::detail::RotationSelfTest rotation = Root::detail::MakeRotationSelfTest({ 0.0f, 0.5f, 0.0f });
    // Only the quaternion is replaced, by one made from an angle in Z instead of Y. The other
    // parts still belong to the first orientation, so the two disagree and fewer than 5 points can
    // match.
    rotation.rotQuat = Root::Vector4::CreateAnglesXYZ({ 0.0f, 0.0f, 0.5f });
    Root::detail::CountLookAtPoints(rotation);
    EXPECT_LT(rotation.points, 5);
}

// The regular-expression rows show their patterns with each backslash doubled, as the source literal writes them;
// the patterns themselves match the file name (std::regex as a second engine).
TEST_F(SelfTests, RegexRowsShowThePatternWithDoubledBackslashes)
{
    const String text = "Boop-555.9999-99-99.99-99-99.log";
    const String patterns[]
        = { R"(Boop-555\.[0-9-.]+\.log)", R"(Boop-555\.\d{4}-\d{2}-\d{2}\.\d{2}-\d{2}-\d{2}\.log)" };
    std::span<const Root::SelfTestRow<Root::detail::NoSelfTestContext>> rows = Root::detail::TextSelfTestRows();
    // The loop below counts back from the end of the table. With fewer than two rows, the unsigned
    // subtraction would wrap around to a huge index.
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const String& pattern = patterns[i];
        EXPECT_TRUE(std::regex_match(text, std::regex(pattern)));
        // One backslash becomes two and other characters stay as they are, so \d{4} turns into
        // \\d{4}, the way it reads in a C++ string literal.
        String doubled;
        for (char c : pattern)
            doubled += c == '\\' ? String("\\\\") : String(1, c);
        // The two pattern rows are the last of the table: with its 21 rows these are 19 and 20, in
        // the same order as the patterns above.
        EXPECT_EQ(String(rows[rows.size() - 2 + i].message),
            "Failed assertion: !Root::Text::Func_RegexMatch(\"" + text + "\", \"" + doubled + "\").empty()");
    }
    EXPECT_EQ(String(rows[0].message), "Failed assertion: Text::Func_Contains(\"ABCDEF\", \"CDE\")");
}

TEST_F(SelfTests, EmptyTestsLogNothing)
{
    Root::Func_TestColor();
    Root::Func_TestConfig();
    Root::Func_TestStreams();
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(SelfTests, TestSerialReturnsAtOnceUnderADebugger)
{
    // The flag is global, so it is set back right after the call, before the check.
    gDebuggerAttached = true;
    Root::Func_TestSerial();
    gDebuggerAttached = false;
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Outside Client mode no engine is made: making one there would stop the process.
TEST_F(SelfTests, ScriptTestRunsOnlyInClientMode)
{
    for (auto mode : { Root::Enum_SystemLaunchMode::E_Server, Root::Enum_SystemLaunchMode::E_Process }) {
        Root::SystemInfo::LaunchMode = mode;
        Root::Func_TestScript();
    }
    // The launch mode is static as well; the loop leaves it at Process, so it is set to Client by
    // hand for whatever comes next.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(SelfTests, ScriptTestLeavesTheAppVariablesAsTheScriptsChangedThem)
{
    ASSERT_EQ(QEN::ScriptSelfTestRows().size(), 12u);
    for (const QEN::ScriptSelfTestRow& row : QEN::ScriptSelfTestRows())
        EXPECT_EQ(String(row.message).rfind("Failed assertion: ", 0), 0u) << row.message;
    // The engine is local to the test and is handed over directly, so the script test must work
    // with the engine it is given and not with the global one.
    QEN::Engine engine;
    engine.RegisterType(QEN::gAPI->GetRoot());
    QEN::RunScriptSelfTestOn(engine);
    // The lookup gives pointers to the values in the engine's App scope, and null when a name is
    // unknown. Both must be checked before use.
    const Root::Variant* global1 = Root::FindInstanceValue(engine.GetScope("App"), "global1");
    const Root::Variant* globalArray = Root::FindInstanceValue(engine.GetScope("App"), "global_array");
    ASSERT_TRUE(global1 && globalArray);
    EXPECT_EQ(global1->Get_Int(), 45);
    // The size is asserted first, so that the loop reads no element beyond the end if the scripts
    // left a shorter array.
    ASSERT_EQ(globalArray->Func__Size_Array(), 4);
    const char* expected[] = { "A", "B", "C", "D" };
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(globalArray->Func__GetAt_Array(i).Get_String(), expected[i]);
    // gEngine is left alone.
    EXPECT_EQ(QEN::gEngine, nullptr);
    EXPECT_FALSE(HasFailureOrError()) << m_log.Text();
}

// The statement inside EXPECT_EXIT runs in a child process, so the exit ends only that one, and
// its error output is what gets matched.
TEST(SelfTestsDeathTest, AFailedRowStopsTheProcessWithItsMessageAndNothingLaterRuns)
{
    using Context = int;
    static const Root::SelfTestRow<Context> rows[] = {
        { [](const Context&) { return true; }, "Failed assertion: first" },
        { [](const Context&) { return false; }, "Failed assertion: second" },
        { [](const Context&) {
             // Writes to the error output if this condition is ever called. The word "third"
             // stands in both this text and the row's message, so one check covers running the row
             // and reporting it.
             std::fputs("third row ran\n", stderr);
             return false;
         },
            "Failed assertion: third" },
    };
    // The first row holds and must not be reported, the second must end the process with code 1.
    // Had the check returned, the line after it would print and exit with 0, which fails both the
    // code and the text match.
    EXPECT_EXIT(
        {
            Root::CheckSelfTestRows<Context>(0, rows);
            std::fputs("a later test ran\n", stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::ContainsRegex("Engine \\[Fatal\\] Failed assertion: second"),
            testing::Not(testing::HasSubstr("third")), testing::Not(testing::HasSubstr("later test")),
            testing::Not(testing::HasSubstr("Failed assertion: first"))));
}

// The standard run calls the function nodes of visibility test, and nothing in Server mode.
TEST_F(SelfTests, StandardRunCallsTheTestFunctionsOutsideServerMode)
{
    // Static, so that the lambda needs no capture and can be stored as a node's caller.
    static int calls = 0;
    const auto count = [](Root::Stream&, void*, void*) { ++calls; };
    struct Made {
        const char* name;
        Root::Enum_APINodeType type;
        Root::Enum_APINodeVisibility visibility;
    };
    // Only the first row is both a function and of visibility test. The boot test differs in
    // visibility and the property in type. All three share one counter, so a total of 1 means the
    // other two were passed over.
    const Made made[] = {
        { "CountedTest", Root::Enum_APINodeType::E_function, Root::Enum_APINodeVisibility::E_test },
        { "CountedBootTest", Root::Enum_APINodeType::E_function, Root::Enum_APINodeVisibility::E_test_boot },
        { "CountedProperty", Root::Enum_APINodeType::E_property, Root::Enum_APINodeVisibility::E_test },
    };
    for (const Made& item : made) {
        Node node = Root::APINode::Func__New();
        node->Name = item.name;
        node->NodeType = int32_t(item.type);
        node->Visibility = int32_t(item.visibility);
        node->ScripterCaller = count;
        // The nodes join the registered tree under Root, where the standard run looks for its
        // tests.
        Find("Root")->AddChild(node);
    }
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    QEN::RunStandardSelfTests();
    EXPECT_EQ(calls, 0);
    // In Server mode the run is not even announced, so the message is absent as well as the calls.
    EXPECT_FALSE(m_log.Contains(Enum_LogLevel::E_Verbose, "Running standard self-tests."));
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    QEN::RunStandardSelfTests();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Verbose, "Running standard self-tests.")) << m_log.Text();
    EXPECT_FALSE(HasFailureOrError()) << m_log.Text();
}
