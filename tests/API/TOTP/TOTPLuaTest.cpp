// The TOTP module through the real registration and Lua engine: the four nodes and their callers, the count
// errors, and key decoding errors that reach the script as Lua errors.
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/TOTP/OneTimePassword.h"
#include "API/TOTP/TOTP.h"
#include "API/TOTP/TOTPInternal.h"
#include "API/TOTP/TOTPModule.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// A file that cannot be opened is not reported here: the stream copies nothing and the result is
// an empty string, so a wrong path shows up only when the description is parsed or a function is
// looked up.
String ReadTotpSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// Gives each case its own API tree, holding the Root and TOTP descriptions, and an engine whose
// Lua state can call the module. Much of this hangs on process-wide variables (gAPI, gEngine,
// sType, the system state), so whatever SetUp sets there TearDown has to undo, or the next case
// starts from leftovers.
class TOTPLua : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Holds only while a case runs; TearDown puts the state to E_Editing.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        m_root = QEN::gAPI->ReadPluginText(ReadTotpSource("API/Root/Root.xml"));
        m_module = QEN::gAPI->ReadPluginText(ReadTotpSource("API/TOTP/TOTP.xml"));
        // Comes after both descriptions are read and before anything takes mAbstract or registers
        // members, since those steps use the finished tree.
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterMembers();
        // The totals are program-wide counters. Clearing them after Root has registered and before
        // TOTP does leaves only this module's records in them, which is what lets a case expect
        // exactly 4.
        QEN::ResetGlueRegistrationTotals();
        TOTP::RegisterTypes();
        TOTP::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        // gEngine is a plain pointer that owns nothing; m_engine keeps the engine alive, so the
        // two must be set and cleared together.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the global pointer is cleared before its
        // engine is destroyed, and the node handles and sType let go of the tree before gAPI
        // destroys it.
        QEN::gEngine = nullptr;
        m_engine.reset();
        m_module = nullptr;
        m_root = nullptr;
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    // The chunk's result as Lua's tostring gives it, or the error text.
    String Eval(const String& chunk)
    {
        // The cast is unchecked, so index 3 has to be the slot of the Lua scripter; with another
        // scripter there GetState would work on the wrong type.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    // Handles into the tree held by gAPI. The registration case walks m_module's children, and
    // TearDown clears both before the tree goes.
    QEN::StrongPtr<Root::APINode> m_root;
    QEN::StrongPtr<Root::APINode> m_module;
    std::unique_ptr<QEN::Engine> m_engine;
};

TEST_F(TOTPLua, RegistrationBindsTheFourFunctionsWithLuaCallersOnly)
{
    const char* const names[] = { "GenerateRandomKey", "GenerateTOTP", "GenerateURL", "ValidateTOTP" };
    size_t members = 0;
    for (const auto& child : m_module->Children) {
        // Empty child handles are passed over and not counted, so the count below covers real
        // nodes only.
        if (!child)
            continue;
        ++members;
        SCOPED_TRACE(child->Name);
        EXPECT_TRUE(child->Is(Root::Enum_APINodeType::E_function));
        EXPECT_NE(child->LuaCaller, nullptr);
        EXPECT_EQ(child->ScripterCaller, nullptr);
        EXPECT_EQ(child->LuaSetter, nullptr);
        // The flags are an enumeration used as a bit set, so both sides are converted to integers
        // to test the one bit whatever else is set.
        EXPECT_NE(uint32_t(child->GeneratedFlags) & uint32_t(Root::Enum_APINodeGeneratedFlags::E_registered), 0u);
    }
    // Checked together with the lookups below: the count catches an additional function, the
    // lookups catch a renamed one.
    EXPECT_EQ(members, std::size(names));
    for (const char* name : names)
        EXPECT_TRUE(QEN::gAPI->Find(String("TOTP.") + name)) << name;
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    EXPECT_EQ(totals.records, 4);
    EXPECT_EQ(totals.declared, 4);
    EXPECT_EQ(totals.streamCallers, 0);
    EXPECT_EQ(totals.luaSetters, 0);
}

TEST_F(TOTPLua, ArgumentCountsAreCheckedWithTheirTexts)
{
    // Each expected text begins with "test:1:", the chunk name and line that Lua puts before the
    // message. The message names the function with "::" and then repeats its signature in script
    // form with a dot.
    const struct {
        const char* chunk;
        const char* result;
    } cases[] = {
        { "return TOTP.GenerateTOTP()",
            "test:1: Function 'TOTP::GenerateTOTP' expected 1 argument(s), but 0 was provided. (TOTP.GenerateTOTP(Key: "
            "String))" },
        { "return TOTP.GenerateTOTP('A', 'B')",
            "test:1: Function 'TOTP::GenerateTOTP' expected 1 argument(s), but 2 was provided. (TOTP.GenerateTOTP(Key: "
            "String))" },
        { "return TOTP.GenerateURL('a', 'b')",
            "test:1: Function 'TOTP::GenerateURL' expected 3 argument(s), but 2 was provided. "
            "(TOTP.GenerateURL(Issuer: String, AccountName: String, Key: String))" },
        { "return TOTP.ValidateTOTP('AAAAAAAA')",
            "test:1: Function 'TOTP::ValidateTOTP' expected 2 argument(s), but 1 was provided. (TOTP.ValidateTOTP(Key: "
            "String, Code: String))" },
        // A value that is no text is refused by the reader, before anything is computed.
        { "return TOTP.GenerateTOTP(print)", "test:1: Value cannot be converted to a string." },
        // The key maker does not look at its arguments.
        { "return #TOTP.GenerateRandomKey(1, 2, 3)", "64" },
    };
    for (const auto& item : cases)
        EXPECT_EQ(Eval(item.chunk), item.result) << item.chunk;
}

TEST_F(TOTPLua, KeyDecodingErrorsAreLuaErrorsTheScriptCanCatch)
{
    // Each key gets past the checks before the one it is meant to fail. "ABCDEFG" has 7
    // characters; the other keys have 8 or 16, so their length is accepted and the padding or the
    // alphabet is at fault. The last one shows that lower case is not folded to upper case.
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        { "ABCDEFG", "base32 string length not divisible by 8" },
        { "========", "invalid number of padding characters" },
        { "MY=A====", "padding character followed by non-padding character" },
        { "jbswy3dpehpk3pxp", "not a base32 character: j" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.key);
        const String key = String("'") + item.key + "'";
        // The text after the bar is the bare message, without the "test:1:" position that the
        // argument count errors carry.
        EXPECT_EQ(Eval("local ok, e = pcall(TOTP.GenerateTOTP, " + key + ") return tostring(ok) .. '|' .. e"),
            String("false|") + item.text);
        // The statement after pcall has to run and join two strings, which proves both that the
        // script goes on after the error and that the error value is text.
        EXPECT_EQ(
            Eval("local ok, e = pcall(TOTP.ValidateTOTP, " + key + ", '123456') local after = 'on' return e .. after"),
            String(item.text) + "on");
    }
}

TEST_F(TOTPLua, ResultsCrossAsIntegersAndStrings)
{
    const String key = TOTP::GenerateRandomKey();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The step is noted before the codes are made and compared again after the last call that
        // depends on the clock. If it changed, the codes may belong to different steps, so the
        // attempt is thrown away before anything is asserted.
        const uint64_t step = TOTP::UnixSecondsNow() / TOTP::detail::kTimeStep;
        const String code = Eval("local c = TOTP.GenerateTOTP('" + key + "') return math.type(c) .. ' ' .. c");
        const int32_t expected = TOTP::GenerateTOTP(key);
        // The remainder keeps the wrong code within six digits: 999999 becomes 0, not 1000000.
        const String wrong = std::to_string((expected + 1) % 1000000);
        // Runs before the right code is tried, so the acceptance below also shows that a refused
        // code does not use up the step.
        const String refused = Eval("return math.type(TOTP.ValidateTOTP('" + key + "', '" + wrong + "')) .. "
            + "TOTP.ValidateTOTP('" + key + "', '" + wrong + "')");
        // The code is written without quotes and so reaches the function as a Lua number.
        // to_string drops leading zeros, so a code of 005924 is passed as 5924.
        const String accepted = Eval("return TOTP.ValidateTOTP('" + key + "', " + std::to_string(expected) + ")");
        if (TOTP::UnixSecondsNow() / TOTP::detail::kTimeStep != step)
            continue;
        EXPECT_EQ(code, "integer " + std::to_string(expected));
        EXPECT_EQ(refused, "integer0");
        EXPECT_EQ(accepted, "1") << "a code given as a Lua number is read as its text";
        EXPECT_EQ(Eval("return TOTP.GenerateURL('QEN Test', 'alice@example.org', '" + key + "')"),
            TOTP::GenerateURL("QEN Test", "alice@example.org", key));
        return;
    }
    FAIL() << "a 30-second boundary fell into every attempt";
}
