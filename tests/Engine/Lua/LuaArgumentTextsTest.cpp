// The texts of wrong arguments, one row per kind, through real Root members called from scripts: each names what
// was expected and what was found, by Lua type name where the value is no engine value.
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Each test builds a whole engine by hand: SetUp reads Root.xml into an API tree, registers the
// members and makes an Engine over that tree, and TearDown takes it apart in reverse. Eval then
// runs one chunk in the engine's Lua state and gives back text, which the rows compare in full,
// position prefix included. The globals set here are shared by the whole process, so a step added
// to SetUp needs its counterpart in TearDown.
class LuaArgumentTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
        std::stringstream text;
        text << file.rdbuf();
        // The returned node is held in a member so that it lives for the whole test; TearDown lets
        // it go before the API builder.
        m_module = QEN::gAPI->ReadPluginText(text.str());
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        // This static takes its node from the tree just built, so it must be set after the tree is
        // read and dropped before gAPI goes, or it would carry a node of one test into the next.
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        // The global is a plain pointer and owns nothing; m_engine is the owner.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // The global is cleared before the engine is destroyed, so it never points at a dead
        // engine.
        QEN::gEngine = nullptr;
        m_engine.reset();
        m_module = nullptr;
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    String Eval(const String& chunk)
    {
        // The cast is unchecked, so 3 must stay the index of the Lua scripter; with another
        // scripter there, the call to GetState would be undefined behaviour.
        auto& scripter = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3));
        return QENTest::EvalChunk(scripter.GetState(), chunk);
    }

    QEN::StrongPtr<Root::APINode> m_module;
    std::unique_ptr<QEN::Engine> m_engine;
};

TEST_F(LuaArgumentTexts, EachKindOfWrongArgumentNamesWhatWasExpectedAndFound)
{
    // Argument numbers follow the way of calling: n:IsA(5) names argument 1, while n.IsA(n, nil)
    // names argument 2, because with a dot the object written out counts as the first.
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        // Counts: one text, whichever caller checks them.
        { "Root.APINode.FindURI('Root.Color'):IsA()",
            "test:1: Function 'Root::APINode::IsA' expected 1 argument(s), but 0 was provided. (Root.APINode.IsA(Type: "
            "Root.APINode))" },
        { "Root.APINode.FindURI()",
            "test:1: Function 'Root::APINode::FindURI' expected 1 to 3 arguments, but 0 was provided. "
            "(Root.APINode.FindURI(URI: String, Domain: Abstract = null, Type: Root.APINode = null))" },
        { "Root.Timer():_Set_Limit(1, 2)",
            "test:1: Setter function 'Root::Timer::Limit' expected 1 argument, but 2 was provided. (Root.Timer.Limit: "
            "int)" },
        // Plain Lua values where a record is read.
        { "Root.Timer().Interval = 5", "test:1: Value of type 'Root.Time' expected; found: number" },
        { "Root.Timer().Interval = {}", "test:1: Value of type 'Root.Time' expected; found: table" },
        { "Root.Timer().Interval = nil", "test:1: Value of type 'Root.Time' expected; found: nil" },
        { "Root.Timer().Interval = 'x'", "test:1: Value of type 'Root.Time' expected; found: string" },
        { "Root.Timer().Interval = true", "test:1: Value of type 'Root.Time' expected; found: boolean" },
        { "Root.Vector2.Add(Root.Vector2(1, 2), print)",
            "test:1: Value of type 'Root.Vector2' expected; found: function" },
        // Engine values of another class, and foreign userdata, by their own names.
        { "Root.Timer().Interval = Root.Timer()", "test:1: Value of type 'Root.Time' expected; found: Root.Timer" },
        { "Root.Timer().Limit = Root.Timer()", "test:1: Integer value expected; found: Root.Timer" },
        { "Root.Timer().Limit = io.stdout", "test:1: Integer value expected; found: FILE*" },
        { "Root.Vector2(1, 2).X = Root.Timer()", "test:1: Floating-point value expected; found: Root.Timer" },
        { "Root.Timer().Interval = io.stdout", "test:1: Value of type 'Root.Time' expected; found: FILE*" },
        // A value that has the class's name but is no pointer, and a value that names no type: the member and the
        // argument are named.
        { "Root.Vector2.Add(Root.Vector2(1, 2), Root.Vector2)",
            "test:1: Value of type 'Root.Vector2' expected to be a pointer (argument 2 of 'Add')." },
        { "Root.Timer().Interval = Root.Time",
            "test:1: Value of type 'Root.Time' expected to be a pointer (the value set to 'Root.Timer.Interval')." },
        { "local n = Root.APINode.FindURI('Root.Color') return n:IsA(5)",
            "test:1: Could not resolve to type: number (argument 1 of 'IsA')" },
        { "local n = Root.APINode.FindURI('Root.Color') return n:IsA({})",
            "test:1: Could not resolve to type: table (argument 1 of 'IsA')" },
        { "local n = Root.APINode.FindURI('Root.Color') return n.IsA(n, nil)",
            "test:1: Could not resolve to type: nil (argument 2 of 'IsA')" },
    };
    for (const auto& c : cases) {
        // All rows share the same two checks, so the trace is what tells which chunk failed.
        SCOPED_TRACE(c.chunk);
        // The capture is made anew for each row and before the chunk runs, so a row answers for
        // its own messages alone.
        QEN::LogCapture capture;
        EXPECT_EQ(Eval(c.chunk), c.error);
        EXPECT_FALSE(capture.Contains(Root::Enum_LogLevel::E_Fatal, "")) << capture.Text();
    }
}

// The text is built from the numbers alone, so no engine is needed. Equal bounds give the single
// form, as 1 and 1 give "expected 1 argument(s)"; different bounds give the range, as 1 and 3 give
// "expected 1 to 3 arguments".
TEST(LuaArgumentCountText, SingleCountsAndRangesHaveTheirTwoForms)
{
    const struct {
        int least;
        int most;
        int given;
        const char* text;
    } cases[] = {
        { 1, 1, 0, "Function 'F' expected 1 argument(s), but 0 was provided." },
        { 0, 0, 3, "Function 'F' expected 0 argument(s), but 3 was provided." },
        { 1, 3, 4, "Function 'F' expected 1 to 3 arguments, but 4 was provided." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QEN::LuaArgumentCountText("F", c.least, c.most, c.given), c.text);
    }
}

} // namespace
