// The Lua surface of inputs, key binds, key-binding sets and keybinds resources through the generated glue: getters,
// setters and array members, borrowed inputs, the count and setter texts, and switching a set from a script.
#include "KeybindFixture.h"

#include "API/Game/input/GameCursor.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"

#include <cstring>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

// Runs Lua chunks in the engine's own Lua state, on top of the project and configuration of the
// base fixture. Eval returns a chunk's result as text, which is why the tests join their values
// with '..' and compare one string. The first two methods are public because RunCases is a free
// function that calls Eval from outside the class.
class KeybindLua : public KeybindFixture {
public:
    // The static_cast checks nothing, so index 3 has to be the Lua scripter's.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }

protected:
    void DefineGlobal(const char* name, const QEN::StrongPtr<QEN::Abstract>& object)
    {
        // Stack effect: the globals table, the key and the value are pushed, lua_rawset pops the
        // last two and writes without metamethods, and the final pop removes the table. The stack
        // ends as it began, which matters because the state is shared with later chunks.
        lua_State* state = State();
        lua_pushglobaltable(state);
        lua_pushstring(state, name);
        QEN::LuaPushObject(state, object);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }
};

// One chunk with the text it must return. When logged is set, an error holding that text must be
// logged as well; null selects the opposite check, that no error came up.
struct Case {
    String chunk;
    const char* result;
    const char* logged = nullptr;
};

void RunCases(KeybindLua& test, const Case* begin, const Case* end)
{
    for (const Case* entry = begin; entry != end; ++entry) {
        // A new capture for each case keeps an error of one chunk from satisfying, or failing, the
        // next.
        QEN::LogCapture log;
        const String result = test.Eval(entry->chunk);
        EXPECT_EQ(result, entry->result) << entry->chunk;
        // The chunk is printed on failure, since the loop gives each case the same source line.
        if (entry->logged)
            EXPECT_TRUE(log.Contains(Level::E_Error, entry->logged)) << entry->chunk << "\n" << log.Text();
        else
            EXPECT_FALSE(log.Contains(Level::E_Error, "")) << entry->chunk << "\n" << log.Text();
    }
}

// Covers how values cross between Lua and the fields of an input: flags come back as 0 or 1, a
// factor as a float with its '.0', and integers are cut to 32 bits. Wrong argument counts raise a
// Lua error, which pcall turns into a text to compare.
TEST_F(KeybindLua, InputsThroughTheGlue)
{
    // The name 'GamepadButton3__1' gives action 83, as button 1 is 81, and device 1 from the
    // suffix. 2^32 + 1 keeps its low 32 bits and reads back as 1. 0.1 is stored in single
    // precision, hence 0.100000001 at nine digits. Device and Player alone leave Valid at 0, while
    // a key code makes it 1.
    const Case cases[] = {
        { "local i = Game.Input.CreateInput('GamepadButton3__1') return i.GamepadAction .. ' ' .. i.Device .. ' ' .. "
          "i.Valid .. ' ' .. i.Factor",
            "83 1 1 1.0" },
        { "local i = Game.Input() return i.Valid .. ' ' .. i.Factor .. ' ' .. i.KeyboardKey", "0 1.0 0" },
        { "local i = Game.Input() i.KeyboardKey = 5 return i.Valid .. ' ' .. i:_Branch_Valid()", "1 1" },
        { "local i = Game.Input() i.KeyboardKey = 2^32 + 1 i:_Set_Player(-3) i.Factor = 0.1 "
          "return i.KeyboardKey .. ' ' .. i:_Get_Player() .. ' ' .. string.format('%.9f', i.Factor)",
            "1 -3 0.100000001" },
        { "local i = Game.Input() i.Device = 3 i.Player = 2 return i.Valid", "0" },
        { "local ok, e = pcall(function() return Game.Input.CreateInput() end) return e",
            "test:1: Function 'Game::Input::CreateInput' expected 1 argument(s), but 0 was provided. "
            "(Game.Input.CreateInput(Name: String))" },
        { "local ok, e = pcall(function() return Game.Input.CreateInput('Space', 2) end) return e",
            "test:1: Function 'Game::Input::CreateInput' expected 1 argument(s), but 2 was provided. "
            "(Game.Input.CreateInput(Name: String))" },
        { "local ok, e = pcall(function() Game.Input():_Set_Device() end) return e",
            "test:1: Setter function 'Game::Input::Device' expected 1 argument, but 0 was provided. "
            "(Game.Input.Device: int)" },
    };
    RunCases(*this, std::begin(cases), std::end(cases));
}

// Covers the array members of a key bind, whose generated methods count from 0 although Lua tables
// count from 1: k.Inputs[2] and k:_GetAt_Inputs(1) are the same input.
TEST_F(KeybindLua, KeybindsThroughTheGlue)
{
    // A prefix that leaves k with the inputs A, B and C at indices 0, 1 and 2. It ends in a space
    // because the cases append their own code to it.
    const String three = "local k = Game.Keybind() for _, name in ipairs({ 'A', 'B', 'C' }) do "
                         "k:_Add_Inputs(Game.Input.CreateInput(name)) end ";
    // A prefix with three values and a list() that reads them back through the indexed getter, so
    // each case shows the whole array after its change. The integers 1 return as 1.0 because the
    // elements are floats.
    const String values = "local k = Game.Keybind() k.PlayerValues = { 0.5, 1, 1 } "
                          "local function list() local t = {} for i = 0, k:_Size_PlayerValues() - 1 do "
                          "t[#t + 1] = k:_GetAt_PlayerValues(i) end return table.concat(t, ',') end ";
    // The first result reads as four zero sizes, MergeInputs 1, ReleaseHeld 1, PressHeld 0, value
    // 0.0 and held 0. _Remove_PlayerValues(1) takes a value, not an index: from 0.5,0.25,1,1 it
    // drops one 1 and keeps the 0.25 at index 1. _GetBackAt_Inputs(3) on three inputs becomes
    // index 3 - 1 - 3 = -1, which logs an error and yields a default input. A press added as 7 is
    // stored as 1, and inserting at index 1 of an empty list adds nothing.
    const Case cases[] = {
        { "local k = Game.Keybind() return #k.Inputs .. #k.PlayerPresses .. #k.PlayerValues .. k:_Size_Inputs() .. "
          "k.MergeInputs .. k.ReleaseHeld .. k.PressHeld .. k:GetValue(0) .. k:IsHeld(0)",
            "0000110"
            "0.00" },
        { three
                + "local copy = Game.Input.CreateInput('C') local other = Game.Input.CreateInput('C') other.Player = 1 "
                  "return k:FindInput(copy) .. ' ' .. k:FindInput(other)",
            "2 -1" },
        { values
                + "k:_Insert_PlayerValues(1, 0.25) local a = list() k:_Remove_PlayerValues(1) return a .. ' ' .. "
                  "list()",
            "0.5,0.25,1.0,1.0 0.5,0.25,1.0" },
        { values + "k:_SetAt_PlayerValues(5, 9) return list()", "0.5,1.0,1.0",
            "Invalid 'float' array index: 5, size: 3" },
        { "local k = Game.Keybind() k:_Add_PlayerPresses(7) k:_Add_PlayerPresses(0) "
          "return k:_GetAt_PlayerPresses(0) .. k:_GetAt_PlayerPresses(1)",
            "10" },
        { "local k = Game.Keybind() k:_Insert_PlayerPresses(1, 1) return k:_Size_PlayerPresses()", "0" },
        { "local k = Game.Keybind() for i = 1, 33 do k:_Add_PlayerPresses(i % 2) end return k:_Size_PlayerPresses()",
            "33" },
        { three + "return k:_GetBackAt_Inputs(0).KeyboardKey", "3" },
        { three + "local i = k:_GetBackAt_Inputs(3) return i.KeyboardKey .. ' ' .. i.Factor", "0 1.0",
            "Invalid 'Game.Input' array index: -1, size: 3" },
        // The inputs are borrowed from the key bind: changing one changes the key bind; a table assigned is copied.
        { three
                + "k.Inputs[2].Player = 4 k:_GetAt_Inputs(0).Factor = 2 return k:_GetAt_Inputs(1).Player .. ' ' .. "
                  "k.Inputs[1].Factor",
            "4 2.0" },
        { "local k = Game.Keybind() local i = Game.Input.CreateInput('A') k.Inputs = { i } i.Player = 5 "
          "return k.Inputs[1].Player .. k:_Size_Inputs()",
            "01" },
        { three
                + "local stale = k:_GetAt_Inputs(2) k:_Clear_Inputs() local ok, e = pcall(function() stale.Player = 1 "
                  "end) return e",
            "test:1: Structure of type 'Game.Input' is null." },
        { "local k = Game.Keybind() k.MergeInputs = 0 k.PressHeld = 1 k:_Set_ReleaseHeld(0) "
          "return k.MergeInputs .. k.PressHeld .. k.ReleaseHeld .. k:GetValue(9)",
            "0100.0" },
        { "return tostring(Game.Keybind().OwnerResource == null)", "true" },
        { "local k = Game.Keybind() k.Name = 'jump' local c = k:_Clone() return c.Name .. tostring(c == k)",
            "jumpfalse" },
        { "local ok, e = pcall(function() return Game.Keybind():GetValue() end) return e",
            "test:1: Function 'Game::Keybind::GetValue' expected 1 argument(s), but 0 was provided. "
            "(Game.Keybind.GetValue(Player: int))" },
        { "local ok, e = pcall(function() return Game.Keybind():IsHeld(1, 2) end) return e",
            "test:1: Function 'Game::Keybind::IsHeld' expected 1 argument(s), but 2 was provided. "
            "(Game.Keybind.IsHeld(Player: int))" },
        { "local ok, e = pcall(function() Game.Keybind():_SetBackAt_Inputs(0) end) return e",
            "test:1: Function 'Game::Keybind::_SetBackAt_Inputs' expected 2 argument(s), but 1 was provided. "
            "(Game.Keybind._SetBackAt_Inputs(Index: int, Value: Game.Input))" },
        { "local ok, e = pcall(function() Game.Keybind():FindInput(Game.Keybind()) end) return tostring(ok)", "false" },
        { "local ok, e = pcall(function() Game.Keybind():_Set_MergeInputs(1, 2) end) return e",
            "test:1: Setter function 'Game::Keybind::MergeInputs' expected 1 argument, but 2 was provided. "
            "(Game.Keybind.MergeInputs: bool)" },
    };
    RunCases(*this, std::begin(cases), std::end(cases));
}

// Covers the classes that hold key binds, with three C++ objects made reachable as Lua globals.
// Those objects are shared by all the cases of the table, so a case that assigns to state or
// config leaves its change for the ones after it; the chunks keep their own objects in locals.
TEST_F(KeybindLua, SetsResourcesAndTheirHoldersThroughTheGlue)
{
    QEN::StrongPtr<Game::GameState> state = PublishState();
    DefineGlobal("state", state);
    DefineGlobal("config", config);
    DefineGlobal("project", project);
    // The resource needs both its name and its place in the project's list: the look-up cases
    // search for 'Controls' with the project as the domain.
    QEN::StrongPtr<Game::Keybinds> controls = Game::Keybinds::Func__New();
    controls->Name = "Controls";
    project->Resources.push_back(controls);
    // A prefix with an empty set s, two named binds outside it and names(), which joins the names
    // in list order.
    const String set = "local s = Game.KeybindsData() local a = Game.Keybind() a.Name = 'a' local b = Game.Keybind() "
                       "b.Name = 'b' local function names() local t = {} for i = 0, s:_Size_Keybinds() - 1 do "
                       "t[#t + 1] = s:_GetAt_Keybinds(i).Name end return table.concat(t, ',') end ";
    // Arrays of key binds work by identity. _Insert_Keybinds takes the bind to insert before, not
    // a number: with a clone of a as the position nothing is inserted, with a itself the list
    // becomes b,a. Removing a from a,a,b drops one of the two. Assigning a table replaces the list
    // and keeps duplicates, so state ends with 2 sets and not 3. Tick and GetURI accept surplus
    // arguments here, while the other calls with a wrong count raise an error.
    const Case cases[] = {
        { "local s = Game.KeybindsData() return #s.Keybinds .. s:_Size_Keybinds() .. tostring(s.Resource == null) .. "
          "s.Enabled .. s.LastEnabled .. s.Frozen",
            "00true111" },
        { set
                + "s:_Add_Keybinds(a) s:_Add_Keybinds(a) s:_Add_Keybinds(b) local n = names() s:_Remove_Keybinds(a) "
                  "return n .. ' ' .. names()",
            "a,a,b a,b" },
        { set
                + "s:_Add_Keybinds(a) s:_Insert_Keybinds(a:_Clone(), b) local n = names() s:_Insert_Keybinds(a, b) "
                  "return n .. ' ' .. names() .. ' ' .. s:_GetBackAt_Keybinds(0).Name",
            "a b,a a" },
        { set
                + "s.Keybinds = { a, b } s:Tick(1, 2, 3) s.Frozen = 0 s.LastEnabled = 0 return names() .. s.Frozen .. "
                  "s.LastEnabled",
            "a,b00" },
        { set
                + "s:_Add_Keybinds(a) local c = s:_Clone() return tostring(c:_GetAt_Keybinds(0) == a) .. "
                  "c:_GetAt_Keybinds(0).Name",
            "falsea" },
        { "local ok, e = pcall(function() Game.KeybindsData():_Insert_Keybinds(Game.Keybind()) end) return e",
            "test:1: Function 'Game::KeybindsData::_Insert_Keybinds' expected 2 argument(s), but 1 was provided. "
            "(Game.KeybindsData._Insert_Keybinds(Index: Game.Keybind, Value: Game.Keybind))" },
        { "local ok, e = pcall(function() Game.KeybindsData():_Set_Enabled(1, 2) end) return e",
            "test:1: Setter function 'Game::KeybindsData::Enabled' expected 1 argument, but 2 was provided. "
            "(Game.KeybindsData.Enabled: bool)" },
        { "local ok, e = pcall(function() Game.KeybindsData():_Add_Keybinds(Game.Input()) end) return tostring(ok)",
            "false" },
        // The resource: its instance walk, its look-up and its count texts.
        { "local r = Game.Keybinds() local s = Game.KeybindsData() local k = Game.Keybind() s:_Add_Keybinds(k) "
          "return tostring(r:GetNextInstance(s, null) == s) .. tostring(r:GetNextInstance(s, s) == k) .. "
          "tostring(r:GetInstanceParent(s, k) == s) .. tostring(r:GetInstanceParent(s, s) == null) .. "
          "#r:GetInstanceChildren(s, s)",
            "truetruetruetrue1" },
        { "local r = Game.Keybinds() r.Name = 'Controls' return r:GetURI(1, 2)", "Controls" },
        { "local ok, e = pcall(function() Game.Keybinds.FindURI() end) return e",
            "test:1: Function 'Game::Keybinds::FindURI' expected 1 to 3 arguments, but 0 was provided. "
            "(Game.Keybinds.FindURI(URI: String, Domain: Abstract = null, Type: Root.APINode = null))" },
        { "local ok, e = pcall(function() Game.Keybinds.FindURI('a', null, null, 1) end) return e",
            "test:1: Function 'Game::Keybinds::FindURI' expected 1 to 3 arguments, but 4 was provided. "
            "(Game.Keybinds.FindURI(URI: String, Domain: Abstract = null, Type: Root.APINode = null))" },
        { "local found = Game.Keybinds.FindURI('Controls', project) return found.Name .. ' ' .. "
          "tostring(found == Game.Keybinds.FindURI('Controls', project, Root.APINode.FindURI('Game.Keybinds')))",
            "Controls true" },
        { "local ok, e = pcall(function() Game.Keybinds():GetNextInstance(null) end) return e",
            "test:1: Function 'Game::Keybinds::GetNextInstance' expected 2 argument(s), but 1 was provided. "
            "(Game.Keybinds.GetNextInstance(Object: Abstract, Instance: Root.Instance))" },
        { "local r = Game.Keybinds() return tostring(r:GetNextInstance(null, null) == null)", "true",
            "No keybinds specified." },
        // The game state's sets, the configuration's resources and a cursor action carrying a key bind.
        { "local s = Game.KeybindsData() state:_Add_KeybindsDatas(s) state.KeybindsDatas = { s, s } "
          "return state:_Size_KeybindsDatas() .. tostring(state:_GetAt_KeybindsDatas(1) == s)",
            "2true" },
        { "local r = Game.Keybinds() config.Keybinds = { r } return config:_Size_Keybinds() .. "
          "tostring(config:_GetAt_Keybinds(0) == r)",
            "1true" },
        { "local c = Game.GameCursor() c:Action(Game.Keybind(), 1) c:Action(null, 0) return c.Valid", "0" },
        { "local ok, e = pcall(function() Game.GameCursor():Action(Game.Keybind()) end) return e",
            "test:1: Function 'Game::GameCursor::Action' expected 2 argument(s), but 1 was provided. "
            "(Game.GameCursor.Action(Keybind: Game.Keybind, Pressed: bool))" },
    };
    RunCases(*this, std::begin(cases), std::end(cases));
}

// A held key and a set switched off and on from a script: the switch is evaluated before the assignment returns.
TEST_F(KeybindLua, SwitchingASetFromAScriptEvaluatesItAtOnce)
{
    // Evaluating key binds reads the keyboard from the game state, so one is published before the
    // set exists.
    QEN::StrongPtr<Game::GameState> state = PublishState();
    // The table is indexed by scan code rather than by the key's enum value, hence the conversion
    // through ScanCode. All entries are cleared first, leaving Space as the one key that reads as
    // held.
    state->KeyboardState.assign(Platform::kKeyboardStateSize, 0);
    state->KeyboardState[size_t(Game::KeybindsData::ScanCode(int32_t(Root::Enum_KeyboardKey::E_Space)))] = 0x80;
    SetPtr set = Game::KeybindsData::Func__New();
    // This set is built by hand, so the test does what a resource's finish would do: unfreeze it,
    // as new sets start frozen, and give it the engine.
    set->Frozen = false;
    set->Engine = m_engine.get();
    KeybindPtr jump = MakeKeybind("jump", { Key(Root::Enum_KeyboardKey::E_Space) });
    // The bind finds its engine and its frozen state through the owning set.
    jump->OwnerInstance = set;
    // The key stays down for the whole test, so both presses come from a key already held.
    // PressHeld is off by default.
    jump->PressHeld = true;
    // Each event script appends its kind and Value to the first tag, which makes Tags[1] a record
    // of the events in order. The 'or' supplies an empty text for the first event, when there is
    // no tag yet.
    for (const auto& [script, kind] :
        { std::pair { &jump->Event_Pressed, "pressed" }, std::pair { &jump->Event_Released, "released" } }) {
        *script = Root::Script::Func__New();
        (*script)->Code = String("this.Tags = { (this.Tags[1] or '') .. '") + kind + " ' .. Value .. ' ' }";
    }
    set->Keybinds.push_back(jump);
    DefineGlobal("set", set);
    // Tick gives 'pressed 1.0', the first Enabled = 0 gives 'released 0.0', and the second changes
    // nothing because the value is the same. That much is saved in off before the set goes on
    // again, which adds another 'pressed 1.0' without a further Tick. The closing 1 is
    // LastEnabled, already level with Enabled.
    EXPECT_EQ(Eval("set:Tick() set.Enabled = 0 set.Enabled = 0 local off = set:_GetAt_Keybinds(0).Tags[1] "
                   "set:_Set_Enabled(1) return off .. '| ' .. set:_GetAt_Keybinds(0).Tags[1] .. set.LastEnabled"),
        "pressed 1.0 released 0.0 | pressed 1.0 released 0.0 pressed 1.0 1");
}

} // namespace
