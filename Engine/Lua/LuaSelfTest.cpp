// The script engine's self-test: values crossing between the engine and Lua in both directions, checked line
// by line; the first failed check stops the process.
#include "Engine/Lua/LuaSelfTest.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptContext.h"

#include <memory>

namespace QEN {

namespace {

// Takes a fixed table of one-line scripts through an engine and checks what each gives back or
// changes. RunScriptSelfTest first looks up the API nodes the lines name, then builds an engine,
// registers the tree and hands over to RunScriptSelfTestOn. That seeds two globals and a local,
// then takes each row through its native step before, the script run, its native step after and
// the check. One context and one "App" scope serve the whole table, so a row sees what earlier
// rows changed.
constexpr int kLuaLanguage = 3;

Root::Variant& AppValue(Engine& engine, const char* name)
{
    return Root::InstanceValue(engine.GetScope("App"), name);
}

// The action is a plain function pointer, so the lambdas passed here capture nothing and get the
// variable's value as an argument. A language whose entry is null is passed over.
void EachScripter(Engine& engine, void (*action)(Scripter& scripter, Root::Variant& value), Root::Variant& value)
{
    for (auto& [language, scripter] : engine.mScripters) {
        if (scripter)
            action(*scripter, value);
    }
}

// Fills the steps a row doesn't need, so the loop calls both pointers without a null test.
void Nothing(Engine&) { }

bool ReturnsInt(const ScriptContext& context, int32_t value)
{
    return context.Returned().Get_Int() == value;
}

// Order matters among the array rows: the seeded A and B become three elements with the native C
// and four with the script's D, and the later size checks count on that 4.
const ScriptSelfTestRow kScriptRows[] = {
    { "return 1 + 1", &Nothing, &Nothing, [](Engine&, const ScriptContext& c) { return ReturnsInt(c, 2); },
        "Failed assertion: context->mReturn.Get_Int() == 2" },
    { "return Root.Math.RoundUpInt(1.6, 1)", &Nothing, &Nothing,
        [](Engine&, const ScriptContext& c) { return ReturnsInt(c, 2); },
        "Failed assertion: context->mReturn.Get_Int() == 2" },
    { "return Root.Difficulty.intermediate", &Nothing, &Nothing,
        [](Engine&, const ScriptContext& c) { return ReturnsInt(c, 1); },
        "Failed assertion: context->mReturn.Get_Int() == 1" },
    { "return Root.Difficulty.intermediate == Root.Difficulty.intermediate", &Nothing, &Nothing,
        [](Engine&, const ScriptContext& c) { return c.Returned().Get_Bool(); },
        "Failed assertion: context->mReturn.Get_Bool()" },
    { "return Root.Difficulty.beginner ~= Root.Difficulty.intermediate", &Nothing, &Nothing,
        [](Engine&, const ScriptContext& c) { return c.Returned().Get_Bool(); },
        "Failed assertion: context->mReturn.Get_Bool()" },
    { "global1 = 45", &Nothing,
        [](Engine& engine) {
            // The variable was seeded with 55 and the line sets 45; undefining it with copyBack
            // brings the script's value into the scope entry that the check reads. Later rows
            // can't rely on the name being defined.
            EachScripter(
                engine,
                [](Scripter& scripter, Root::Variant& value) {
                    scripter.UndefineVariable("global1", true, true, value);
                },
                AppValue(engine, "global1"));
        },
        [](Engine& engine, const ScriptContext&) { return AppValue(engine, "global1") == Root::Variant(int32_t(45)); },
        "Failed assertion: _global1 == 45" },
    { "return global_array[(2) + 1]",
        [](Engine& engine) { AppValue(engine, "global_array").Func__Add_Array(String("C")); }, &Nothing,
        [](Engine&, const ScriptContext& c) { return c.Returned().Get_String() == "C"; },
        "Failed assertion: context->mReturn.Get_String() == \"C\"" },
    { "global_array:Add(\"D\")", &Nothing, &Nothing,
        [](Engine& engine, const ScriptContext&) {
            // Native positions count from 0 and script ones from 1: C, the third element, was read
            // by the script as [3], while D, the fourth, is at 3 here.
            const Root::Variant& array = AppValue(engine, "global_array");
            return array.Func__Size_Array() == 4 && array.Func__GetAt_Array(3) == Root::Variant(String("D"));
        },
        "Failed assertion: _global_array.Func__Size_Array() == 4 && _global_array.Func__GetAt_Array(3) == "
        "String(\"D\")" },
    { "return #global_array", &Nothing, &Nothing, [](Engine&, const ScriptContext& c) { return ReturnsInt(c, 4); },
        "Failed assertion: context->mReturn.Get_Int() == 4" },
    { "return local1", &Nothing, &Nothing, [](Engine&, const ScriptContext& c) { return ReturnsInt(c, 55); },
        "Failed assertion: context->mReturn.Get_Int() == 55" },
    { "return Root.TestScriptVariant(local1)", &Nothing, &Nothing,
        [](Engine&, const ScriptContext& c) { return ReturnsInt(c, 55); },
        "Failed assertion: context->mReturn.Get_Int() == 55" },
    { "return Root.TestScriptVariant(global_array)", &Nothing, &Nothing,
        [](Engine&, const ScriptContext& c) { return c.Returned().Func__Size_Array() == 4; },
        "Failed assertion: context->mReturn.Func__Size_Array() == 4" },
};

} // namespace

std::span<const ScriptSelfTestRow> ScriptSelfTestRows()
{
    return kScriptRows;
}

void RunScriptSelfTestOn(Engine& engine)
{
    Scripter& lua = engine.GetScripter(kLuaLanguage);
    // No handles: the context runs lines, not a script of a node.
    ScriptContext context(&engine, nullptr, nullptr, nullptr, nullptr);
    context.mTypedReturn = false;
    Root::Variant& global1 = AppValue(engine, "global1");
    Root::Variant& globalArray = AppValue(engine, "global_array");
    Root::Variant& local1 = context.Local("local1");

    global1 = Root::Variant(int32_t(55));
    EachScripter(
        engine, [](Scripter& s, Root::Variant& v) { s.DefineVariable("global1", true, v, false); }, global1);
    globalArray = Root::Variant(Array<String> { "A", "B" });
    EachScripter(
        engine, [](Scripter& s, Root::Variant& v) { s.DefineVariable("global_array", true, v, false); }, globalArray);
    // The run publishes the context's locals itself: the definition is only taken back.
    local1 = Root::Variant(int32_t(55));
    // copyBack writes into local1 itself, so its 55 must survive the round trip for the later rows
    // that return it.
    EachScripter(
        engine,
        [](Scripter& s, Root::Variant& v) {
            s.DefineVariable("local1", false, v, false);
            s.UndefineVariable("local1", false, true, v);
        },
        local1);

    for (const ScriptSelfTestRow& row : kScriptRows) {
        row.before(engine);
        // Cleared for each row, so that the test for 1 below can't pass on a line number left by
        // the row before.
        context.mLine = 0;
        lua.Run(context, row.line);
        // Must come before the check: the global1 row compares the scope's value, which this step
        // copies back.
        row.after(engine);
        Root::CheckSelfTest(row.holds(engine, context), row.message);
        Root::CheckSelfTest(context.mLine == 1, "Failed assertion: context->mLine == 1");
    }
    // Only global_array is still defined here: global1 was taken back by its own row, and local1
    // before the first.
    EachScripter(
        engine, [](Scripter& s, Root::Variant& v) { s.UndefineVariable("global_array", true, true, v); },
        AppValue(engine, "global_array"));
}

void RunScriptSelfTest()
{
    // The lines call these nodes: a damaged description that lacks one was reported when the tree was bound, and
    // the lines would only fail on it, so the test is left out instead of stopping the player.
    for (const char* uri : { "Root.TestScriptVariant", "Root.Math.RoundUpInt", "Root.Difficulty" }) {
        // Without gAPI nothing is looked up, and the test goes on with the root from GetTreeRoot.
        if (gAPI && !gAPI->Find(uri)) {
            LogError(String("Script self-test left out: the description lacks ") + uri + ".");
            return;
        }
    }
    auto engine = std::make_unique<Engine>();
    StrongPtr<Root::APINode> root = gAPI ? gAPI->GetRoot() : Root::APINode::GetTreeRoot();
    engine->RegisterType(root);
    RunScriptSelfTestOn(*engine);
    engine->mScripters.erase(kLuaLanguage);
}

} // namespace QEN
