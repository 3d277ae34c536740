/*
 * Runs Lua chunks against callers built from the Glue templates and compares the result or the
 * error text with fixed strings. GlueWidget and PlainProbe are the native classes, and small
 * structs with a static Call tell the templates which native member to use. The GlueLua fixture
 * owns a Lua state; GlueObject adds a widget, keeps its callers in a vector and puts them as
 * closures into a global table w, so w:Name(...) travels through Dispatch to the caller and on to
 * the widget. The remaining tests ask the templates which getters and calls count as plain, and
 * hold the argument readers against the engine's own readers.
 */
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaBoundary.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include "Base/LogCapture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A hand-written class as the generated glue meets it: fields, accessors and Func_ members.
struct GlueWidget {
    int32_t Count = 0;
    String Title;
    bool Visible = false;
    // Has no member functions of its own in this class, unlike Links, so the array operations on
    // it work on the array itself.
    QEN::Array<int32_t> Values;
    // The class's own operations on Links: they keep the count of elements added through them.
    QEN::Array<int32_t> Links;
    // Goes up only inside the two functions below, so a test can tell a call through them from a
    // direct change to Links.
    int32_t LinksAdded = 0;
    void Func__Add_Links(int32_t value)
    {
        Links.push_back(value);
        ++LinksAdded;
    }
    void Func__InsertAt_Links(int32_t index, int32_t value)
    {
        Links.InsertAt(index, value);
        ++LinksAdded;
    }
    // The value behind this pair is private and there is no field named Ratio, so the glue can
    // reach it only through the two accessors.
    float Get_Ratio() const { return m_ratio; }
    void Set_Ratio(float ratio) { m_ratio = ratio; }
    // The result shows where each argument went: (3, 4) gives 34, and (3) alone gives 30 through
    // the default height. That default is why the caller is registered with one required argument
    // out of two.
    int32_t Func_Resize(int32_t width, int32_t height = 0) { return width * 10 + height; }
    void Func_Rename(const String& title) { Title = title; }
    static String Func_Join(const String& a, const String& b) { return a + "|" + b; }

private:
    float m_ratio = 0.5f;
};

namespace {

// These take a bare member name; the class arrives later as a template argument, as in
// LuaGetter<GlueWidget, CountGet>.
QEN_GLUE_GETTER(CountGet, Count)
QEN_GLUE_SETTER(CountSet, Count)
QEN_GLUE_GETTER(VisibleGet, Visible)
QEN_GLUE_SETTER(VisibleSet, Visible)
QEN_GLUE_GETTER(RatioGet, Ratio)
QEN_GLUE_SETTER(RatioSet, Ratio)
QEN_GLUE_GETTER(TitleGet, Title)
QEN_GLUE_ARRAY(ValuesArray, Values)
QEN_GLUE_NAME(CountName, "Root::GlueWidget::Count")
QEN_GLUE_NAME(ResizeName, "Root::GlueWidget::Resize")
QEN_GLUE_NAME(RenameName, "Root::GlueWidget::Rename")
QEN_GLUE_NAME(JoinName, "Root::GlueWidget::Join")
QEN_GLUE_NAME(ValuesName, "Root::GlueWidget::_Values")
struct ResizeCall {
    // The trailing return type repeats the call, so Call drops out of overload resolution when the
    // class has no such function or the arguments don't fit. One int32_t is enough here, because
    // the native default supplies the height.
    template <class C, class... A>
    static auto Call(C* self, A&&... a) -> decltype(self->Func_Resize(std::forward<A>(a)...))
    {
        return self->Func_Resize(std::forward<A>(a)...);
    }
};
struct RenameCall {
    // Returns void through the same expression form, since returning a void call is allowed in a
    // void function.
    template <class C, class... A>
    static auto Call(C* self, A&&... a) -> decltype(self->Func_Rename(std::forward<A>(a)...))
    {
        return self->Func_Rename(std::forward<A>(a)...);
    }
};
struct JoinCall {
    // The object pointer stays unnamed because Func_Join is static and is reached through the
    // class instead.
    template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Func_Join(std::forward<A>(a)...))
    {
        return C::Func_Join(std::forward<A>(a)...);
    }
};
// A member whose native function does not exist gets no caller.
struct MissingCall {
    // Func_Missing depends on C, so the struct itself compiles. Only when GlueWidget is put in for
    // C does the return type fail, which leaves no viable Call and no hard error.
    template <class C, class... A>
    static auto Call(C* self, A&&... a) -> decltype(self->Func_Missing(std::forward<A>(a)...))
    {
        return self->Func_Missing(std::forward<A>(a)...);
    }
};

// Links has the same element type as Values but is paired with its own member functions, and with
// a separate name per operation that shows up in the count errors.
QEN_GLUE_ARRAY(LinksArray, Links)
QEN_GLUE_NAME(LinksAddName, "Root::GlueWidget::_Add_Links")
QEN_GLUE_NAME(LinksInsertAtName, "Root::GlueWidget::_InsertAt_Links")
QEN_GLUE_METHOD(LinksAdd, Func__Add_Links)
QEN_GLUE_METHOD(LinksInsertAt, Func__InsertAt_Links)

using QEN::Glue::ArrayOperation;
// Every operation on Values shares ValuesName, so a wrong count reports '_Values' whichever
// operation was called. MissingCall in the last place says that the class has no member of its own
// for the operation.
template <ArrayOperation Operation>
constexpr auto kArray
    = QEN::Glue::LuaArrayCaller<GlueWidget, ValuesArray, ValuesName, true, Operation, int32_t, MissingCall>();

// Checked while compiling: a caller that can't reach a native function is a null pointer, which
// the code that registers callers can test for.
static_assert(QEN::Glue::LuaCaller<GlueWidget, MissingCall, ResizeName, true, 0>() == nullptr);

// A function address is not a constant expression in every build (sanitizers), so this one is checked at run time.
TEST(GlueLuaCaller, ACallableMemberGetsACaller)
{
    // The extra parentheses keep the commas of the template argument list from being taken as
    // separators of macro arguments.
    EXPECT_NE((QEN::Glue::LuaCaller<GlueWidget, ResizeCall, ResizeName, true, 1, int32_t, int32_t>()), nullptr);
}

// Upvalues: required, maximum, instance (0/1), setter (0/1).
int Checked(lua_State* state)
{
    // The upvalue numbers must follow the push order in Define. The setter branch doesn't use the
    // required and maximum counts, since a setter takes exactly one value.
    const int required = int(lua_tointeger(state, lua_upvalueindex(1)));
    const int maximum = int(lua_tointeger(state, lua_upvalueindex(2)));
    const bool instance = lua_tointeger(state, lua_upvalueindex(3)) != 0;
    if (lua_tointeger(state, lua_upvalueindex(4)) != 0) {
        QEN::Glue::CheckLuaSetter(state, "Root::APINode::Alias", instance);
        return 0;
    }
    // The count comes back without the object: with the instance flag set, a call with only a
    // table gives 0. It is pushed as the result so that Run can show it after "ok:".
    const int given = QEN::Glue::CheckLuaArguments(state, "Root::Time::Format", instance, required, maximum);
    lua_pushinteger(state, given);
    return 1;
}

class GlueLua : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new state for each test keeps globals such as w or Fixed from reaching the next one.
        mState = luaL_newstate();
        luaL_openlibs(mState);
    }
    void TearDown() override { lua_close(mState); }

    void Define(const char* name, int required, int maximum, bool instance, bool setter)
    {
        // The four values become upvalues 1 to 4 in this order, and lua_pushcclosure takes them
        // off the stack. lua_setglobal then pops the closure, so the stack ends as it began.
        lua_pushinteger(mState, required);
        lua_pushinteger(mState, maximum);
        lua_pushinteger(mState, instance ? 1 : 0);
        lua_pushinteger(mState, setter ? 1 : 0);
        lua_pushcclosure(mState, QEN::LuaEntry<&Checked>, 4);
        lua_setglobal(mState, name);
    }
    // The error text of the chunk, or "ok:" and its result.
    std::string Run(const char* chunk)
    {
        // The leading '=' makes Lua use "test" as it stands for the chunk name, which is why the
        // expected errors begin with "test:1:". The call runs only if loading succeeded, and
        // either failure leaves exactly one message on the stack.
        if (luaL_loadbuffer(mState, chunk, std::strlen(chunk), "=test") != LUA_OK
            || lua_pcall(mState, 0, 1, 0) != LUA_OK) {
            // The text is copied before the pop, because Lua may free the string once it is off
            // the stack.
            std::string text = lua_tostring(mState, -1);
            lua_pop(mState, 1);
            return text;
        }
        // One result is requested, so a chunk that returns nothing would give nil and read as 0.
        // The setter chunks return 0 themselves to make that explicit.
        std::string text = "ok:" + std::to_string(lua_tointeger(mState, -1));
        lua_pop(mState, 1);
        return text;
    }

    lua_State* mState = nullptr;
};

TEST_F(GlueLua, CountErrorsCarryTheExactTextsAfterTheScriptPosition)
{
    Define("Fixed", 1, 1, false, false);
    Define("Optional", 0, 1, true, false);
    Define("Setter", 1, 1, true, true);
    Define("StaticSetter", 1, 1, false, true);
    struct Case {
        const char* chunk;
        const char* result;
    };
    // Equal limits give the "N argument(s)" wording, different ones "0 to 1 arguments". Optional()
    // passes no object either, so taking the object off yields 0 - 1 = -1. StaticSetter lacks the
    // instance flag, so its table counts as an argument and ({}, 1) is reported as 2.
    const Case cases[] = {
        { "return Fixed('a')", "ok:1" },
        { "return Fixed('a', 'b')",
            "test:1: Function 'Root::Time::Format' expected 1 argument(s), but 2 was provided." },
        { "return Fixed()", "test:1: Function 'Root::Time::Format' expected 1 argument(s), but 0 was provided." },
        // The object of an instance member is not counted.
        { "return Optional({})", "ok:0" },
        { "return Optional({}, 'a', 'b')",
            "test:1: Function 'Root::Time::Format' expected 0 to 1 arguments, but 2 was provided." },
        { "return Optional()",
            "test:1: Function 'Root::Time::Format' expected 0 to 1 arguments, but -1 was provided." },
        { "Setter({}, 'x') return 0", "ok:0" },
        { "Setter({}) return 0",
            "test:1: Setter function 'Root::APINode::Alias' expected 1 argument, but 0 was provided." },
        { "Setter({}, 1, 2) return 0",
            "test:1: Setter function 'Root::APINode::Alias' expected 1 argument, but 2 was provided." },
        { "StaticSetter({}, 1) return 0",
            "test:1: Setter function 'Root::APINode::Alias' expected 1 argument, but 2 was provided." },
    };
    for (const Case& item : cases) {
        // Adds the chunk to a failure message, since the loop reports the same source line for
        // every case.
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Run(item.chunk), item.result);
    }
}

// Binds the callers to a Lua table as methods of one object: w:Name(...) calls the caller with the object.
class GlueObject : public GlueLua {
protected:
    // The caller gets the Lua stack as the script left it, with the table w still at index 1. That
    // table is the object which the instance flag leaves out of the count; the native object is
    // mWidget, passed separately.
    static int Dispatch(lua_State* state)
    {
        auto* self = static_cast<GlueObject*>(lua_touserdata(state, lua_upvalueindex(1)));
        // An index stays right when mCallers reallocates while further methods are added.
        const auto index = size_t(lua_tointeger(state, lua_upvalueindex(2)));
        return self->mCallers[index](state, &self->mWidget);
    }
    void Method(const char* name, Root::APINode::LuaCallerType caller)
    {
        // A failed assertion leaves only this function, so SetUp goes on and the method is merely
        // absent from w.
        ASSERT_NE(caller, nullptr) << name;
        mCallers.push_back(caller);
        lua_getglobal(mState, "w");
        lua_pushlightuserdata(mState, this);
        // Relies on the caller having just been appended, so the last position is its own.
        lua_pushinteger(mState, lua_Integer(mCallers.size() - 1));
        lua_pushcclosure(mState, QEN::LuaEntry<&Dispatch>, 2);
        // Takes the closure off the stack; the pop below removes the table that lua_getglobal
        // pushed.
        lua_setfield(mState, -2, name);
        lua_pop(mState, 1);
    }
    void SetUp() override
    {
        // Must come first, as it creates the state. The table w must also exist before the first
        // Method call, which looks it up by name.
        GlueLua::SetUp();
        lua_newtable(mState);
        lua_setglobal(mState, "w");
        using namespace QEN::Glue;
        Method("GetCount", LuaGetter<GlueWidget, CountGet>());
        Method("SetCount", LuaSetter<GlueWidget, CountSet, CountName, true, int32_t>());
        Method("GetVisible", LuaGetter<GlueWidget, VisibleGet>());
        Method("SetVisible", LuaSetter<GlueWidget, VisibleSet, CountName, true, bool>());
        Method("GetRatio", LuaGetter<GlueWidget, RatioGet>());
        Method("SetRatio", LuaSetter<GlueWidget, RatioSet, CountName, true, float>());
        Method("GetTitle", LuaGetter<GlueWidget, TitleGet>());
        // One required argument and two types mean that the second may be left out, giving the
        // range "1 to 2" in the error text.
        Method("Resize", LuaCaller<GlueWidget, ResizeCall, ResizeName, true, 1, int32_t, int32_t>());
        Method("Rename", LuaCaller<GlueWidget, RenameCall, RenameName, true, 1, String>());
        // Func_Join is static, yet the instance flag is set because w:Join('a') passes the table
        // as well. Without the flag the count would be 2 and the missing argument would go
        // unnoticed.
        Method("Join", LuaCaller<GlueWidget, JoinCall, JoinName, true, 2, String, String>());
        Method("GetValues", LuaGetter<GlueWidget, ValuesArray_Get>());
        Method("Add", kArray<ArrayOperation::Add>);
        Method("InsertAt", kArray<ArrayOperation::InsertAt>);
        Method("Insert", kArray<ArrayOperation::Insert>);
        Method("RemoveAt", kArray<ArrayOperation::RemoveAt>);
        Method("Remove", kArray<ArrayOperation::Remove>);
        Method("GetAt", kArray<ArrayOperation::GetAt>);
        Method("GetBackAt", kArray<ArrayOperation::GetBackAt>);
        Method("SetAt", kArray<ArrayOperation::SetAt>);
        Method("SetBackAt", kArray<ArrayOperation::SetBackAt>);
        Method("Clear", kArray<ArrayOperation::Clear>);
        Method("Size", kArray<ArrayOperation::Size>);
        // The last template argument names the class's own member, so adding runs Func__Add_Links
        // and raises LinksAdded.
        Method("AddLink",
            LuaArrayCaller<GlueWidget, LinksArray, LinksAddName, true, ArrayOperation::Add, int32_t, LinksAdd>());
        Method("InsertLinkAt",
            LuaArrayCaller<GlueWidget, LinksArray, LinksInsertAtName, true, ArrayOperation::InsertAt, int32_t,
                LinksInsertAt>());
        // The class has no member for the size, so MissingCall lets the operation read the Links
        // array directly.
        Method("LinkCount",
            LuaArrayCaller<GlueWidget, LinksArray, LinksAddName, true, ArrayOperation::Size, int32_t, MissingCall>());
    }
    std::string Text(const char* chunk)
    {
        // The inner parentheses cut the expression to exactly one value. A setter that returns
        // nothing thus becomes nil and prints as "nil", where a bare tostring() would raise an
        // error for the absent argument.
        std::string code = std::string("return tostring((") + chunk + "))";
        if (luaL_loadbuffer(mState, code.c_str(), code.size(), "=test") != LUA_OK
            || lua_pcall(mState, 0, 1, 0) != LUA_OK) {
            std::string text = lua_tostring(mState, -1);
            lua_pop(mState, 1);
            return text;
        }
        std::string text = lua_tostring(mState, -1);
        lua_pop(mState, 1);
        return text;
    }

    struct ValuesArray_Get {
        // The doubled parentheses make the return type a reference, so the getter sees the
        // widget's own array and no copy is made on return.
        template <class C> static auto Call(C* self) -> decltype((self->Values)) { return self->Values; }
    };

    // Belongs to the fixture object, which googletest creates anew for each test, so changes last
    // through one test's cases only.
    GlueWidget mWidget;
    std::vector<Root::APINode::LuaCallerType> mCallers;
};

TEST_F(GlueObject, ScriptCallsMethodsAndReadsAndSetsProperties)
{
    struct Case {
        const char* chunk;
        const char* result;
    };
    // The cases share one widget and must run in this order, since the getters show what earlier
    // setters left. Resize('7', 2.0) converts both to integers, 7 * 10 + 2 = 72, while 2.5 has no
    // integer value and is read as 0. SetVisible(0) stores false although 0 is true in Lua, and
    // the boolean comes back as 1 or 0. Rename accepts a number as text but raises an error for a
    // function.
    const Case cases[] = {
        { "w:Resize(3)", "30" },
        { "w:Resize(3, 4)", "34" },
        { "w:Resize(3, 4, 5)",
            "test:1: Function 'Root::GlueWidget::Resize' expected 1 to 2 arguments, but 3 was provided." },
        { "w:Resize()", "test:1: Function 'Root::GlueWidget::Resize' expected 1 to 2 arguments, but 0 was provided." },
        { "w:Resize('7', 2.0)", "72" },
        { "w:Resize(2.5)", "0" },
        { "w:Join('a', 'b')", "a|b" },
        { "w:Join('a')", "test:1: Function 'Root::GlueWidget::Join' expected 2 argument(s), but 1 was provided." },
        { "w:GetCount()", "0" },
        { "w:SetCount(12)", "nil" },
        { "w:GetCount()", "12" },
        { "w:SetCount('5')", "nil" },
        { "w:GetCount()", "5" },
        { "w:SetCount()",
            "test:1: Setter function 'Root::GlueWidget::Count' expected 1 argument, but 0 was provided." },
        { "w:SetVisible(true)", "nil" },
        { "w:GetVisible()", "1" },
        { "w:SetVisible(0)", "nil" },
        { "w:GetVisible()", "0" },
        { "w:GetRatio()", "0.5" },
        { "w:SetRatio(0.25)", "nil" },
        { "w:GetRatio()", "0.25" },
        { "w:Rename(2.5)", "nil" },
        { "w:GetTitle()", "2.5" },
        { "w:Rename(function() end)", "test:1: Value cannot be converted to a string." },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Text(item.chunk), item.result);
    }
}

TEST_F(GlueObject, ScriptUsesTheElevenArrayOperations)
{
    // Text takes an expression, so the three statements are wrapped in a function that is called
    // at once. The later cases build on the elements 1, 2, 3, so the test stops here if they are
    // absent.
    ASSERT_EQ(Text("(function() w:Add(1) w:Add(2) w:Add(3) return w:Size() end)()"), "3");
    struct Case {
        const char* chunk;
        const char* result;
    };
    // The order matters: each line works on the array left by the one before. Remove goes by
    // value, so 9 disappears and 42 changes nothing, while RemoveAt(0) goes by position. The back
    // forms count from the end, so SetBackAt(0, 6) turns 5,2,3 into 5,2,6. Size(1, 2) still
    // answers 3, as extra arguments don't stop it.
    const Case cases[] = {
        { "w:GetAt(0)", "1" },
        { "w:GetBackAt(0)", "3" },
        { "w:InsertAt(1, 9)", "nil" },
        { "table.concat(w:GetValues(), ',')", "1,9,2,3" },
        { "w:Insert(2, 8)", "nil" },
        { "w:Insert(42, 7)", "nil" },
        { "table.concat(w:GetValues(), ',')", "1,9,8,2,3" },
        { "w:Remove(9)", "nil" },
        { "w:Remove(42)", "nil" },
        { "w:RemoveAt(0)", "nil" },
        { "table.concat(w:GetValues(), ',')", "8,2,3" },
        { "w:SetAt(0, 5)", "nil" },
        { "w:SetBackAt(0, 6)", "nil" },
        { "table.concat(w:GetValues(), ',')", "5,2,6" },
        { "w:GetAt()", "test:1: Function 'Root::GlueWidget::_Values' expected 1 argument(s), but 0 was provided." },
        { "w:SetAt(1)", "test:1: Function 'Root::GlueWidget::_Values' expected 2 argument(s), but 1 was provided." },
        { "w:Size(1, 2)", "3" },
        { "w:Clear()", "nil" },
        { "w:Size()", "0" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Text(item.chunk), item.result);
    }
}

TEST_F(GlueObject, ArrayOperationsCallTheClassesOwnMembersWhereItHasThem)
{
    EXPECT_EQ(Text("w:AddLink(4)"), "nil");
    EXPECT_EQ(Text("w:InsertLinkAt(0, 3)"), "nil");
    EXPECT_EQ(Text("w:LinkCount()"), "2");
    // Adding 4 and then inserting 3 at the front gives 3, 4. The contents alone would be the same
    // with the plain array operations; the counter below shows that the class's members ran.
    EXPECT_EQ(mWidget.Links, (QEN::Array<int32_t> { 3, 4 }));
    EXPECT_EQ(mWidget.LinksAdded, 2);
    // The class's member keeps the operation's count check and its text.
    EXPECT_EQ(Text("w:AddLink()"),
        "test:1: Function 'Root::GlueWidget::_Add_Links' expected 1 argument(s), but 0 was provided.");
    // Still 2, because the count check raised its error before the class's member was called.
    EXPECT_EQ(mWidget.LinksAdded, 2);
}

TEST_F(GlueObject, BadIndexIsReportedByTheArrayAndChangesNothing)
{
    mWidget.Values = { 4, 5 };
    // Created before the script calls so that it is there when they log their errors.
    QEN::LogCapture log;
    // The script sees an ordinary nil and no Lua error; the bad index shows up in the log alone.
    // In the same way -1 is refused as an index and doesn't mean the last element.
    EXPECT_EQ(Text("w:SetAt(7, 1)"), "nil");
    EXPECT_EQ(Text("w:RemoveAt(-1)"), "nil");
    EXPECT_EQ(mWidget.Values, (QEN::Array<int32_t> { 4, 5 }));
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'int' array index: 7, size: 2")) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'int' array remove index: -1, size: 2"))
        << log.Text();
}

} // namespace

namespace {

// Getter shapes for the plain-field rule: an enumeration field, a field its class reads through an accessor, a
// value the class computes, a record field.
struct PlainProbe {
    enum class Mode { Off, On };
    Mode Kind = Mode::On;
    int32_t Level = 0;
    // Returns a value other than the field holds, 1 for a Level of 0, so reading the field in
    // place would give a wrong answer.
    int32_t Get_Level() const { return Level + 1; }
    // A function without the Get_ prefix, which the getter macro reaches by its plain name like a
    // field.
    double Span() const { return 2.0; }
    GlueWidget Inner;
    // Takes and returns only numbers and an enumeration, which makes it the plain case; the two
    // functions below differ from it in returning a text and an array.
    static int32_t Func_Twice(int32_t value, Mode mode) { return mode == Mode::On ? 2 * value : value; }
    static String Func_Name(int32_t value) { return std::to_string(value); }
    static QEN::Array<int32_t> Func_Range(int32_t count) { return QEN::Array<int32_t>(size_t(count)); }
};

// This caller and the next two ignore the object, as their functions are static. They are
// therefore tested with the instance flag off.
struct TwiceCall {
    template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Func_Twice(std::forward<A>(a)...))
    {
        return C::Func_Twice(std::forward<A>(a)...);
    }
};
struct NameCall {
    template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Func_Name(std::forward<A>(a)...))
    {
        return C::Func_Name(std::forward<A>(a)...);
    }
};
struct RangeCall {
    template <class C, class... A> static auto Call(C*, A&&... a) -> decltype(C::Func_Range(std::forward<A>(a)...))
    {
        return C::Func_Range(std::forward<A>(a)...);
    }
};
// Also serves the Name and Range cases, where only the plain answer is looked at and no error text
// is produced.
QEN_GLUE_NAME(TwiceName, "PlainProbe::Twice")

QEN_GLUE_GETTER(KindGet, Kind)
QEN_GLUE_GETTER(LevelGet, Level)
QEN_GLUE_GETTER(SpanGet, Span)
QEN_GLUE_GETTER(InnerGet, Inner)
QEN_GLUE_GETTER(ValuesGet, Values)
QEN_GLUE_GETTER(NoSuchGet, NoSuchMember)

} // namespace

// Only a number, boolean or enumeration field read in place runs without the call scopes: an accessor or a computed
// value may guard or throw, and a text, array or record is made or borrowed by the push.
TEST(GlueLuaPlainGetters, OnlyScalarFieldsReadInPlaceArePlain)
{
    struct Case {
        const char* name;
        bool plain;
        bool expected;
    };
    // Level has both a field and an accessor, and the accessor decides, so it isn't plain. A
    // getter for a member that the class lacks answers false and still compiles, so a caller can
    // ask without first checking that the member exists.
    const Case cases[] = {
        { "int field", QEN::Glue::PlainGetter<GlueWidget, CountGet>(), true },
        { "bool field", QEN::Glue::PlainGetter<GlueWidget, VisibleGet>(), true },
        { "enum field", QEN::Glue::PlainGetter<PlainProbe, KindGet>(), true },
        { "accessor only", QEN::Glue::PlainGetter<GlueWidget, RatioGet>(), false },
        { "field with an accessor", QEN::Glue::PlainGetter<PlainProbe, LevelGet>(), false },
        { "computed", QEN::Glue::PlainGetter<PlainProbe, SpanGet>(), false },
        { "text field", QEN::Glue::PlainGetter<GlueWidget, TitleGet>(), false },
        { "array field", QEN::Glue::PlainGetter<GlueWidget, ValuesGet>(), false },
        { "record field", QEN::Glue::PlainGetter<PlainProbe, InnerGet>(), false },
        { "no member", QEN::Glue::PlainGetter<GlueWidget, NoSuchGet>(), false },
    };
    for (const Case& item : cases)
        EXPECT_EQ(item.plain, item.expected) << item.name;
}

// Only a function or method without defaults that takes and gives numbers, booleans or enumerations is a plain call.
TEST(GlueLuaPlainCalls, OnlyFunctionsOfPlainValuesWithoutDefaultsArePlain)
{
    using Mode = PlainProbe::Mode;
    struct Case {
        const char* name;
        bool plain;
        bool expected;
    };
    // The number among the template arguments is the count of required arguments, and a call is
    // plain only if it equals the number of types. Resize shows this with one native function: 2
    // of 2 is plain, 1 of 2 is not.
    const Case cases[] = {
        { "numbers and an enumeration",
            QEN::Glue::PlainCall<PlainProbe, TwiceCall, TwiceName, false, 2, int32_t, Mode>(), true },
        { "with a default", QEN::Glue::PlainCall<PlainProbe, TwiceCall, TwiceName, false, 1, int32_t, Mode>(), false },
        { "text result", QEN::Glue::PlainCall<PlainProbe, NameCall, TwiceName, false, 1, int32_t>(), false },
        { "array result", QEN::Glue::PlainCall<PlainProbe, RangeCall, TwiceName, false, 1, int32_t>(), false },
        { "text arguments", QEN::Glue::PlainCall<GlueWidget, JoinCall, JoinName, false, 2, String, String>(), false },
        { "no native", QEN::Glue::PlainCall<GlueWidget, MissingCall, JoinName, false, 1, int32_t>(), false },
        { "method of numbers", QEN::Glue::PlainCall<GlueWidget, ResizeCall, ResizeName, true, 2, int32_t, int32_t>(),
            true },
        { "method with a default",
            QEN::Glue::PlainCall<GlueWidget, ResizeCall, ResizeName, true, 1, int32_t, int32_t>(), false },
        { "method of text", QEN::Glue::PlainCall<GlueWidget, RenameCall, RenameName, true, 1, String>(), false },
    };
    for (const Case& item : cases)
        EXPECT_EQ(item.plain, item.expected) << item.name;
}

namespace {

// Upvalue 1 picks the reader: 0 the glue's integer read, 1 the engine's, 2 a float parameter's read, 3 the engine's
// number reader.
int ReadWith(lua_State* state)
{
    // Each reader looks at argument 1. Integer readers push an integer and number readers a float,
    // and ReadText uses this difference to pick its format.
    switch (lua_tointeger(state, lua_upvalueindex(1))) {
    case 0:
        lua_pushinteger(state, QEN::Glue::ReadGlueInteger(state, 1));
        break;
    case 1:
        lua_pushinteger(state, QEN::LuaReadInteger(state, 1));
        break;
    case 2:
        // Reads at double width, so no precision is lost before printing; the narrowing to float
        // is tested separately at the end.
        lua_pushnumber(state, QEN::Glue::LuaValue<double>::Read(state, 1));
        break;
    default:
        lua_pushnumber(state, QEN::LuaReadNumber(state, 1));
        break;
    }
    return 1;
}

// What a reader makes of the chunk's value: its result as Lua prints it with full precision, or its error.
std::string ReadText(lua_State* state, int reader, const char* expression)
{
    // The reader arrives as the chunk's vararg and the expression is its call argument, so nil is
    // passed as a real argument and not as a missing one.
    const std::string code = std::string("local read = ... return read(") + expression + ")";
    lua_pushinteger(state, reader);
    lua_pushcclosure(state, QEN::LuaEntry<&ReadWith>, 1);
    if (luaL_loadbuffer(state, code.data(), code.size(), "=test") != LUA_OK) {
        std::string text = lua_tostring(state, -1);
        // Two values are left after a failed load, the message and the reader closure pushed
        // before it.
        lua_pop(state, 2);
        return text;
    }
    // Moves the chunk below the closure, since lua_pcall expects the function first and its
    // argument above it.
    lua_insert(state, -2);
    if (lua_pcall(state, 1, 1, 0) != LUA_OK) {
        std::string text = std::string("error: ") + lua_tostring(state, -1);
        lua_pop(state, 1);
        return text;
    }
    std::string text;
    // Integers are printed apart because a double can't hold every 64-bit value: math.maxinteger
    // would lose its last digits.
    if (lua_isinteger(state, -1)) {
        text = std::to_string(lua_tointeger(state, -1));
    } else {
        const double value = lua_tonumber(state, -1);
        char buffer[64];
        // Seventeen significant digits are enough to tell any two doubles apart, so equal texts
        // mean equal values.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        // Only NaN differs from itself. It gets a fixed text because its printed form, such as a
        // sign in front, varies between platforms.
        text = value != value ? "nan" : buffer;
    }
    lua_pop(state, 1);
    return text;
}

} // namespace

// Integer and number parameters read every value as the engine's readers read it, errors included.
TEST_F(GlueLua, ArgumentReadsMatchTheEngineReaders)
{
    struct Case {
        const char* expression;
        const char* integer;
        const char* number;
    };
    // The integer column gives 0 for anything without an exact integer value, such as 2.5, 1e300
    // or 'abc'. The columns part where the readers do: true is 1 as an integer but 0 as a number,
    // and a function is 0 as an integer but an error as a number. (1 << 53) + 1 stays exact as an
    // integer, while as a double it falls to the even neighbour ending in 992.
    const Case cases[] = {
        { "7", "7", "7" },
        { "-3", "-3", "-3" },
        { "0", "0", "0" },
        { "math.maxinteger", "9223372036854775807", "9.2233720368547758e+18" },
        { "math.mininteger", "-9223372036854775808", "-9.2233720368547758e+18" },
        { "(1 << 53) + 1", "9007199254740993", "9007199254740992" },
        { "2.0", "2", "2" },
        { "-2.0", "-2", "-2" },
        { "2.5", "0", "2.5" },
        { "1e300", "0", "1.0000000000000001e+300" },
        { "0/0", "0", "nan" },
        { "'12'", "12", "12" },
        { "'0x10'", "16", "16" },
        { "'2.5'", "0", "2.5" },
        { "' 4 '", "4", "4" },
        { "'abc'", "0", "0" },
        { "true", "1", "0" },
        { "false", "0", "0" },
        { "nil", "0", "0" },
        { "{}", "0", "0" },
        { "function() end", "0", "error: test:1: Value cannot be converted to a number." },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.expression);
        const std::string glueInteger = ReadText(mState, 0, item.expression);
        const std::string glueNumber = ReadText(mState, 2, item.expression);
        // Agreement with the engine alone would still hold if both readers changed together, so
        // the fixed texts below pin the values too.
        EXPECT_EQ(glueInteger, ReadText(mState, 1, item.expression));
        EXPECT_EQ(glueNumber, ReadText(mState, 3, item.expression));
        EXPECT_EQ(glueInteger, item.integer);
        EXPECT_EQ(glueNumber, item.number);
    }
    // Confirms that ReadText leaves nothing on the stack, including after the case that raises an
    // error.
    EXPECT_EQ(lua_gettop(mState), 0);
}

// A float parameter given an integer gets the rounding it got through the number reader: through a double.
TEST_F(GlueLua, FloatParameterRoundsAnIntegerThroughADouble)
{
    using Reader = QEN::Glue::LuaValue<float>;
    // 2^53 + 2^29 + 1: the direct conversion rounds up to 2^53 + 2^30, through a double it lands on the tie and rounds
    // to even, 2^53.
    const lua_Integer given = (lua_Integer(1) << 53) + (lua_Integer(1) << 29) + 1;
    // Doubles of this size are 2 apart, so the first conversion drops the final 1. Floats are 2^30
    // apart there, which puts the remaining 2^29 exactly halfway between two of them.
    lua_pushinteger(mState, given);
    const float read = Reader::Read(mState, -1);
    EXPECT_EQ(read, float(double(given)));
    // Guards the choice of number: if both routes gave the same float, the check above could not
    // tell them apart.
    EXPECT_NE(float(double(given)), float(given));
    // A value that is already a float in Lua is simply narrowed. It lies on top of the integer, so
    // -1 now refers to it and two values are popped at the end.
    lua_pushnumber(mState, 0.1);
    EXPECT_EQ(Reader::Read(mState, -1), 0.1f);
    lua_pop(mState, 2);
}
