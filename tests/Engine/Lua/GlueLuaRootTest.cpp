// The generated Root glue driven by real scripts: records, handles, variants, callbacks, constructors and clones
// through the Lua engine on the Root tree read from its description.
#include "API/Root/RootModule.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/system/Timer.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/GlueStream.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/ResumableTestSupport.h"
#include "LuaEval.h"
#include "LuaKind.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

using QEN::StrongPtr;
using Node = StrongPtr<Root::APINode>;

class GlueLuaRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
        std::stringstream text;
        text << file.rdbuf();
        mModule = QEN::gAPI->ReadPluginText(text.str());
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        QEN::gEngine = nullptr;
        m_engine.reset();
        mModule = nullptr;
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    lua_State* State() const { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }

    // The chunk's result as Lua's tostring gives it, or the error text.
    String Eval(const String& chunk)
    {
        lua_State* state = State();
        return QENTest::EvalChunk(state, chunk);
    }

    struct Case {
        const char* chunk;
        const char* result;
    };
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& item : cases) {
            SCOPED_TRACE(item.chunk);
            EXPECT_EQ(Eval(item.chunk), item.result);
        }
    }

    Node mModule;
    std::unique_ptr<QEN::Engine> m_engine;
};

TEST_F(GlueLuaRoot, RecordsAreMadeReadAndStoredByValue)
{
    RunCases({
        // "_New2" with its optional alpha left to the default.
        { "local c = Root.Color(10, 20, 30) return c.Red .. ',' .. c.Green .. ',' .. c.Blue .. ',' .. c.Alpha",
            "10,20,30,255" },
        { "local c = Root.Color(1, 2, 3, 4) c.Green = 300 return c.Green", "44" },
        { "return " QEN_LUA_KIND "(Root.Color(1, 2, 3))", "Class__NewCPtr__Root__Color" },
        // A record value is copied into the object's field.
        { "local t = Root.Timer() t.Interval = Root.Time(0.5) return t.Interval.TotalSeconds", "0.5" },
        { "local t = Root.Timer() t.Interval = null", "test:1: Value of type 'Root.Time' expected; found: null" },
        { "local t = Root.Timer() t.Interval = 5", "test:1: Value of type 'Root.Time' expected; found: number" },
    });
}

// A class reaches the state when a script or a value first needs it, and from then on it is one class table, found
// through its namespace or by its metatables' names.
TEST_F(GlueLuaRoot, ClassesArePublishedWhenFirstNeeded)
{
    RunCases({
        { "local a = Root.Timer local b = Root.Timer return rawequal(a, b)", "true" },
        { "return Root.Vector3 == Root.Vector3 and Root.Vector3 ~= Root.Vector2", "true" },
        { "return " QEN_LUA_KIND "(Root.Timer())", "Class__StrongPtr__Root__Timer" },
        // A value whose class no script named yet: the push publishes it.
        { "return " QEN_LUA_KIND "(Root.Timer().Interval)", "Class__CPtr__Root__Time" },
        { "local m = debug.getregistry()['Class__WeakPtr__Root__Rect'] return m.__name", "Root.Rect" },
        { "return debug.getregistry()['Class__CPtr__Root__NoSuchClass'] == nil", "true" },
        { "return debug.getregistry()['Namespace_Root'] == Root", "true" },
    });
}

TEST_F(GlueLuaRoot, RecordFieldIsBorrowedFromItsObject)
{
    RunCases({
        { "local t = Root.Timer() return " QEN_LUA_KIND "(t.Interval)", "Class__CPtr__Root__Time" },
        // Setting a field through the borrowed pointer changes the object's own field.
        { "local t = Root.Timer() local i = t.Interval i.Seconds = 2 return t.Interval.Seconds", "2" },
        // Two fields of one type on one object, and the same field on another object, read in turns: each read
        // reaches its own field.
        // Each field is handed out as one value while its object lives, the first one read and those read after it.
        { "local t = Root.Timer() local a = t.Interval local b = t.LastTime local c = t.Interval "
          "return tostring(rawequal(a, c) and rawequal(b, t.LastTime) and rawequal(a, t.Interval) "
          "and not rawequal(a, b))",
            "true" },
        { "local c = Root.ScriptConnection._New() local s = c.Stem local p = c.PlugArea "
          "return tostring(rawequal(s, c.Stem) and rawequal(p, c.PlugArea))",
            "true" },
        { "local t, u = Root.Timer(), Root.Timer() t.LastTime.Seconds = 2 t.Interval.Seconds = 3 "
          "u.Interval.Seconds = 4 local s = '' for k = 1, 2 do s = s .. t.LastTime.Seconds .. t.Interval.Seconds "
          ".. u.Interval.Seconds end return s",
            "234234" },
    });
}

// A structure given another structure's metatable by a script is still read, shown, compared and freed as the
// structure it was made as; a record borrowed from an object is never freed, whichever collector runs on it.
TEST_F(GlueLuaRoot, StructuresAreReadAsTheStructureTheyWereMadeAs)
{
    // Each chunk finds the Vector3 metatable in "m".
    const Case cases[] = {
        { "local v = Root.Vector2(1, 2) debug.setmetatable(v, m) return tostring(v.Z)", "nil" },
        { "local v = Root.Vector2(1, 2) debug.setmetatable(v, m) return tostring(v) == tostring(Root.Vector2(1, 2))",
            "true" },
        { "local a, b = Root.Vector2(1, 2), Root.Vector2(1, 2) debug.setmetatable(a, m) return a == b", "true" },
        { "for i = 1, 50 do local v = Root.Vector2(i, i) debug.setmetatable(v, m) end "
          "collectgarbage() collectgarbage() return 'collected'",
            "collected" },
        { "local t = Root.Timer() t.Interval = Root.Time(2) local i = t.Interval "
          "debug.setmetatable(i, debug.getregistry()['Class__NewCPtr__Root__Time']) i = nil "
          "collectgarbage() collectgarbage() return t.Interval.TotalSeconds",
            "2.0" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(
            Eval(String("local m = debug.getregistry()['Class__NewCPtr__Root__Vector3'] ") + item.chunk), item.result);
    }
}

// The debug library cannot change what the engine's functions and values hold on to: a borrowed record's user value
// keeps the object it points into alive, and a C function's upvalues name what it stands for. Lua functions and other
// userdata keep both.
TEST_F(GlueLuaRoot, TheDebugLibraryLeavesWhatEngineValuesHoldOnTo)
{
    RunCases({
        { "local t = Root.Timer() t.Interval = Root.Time(2) local i = t.Interval debug.setuservalue(i, nil)",
            "test:1: bad argument #1 to 'setuservalue' (the user value of an engine value cannot be changed)" },
        { "local t = Root.Timer() t.Interval = Root.Time(2) local i = t.Interval "
          "pcall(debug.setuservalue, i, nil) t = nil collectgarbage() collectgarbage() return i.TotalSeconds",
            "2.0" },
        { "local f = Root.SystemInfo.ScaleDpi debug.setupvalue(f, 1, io.stdout)",
            "test:1: bad argument #1 to 'setupvalue' (the upvalues of a C function cannot be changed)" },
        { "local f = Root.SystemInfo.ScaleDpi pcall(debug.setupvalue, f, 1, io.stdout) return f(1) == f(1)", "true" },
        { "local x = 1 local function f() return x end return debug.setupvalue(f, 1, 5) .. f()", "x5" },
        { "local u = io.tmpfile() debug.setuservalue(u, { 7 }) local v = debug.getuservalue(u) u:close() return v[1]",
            "7" },
    });
}

TEST_F(GlueLuaRoot, HandlesAreReadByClassAndPushedByTheObjectsType)
{
    RunCases({
        { "local n = Root.APINode.FindURI('Root.Color') return n.Name", "Color" },
        { "return " QEN_LUA_KIND "(Root.APINode.FindURI('Root.Color'))", "Class__StrongPtr__Root__APINode" },
        { "local n = Root.APINode.FindURI('Root.Color') return n:IsA(n)", "1" },
        { "local n = Root.APINode.FindURI('Root.Color') return n:IsA(Root.APINode.FindURI('Root.Timer'))", "0" },
        { "local n = Root.APINode.FindURI('Root.Color') return n:IsA()",
            "test:1: Function 'Root::APINode::IsA' expected 1 argument(s), but 0 was provided. (Root.APINode.IsA(Type: "
            "Root.APINode))" },
        { "return Root.APINode.FindURI()",
            "test:1: Function 'Root::APINode::FindURI' expected 1 to 3 arguments, but 0 was provided. "
            "(Root.APINode.FindURI(URI: String, Domain: Abstract = null, Type: Root.APINode = null))" },
        { "local n = Root.APINode.FindURI('Root.Color') return n:IsA(5)",
            "test:1: Could not resolve to type: number (argument 1 of 'IsA')" },
    });
}

// A method's handle and record arguments are taken by their layout and the class they were made as; every other
// value (another class, a record given another metatable, nil, a table, a light userdata) gets the full reader's
// answer.
TEST_F(GlueLuaRoot, HandleAndRecordArgumentsAreTakenByLayoutAndClass)
{
    RunCases({
        { "return Root.Rect(0, 0, 10, 10):ContainsVector(Root.Vector2(5, 5))", "1" },
        { "return Root.Rect(0, 0, 10, 10):ContainsVector(Root.Vector2(15, 5))", "0" },
        { "local v = Root.Vector2(5, 5) debug.setmetatable(v, debug.getregistry()['Class__NewCPtr__Root__Vector3']) "
          "return Root.Rect(0, 0, 10, 10):ContainsVector(v)",
            "1" },
        { "local t = Root.Timer() t.Interval = Root.Time(2) return Root.Time(2) == t.Interval", "true" },
        { "return Root.Rect(0, 0, 10, 10):ContainsVector(Root.Vector3(5, 5, 0))",
            "test:1: Value of type 'Root.Vector2' expected; found: Root.Vector3" },
        { "return Root.Rect(0, 0, 10, 10):ContainsVector(Root.Timer())",
            "test:1: Value of type 'Root.Vector2' expected; found: Root.Timer" },
        { "return Root.Rect(0, 0, 10, 10):ContainsVector(nil)",
            "test:1: Value of type 'Root.Vector2' expected; found: nil" },
        { "return Root.Rect(0, 0, 10, 10):ContainsVector({ X = 5, Y = 5 })",
            "test:1: Value of type 'Root.Vector2' expected; found: table" },
        { "local _, p = debug.getupvalue(Root.APINode.FindURI, 1) "
          "return type(p) .. ' ' .. select(2, pcall(Root.Rect(0, 0, 10, 10).ContainsVector, Root.Rect(0, 0, 10, 10), "
          "p))",
            "userdata Value of type 'Root.Vector2' expected; found: userdata" },
        { "local _, p = debug.getupvalue(Root.APINode.FindURI, 1) local n = Root.APINode.FindURI('Root.Color') "
          "return type(p) .. ' ' .. select(2, pcall(n.IsA, n, p))",
            "userdata Could not resolve to type: userdata (argument 2)" },
    });
}

TEST_F(GlueLuaRoot, ConstructorAndCloneMakeObjectsTheScriptOwns)
{
    RunCases({
        { "return " QEN_LUA_KIND "(Root.Timer())", "Class__StrongPtr__Root__Timer" },
        { "local t = Root.Timer() t.Limit = 7 local c = t:_Clone() c.Limit = 9 return t.Limit .. ',' .. c.Limit",
            "7,9" },
        { "local t = Root.Timer() return " QEN_LUA_KIND "(t:_Clone())", "Class__StrongPtr__Root__Timer" },
    });
}

TEST_F(GlueLuaRoot, CallbackCallerPacksTheCallInsteadOfRunningIt)
{
    RunCases({
        { "local t = Root.Timer() return " QEN_LUA_KIND "(t:Tick())", "Class__NewCPtr__Root__Callback" },
        { "local t = Root.Timer() return t:Tick().Function.Name", "Tick" },
        { "local t = Root.Timer() local cb = t:Tick() return cb.This == t", "true" },
        { "local t = Root.Timer() return t:Tick().Valid", "1" },
        // The object is counted with the arguments.
        { "local t = Root.Timer() return t:Tick(1)",
            "test:1: Function 'Root::Timer::_Callback_Tick' expected 1 argument(s), but 2 was provided. "
            "(Root.Timer._Callback_Tick(This: Root.Timer))" },
    });
}

TEST_F(GlueLuaRoot, VariantArgumentsTakeAnyValueAndArrayOperationsUseTheVariantsOwnMembers)
{
    RunCases({
        // A variant result is a copy that Lua owns.
        { "return Root.Variant('abc'):Clone().String", "abc" },
        { "return " QEN_LUA_KIND "(Root.Variant('abc'):Clone())", "Class__NewCPtr__Root__Variant" },
        { "local v = Root.Variant._New() v:_Add_Array(1) v:_Add_Array('x') v:_Add_Array(2.5) return v:_Size_Array()",
            "3" },
        { "local v = Root.Variant._New() v:_Add_Array('a') v:_Add_Array('x') return v:_GetAt_Array(1).String", "x" },
        { "local v = Root.Variant._New() v:_Add_Array(1) v:_Add_Array(2) v:_RemoveAt_Array(0) "
          "return v:_GetAt_Array(0).Int",
            "2" },
        { "local v = Root.Variant._New() return v:_Add_Array()",
            "test:1: Function 'Root::Variant::_Add_Array' expected 1 argument(s), but 0 was provided. "
            "(Root.Variant._Add_Array(Value: Root.Variant))" },
    });
}

// Module members, the streams of Base/ and plain-named natives are bound like every class member.
TEST_F(GlueLuaRoot, ModuleMembersStreamsAndPlainNativesAnswerScripts)
{
    RunCases({
        { "return Root.Math.RoundUpInt(2.1)", "3" },
        { "return Root.Math.RoundUpInt(7.2, 5)", "10" },
        { "return Root.Vector3(1, 2, 3):Dot(Root.Vector3(4, 5, 6))", "32.0" },
        { "return Root.Vector3.Dot(Root.Vector3(1, 0, 0), Root.Vector3(0, 1, 0))", "0.0" },
        // The module's null is the empty handle the global null holds.
        { "return " QEN_LUA_KIND "(Root.null) == " QEN_LUA_KIND "(null)", "true" },
        { "local s = Root.StreamMemory._New() s:WriteInt(-7) s:WriteString('abc') s.Seek = 0 "
          "return s:ReadInt() .. ' ' .. s:ReadString() .. ' ' .. s.Size",
            "-7 abc 11" },
        { "return " QEN_LUA_KIND "(Root.StreamMemory._New())", "Class__NewCPtr__Root__StreamMemory" },
        { "return Root.Cursors.Size >= 0", "true" },
    });
}

// Members whose natives have their own shapes: the script forms reach them.
TEST_F(GlueLuaRoot, MembersWithScriptFormsOfTheirNatives)
{
    RunCases({
        // The third number is read and not used.
        { "return Root.Math.GCD(12, 18, 99)", "6.0" },
        { "return Root.Math.LCM(-4, 6, 0)", "-12.0" },
        { "return select(2, pcall(Root.Math.GCD, 12, 18))",
            "Function 'Root::Math::GCD' expected 3 argument(s), but 2 was provided. (Root.Math.GCD(A: double, B: "
            "double, C: double))" },
        { "return Root.Math.Pi == Root.Math.ToRadians(180)", "true" },
        { "return Root.Math.Pi", "3.1415927410126" },
        { "local q = Root.Vector4(0.5, 0.5, 0.5, 0.5) return q:Flipped(7) == q:Flipped()", "true" },
        { "local q = Root.Vector4(0.5, 0.5, 0.5, 0.5) return q:Flipped(1) == q:Flipped()", "false" },
        // Booleans reach scripts as 0 and 1.
        { "return Root.Variant(5):ObjectEqual(Root.Variant(5))", "1" },
        { "return Root.Variant(5):ObjectEqual(Root.Variant(6))", "0" },
        { "local s = Root.StreamVariants() s:WriteVariant(Root.Variant('abc')) s.Seek = 0 "
          "return s:ReadVariant():ObjectEqual(Root.Variant('abc'))",
            "1" },
        { "local n = Root.ScriptNode() n:InitializeStart() local c = n.Nodes[1] "
          "return c:GetID(null, c) .. ' ' .. tostring(Root.ScriptNode.FindID(null, c, 0) == c) .. ' ' "
          ".. tostring(Root.ScriptNode.FindID(null, c, 1) == c)",
            "0 true false" },
    });
    const QENTest::TempFolder folder;
    const String path = folder.File("glue_stream_file.bin");
    EXPECT_EQ(Eval("local f = Root.StreamFile._New() local opened = f:Open('" + path
                  + "', 1) f:WriteInt(42) f:Close() "
                    "f:Open('"
                  + path + "', 0) local v = f:ReadInt() f:Close() return tostring(opened) .. ' ' .. v"),
        "1 42");
}

// Records compare and print by value through the hooks the binding installs.
TEST_F(GlueLuaRoot, RecordsCompareAndPrintByValue)
{
    RunCases({
        { "return Root.Vector3(1, 2, 3) == Root.Vector3(1, 2, 3)", "true" },
        { "return Root.Vector3(1, 2, 3) == Root.Vector3(1, 2, 4)", "false" },
        { "return Root.Time(90) == Root.Time(90)", "true" },
        { "return tostring(Root.Vector3(1, 2, 3)) ~= '{}'", "true" },
    });
}

// Script misuse that reaches a guard in native code, or a member without a native on a structure, is a Lua error.
TEST_F(GlueLuaRoot, GuardsReachedFromScriptsAreLuaErrors)
{
    RunCases({
        { "local v = Root.Vector3(1, 2, 3) return v:_GetAt_Array(0)",
            "test:1: Member 'Root.Vector3._GetAt_Array' has no native caller and cannot run on a structure." },
        // A delay outside a running script fails the engine's assertion on its context.
        { "local ok, e = pcall(Root.Delay, Root.Time(1)) return tostring(ok) .. ' ' .. e",
            "false Failed assertion: gEngine->mContext" },
        // The state goes on working after a raised guard.
        { "pcall(Root.Delay, Root.Time(1)) return Root.Math.RoundUpInt(1.5)", "2" },
    });
}

// A borrowed field holds on to the object it was read from: the object outlives every other reference to it.
TEST_F(GlueLuaRoot, BorrowedFieldKeepsItsOwnerAlive)
{
    RunCases({
        { "local i = Root.Timer().Interval collectgarbage() collectgarbage() i.Seconds = 3 return i.Seconds", "3" },
        { "local i = Root.Timer().Interval collectgarbage() return " QEN_LUA_KIND "(i)", "Class__CPtr__Root__Time" },
        // A field of a record Lua owns keeps that record; so does a field of that field.
        { "local s = Root.ScriptConnection._New().Stem collectgarbage() collectgarbage() s.X = 4 return s.X", "4.0" },
        { "local p = Root.ScriptConnection._New().PlugArea collectgarbage() collectgarbage() p.Width = 6 return "
          "p.Width",
            "6.0" },
        { "local n = Root.ScriptNode() local s = n.Position s.Y = 2 n = nil collectgarbage() collectgarbage() "
          "return s.Y",
            "2.0" },
    });
}

// An element handed out by reference is checked against its array at each use: once the array has moved it or
// let it go, the value is null, and nothing reads the old storage.
TEST_F(GlueLuaRoot, BorrowedElementIsNullOnceItsArrayMovesOrDropsIt)
{
    const char* setup = "local n = Root.ScriptNode() n:_Add_Connections(Root.ScriptConnection._New()) "
                        "local c = n:_GetAt_Connections(0) ";
    struct Change {
        const char* code;
        bool stale;
    };
    const Change changes[] = {
        { "", false },
        { "c.InsertGlow = 2 assert(n:_GetAt_Connections(0).InsertGlow == 2) ", false },
        { "n:_Clear_Connections() ", true },
        { "n:_RemoveAt_Connections(0) ", true },
        { "for i = 1, 64 do n:_Add_Connections(Root.ScriptConnection._New()) end ", true },
        { "n.Connections = {} ", true },
    };
    // tostring reaches the value through a C function: its error has no script position.
    const char* uses[] = { "return c.InsertGlow", "c.InsertSelected = true return 1", "return c.Stem.X",
        "return tostring(c):sub(1, 0)", "n:_Add_Connections(c) return 1",
        ("local m = Root.ScriptNode() m:_Add_Connections(Root.ScriptConnection._New()) return c == "
         "m:_GetAt_Connections(0)") };
    for (const Change& change : changes) {
        for (const char* use : uses) {
            const String chunk = String(setup) + change.code + use;
            SCOPED_TRACE(chunk);
            const String result = Eval(chunk);
            const String stale = "Structure of type 'Root.ScriptConnection' is null.";
            if (change.stale)
                EXPECT_TRUE(result == "test:1: " + stale || result == stale) << result;
            else
                EXPECT_EQ(result.find("null"), String::npos) << result;
        }
    }
}

// A field of an element carries the element's check; an array read whole gives checked elements too.
TEST_F(GlueLuaRoot, BorrowedChainsAndWholeArraysCarryTheElementsCheck)
{
    RunCases({
        { "local n = Root.ScriptNode() n:_Add_Connections(Root.ScriptConnection._New()) "
          "local p = n:_GetAt_Connections(0).PlugArea p.X = 5 return n:_GetAt_Connections(0).PlugArea.X",
            "5.0" },
        { "local n = Root.ScriptNode() n:_Add_Connections(Root.ScriptConnection._New()) "
          "local p = n:_GetAt_Connections(0).PlugArea n:_Clear_Connections() return p.X",
            "test:1: Structure of type 'Root.Rect' is null." },
        { "local n = Root.ScriptNode() n:_Add_Connections(Root.ScriptConnection._New()) "
          "local all = n.Connections all[1].InsertGlow = 3 return n:_GetAt_Connections(0).InsertGlow",
            "3.0" },
        { "local n = Root.ScriptNode() n:_Add_Connections(Root.ScriptConnection._New()) "
          "local first = n.Connections[1] n:_Clear_Connections() return first.InsertGlow",
            "test:1: Structure of type 'Root.ScriptConnection' is null." },
        // The element keeps the node alive: the check never looks at a freed array.
        { "local c = (function() local n = Root.ScriptNode() n:_Add_Connections(Root.ScriptConnection._New()) "
          "return n:_GetAt_Connections(0) end)() collectgarbage() collectgarbage() return c.InsertGlow",
            "0.0" },
        // A bad index is logged and gives the array's spare element, read as the default.
        { "local n = Root.ScriptNode() return n:_GetAt_Connections(4).InsertGlow", "0.0" },
    });
}

// A record a script function returns outlives the function's run: the caller gets a copy of its own, also when the
// function paused first and its value is handed to the calling row on resumption.
TEST_F(GlueLuaRoot, ARecordAScriptFunctionReturnsIsTheCallersOwnCopy)
{
    ResumableTest::InstallHelpers(State());
    Root::SystemInfo::WaitCallbacks.clear();
    const Node vector = QEN::gAPI->Find("Root.Vector2");
    ASSERT_TRUE(vector);
    for (const auto& [name, code] : { std::pair { "MakeVector", "return Root.Vector2(3, 4)" },
             std::pair { "SlowVector", "hold()\nreturn Root.Vector2(5, 6)" } }) {
        Node function = Root::APINode::Func__New();
        function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        function->Name = name;
        function->Type = vector;
        function->Set_Script(Root::Script::Func__New());
        function->Get_Script()->Code = code;
        mModule->AddChild(function);
    }
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "local a = Root.MakeVector()\nlocal b = Root.SlowVector()\nlocal junk = {}\n"
                   "for i = 1, 200 do junk[i] = Root.Vector2(i, i) end\ncollectgarbage()\n"
                   "report(a.X .. ' ' .. a.Y .. ' ' .. b.X .. ' ' .. b.Y .. ' ' .. " QEN_LUA_KIND "(a) .. ' ' .. "
                   "" QEN_LUA_KIND "(b))";
    QEN::LogCapture log;
    {
        QEN::ScriptContext context(m_engine.get(), nullptr, nullptr, script, nullptr);
        m_engine->RunScript(script, context);
        EXPECT_TRUE(context.mPause) << log.Text();
    }
    EXPECT_EQ(ResumableTest::ResumeAll(), 1);
    EXPECT_EQ(ResumableTest::Reports(),
        std::vector<String> { "3.0 4.0 5.0 6.0 Class__NewCPtr__Root__Vector2 Class__NewCPtr__Root__Vector2" })
        << log.Text();
    EXPECT_EQ(log.Text().find("[Error]"), String::npos) << log.Text();
}

} // namespace

// A count in a parameter stream is checked against the bytes left: no allocation for a count the data cannot hold.
// A field getter read often is found by its key's address and runs without the engine's call scopes; every read
// still proves that the class holds the member it found, in its place and with the getter it had.
TEST_F(GlueLuaRoot, HotFieldReadsFollowTheTree)
{
    QEN::LogCapture log;
    const char* warm = "local v = Root.Vector2(1, 2) rawset(_G, 'v', v) for i = 1, 4 do assert(v.X == 1 and v.Y == 2) "
                       "end return v.X";
    const char* read = "local v = rawget(_G, 'v') return v.X .. ',' .. v.X .. ',' .. v.Y";
    ASSERT_EQ(Eval(warm), "1.0");
    ASSERT_EQ(Eval(read), "1.0,1.0,2.0");
    const Node vector = Root::APINode::FindExisting("Root.Vector2");
    const Node x = Root::APINode::FindExisting("Root.Vector2.X");
    ASSERT_TRUE(vector && x && x->LuaCaller);
    const Root::APINode::LuaCallerType getter = x->LuaCaller;
    const Root::APINode::LuaCallerType seven = [](lua_State* state, void*) {
        lua_pushinteger(state, 7);
        return 1;
    };
    // The same node given another getter runs that one.
    x->LuaCaller = seven;
    EXPECT_EQ(Eval(read), "7,7,2.0");
    x->LuaCaller = getter;
    EXPECT_EQ(Eval(read), "1.0,1.0,2.0");
    // The member rebuilt by the API's owner, in its place or after the others, while the old node lives on.
    for (const bool inPlace : { true, false }) {
        SCOPED_TRACE(inPlace ? "in place" : "appended");
        ASSERT_EQ(Eval(warm), "1.0");
        Node rebuilt = Root::APINode::Func__New();
        rebuilt->NodeType = int32_t(Root::Enum_APINodeType::E_property);
        rebuilt->Name = "X";
        rebuilt->Flags = x->Flags;
        rebuilt->LuaCaller = seven;
        auto& children = vector->Children;
        const auto place = std::find(children.begin(), children.end(), x);
        ASSERT_NE(place, children.end());
        if (inPlace) {
            *place = rebuilt;
            rebuilt->Parent = vector;
        } else {
            children.erase(place);
            vector->AddChild(rebuilt);
        }
        Root::ClearChildNameCaches(vector);
        EXPECT_EQ(Eval(read), "7,7,2.0") << log.Text();
        // Back as it was, for the next round.
        *std::find(children.begin(), children.end(), rebuilt) = x;
        Root::ClearChildNameCaches(vector);
        EXPECT_EQ(Eval(read), "1.0,1.0,2.0");
    }
    // Removed: the node lives on here, still naming its old parent, but it is no member any more.
    std::erase(vector->Children, x);
    Root::ClearChildNameCaches(vector);
    EXPECT_EQ(Eval("local v = rawget(_G, 'v') return tostring(v.X) .. tostring(v.X)"), "nilnil");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "\"X\" is not a member of \"Vector2\".")) << log.Text();
    EXPECT_EQ(Eval("return rawget(_G, 'v').Y"), "2.0");
}

// Values that are no object of the handler's layout are refused by hot reads as by the first one: another library's
// userdata, a class object given a record's metatable, a record given a class's.
TEST_F(GlueLuaRoot, HotFieldReadsRefuseValuesOfAnotherLayout)
{
    QEN::LogCapture log;
    const char* warm = "local v = Root.Vector2(1, 2) local t = Root.Timer() t.Limit = 3 "
                       "for i = 1, 4 do assert(v.X == 1 and t.Limit == 3) end ";
    // The value wears the other metatable for one read, then its own again, so that its collector still runs.
    const char* swap = "local function read(value, meta, key) local own = debug.getmetatable(value) "
                       "debug.setmetatable(value, meta) local ok, x = pcall(function() return value[key] end) "
                       "debug.setmetatable(value, own) return tostring(ok) .. ' ' .. tostring(x) end ";
    struct Refusal {
        const char* read;
        const char* logged;
    };
    const Refusal refusals[] = {
        { "local f = io.tmpfile() local r = read(f, getmetatable(v), 'X') f:close() return r",
            "Function expected instance: Root.Vector2.X" },
        { "return read(Root.Timer(), getmetatable(v), 'X')", "Function expected instance: Root.Vector2.X" },
        { "return read(Root.Vector2(5, 6), getmetatable(t), 'Limit')", "Function expected instance: Root.Timer.Limit" },
        { "local f = io.tmpfile() local r = read(f, getmetatable(t), 'Limit') f:close() return r",
            "Function expected instance: Root.Timer.Limit" },
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.read);
        log.Clear();
        EXPECT_EQ(Eval(String(warm) + swap + refusal.read), "true nil");
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, refusal.logged)) << log.Text();
        // The class's own values read on.
        EXPECT_EQ(Eval(String(warm) + "return v.X + t.Limit"), "4.0");
    }
}

// A weak handle's object is locked for each hot read; once it has gone, the read is refused and frees nothing twice.
TEST_F(GlueLuaRoot, HotFieldReadsThroughAWeakHandleStopWithItsObject)
{
    QEN::LogCapture log;
    lua_State* state = State();
    ASSERT_EQ(Eval("return Root.Timer() ~= nil"), "true");
    const Node type = Root::APINode::FindExisting("Root.Timer");
    ASSERT_TRUE(type);
    const auto setWeak = [&](const StrongPtr<Root::Timer>& timer) {
        void* memory
            = QEN::LuaNewEngineUserdata(state, sizeof(QEN::WeakPtr<QEN::Abstract>), QEN::LuaUserdataKind::Handle);
        new (memory) QEN::WeakPtr<QEN::Abstract>(StrongPtr<QEN::Abstract>(timer));
        ASSERT_EQ(QEN::LuaPushClassMetatable(state, QEN::kLuaWeakPtrPrefix, *type), LUA_TTABLE);
        QEN::LuaSetEngineMetatable(state);
        // A raw global: assigned names are engine variables otherwise.
        lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_insert(state, -2);
        lua_pushliteral(state, "weak");
        lua_insert(state, -2);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    };
    StrongPtr<Root::Timer> timer = Root::Timer::Func__New();
    timer->Limit = 5;
    setWeak(timer);
    const char* read = "local w = rawget(_G, 'weak') local s = '' "
                       "for i = 1, 4 do local ok, x = pcall(function() return w.Limit end) s = s .. tostring(x) end "
                       "return s";
    EXPECT_EQ(Eval(read), "5555");
    timer->Limit = 6;
    EXPECT_EQ(Eval(read), "6666");
    timer.reset();
    log.Clear();
    // Gone, the object is logged on every read, which gives nil.
    EXPECT_EQ(Eval(read), "nilnilnilnil");
    size_t refusals = 0;
    for (const QEN::LogRecord& entry : log.Entries())
        refusals += entry.level == Root::Enum_LogLevel::E_Error
            && entry.message
                == "Function expected instance: Root.Timer.Limit (a property of Root.Timer, read through a handle "
                   "that is null)";
    EXPECT_EQ(refusals, 4u) << log.Text();
    // A method's kept closure, handed out only while the object lives.
    timer = Root::Timer::Func__New();
    setWeak(timer);
    const char* method = "local w = rawget(_G, 'weak') local s = '' "
                         "for i = 1, 4 do s = s .. type(w.Reset) .. ' ' end return s";
    EXPECT_EQ(Eval(method), "function function function function ");
    timer.reset();
    log.Clear();
    EXPECT_EQ(Eval(method), "nil nil nil nil ");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error,
        "Function expected instance: Root.Timer.Reset (a function of Root.Timer, read through a handle that is null)"))
        << log.Text();
}

// The class's "__index" handler called by a script with more than the object and the key: a hot read gives what the
// metamethod gives, from the slot and, in a coroutine, from the upvalue. Each read is made hot just before: keys
// that share a place in the class's members by key address take it from each other.
TEST_F(GlueLuaRoot, HotReadsGiveTheirResultWhateverFollowsTheKey)
{
    ASSERT_EQ(Eval("local v = Root.Vector2(1, 2) local t = Root.Timer() t.Limit = 3 rawset(_G, 'v', v) "
                   "rawset(_G, 't', t) return v.Y"),
        "2.0");
    const String prefix = "local v, t = rawget(_G, 'v'), rawget(_G, 't') "
                          "local vread, tread = getmetatable(v).__index, getmetatable(t).__index ";
    const Case reads[] = {
        { "for i = 1, 3 do local _ = v.X end return vread(v, 'X', 'more', 9)", "1.0" },
        { "for i = 1, 3 do local _ = t.Limit end return tread(t, 'Limit', 1, {})", "3" },
        // A getter that runs with the call scopes, and a method's kept closure.
        { "for i = 1, 3 do local _ = t.Interval end return tread(t, 'Interval', 'more') == t.Interval", "true" },
        { "for i = 1, 3 do local _ = t.Reset end return tread(t, 'Reset', t) == t.Reset", "true" },
        { "for i = 1, 3 do local _ = v.Y, t.Reset end return coroutine.wrap(function() "
          "return vread(v, 'Y', 1) == v.Y and tread(t, 'Reset', 2) == t.Reset end)()",
            "true" },
    };
    for (const Case& read : reads) {
        SCOPED_TRACE(read.chunk);
        EXPECT_EQ(Eval(prefix + read.chunk), read.result);
    }
}

// A read the hot path does not answer reaches the full path with its arguments as they came, and the full path
// stops on a count other than the object and the key as it always did.
// A read the hot path refuses reaches the full path with its arguments as they were, where a count other than the
// object and the key is the script's error; the run goes on.
TEST_F(GlueLuaRoot, ReadsTheHotPathRefusesKeepTheirArgumentCount)
{
    ASSERT_EQ(Eval("local v = Root.Vector2(1, 2) local t = Root.Timer() rawset(_G, 'v', v) rawset(_G, 't', t) "
                   "for i = 1, 4 do local a, b, c = v.X, t.Limit, t.Reset end return v.X"),
        "1.0");
    const String prefix = "local v, t = rawget(_G, 'v'), rawget(_G, 't') "
                          "local vread, tread = getmetatable(v).__index, getmetatable(t).__index ";
    const char* reads[] = {
        "return vread(v)",
        "return vread(v, 'Missing', 1)",
        "return vread(v, 1, 1)",
        // Values of another layout, for a getter and for a method.
        "return vread(t, 'X', 1)",
        "return tread(v, 'Reset', 1)",
        "return coroutine.wrap(function() return vread(t, 'X', 1) end)()",
    };
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        EXPECT_NE(Eval(prefix + read).find("Failed assertion: lua_gettop(L) == 2"), String::npos);
        EXPECT_EQ(Eval("return rawget(_G, 'v').X + rawget(_G, 't').Limit"), "1.0");
    }
    // The writer, called the same way.
    EXPECT_NE(Eval(prefix + "return getmetatable(v).__newindex(v, 'X')").find("Failed assertion: lua_gettop(L) == 3"),
        String::npos);
    EXPECT_EQ(Eval("return rawget(_G, 'v').X"), "1.0");
}

// Each state's first classes get "__index" handlers that find their members in a slot; a closing state gives its
// slots up, so that states made one after another keep getting them, and a coroutine's reads find the members too.
TEST_F(GlueLuaRoot, ClassHandlerSlotsOutliveTheStatesThatUseThem)
{
    const auto handler = [&] {
        lua_State* state = State();
        luaL_getmetatable(state, "Class__NewCPtr__Root__Vector2");
        lua_getfield(state, -1, "__index");
        const lua_CFunction function = lua_tocfunction(state, -1);
        lua_pop(state, 2);
        return function;
    };
    // More rounds than there are slots: each state publishes at least the one class.
    for (int round = 0; round < 130; ++round) {
        QEN::gEngine = nullptr;
        m_engine.reset();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        ASSERT_EQ(Eval("local v = Root.Vector2(1, 2) return v.X + v.X + v.Y"), "4.0") << round;
    }
    EXPECT_NE(handler(), nullptr);
    EXPECT_NE(handler(), &QEN::LuaMemberReadPointer);
    RunCases({
        { "local v = Root.Vector2(3, 4) local t = Root.Timer() t.Limit = 2 local f = coroutine.wrap(function() "
          "local s = 0 for i = 1, 4 do s = s + v.X + v.Y + t.Limit end return s end) return f()",
            "36.0" },
    });
}

// The members a loop reads in turns each give their own value, however many there are and in whatever order, the
// fast reads' places shared by several names among them; each method stays its own function.
TEST_F(GlueLuaRoot, ManyMembersReadInTurnsEachGiveTheirOwn)
{
    const String setup = "local t = Root.Timer() t.Limit = 11 t.Ticks = 12 t.CatchUp = 13 t.Started = false "
                         "t.Countdown = true t.Interval.Seconds = 4 local v = Root.Vector3(7, 8, 9) "
                         "local p = Root.Vector2(5, 6) local reads = { "
                         "function() return t.Limit end, function() return t.Ticks end, "
                         "function() return t.CatchUp end, function() return t.Started end, "
                         "function() return t.Countdown end, function() return t.Interval.Seconds end, "
                         "function() return t:_Get_Limit() end, function() return t:_Get_Ticks() end, "
                         "function() return t:_Get_CatchUp() end, function() return v.X end, "
                         "function() return v.Y end, function() return v.Z end, function() return p.X end, "
                         "function() return p.Y end, "
                         "function() return rawequal(t.Reset, t.Reset) and not rawequal(t.Reset, t.Tick) end } "
                         "local expected = { 11, 12, 13, 0, 1, 4, 11, 12, 13, 7.0, 8.0, 9.0, 5.0, 6.0, true } ";
    // Orders: as listed, backwards, and by a stride that brings other names side by side.
    const char* const orders[] = {
        "local function at(round, i) return i end",
        "local function at(round, i) return #reads + 1 - i end",
        "local function at(round, i) return (i * 7 + round) % #reads + 1 end",
    };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        EXPECT_EQ(Eval(setup + order
                      + " for round = 1, 6 do for i = 1, #reads do local k = at(round, i) local got = reads[k]() "
                        "if got ~= expected[k] then return k .. ': ' .. tostring(got) end end end return 'same'"),
            "same");
    }
}

// A record field read again on the hot path is the value the getter handed out first, for a handle and for a record
// Lua owns; a kept table a script filled through the debug library is not believed, and a getter given another caller
// runs that one.
TEST_F(GlueLuaRoot, HotRecordFieldReadsGiveTheKeptValue)
{
    RunCases({
        { "local t = Root.Timer() local first = t.Interval local same = true for i = 1, 4 do t.Interval.Seconds = i "
          "same = same and rawequal(first, t.Interval) end return tostring(same) .. ' ' .. t.Interval.Seconds",
            "true 4" },
        { "local c = Root.ScriptConnection._New() local first = c.Stem local same = true for i = 1, 4 do "
          "c.Stem.X = i same = same and rawequal(first, c.Stem) end return tostring(same) .. ' ' .. c.Stem.X",
            "true 4.0" },
        // Two fields kept in a table by key; what a script puts there instead is made afresh.
        { "local t = Root.Timer() for i = 1, 4 do local _ = t.Interval, t.LastTime end local kept = "
          "debug.getuservalue(t) for k in pairs(kept) do kept[k] = io.stdout end t.Interval.Seconds = 5 "
          "local a = t.Interval return tostring(rawequal(a, t.Interval)) .. ' ' .. a.Seconds .. ' ' .. "
          "" QEN_LUA_KIND "(a)",
            "true 5 Class__CPtr__Root__Time" },
        // A value kept for one field is never handed out for another.
        { "local t = Root.Timer() t.Interval.Seconds = 1 t.LastTime.Seconds = 2 local s = '' for i = 1, 3 do "
          "s = s .. t.Interval.Seconds .. t.LastTime.Seconds end return s",
            "121212" },
        // Kept values the script emptied out of the table and let go are made afresh, the first field's among them.
        { "local t = Root.Timer() local a, b = t.Interval, t.LastTime local kept = debug.getuservalue(t) "
          "for k in pairs(kept) do kept[k] = nil end a, b, kept = nil, nil, nil collectgarbage() collectgarbage() "
          "t.Interval.Seconds = 3 t.LastTime.Seconds = 4 return t.Interval.Seconds .. t.LastTime.Seconds .. ' ' .. "
          "tostring(rawequal(t.Interval, t.Interval) and rawequal(t.LastTime, t.LastTime))",
            "34 true" },
        // The first field stays the same value when a second one is kept beside it.
        { "local t = Root.Timer() local first = t.Interval local _ = t.LastTime collectgarbage() "
          "return tostring(rawequal(first, t.Interval))",
            "true" },
    });
    const Node interval = Root::APINode::FindExisting("Root.Timer.Interval");
    ASSERT_TRUE(interval && interval->LuaCaller);
    const Root::APINode::LuaCallerType getter = interval->LuaCaller;
    ASSERT_EQ(Eval("local t = Root.Timer() rawset(_G, 't', t) for i = 1, 4 do local _ = t.Interval end "
                   "return type(t.Interval)"),
        "userdata");
    interval->LuaCaller = [](lua_State* state, void*) {
        lua_pushinteger(state, 7);
        return 1;
    };
    EXPECT_EQ(Eval("local t = rawget(_G, 't') return t.Interval"), "7");
    interval->LuaCaller = getter;
    EXPECT_EQ(Eval("local t = rawget(_G, 't') return type(t.Interval)"), "userdata");
}

// A plain method checks the value it is called on at every call, after calls on its class's values as before them: a
// value that is no object of its class is logged, the call gives nothing and the row goes on.
TEST_F(GlueLuaRoot, PlainMethodsCheckTheirObjectAtEveryCall)
{
    const String prefix = "local t = Root.Timer() t.Ticks = 5 local f = t.Reset for i = 1, 3 do f(t) end ";
    const char* const refusals[] = {
        "f(nil)",
        "f(Root.Vector2(1, 2))",
        "local u = Root.Timer() getmetatable(u).__gc(u) f(u)",
        "f(null)",
    };
    QEN::LogCapture log;
    for (const char* refusal : refusals) {
        SCOPED_TRACE(refusal);
        log.Clear();
        EXPECT_EQ(Eval(prefix + "t.Ticks = 5 " + refusal + " return t.Ticks"), "5");
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Function expected instance: Root.Timer.Reset"))
            << log.Text();
        // The class's own values are called on as before.
        EXPECT_EQ(
            Eval(prefix + "t.Ticks = 4 f(t) local u = Root.Timer() u.Ticks = 2 u:Reset() return t.Ticks + u.Ticks"),
            "0");
    }
}

// A function of numbers alone, which the glue marks plain, runs under the guard and the exception catch alone; a
// function whose node was given another caller since its closure was made runs with every scope again.
TEST_F(GlueLuaRoot, PlainFunctionsKeepTheGuardAndLoseOnlyTheScopesTheyCannotUse)
{
    const int32_t dpi = std::exchange(Root::SystemInfo::Dpi, 192);
    const char* call
        = "local f = rawget(_G, 'f') local s = '' for i = 1, 3 do s = s .. tostring(f(1.5)) .. ' ' end return s";
    ASSERT_EQ(Eval("rawset(_G, 'f', Root.SystemInfo.ScaleDpi) return f(2)"), "4.0");
    EXPECT_EQ(Eval(call), "3.0 3.0 3.0 ");
    const Node node = Root::APINode::FindExisting("Root.SystemInfo.ScaleDpi");
    ASSERT_TRUE(node && node->LuaCaller);
    const Root::APINode::LuaCallerType plain = node->LuaCaller;
    // Not marked plain: the call must set up the anchors a variant argument would need.
    node->LuaCaller = [](lua_State* state, void*) {
        lua_pushboolean(state, QEN::LuaAnchorScope::Current() != nullptr);
        return 1;
    };
    EXPECT_EQ(Eval(call), "true true true ");
    node->LuaCaller = plain;
    EXPECT_EQ(Eval(call), "3.0 3.0 3.0 ");
    // Marked plain through the glue records, in a state made afterwards: a failed guard and a native exception still
    // reach the script, and the state goes on.
    static bool bare = false;
    struct Failure {
        Root::APINode::LuaCallerType caller;
        const char* result;
    };
    const Failure failures[] = {
        { [](lua_State*, void*) -> int {
             bare = QEN::LuaAnchorScope::Current() == nullptr;
             QEN::FailAssertion("dpi");
         },
            "false Failed assertion: dpi" },
        { [](lua_State*, void*) -> int {
             bare = QEN::LuaAnchorScope::Current() == nullptr;
             throw std::runtime_error("no screen");
         },
            "false no screen" },
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.result);
        const QEN::GlueRecord records[]
            = { { "Root.SystemInfo.ScaleDpi", nullptr, nullptr, failure.caller, nullptr, nullptr, nullptr, true } };
        QEN::RegisterGlueRecords(records);
        QEN::gEngine = nullptr;
        m_engine.reset();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        bare = false;
        EXPECT_EQ(
            Eval("local ok, e = pcall(Root.SystemInfo.ScaleDpi, 1) return tostring(ok) .. ' ' .. e"), failure.result);
        EXPECT_TRUE(bare);
        EXPECT_EQ(Eval("return Root.Math.RoundUpInt(1.5)"), "2");
    }
    node->LuaCaller = plain;
    Root::SystemInfo::Dpi = dpi;
}

// A module-level function of numbers as the glue makes one: its value, its native's exception and failed guard, and
// a count the glue refuses.
struct DirectProbe {
    static float Func_Half(float value)
    {
        if (value < 0)
            throw std::runtime_error("below zero");
        if (value == 0)
            QEN::FailAssertion("value");
        return value / 2;
    }
};
struct HalfCall {
    template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Func_Half(std::forward<A>(a)...))
    {
        return C::Func_Half(std::forward<A>(a)...);
    }
};
QEN_GLUE_NAME(HalfName, "Root::SystemInfo::Half")
static_assert(QEN::Glue::PlainCall<DirectProbe, HalfCall, HalfName, false, 1, float>());

// Lua calls such a function through the glue's own entry, which keeps what the engine's calls keep: the guard and the
// exception catch, the full path for a node given another caller, the refusal once the node is gone.
TEST_F(GlueLuaRoot, APlainGlueFunctionRunsFromItsOwnEntryWithTheEnginesChecks)
{
    constexpr Root::APINode::LuaCallerType caller
        = QEN::Glue::LuaCaller<DirectProbe, HalfCall, HalfName, false, 1, float>();
    const Node info = Root::APINode::FindExisting("Root.SystemInfo");
    ASSERT_TRUE(info);
    QEN::WeakPtr<Root::APINode> watch;
    {
        Node half = Root::APINode::Func__New();
        half->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        half->Flags |= int32_t(Root::Enum_APINodeFlags::E_static);
        half->Name = "Half";
        half->LuaCaller = caller;
        info->AddChild(half);
        Root::ClearChildNameCaches(info);
        QEN::LuaMarkPlainCaller(caller);
        watch = half;
    }
    ASSERT_EQ(Eval("rawset(_G, 'f', Root.SystemInfo.Half) return 1"), "1");
    lua_State* state = State();
    lua_getglobal(state, "f");
    EXPECT_EQ(lua_tocfunction(state, -1),
        (&QEN::LuaEntry<&QEN::Glue::DirectEntry<DirectProbe, HalfCall, HalfName, 1, float>::Run>));
    lua_pop(state, 1);
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        { "return f(3)", "1.5" },
        { "return f(2.5)", "1.25" },
        { "local ok, e = pcall(f, -1) return tostring(ok) .. ' ' .. e", "false below zero" },
        { "local ok, e = pcall(f, 0) return tostring(ok) .. ' ' .. e", "false Failed assertion: value" },
        { "local ok, e = pcall(f) return tostring(ok) .. ' ' .. tostring(e:find('expected 1 argument', 1, true) ~= "
          "nil)",
            "false true" },
        { "local ok, e = pcall(f, 1, 2) return tostring(ok) .. ' ' .. tostring(e:find('but 2 was', 1, true) ~= nil)",
            "false true" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.chunk);
        EXPECT_EQ(Eval(one.chunk), one.result);
        // The guard is given back: a failure after the call stops nothing of the state.
        EXPECT_EQ(QEN::LuaGuardScope::Current(), nullptr);
        EXPECT_EQ(Eval("return Root.Math.RoundUpInt(1.5)"), "2");
    }
    // Given another caller, the node runs it with every scope.
    Node half = watch.lock();
    ASSERT_TRUE(half);
    half->LuaCaller = [](lua_State* inner, void*) {
        lua_pushboolean(inner, QEN::LuaAnchorScope::Current() != nullptr);
        return 1;
    };
    EXPECT_EQ(Eval("return f(3)"), "true");
    half->LuaCaller = caller;
    EXPECT_EQ(Eval("return f(3)"), "1.5");
    // Gone from the tree, the kept function names what is gone and gives nothing.
    std::erase(info->Children, half);
    Root::ClearChildNameCaches(info);
    half = nullptr;
    ASSERT_FALSE(watch);
    QEN::LogCapture log;
    EXPECT_EQ(Eval("return select('#', f(3))"), "0");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Function called after its member was removed"))
        << log.Text();
}

// A module-level function that reads a record, as the glue makes one: what the call saw of the engine's scopes, and
// the copy it was given, which it writes.
struct RecordProbe {
    static inline bool sawAnchors = false;
    static inline int borrowIndex = -1;
    static int64_t Func_Tenth(Root::Time time)
    {
        sawAnchors = QEN::LuaAnchorScope::Current() != nullptr;
        borrowIndex = QEN::LuaBorrowScope::Current().index;
        if (time.Value < 0)
            throw std::runtime_error("below zero");
        if (time.Value == 0)
            QEN::FailAssertion("time");
        const int64_t tenth = time.Value / 10;
        time.Value = 7;
        return tenth;
    }
};
struct TenthCall {
    template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Func_Tenth(std::forward<A>(a)...))
    {
        return C::Func_Tenth(std::forward<A>(a)...);
    }
};
QEN_GLUE_NAME(TenthName, "Root::SystemInfo::Tenth")
static_assert(!QEN::Glue::PlainCall<RecordProbe, TenthCall, TenthName, false, 1, Root::Time>());
static_assert(QEN::Glue::RecordArgumentShape<RecordProbe, TenthCall, false, 1, Root::Time>());

// Lua calls a function that reads a record through the glue's own entry too, which keeps every scope of a native call:
// the guard, the anchors of variants, no borrowing value, the catch that words a native failure; the full path for a
// node given another caller, the refusal once the node is gone.
TEST_F(GlueLuaRoot, AGlueFunctionOfRecordsRunsFromItsOwnEntryWithEveryScope)
{
    constexpr Root::APINode::LuaCallerType caller
        = QEN::Glue::LuaCaller<RecordProbe, TenthCall, TenthName, false, 1, Root::Time>();
    const Node info = Root::APINode::FindExisting("Root.SystemInfo");
    ASSERT_TRUE(info);
    QEN::WeakPtr<Root::APINode> watch;
    {
        Node tenth = Root::APINode::Func__New();
        tenth->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        tenth->Flags |= int32_t(Root::Enum_APINodeFlags::E_static);
        tenth->Name = "Tenth";
        tenth->LuaCaller = caller;
        info->AddChild(tenth);
        Root::ClearChildNameCaches(info);
        watch = tenth;
    }
    ASSERT_EQ(Eval("rawset(_G, 'f', Root.SystemInfo.Tenth) return 1"), "1");
    lua_State* state = State();
    lua_getglobal(state, "f");
    EXPECT_EQ(lua_tocfunction(state, -1),
        (&QEN::LuaEntry<&QEN::Glue::ScopedDirectEntry<RecordProbe, TenthCall, TenthName, 1, Root::Time>::Run>));
    lua_pop(state, 1);
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        { "return f(Root.Time(0.000001))", "100" },
        // The native wrote its own copy.
        { "local t = Root.Time(0.000002) local v = f(t) return v .. ' ' .. t.Value", "200 2000" },
        { "local ok, e = pcall(f, Root.Time(-1)) return tostring(ok) .. ' ' .. e", "false below zero" },
        { "local ok, e = pcall(f, Root.Time(0)) return tostring(ok) .. ' ' .. e", "false Failed assertion: time" },
        { "local ok, e = pcall(f, 5) return tostring(ok) .. ' ' .. tostring(e:find('Root.Time', 1, true) ~= nil)",
            "false true" },
        { "local ok, e = pcall(f) return tostring(ok) .. ' ' .. tostring(e:find('expected 1 argument', 1, true) ~= "
          "nil)",
            "false true" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.chunk);
        RecordProbe::sawAnchors = false;
        RecordProbe::borrowIndex = -1;
        EXPECT_EQ(Eval(one.chunk), one.result);
        EXPECT_EQ(QEN::LuaGuardScope::Current(), nullptr);
        EXPECT_EQ(QEN::LuaAnchorScope::Current(), nullptr);
        EXPECT_EQ(Eval("return Root.Math.RoundUpInt(1.5)"), "2");
    }
    // The native ran under the anchors, naming no value it borrows from.
    RecordProbe::sawAnchors = false;
    RecordProbe::borrowIndex = -1;
    EXPECT_EQ(Eval("return f(Root.Time(0.000003))"), "300");
    EXPECT_TRUE(RecordProbe::sawAnchors);
    EXPECT_EQ(RecordProbe::borrowIndex, 0);
    // Given another caller, the node runs it with every scope.
    Node tenth = watch.lock();
    ASSERT_TRUE(tenth);
    tenth->LuaCaller = [](lua_State* inner, void*) {
        lua_pushboolean(inner, QEN::LuaAnchorScope::Current() != nullptr);
        return 1;
    };
    EXPECT_EQ(Eval("return f(Root.Time(1))"), "true");
    tenth->LuaCaller = caller;
    EXPECT_EQ(Eval("return f(Root.Time(0.000001))"), "100");
    std::erase(info->Children, tenth);
    Root::ClearChildNameCaches(info);
    tenth = nullptr;
    ASSERT_FALSE(watch);
    QEN::LogCapture log;
    EXPECT_EQ(Eval("return select('#', f(Root.Time(1)))"), "0");
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Function called after its member was removed"))
        << log.Text();
}

// A class's call reads each number as Lua converts it to a float: integers (the exact ones, and those past a double's
// 53 bits), floats with their sign of zero, and numerals; the oracle is Lua's own conversion through string.pack.
// 2^60 + 2^36 + 1 rounds to a double on the float's half-way point, which then rounds down to 2^60: the integer
// rounded straight to a float goes up instead.
TEST_F(GlueLuaRoot, AClassCallReadsNumbersAsLuaConvertsThem)
{
    const char* const values[] = { "0", "3", "-7", "16777217", "9007199254740993", "math.maxinteger", "math.mininteger",
        "(1 << 60) + (1 << 36) + 1", "-((1 << 60) + (1 << 36) + 1)", "0.5", "-0.0", "2.0", "'3'", "'0x10'", "' 2.5 '" };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const String chunk = String("local v = ") + value
            + " local x = Root.Vector3(v, 0, 0).X"
              " local f = string.unpack('f', string.pack('f', tonumber(v)))"
              " return tostring(x == f and 1 / x == 1 / f)";
        EXPECT_EQ(Eval(chunk), "true");
    }
}

TEST(GlueStreamCounts, NegativeOrOversizedCountsReadAsEmptyArraysWithTheStreamError)
{
    struct Case {
        int32_t count;
        int elementsWritten;
        size_t expected;
        bool error;
    };
    const Case cases[] = { { -1, 0, 0, true }, { -2147483647 - 1, 0, 0, true }, { 1000000000, 0, 0, true },
        { 2147483647, 3, 0, true }, { 0, 0, 0, false }, { 2, 2, 2, false } };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.count);
        Root::StreamMemory stream;
        stream.Func_WriteInt(item.count);
        for (int i = 0; i < item.elementsWritten; ++i)
            stream.Func_WriteString("element");
        stream.Set_Seek(0);
        const QEN::Array<Root::Vector2> values = QEN::Glue::ReadStreamArgument<QEN::Array<Root::Vector2>>(stream);
        EXPECT_EQ(values.size(), item.expected);
        EXPECT_EQ(!stream.Get_Error().empty(), item.error) << stream.Get_Error();
    }
}
