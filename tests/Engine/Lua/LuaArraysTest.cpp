// Script arrays in Lua: array tables, live arrays in variants, merge, mid and reading Lua arrays back.
#include "Engine/LuaTestApi.h"

#include "API/Root/variant/Variant.h"
#include "Engine/Lua/LuaInternal.h"

#include <functional>

namespace LuaTest {

namespace {

using Root::Enum_LogLevel;
using Root::Variant;

// Two kinds of arrays are tested: plain Lua tables made by _QEN_ARRAY_MERGE and _QEN_ARRAY_MID,
// and C++ variants published under a name, whose contents are read back with Elements after a
// script has changed them. Failures come in two kinds as well. A raised error reaches the test as
// the "error " text of Eval or through a pcall in the chunk, while logged misuse lets the chunk go
// on and is looked up in m_log.
class LuaArrays : public LuaFixture {
protected:
    // Runs the chunk and returns its one result as text ("nil", "integer 3", "float 0.5", "string x",
    // "error <message>").
    String Eval(const String& code)
    {
        lua_State* state = State();
        const int top = lua_gettop(state);
        String result;
        // A failed load and a failed run both leave their message on top of the stack, so one
        // branch reads either. A chunk that returns nothing still gives "nil", as lua_pcall is
        // asked for one result and fills it in. Integers are tested before numbers because they
        // have the number type too: 3 gives "integer 3" but 3.0 gives "float 3.0".
        if (luaL_loadstring(state, code.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            result = "error " + String(lua_tostring(state, -1));
        else if (lua_isinteger(state, -1))
            result = "integer " + std::to_string(lua_tointeger(state, -1));
        else if (lua_type(state, -1) == LUA_TNUMBER)
            result = "float " + String(lua_tostring(state, -1));
        else if (lua_type(state, -1) == LUA_TSTRING)
            result = "string " + String(lua_tostring(state, -1));
        else
            result = lua_typename(state, lua_type(state, -1));
        // The stack goes back to its old height whatever the chunk left; the text was copied into
        // result before this, so it outlives the popped value.
        lua_settop(state, top);
        return result;
    }

    // The variant is handed over by reference and scripts change it in place, so it must outlive
    // every chunk that uses the name.
    void Publish(const char* name, Variant& value) { Scripter().DefineVariable(name, true, value, true); }

    String Elements(const Variant& array)
    {
        String text;
        for (const Variant& element : array.GetElements())
            text += (text.empty() ? "" : ",") + element.Get_String();
        return text;
    }
};

// The expected text is the whole result of Eval in some tests and a logged message in others; the
// loop that reads the rows decides which.
struct EvalCase {
    const char* code;
    const char* expected;
};

// The evaluator is passed in because this is a free function and Eval is a protected member of the
// fixture.
void ExpectAll(const std::vector<EvalCase>& cases, const std::function<String(const String&)>& eval)
{
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(eval(c.code), c.expected);
    }
}

// Brackets count from 1 and GetAt from 0, so t[1] and t:GetAt(0) are both 10. Positions outside
// the table, such as 0 and 4 of three, read as nil, and a numeric text such as '2' is taken as a
// position.
TEST_F(LuaArrays, ArrayTablesAnswerPositionsSizeAndTwoMethods)
{
    // This is put in front of each row's code, so every row has a fresh table and the InsertAt row
    // can't disturb the others.
    const char* make = "local t = _QEN_ARRAY_MERGE({10, 20, 30}) ";
    const std::vector<EvalCase> cases = {
        { "return t.Size", "integer 3" },
        { "return t[0]", "nil" },
        { "return t[4]", "nil" },
        { "return t['2']", "integer 20" },
        { "return t:GetAt(0)", "integer 10" },
        { "t:InsertAt(0, 5) return t[1] .. ',' .. t[2] .. ',' .. #t", "string 5,10,4" },
        { "return getmetatable(t).__name", "nil" },
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(String(make) + c.code), c.expected);
    }
    // Size is a number here and not a method, so calling it raises. Searching backwards from
    // position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(Eval(String(make) + "return t:Size()").rfind("error ", 0), 0u);
}

TEST_F(LuaArrays, ArrayTablesReportUnknownAndUnimplementedMethods)
{
    // An unknown name is reported when it is read and gives nil. Add below is a known name:
    // reading it gives something callable, and the call logs the error and leaves the table at
    // three elements.
    EXPECT_EQ(Eval("local t = _QEN_ARRAY_MERGE({1, 2, 3}) return t.Foo"), "nil");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Unknown array function: Foo")) << m_log.Text();
    EXPECT_EQ(Eval("local t = _QEN_ARRAY_MERGE({1, 2, 3}) t:Add(5) return #t"), "integer 3");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error,
        "Unimplemented Lua table accessor: 512 (the array method Add on a Lua table: an array property reaches Lua as "
        "a copy, so change the table and assign it back)"))
        << m_log.Text();
}

// The two methods of array tables given the wrong count log it and give nothing; the row goes on, the table unchanged.
// Called with "." on what is no table they refuse it as the array readers do.
TEST_F(LuaArrays, ArrayTableMethodsGivenTheWrongCountAreLoggedAndGiveNothing)
{
    const char* make = "local t = _QEN_ARRAY_MERGE({10, 20, 30}) ";
    const struct {
        const char* code;
        const char* logged;
    } cases[] = {
        { "return select('#', t:GetAt()) .. table.concat(t, ',')",
            "Function 'Lua table get at' expected 1 argument(s), but 0 was provided." },
        { "return select('#', t:GetAt(0, 1)) .. table.concat(t, ',')",
            "Function 'Lua table get at' expected 1 argument(s), but 2 was provided." },
        { "return select('#', t:InsertAt(0)) .. table.concat(t, ',')",
            "Function 'Lua table insert at' expected 2 argument(s), but 1 was provided." },
        { "return select('#', t:InsertAt(0, 1, 2)) .. table.concat(t, ',')",
            "Function 'Lua table insert at' expected 2 argument(s), but 3 was provided." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        // The 0 in front is the count of values the call gave, followed by the joined table: "0"
        // and "10,20,30" make "010,20,30".
        EXPECT_EQ(Eval(String(make) + c.code), "string 010,20,30");
        ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
    }
    // With a dot the first value stands where the table belongs, so 5, 'x' and nil are taken as
    // the array. The counts are right here, and the refusal is a raised error, not a logged one.
    for (const char* call : { "t.GetAt(5, 0)", "t.InsertAt('x', 0, 1)", "t.GetAt(nil, 0)" }) {
        SCOPED_TRACE(call);
        // Only the end is compared because Lua's position prefix quotes the chunk's own text,
        // which differs from row to row.
        EXPECT_TRUE(Eval(String(make) + call).ends_with("]:1: Array expected but non-array was provided."));
    }
}

TEST_F(LuaArrays, MergeJoinsArraysAndValuesInOrder)
{
    // A nil argument keeps its place: merging 1, nil and 2 puts 2 at position 3. The row uses
    // tostring since joining a nil with ".." would raise.
    const std::vector<EvalCase> cases = {
        { "local t = _QEN_ARRAY_MERGE({1, 2}, 3, {4}) return table.concat(t, ',')", "string 1,2,3,4" },
        { "local t = _QEN_ARRAY_MERGE() return #t .. ' ' .. t.Size", "string 0 0" },
        { "local t = _QEN_ARRAY_MERGE(1, nil, 2) return tostring(t[1]) .. tostring(t[2]) .. tostring(t[3])",
            "string 1nil2" },
        { "local t = _QEN_ARRAY_MERGE({'a'}, 'b') return table.concat(t, ',')", "string a,b" },
    };
    ExpectAll(cases, [this](const String& code) { return Eval(code); });
}

TEST_F(LuaArrays, MidCopiesARangeOrRaisesPlainMessages)
{
    // The range is a start counted from 0 and a count: 1 and 2 of {1, 2, 3, 4, 5} give 2,3. A
    // start past the end gives an empty table. A start of -1 isn't clamped: three places from
    // there are nil, 1 and 2. In the error rows select(2, ...) drops pcall's flag and leaves the
    // message.
    const std::vector<EvalCase> cases = {
        { "return table.concat(_QEN_ARRAY_MID({1, 2, 3, 4, 5}, 1, 2), ',')", "string 2,3" },
        { "return #_QEN_ARRAY_MID({1, 2, 3}, 0, 0)", "integer 0" },
        { "return #_QEN_ARRAY_MID({1, 2, 3}, 5, 2)", "integer 0" },
        { "local t = _QEN_ARRAY_MID({1, 2, 3}, -1, 3) return tostring(t[1]) .. t[2] .. t[3] .. tostring(t[4])",
            "string nil12nil" },
        { "return _QEN_ARRAY_MID({1, 2, 3}, '1', 1)[1]", "integer 2" },
        { "return select(2, pcall(_QEN_ARRAY_MID, {1}, 1))", "string Incorrect number of arguments given." },
        { "return select(2, pcall(_QEN_ARRAY_MID, 'abc', 0, 1))", "string Expecting array." },
        { "return select(2, pcall(_QEN_ARRAY_MID, {1}, 'x', 1))", "string Invalid array range." },
    };
    ExpectAll(cases, [this](const String& code) { return Eval(code); });
}

TEST_F(LuaArrays, LiveIntArrayOperationsWorkOnTheVariant)
{
    Variant ints(QEN::Array<int32_t> { 10, 20, 30 });
    Publish("ints", ints);
    EXPECT_EQ(Eval("return ints:GetAt(0)"), "integer 10");
    // GetBackAt counts from the end starting at 0, so 0 is the last element.
    EXPECT_EQ(Eval("return ints:GetBackAt(0)"), "integer 30");
    EXPECT_EQ(Eval("return ints[2]"), "integer 20");
    EXPECT_EQ(Eval("return #ints"), "integer 3");
    // An insert index equal to the size is valid and appends.
    Eval("ints:InsertAt(3, 40)");
    EXPECT_EQ(Elements(ints), "10,20,30,40");
    // Insert takes a value to look for, not an index: 15 goes in before the element 20.
    Eval("ints:Insert(20, 15)");
    EXPECT_EQ(Elements(ints), "10,15,20,30,40");
    m_log.Clear();
    // Removing a value that isn't there is no misuse: nothing changes and nothing is logged.
    Eval("ints:Remove(99)");
    EXPECT_EQ(Elements(ints), "10,15,20,30,40");
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    // From 10,15,20,30,40 the four calls give 10,15,20,30,7, then 8,15,20,30,7, then 8,20,30,7 and
    // at last 8,30,7.
    Eval("ints:SetBackAt(0, 7)");
    Eval("ints:SetAt(0, 8)");
    Eval("ints:RemoveAt(1)");
    Eval("ints:Remove(20)");
    EXPECT_EQ(Elements(ints), "8,30,7");
    EXPECT_EQ(Eval("return ints.Size"), "integer 3");
    Eval("ints:Clear()");
    EXPECT_EQ(ints.Size(), 0);
}

TEST_F(LuaArrays, BadIndicesAreReportedWithTheElementTypeName)
{
    Variant ints(QEN::Array<int32_t> { 10, 20, 30 });
    Publish("ints", ints);
    // For three elements the reads, sets and removals end at index 2, while an insert may also use
    // 3, so its row needs 5 to be refused.
    const std::vector<EvalCase> cases = {
        { "return ints:GetAt(-1)", "Invalid 'int' array index: -1, size: 3" },
        { "return ints:GetAt(3)", "Invalid 'int' array index: 3, size: 3" },
        { "ints:SetAt(5, 1)", "Invalid 'int' array index: 5, size: 3" },
        { "ints:RemoveAt(3)", "Invalid 'int' array remove index: 3, size: 3" },
        { "ints:InsertAt(5, 1)", "Invalid 'int' array insert index: 5, size: 3" },
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        Eval(c.code);
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.expected)) << m_log.Text();
    }
    // This compares the front of the text only: the three first elements must be as they were.
    EXPECT_EQ(Elements(ints).rfind("10,20,30", 0), 0u);
}

// A wrong count is logged at Error with the count text; the operation does nothing and the row goes on.
TEST_F(LuaArrays, WrongArgumentCountsAreLoggedAndChangeNothing)
{
    Variant ints(QEN::Array<int32_t> { 1 });
    Publish("ints", ints);
    const std::vector<EvalCase> cases = {
        { "ints:Add() return 1", "Function 'array add' expected 1 argument(s), but 0 was provided." },
        { "ints:InsertAt(1) return 1", "Function 'array insert at' expected 2 argument(s), but 1 was provided." },
        { "ints:Clear(1) return 1", "Function 'array clear' expected 0 argument(s), but 1 was provided." },
        { "ints:GetBackAt(1, 2) return 1", "Function 'array get back at' expected 1 argument(s), but 2 was provided." },
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.code);
        m_log.Clear();
        // The 1 comes from the statement after the bad call, which shows that the chunk went on.
        EXPECT_EQ(Eval(c.code), "integer 1");
        ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.expected)) << m_log.Text();
    }
    EXPECT_EQ(Elements(ints), "1");
    // Called with "." the array itself is one value fewer: Add(5) counts no argument.
    m_log.Clear();
    EXPECT_EQ(Eval("ints.Add(5) return ints.Size"), "integer 1");
    EXPECT_TRUE(
        m_log.Contains(Enum_LogLevel::E_Error, "Function 'array add' expected 1 argument(s), but 0 was provided."))
        << m_log.Text();
}

TEST_F(LuaArrays, LiveBoolArraysPushIntegersAndFloatArraysMatchExactly)
{
    Variant bools(QEN::Array<bool> { true, false });
    Publish("bools", bools);
    EXPECT_EQ(Eval("return bools:GetAt(0)"), "integer 1");
    EXPECT_EQ(Eval("return bools:GetAt(1)"), "integer 0");
    // The 2 is stored as true, so it reads back as 1 and not as 2.
    Eval("bools:Add(2)");
    EXPECT_EQ(Eval("return bools:GetAt(2)"), "integer 1");

    Variant floats(QEN::Array<float> { 0.1f, 0.5f });
    Publish("floats", floats);
    // A Lua 0.1 is a double and differs from 0.1f, so it matches only because it is narrowed to
    // float first. The 0.50001 below is still another float than 0.5f after narrowing, so nothing
    // is removed: there is no tolerance.
    Eval("floats:Remove(0.1)");
    EXPECT_EQ(floats.Size(), 1);
    Eval("floats:Remove(0.50001)");
    EXPECT_EQ(floats.Size(), 1);

    Variant strings(QEN::Array<String> { "a", "b" });
    Publish("strings", strings);
    Eval("strings:Insert('b', 'x')");
    EXPECT_EQ(Elements(strings), "a,x,b");
}

int ReadInts(lua_State* state)
{
    QEN::Array<int32_t> values;
    // A bad argument raises from here, so the lines below run only for an array that was read in
    // full.
    QEN::LuaReadArray(state, 1, values);
    String text;
    for (int32_t value : values)
        text += std::to_string(value) + ";";
    lua_pushstring(state, text.c_str());
    return 1;
}

TEST_F(LuaArrays, ReadingALuaArrayConvertsEachValueOrRaises)
{
    // The function is set raw in the table of globals, since an ordinary assignment to a global
    // name would make an engine variable of it.
    lua_pushglobaltable(State());
    lua_pushliteral(State(), "readints");
    lua_pushcfunction(State(), QEN::LuaEntry<ReadInts>);
    // With key and value on top, the table is at -3. The call takes those two off, and the pop
    // after it removes the table.
    lua_rawset(State(), -3);
    lua_pop(State(), 1);
    Variant ints(QEN::Array<int32_t> { 4, 5 });
    Publish("ints", ints);
    // Plain tables, merged tables and published variants are all read the same way, and 1.0 is
    // accepted as the integer 1. A table whose metatable has a __name is refused under that name,
    // even though it is a table.
    const std::vector<EvalCase> cases = {
        { "return readints({1.0, 2})", "string 1;2;" },
        { "return readints(_QEN_ARRAY_MERGE({3}))", "string 3;" },
        { "return readints(ints)", "string 4;5;" },
        { "return select(2, pcall(readints, 7))", "string Array expected but non-array was provided." },
        { "return select(2, pcall(readints, setmetatable({}, {__name = 'Thing'})))",
            "string Array expected; found: Thing" },
    };
    ExpectAll(cases, [this](const String& code) { return Eval(code); });
}

} // namespace

} // namespace LuaTest
