// Readers, pushers and variants from Lua: each Lua value through each reader, with the exact errors.
#include "Engine/Lua/LuaBoundary.h"
#include "Engine/LuaTestApi.h"
#include "LuaKind.h"

#include "API/Root/values/Vector2.h"
#include "API/Root/variant/Variant.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaValues.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace LuaTest {

namespace {

using QEN::StrongPtr;
using Root::Enum_LogLevel;
using Reader = std::function<String(lua_State*)>;

// On a refusal only the error is filled and the value stays empty, so a test that compares both
// fields also notices an error where a value was due.
struct Outcome {
    String value;
    String error;
};

// The reader arrives as a light userdata in the first upvalue, and its argument is at index 1, as
// for a function called from a script. The text goes back with its length, so zero bytes inside it
// survive.
int CallReader(lua_State* state)
{
    auto* reader = static_cast<const Reader*>(lua_touserdata(state, lua_upvalueindex(1)));
    String text = (*reader)(state);
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

} // namespace

class LuaValues : public LuaFixture {
protected:
    // Evaluates the expression and hands its value (at index 1) to the reader, protected.
    Outcome Read(const String& expression, const Reader& reader)
    {
        lua_State* state = State();
        lua_settop(state, 0);
        // Only the address of the reader is handed over. That is enough because the closure is
        // called before this method returns, while the caller's reader still exists.
        lua_pushlightuserdata(state, const_cast<Reader*>(&reader));
        lua_pushcclosure(state, QEN::LuaEntry<CallReader>, 1);
        // The closure is already on the stack, and running the chunk puts exactly one value above
        // it, which is the layout the second lua_pcall needs for a call with one argument. An
        // expression that fails to load or run gives "bad expression", so it cannot pass for a
        // reader's refusal.
        if (luaL_loadstring(state, ("return " + expression).c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            return { "", "bad expression" };
        Outcome outcome;
        size_t length = 0;
        if (lua_pcall(state, 1, 1, 0) == LUA_OK) {
            // The characters belong to the Lua string on the stack, so they are copied into the
            // outcome before lua_settop drops that string and leaves it to the collector.
            const char* text = lua_tolstring(state, -1, &length);
            outcome.value = String(text, length);
        } else
            outcome.error = lua_tostring(state, -1);
        lua_settop(state, 0);
        return outcome;
    }
};

TEST_F(LuaValues, IntegerReaderFollowsLuasConversionAndCountsBooleans)
{
    const Reader reader = [](lua_State* state) { return std::to_string(QEN::LuaReadInteger(state, 1)); };
    // A number or numeric text counts only if it is a whole number: 7.0 and '7' give 7, while 7.5
    // and '7.5' give 0 and are not cut to 7. Lua's own conversion refuses booleans, so true giving
    // 1 is an addition of this reader.
    const std::pair<const char*, const char*> cases[] = { { "7", "7" }, { "7.0", "7" }, { "'7'", "7" }, { "7.5", "0" },
        { "'7.5'", "0" }, { "'abc'", "0" }, { "nil", "0" }, { "true", "1" }, { "false", "0" }, { "{}", "0" },
        { "-3", "-3" }, { "math.maxinteger", "9223372036854775807" } };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        Outcome outcome = Read(expression, reader);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.value, expected);
    }
    // An object is refused with an error, unlike a table or nil, which quietly read as 0.
    Outcome foreign = Read("Test.Widget()", reader);
    EXPECT_EQ(foreign.error, "Integer value expected; found: Test.Widget");
}

TEST_F(LuaValues, NumberReaderAndTextConversion)
{
    // std::to_string writes six decimals, hence "2.500000" for 2.5. A table reads as zero, but a
    // function such as print raises an error.
    const Reader number = [](lua_State* state) { return std::to_string(QEN::LuaReadNumber(state, 1)); };
    EXPECT_EQ(Read("2.5", number).value, "2.500000");
    EXPECT_EQ(Read("{}", number).value, "0.000000");
    EXPECT_EQ(Read("print", number).error, "Value cannot be converted to a number.");
    EXPECT_EQ(Read("Test.Widget()", number).error, "Floating-point value expected; found: Test.Widget");

    // Every number and numeric text reads as Lua's own conversion to a float gives it, bit for bit: integers (with
    // the ones a double rounds and the extremes), floats (with the negative zero) and texts.
    const Reader bits = [](lua_State* state) {
        // The bytes are compared rather than the values, because == holds 0.0 and -0.0 equal and
        // would miss a lost sign.
        const double read = QEN::LuaReadNumber(state, 1);
        const double lua = lua_tonumberx(state, 1, nullptr);
        char text[64];
        // The hexadecimal form shows a double exactly, so a mismatch in the last bit can be seen
        // in the failure text.
        std::snprintf(text, sizeof text, "%a", read);
        return String(std::memcmp(&read, &lua, sizeof read) == 0 ? "same " : "differs ") + text;
    };
    // 16777217 is 2^24 + 1, which a 32-bit float cannot hold, so a detour through float would
    // show. 9007199254740993 is 2^53 + 1, which a double rounds to 2^53, printed below as 0x1p+53.
    const char* const numbers[] = { "0", "1", "-7", "16777217", "123456789", "9007199254740993", "math.maxinteger",
        "math.mininteger", "2.5", "-0.0", "0.0", "1/0", "-1/0", "2^63", "1e300", "'3'", "'0x10'", "'1e2'", "' 2.5 '",
        "'9007199254740993'" };
    for (const char* expression : numbers) {
        SCOPED_TRACE(expression);
        const Outcome outcome = Read(expression, bits);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.value.rfind("same ", 0), 0u) << outcome.value;
    }
    EXPECT_EQ(Read("-0.0", bits).value, "same -0x0p+0");
    EXPECT_EQ(Read("9007199254740993", bits).value, "same 0x1p+53");

    const Reader text = [](lua_State* state) { return QEN::LuaToString(state, 1); };
    // Floats are written with at most six decimals and without trailing zeros: 1/3 becomes
    // 0.333333, 2.5 stays 2.5 and 1e-7 shrinks to 0. Nil and booleans give the empty text without
    // an error.
    const std::pair<const char*, const char*> cases[]
        = { { "3", "3" }, { "2.5", "2.5" }, { "1/3", "0.333333" }, { "1e-7", "0" }, { "nil", "" }, { "true", "" } };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(Read(expression, text).value, expected);
    }
    // The expected text is built with its length of 3, since a plain literal would end at the zero
    // byte and compare as "a".
    EXPECT_EQ(Read("'a\\0b'", text).value, String("a\0b", 3));
    EXPECT_EQ(Read("print", text).error, "Value cannot be converted to a string.");
    // A table is logged and read as the empty text; the reading goes on.
    m_log.Clear();
    const auto table = Read("{1}", text);
    EXPECT_EQ(table.error, "");
    EXPECT_EQ(table.value, "");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Array cannot be converted to string.")) << m_log.Text();
}

TEST_F(LuaValues, FoundTypeNames)
{
    const Reader name = [](lua_State* state) { return QEN::LuaGetTypeName(state, 1); };
    // Numbers, booleans, nil and tables all answer "void", while a string answers with the empty
    // text. Test.Widget without a call is the class itself, not an object, and is named with CPtr
    // where a handle would have StrongPtr.
    const std::pair<const char*, const char*> cases[] = { { "1", "void" }, { "true", "void" }, { "nil", "void" },
        { "{}", "void" }, { "'s'", "" }, { "null", "Class__StrongPtr__Abstract" },
        { "Test.Widget", "Class__CPtr__Test__Widget" }, { "Test.Mood", "Enum__Test__Mood" } };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(Read(expression, name).value, expected);
    }
}

TEST_F(LuaValues, HandleReadersTakeNullAndRefuseOtherClasses)
{
    const Reader widget = [](lua_State* state) {
        StrongPtr<Widget> handle;
        // The reader fills the handle it is given. A value it refuses leaves through a Lua error,
        // so the line below then does not run; an empty handle there means that null was passed.
        QEN::LuaReadStrongPtr<Widget>(state, 1, handle);
        return handle ? String("widget") : String("empty");
    };
    EXPECT_EQ(Read("Test.Widget()", widget).value, "widget");
    EXPECT_EQ(Read("null", widget).value, "empty");
    // The message names Test.Widget on both sides because the script passed the class itself where
    // an object of that class is wanted.
    EXPECT_EQ(Read("Test.Widget", widget).error, "Value of type 'Test.Widget' expected; found: Test.Widget");
    EXPECT_EQ(Read("1", widget).error, "Value of type 'Test.Widget' expected; found: number");

    const Reader node = [](lua_State* state) {
        StrongPtr<Root::APINode> handle;
        QEN::LuaReadStrongPtr<Root::APINode>(state, 1, handle);
        return handle ? handle->GetURI() : String("empty");
    };
    EXPECT_EQ(Read("Test.Widget", node).value, "Test.Widget");
    EXPECT_EQ(Read("Test.Mood", node).value, "Test.Mood");
    // Called from C, the reader has no name from Lua: the argument alone is named.
    EXPECT_EQ(Read("1", node).error, "Could not resolve to type: number (argument 1)");

    const Reader structure = [](lua_State* state) {
        return QEN::LuaReadCPtr(state, 1, QEN::gAPI->Find("Root.Vector2"), true) ? String("pointer") : String("null");
    };
    // Null is refused here, unlike in the handle readers above, which turn it into an empty
    // handle.
    EXPECT_EQ(Read("null", structure).error, "Value of type 'Root.Vector2' expected; found: null");
    EXPECT_EQ(
        Read("Root.Vector2", structure).error, "Value of type 'Root.Vector2' expected to be a pointer (argument 1).");
}

// Each object reader over the values a script can pass, read in turns so that the classes seen last change: the
// fitting ones give their object, every other one its exact refusal.
TEST_F(LuaValues, ObjectReadersGiveTheSameAnswerWhateverWasReadBefore)
{
    const Reader strong = [](lua_State* state) {
        StrongPtr<Widget> handle;
        QEN::LuaReadStrongPtr<Widget>(state, 1, handle);
        // The count is part of the answer, so the case that sets Count to 3 shows that the reader
        // hands back the script's own object and not a fresh one.
        return handle ? "widget " + std::to_string(handle->Count) : String("empty");
    };
    const Reader weak = [](lua_State* state) {
        QEN::WeakPtr<QEN::Abstract> handle = QEN::LuaReadWeakPtrTyped(state, 1, Root::NodeOf(Widget::sType));
        // lock gives the object only while something else still holds it, so "widget" also shows
        // that the object is alive during the read.
        return handle.lock() ? String("widget") : String("empty");
    };
    const Reader ofType = [](lua_State* state) {
        return QEN::LuaReadStrongPtrOfType(state, 1, Root::NodeOf(Gadget::sType)) ? String("gadget") : String("empty");
    };
    // This reader answers with false where the others raise an error, so its cases expect "no" and
    // no message, for null as well.
    const Reader fits = [](lua_State* state) {
        StrongPtr<QEN::Abstract> handle;
        return String(QEN::LuaReadFittingHandle(state, 1, *Root::NodeOf(Widget::sType), handle) ? "fits" : "no");
    };
    // A handle of a class read as a class it derives from.
    const Reader fitsBase = [](lua_State* state) {
        StrongPtr<QEN::Abstract> handle;
        // The handle is tested along with the result, so a reader that reports a fit but leaves
        // the handle empty fails the case.
        return String(
            QEN::LuaReadFittingHandle(state, 1, *Root::NodeOf(QEN::Abstract::sType), handle) && handle ? "fits" : "no");
    };
    const Reader vector = [](lua_State* state) {
        auto* value = static_cast<Root::Vector2*>(QEN::LuaReadCPtr(state, 1, QEN::gAPI->Find("Root.Vector2"), true));
        return std::to_string(int(value->X));
    };
    lua_State* state = State();
    StrongPtr<Gadget> made = QEN::NewPtr<Gadget>();
    // Kept in the registry: the globals of the fixture's state are its scopes.
    QEN::LuaPushStrongPtr(state, made, Root::NodeOf(Gadget::sType).Ptr());
    // lua_setfield pops the pushed value, so the stack is as it was, and the expressions below
    // reach the object through debug.getregistry().
    lua_setfield(state, LUA_REGISTRYINDEX, "test.gadget");
    Root::Vector2 point;
    point.X = 7;
    QEN::LuaPushCPtr(state, &point, QEN::gAPI->Find("Root.Vector2").Ptr());
    lua_setfield(state, LUA_REGISTRYINDEX, "test.point");
    const String widget = "Value of type 'Test.Widget' expected; found: ";
    const String another = "Value of type 'Test.Gadget' expected; found: ";
    const String pointer = "Value of type 'Root.Vector2' expected; found: ";
    struct Case {
        const char* expression;
        const Reader* reader;
        const char* value;
        String error;
    };
    // Neighbouring cases switch reader or class, so an answer remembered from the previous read
    // would give a wrong result here. io.stdout is a userdata of Lua's own library: it must be
    // refused by its name FILE* and not taken for an engine object.
    const Case cases[] = {
        { "(function() local w = Test.Widget() w.Count = 3 return w end)()", &strong, "widget 3", "" },
        { "debug.getregistry()['test.point']", &vector, "7", "" },
        { "Test.Widget()", &weak, "widget", "" },
        { "debug.getregistry()['test.gadget']", &ofType, "gadget", "" },
        { "Test.Widget()", &fits, "fits", "" },
        { "debug.getregistry()['test.gadget']", &fits, "no", "" },
        { "debug.getregistry()['test.point']", &fits, "no", "" },
        { "null", &fits, "no", "" },
        { "Test.Widget()", &fitsBase, "fits", "" },
        { "debug.getregistry()['test.gadget']", &fitsBase, "fits", "" },
        { "debug.getregistry()['test.point']", &fitsBase, "no", "" },
        { "debug.getregistry()['test.gadget']", &strong, "", widget + "Test.Gadget" },
        { "debug.getregistry()['test.gadget']", &weak, "", widget + "Test.Gadget" },
        { "Test.Widget()", &ofType, "", another + "Test.Widget" },
        { "Test.Widget()", &vector, "", pointer + "Test.Widget" },
        { "debug.getregistry()['test.point']", &strong, "", widget + "Root.Vector2" },
        { "null", &strong, "empty", "" },
        { "null", &weak, "empty", "" },
        { "nil", &strong, "", widget + "nil" },
        { "2", &weak, "", widget + "number" },
        { "io.stdout", &strong, "", widget + "FILE*" },
        { "io.stdout", &ofType, "", another + "FILE*" },
        { "io.stdout", &vector, "", pointer + "FILE*" },
        { "{}", &vector, "", pointer + "table" },
    };
    // In the second round every value and reader has been met before, and the first case now
    // follows a refused table. The answers must be the same as in the first round.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expression);
            const Outcome outcome = Read(c.expression, *c.reader);
            EXPECT_EQ(outcome.value, c.value);
            EXPECT_EQ(outcome.error, c.error);
        }
    }
    // Setting nil removes the registry entries, the first of them while the local point it was
    // made from still exists.
    lua_pushnil(state);
    lua_setfield(state, LUA_REGISTRYINDEX, "test.point");
    lua_pushnil(state);
    lua_setfield(state, LUA_REGISTRYINDEX, "test.gadget");
}

TEST_F(LuaValues, PushedValuesByVariantType)
{
    lua_State* state = State();
    // The check is the body of a Lua function that sees the pushed value as the global v and
    // returns whether it is right.
    struct Case {
        Root::Variant value;
        const char* check;
    };
    Root::Variant floatValue(0.1f);
    Root::Variant boolTrue(true);
    // Booleans arrive as the integers 1 and 0, not as Lua booleans. The float 0.1f widens to about
    // 0.1000000015, which differs from Lua's 0.1 by roughly 1.5e-9 and so stays within the 1e-8
    // allowed. A null pointer with a type keeps its kind and still equals null.
    const Case cases[] = {
        { boolTrue, "return v == 1 and math.type(v) == 'integer'" },
        { Root::Variant(false), "return v == 0" },
        { floatValue, "return v ~= 0.1 and math.abs(v - 0.1) < 1e-8" },
        { Root::Variant(), "return v == nil" },
        { Root::Variant(String("a\0b", 3)), "return #v == 3" },
        { Root::Variant::FromArray(
              { Root::Variant(int32_t(1)), Root::Variant(int32_t(2)), Root::Variant(int32_t(3)) }, QEN::gAPI->mInt),
            "return #v == 3 and v[3] == 3 and getmetatable(v).__index ~= nil and getmetatable(v).__name == nil" },
        { Root::Variant::VariantFromStrongPtr(Widget::Create()),
            "return " QEN_LUA_KIND "(v) == 'Class__StrongPtr__Test__Widget'" },
        { Root::Variant::FromPointer(nullptr, QEN::gAPI->Find("Test.Widget")),
            "return " QEN_LUA_KIND "(v) == 'Class__StrongPtr__Test__Widget' and v == null" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        lua_pushglobaltable(state);
        lua_pushliteral(state, "v");
        QEN::LuaPushValue(state, c.value);
        // At this point the stack holds the globals table, the key and the value, so the table is
        // at -3. The raw write bypasses any metamethod on the globals and pops key and value,
        // leaving the table for lua_pop.
        lua_rawset(state, -3);
        lua_pop(state, 1);
        // The check contains a return statement, so it is wrapped in a function whose result
        // assert can take. DoString gives the empty text when no error was raised.
        EXPECT_EQ(DoString(String("assert((function() ") + c.check + " end)())"), "");
    }
}

TEST_F(LuaValues, VariantsFromLuaValuesAndTables)
{
    lua_State* state = State();
    auto read = [&](const String& expression) {
        luaL_dostring(state, ("return " + expression).c_str());
        Root::Variant value = QEN::LuaReadVariant(state, -1);
        lua_settop(state, 0);
        return value;
    };
    // Lua keeps integers and floats apart, so 5 becomes a long and 5.0 a double although they are
    // equal. The text '5' stays a string and is not turned into a number.
    EXPECT_EQ(read("5").Get_Type(), QEN::gAPI->mLong);
    EXPECT_EQ(read("5.0").Get_Type(), QEN::gAPI->mDouble);
    EXPECT_EQ(read("true").Get_Type(), QEN::gAPI->mBool);
    EXPECT_EQ(read("'5'").Get_Type(), QEN::gAPI->mString);
    EXPECT_TRUE(read("nil").IsEmpty());

    struct TableCase {
        const char* table;
        StrongPtr<Root::APINode> type;
        std::vector<String> elements;
    };
    // An array has one type that must suit all its elements: a 2.5 turns the integers into
    // doubles, a text turns them into strings, and true beside a number becomes the long 1.
    const TableCase tables[] = {
        { "{1, 2, 3}", QEN::gAPI->mLong, { "1", "2", "3" } },
        { "{1, 2.5}", QEN::gAPI->mDouble, { "1", "2.5" } },
        { "{1, 'a'}", QEN::gAPI->mString, { "1", "a" } },
        { "{true, false}", QEN::gAPI->mBool, { "1", "0" } },
        { "{true, 1}", QEN::gAPI->mLong, { "1", "1" } },
    };
    for (const TableCase& c : tables) {
        SCOPED_TRACE(c.table);
        Root::Variant value = read(c.table);
        EXPECT_TRUE(value.Get_IsArray());
        EXPECT_EQ(value.Get_Type(), c.type);
        std::vector<String> elements;
        for (const Root::Variant& element : value.GetElements())
            elements.push_back(element.ToString());
        EXPECT_EQ(elements, c.elements);
    }
    // A table without elements gives the empty variant rather than an array of length zero, as
    // nothing in it tells an element type.
    EXPECT_TRUE(read("{}").IsEmpty());
    m_log.Clear();
    // Handles and plain values have no common element type, so the whole table is refused. A table
    // of handles alone is read and kept in the pointer array, as checked at the end.
    EXPECT_TRUE(read("{Test.Widget(), 1}").IsEmpty());
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua table contains pointers mixed with regular values."))
        << m_log.Text();
    m_log.Clear();
    EXPECT_TRUE(read("print").IsEmpty());
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Invalid Lua type to convert to Variant: function"))
        << m_log.Text();
    Root::Variant handles = read("{Test.Widget(), Test.Widget()}");
    ASSERT_NE(handles.PointerArray(), nullptr);
    EXPECT_EQ(handles.PointerArray()->size(), 2u);
}

// Tables a script shapes freely: one that holds itself (directly or through another) or nests deeper than a variant can
// mean is one logged Error and the empty variant, and the state reads on; a table shared by many places is read once,
// so a graph of 2^40 paths costs its 41 tables.
TEST_F(LuaValues, TablesThatHoldThemselvesOrNestTooDeepAreOneErrorAndEmpty)
{
    lua_State* state = State();
    struct Case {
        const char* build; // a chunk returning the table
        const char* logged; // the one Error, or null
        const char* elements; // the elements of the int64 array read, for a table read
    };
    // The chunk starts with the number 1 and wraps it once per turn, so a depth of 64 gives
    // exactly 64 tables inside one another.
    const String nest = "local t = 1 for i = 1, N do t = { t } end return t";
    auto nested = [&](int depth) {
        String text = nest;
        // The only capital N in the chunk is the placeholder, so find hits the loop's limit and
        // nothing else.
        text.replace(text.find('N'), 1, std::to_string(depth));
        return text;
    };
    // The cases keep only the character pointers of these texts, so the strings need names of
    // their own to outlive the array.
    const String depth10 = nested(10), depth64 = nested(64), depth65 = nested(65), depth1000 = nested(1000),
                 depth100000 = nested(100000);
    // The limit is tested on both sides: 64 levels are read and 65 are refused. In the last case s
    // appears twice without forming a cycle, so it is no error, and the entry under the key x is
    // not an element, which leaves "0,0,5".
    const Case cases[] = {
        { "local t = { 1, 2 } t[3] = t return t", "Lua table contains itself.", nullptr },
        { "local a, b = { 1 }, { 2 } a[2] = b b[2] = a return a", "Lua table contains itself.", nullptr },
        { "local t = { 1 } t[2] = { { t } } return t", "Lua table contains itself.", nullptr },
        // An inner table reads as an array variant, which the outer array reads as the integer 0.
        { depth10.c_str(), nullptr, "0" },
        { depth64.c_str(), nullptr, "0" },
        { depth65.c_str(), "Lua table nested deeper than 64 levels.", nullptr },
        { depth1000.c_str(), "Lua table nested deeper than 64 levels.", nullptr },
        { depth100000.c_str(), "Lua table nested deeper than 64 levels.", nullptr },
        { "local t = { 7 } for i = 1, 40 do t = { t, t } end return t", nullptr, "0,0" },
        { "local s = { 3 } return { s, s, 5, x = s }", nullptr, "0,0,5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.build).substr(0, 60));
        m_log.Clear();
        ASSERT_EQ(luaL_dostring(state, c.build), LUA_OK);
        const int top = lua_gettop(state);
        Root::Variant value = QEN::LuaReadVariant(state, -1);
        // The reader must leave the stack at the height it found, with the table still on it, also
        // when it gives up deep inside nested tables.
        EXPECT_EQ(lua_gettop(state), top);
        lua_settop(state, 0);
        if (c.logged) {
            EXPECT_TRUE(value.IsEmpty());
            // The count matters as much as the text: a refusal found many levels down must be
            // reported once and not again by each enclosing table.
            ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
            EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
        } else {
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
            EXPECT_EQ(value.Get_Type(), QEN::gAPI->mLong);
            String elements;
            for (const Root::Variant& element : value.GetElements())
                elements += (elements.empty() ? "" : ",") + element.ToString();
            EXPECT_EQ(elements, c.elements);
        }
        // The state reads on.
        ASSERT_EQ(luaL_dostring(state, "return { 4, 5 }"), LUA_OK);
        EXPECT_EQ(QEN::LuaReadVariant(state, -1).GetElements().size(), 2u);
        lua_settop(state, 0);
    }
    // Pulled into a declared array, the refused table leaves it empty.
    m_log.Clear();
    ASSERT_EQ(luaL_dostring(state, "local t = { 1 } t[2] = t return t"), LUA_OK);
    Root::Variant ints = Root::Variant::VariantOfType("", QEN::gAPI->mInt, uint32_t(Root::Enum_APINodeFlags::E_array));
    QEN::LuaPullVariant(state, ints);
    lua_settop(state, 0);
    EXPECT_TRUE(ints.GetElements().empty());
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Lua table contains itself.")) << m_log.Text();
}

// The value of the Lua expression pulled into a new variable declared with the type.
Root::Variant PulledAs(lua_State* state, const StrongPtr<Root::APINode>& type, const char* expression)
{
    // The variable gets its type before the pull, so the tests can tell whether the pulled value
    // or the declaration decides the type.
    Root::Variant variable = Root::Variant::VariantOfType("", type, 0);
    luaL_dostring(state, (String("return ") + expression).c_str());
    QEN::LuaPullVariant(state, variable);
    lua_settop(state, 0);
    return variable;
}

TEST_F(LuaValues, PullKeepsTheDeclaredType)
{
    lua_State* state = State();
    struct Case {
        StrongPtr<Root::APINode> type;
        const char* expression;
        int64_t expected;
    };
    // The number 3.7 has no exact integer and gives 0, not 3. 2^40 // 1 + 5 is the float
    // 1099511627781, whose low 32 bits are 5. For a byte, 257 wraps around to 1.
    const Case cases[] = {
        { QEN::gAPI->mInt, "3.7", 0 },
        { QEN::gAPI->mInt, "3.0", 3 },
        { QEN::gAPI->mInt, "2^40 // 1 + 5", 5 },
        { QEN::gAPI->mBool, "1", 1 },
        { QEN::gAPI->mBool, "true", 1 },
        { QEN::gAPI->mBool, "0", 0 },
        { QEN::gAPI->mByte, "257", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const Root::Variant variable = PulledAs(state, c.type, c.expression);
        EXPECT_EQ(variable.ToInt(), c.expected);
        // Without a declared type 3.7 would read as a double, so this shows that the pull converts
        // the value and leaves the type alone.
        EXPECT_EQ(variable.Get_Type(), c.type);
    }
}

// A number pulled into a variable declared float or double keeps its value, at the declared precision.
TEST_F(LuaValues, PullKeepsTheNumberOfAFloatingPointVariable)
{
    lua_State* state = State();
    struct Case {
        StrongPtr<Root::APINode> type;
        const char* expression;
        double expected;
    };
    // For the float variable 0.1 is expected as double(0.1f), because the value is narrowed to
    // float and then widened again. 1.5, -80 and 2.25 fit a float exactly and come back unchanged.
    // The text '2.25' is converted like a number.
    const Case cases[] = {
        { QEN::gAPI->mFloat, "1.5", 1.5 },
        { QEN::gAPI->mFloat, "-80", -80.0 },
        { QEN::gAPI->mFloat, "0.1", double(0.1f) },
        { QEN::gAPI->mFloat, "'2.25'", 2.25 },
        { QEN::gAPI->mDouble, "0.1", 0.1 },
        { QEN::gAPI->mDouble, "3", 3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const Root::Variant variable = PulledAs(state, c.type, c.expression);
        EXPECT_EQ(variable.Get_Double(), c.expected);
        EXPECT_EQ(variable.Get_Float(), float(c.expected));
        EXPECT_EQ(variable.Get_Type(), c.type);
    }
}

// Values a declared variable cannot take are logged and leave it as it was: a table pulled into an array of variants,
// and a number pulled into a structure held by pointer.
TEST_F(LuaValues, PullMisuseIsLoggedAndLeavesTheVariableAsItWas)
{
    lua_State* state = State();
    const StrongPtr<Root::APINode> variantType = QEN::gAPI->Find("Root.Variant");
    const StrongPtr<Root::APINode> vectorType = QEN::gAPI->Find("Root.Vector2");
    // The test stops here if either type is not found, since the variables below could not be
    // declared with it.
    ASSERT_TRUE(variantType && vectorType);
    const struct {
        StrongPtr<Root::APINode> type;
        uint32_t flags;
        const char* expression;
        const char* logged;
    } cases[] = {
        { variantType, uint32_t(Root::Enum_APINodeFlags::E_array), "{ 1, 2 }", "Variant arrays not supported yet!" },
        { vectorType, uint32_t(Root::Enum_APINodeFlags::E_cpointer), "5",
            "Could not pull value into nil pointer variable." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        Root::Variant variable = Root::Variant::VariantOfType("", c.type, c.flags);
        // Flags and size are noted before the pull, so the comparison is with the variable as
        // declared and not with assumed values.
        const uint32_t flags = variable.Get_Flags();
        const size_t size = variable.GetElements().size();
        m_log.Clear();
        ASSERT_EQ(luaL_dostring(state, (String("return ") + c.expression).c_str()), LUA_OK);
        QEN::LuaPullVariant(state, variable);
        lua_settop(state, 0);
        ASSERT_EQ(m_log.Count(), 1u) << m_log.Text();
        EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, c.logged)) << m_log.Text();
        EXPECT_EQ(variable.Get_Type(), c.type);
        EXPECT_EQ(variable.Get_Flags(), flags);
        EXPECT_EQ(variable.GetElements().size(), size);
    }
}

TEST_F(LuaValues, ToNumberGlobal)
{
    // The result is a float even for the integer 3, which math.type shows, since 3 == 3.0 would
    // hold either way.
    EXPECT_EQ(DoString("assert(_QEN_TONUMBER('12') == 12.0 and math.type(_QEN_TONUMBER(3)) == 'float')"), "");
    // Text that is no number and booleans give 0, so true is not counted as 1 here, unlike in the
    // integer reader. Nil stays nil.
    EXPECT_EQ(
        DoString("assert(_QEN_TONUMBER('abc') == 0 and _QEN_TONUMBER(true) == 0 and _QEN_TONUMBER(nil) == nil)"), "");
    m_log.Clear();
    // select('#') counts the results, which tells no value at all from a single nil: a table gives
    // none.
    EXPECT_EQ(DoString("assert(select('#', _QEN_TONUMBER({})) == 0)"), "");
    EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, "Invalid Lua type to convert to number: table")) << m_log.Text();
}

} // namespace LuaTest
