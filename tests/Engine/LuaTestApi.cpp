// The test API tree and its hand-written glue, shaped like the generated glue: count checks, readers, pushers.
#include "LuaTestApi.h"

#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/Variant.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaValues.h"

#include <lauxlib.h>
#include <lua.h>

namespace LuaTest {

namespace {

using QEN::StrongPtr;
using Root::APINode;

// Read before the Test tree, whose members use the types named here, such as int and String. SetUp
// finds nodes by dotted path, so renaming an entry here breaks lookups such as "Root.Variant" and
// "Root.Twice".
constexpr const char* kRootDescription = R"(<namespace Name="Root">
    <type Name="byte" Flags="intrinsic"/>
    <type Name="short" Flags="intrinsic"/>
    <type Name="int" Flags="intrinsic"/>
    <type Name="Long" Flags="intrinsic"/>
    <type Name="float" Flags="intrinsic"/>
    <type Name="double" Flags="intrinsic"/>
    <type Name="bool" Flags="intrinsic"/>
    <type Name="String" Flags="intrinsic"/>
    <type Name="Abstract"/>
    <class Name="Variant" Flags="struct"/>
    <class Name="APINode"/>
    <class Name="Vector2" Flags="struct">
        <property Name="X" Type="float"/>
        <property Name="Y" Type="float"/>
    </class>
    <function Name="Twice" Flags="static" Type="int">
        <arg Name="Value" Type="int"/>
    </function>
    <enum Name="Difficulty">
        <const Name="beginner"/>
        <const Name="intermediate"/>
    </enum>
</namespace>)";

// The member names must match the paths that SetUp passes to Bind. Scripted, Act, Pair and Hidden
// are declared here but get no caller in SetUp.
constexpr const char* kTestDescription = R"(<namespace Name="Test">
    <enum Name="Mood">
        <const Name="calm"/>
        <const Name="angry"/>
    </enum>
    <class Name="Widget" Type="Abstract">
        <property Name="Count" Type="int"/>
        <property Name="Scale" Type="double"/>
        <property Name="Label" Type="String"/>
        <property Name="Enabled" Type="bool"/>
        <property Name="Peer" Flags="pointer" Type="Test.Widget"/>
        <function Name="Add" Type="int">
            <arg Name="Amount" Type="int"/>
            <arg Name="Times" Type="int" Default="1"/>
        </function>
        <function Name="Describe" Flags="static" Type="String"/>
        <function Name="end" Type="int"/>
        <function Name="Scripted" Type="int">
            <arg Name="A" Type="int"/>
            <arg Name="B" Type="int" Default="10"/>
        </function>
        <function Name="Act"/>
        <function Name="Pair" Type="int">
            <arg Name="A" Type="int"/>
            <arg Name="B" Type="int"/>
        </function>
    </class>
    <class Name="Gadget" Type="Abstract"/>
    <namespace Name="Secret" Visibility="secret">
        <function Name="Hidden" Flags="static"/>
    </namespace>
</namespace>)";

Widget& Self(void* self)
{
    // The void pointer has to come from an Abstract pointer, so it goes back to that type first
    // and then down to Widget. Neither cast is checked: the object must really be a Widget.
    return *static_cast<Widget*>(static_cast<QEN::Abstract*>(self));
}

// Values on the stack after the object.
int Given(lua_State* state)
{
    // The object sits at index 1 and its values start at 2. With a top of 3 the result is 2.
    // Static callers have no object below their arguments and use lua_gettop directly.
    return lua_gettop(state) - 1;
}

// The returned int is the number of results left on the stack: 1 for a getter, 0 for a setter.
int GetCount(lua_State* state, void* self)
{
    QEN::LuaPushInteger(state, Self(self).Count);
    return 1;
}

int SetCount(lua_State* state, void* self)
{
    if (Given(state) != 1)
        QEN::LuaSetterCountError(state, "Test::Widget::Set_Count", Given(state));
    Self(self).Count = static_cast<int32_t>(QEN::LuaReadInteger(state, 2));
    return 0;
}

int GetScale(lua_State* state, void* self)
{
    QEN::LuaPushNumber(state, Self(self).Scale);
    return 1;
}

int SetScale(lua_State* state, void* self)
{
    Self(self).Scale = QEN::LuaReadNumber(state, 2);
    return 0;
}

int GetLabel(lua_State* state, void* self)
{
    QEN::LuaPushString(state, Self(self).Label);
    return 1;
}

int SetLabel(lua_State* state, void* self)
{
    // The string is read straight into the field, with no temporary between.
    QEN::LuaReadString(state, 2, Self(self).Label);
    return 0;
}

int GetEnabled(lua_State* state, void* self)
{
    QEN::LuaPushBool(state, Self(self).Enabled);
    return 1;
}

int SetEnabled(lua_State* state, void* self)
{
    Self(self).Enabled = QEN::LuaReadBool(state, 2);
    return 0;
}

int GetPeer(lua_State* state, void* self)
{
    QEN::LuaPushObject<Widget>(state, Self(self).Peer);
    return 1;
}

int SetPeer(lua_State* state, void* self)
{
    QEN::LuaReadStrongPtr<Widget>(state, 2, Self(self).Peer);
    return 0;
}

int CallAdd(lua_State* state, void* self)
{
    const int given = Given(state);
    // Amount is required and Times may be left out, so one or two values are accepted.
    if (given < 1 || given > 2)
        QEN::LuaArgumentRangeError(state, "Test::Widget::Func_Add", 1, 2, given);
    const auto amount = static_cast<int32_t>(QEN::LuaReadInteger(state, 2));
    // The default of 1 repeats the one in the Test description by hand; change both together.
    const int32_t times = given > 1 ? static_cast<int32_t>(QEN::LuaReadInteger(state, 3)) : 1;
    // The product is added to the running count and the new total is returned. From a count of 0,
    // Add(3, 2) gives 6, and Add(3) after it gives 9.
    Self(self).Count += amount * times;
    QEN::LuaPushInteger(state, Self(self).Count);
    return 1;
}

int CallDescribe(lua_State* state, void*)
{
    if (lua_gettop(state) != 0)
        QEN::LuaArgumentCountError(state, "Test::Widget::Func_Describe", 0, lua_gettop(state));
    QEN::LuaPushString(state, "widget");
    return 1;
}

// "end" is a reserved word in Lua, so plain dot or colon syntax cannot name this method. The
// result is worked out without changing Count: a count of 4 gives 400.
int CallEnd(lua_State* state, void* self)
{
    QEN::LuaPushInteger(state, Self(self).Count * 100);
    return 1;
}

int CallTwice(lua_State* state, void*)
{
    if (lua_gettop(state) != 1)
        QEN::LuaArgumentCountError(state, "Root::Func_Twice", 1, lua_gettop(state));
    // With no object on the stack the argument is at index 1, not 2. A value of 21 gives 42.
    QEN::LuaPushInteger(state, 2 * QEN::LuaReadInteger(state, 1));
    return 1;
}

int NewWidget(lua_State* state, void*)
{
    StrongPtr<QEN::Abstract> widget = Widget::Create();
    // The starting count is optional: without an argument Count stays 0. The downcast holds
    // because Widget::Create makes a Widget.
    if (lua_gettop(state) > 0)
        static_cast<Widget*>(widget.Ptr())->Count = static_cast<int32_t>(QEN::LuaReadInteger(state, 1));
    QEN::LuaPushObject<QEN::Abstract>(state, widget);
    return 1;
}

// Keeps the constructor's node from SetUp until TearDown, which resets it so that nothing is
// carried into the next test.
StrongPtr<APINode> g_newNode;

// Functions leave the setter null; properties pass both.
void Bind(const String& uri, APINode::LuaCallerType caller, APINode::LuaSetterType setter = nullptr)
{
    StrongPtr<APINode> node = QEN::gAPI->Find(uri);
    // A failed ASSERT returns from this function alone, before the null node is used. SetUp still
    // goes on to its next line.
    ASSERT_TRUE(node) << uri;
    node->LuaCaller = caller;
    node->LuaSetter = setter;
}

} // namespace

StrongPtr<QEN::Abstract> Widget::Create()
{
    return QEN::NewPtr<Widget>();
}

// The order matters: gAPI must exist before Node and Bind can search it, and both descriptions
// must be read before their nodes are looked up. What is set here is global, so TearDown has to
// undo it for the next test.
void LuaFixture::SetUp()
{
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(kRootDescription);
    QEN::gAPI->ResolveIntrinsics();
    // Read after the intrinsics are resolved, since its properties and arguments are typed with
    // them.
    QEN::gAPI->ReadPluginText(kTestDescription);
    QEN::Abstract::sType = QEN::gAPI->mAbstract;
    Root::Variant::sType = Node("Root.Variant");
    APINode::sType = Node("Root.APINode");
    Widget::sType = Node("Test.Widget");
    Gadget::sType = Node("Test.Gadget");
    Node("Test.Widget")->Set_NewFunction(&Widget::Create);

    Bind("Test.Widget.Count", GetCount, SetCount);
    Bind("Test.Widget.Scale", GetScale, SetScale);
    Bind("Test.Widget.Label", GetLabel, SetLabel);
    Bind("Test.Widget.Enabled", GetEnabled, SetEnabled);
    Bind("Test.Widget.Peer", GetPeer, SetPeer);
    Bind("Test.Widget.Add", CallAdd);
    Bind("Test.Widget.Describe", CallDescribe);
    Bind("Test.Widget.end", CallEnd);
    // A method of plain values alone, marked as the generated glue marks such methods.
    QEN::LuaMarkPlainCaller(CallEnd);
    Bind("Root.Twice", CallTwice);
    // The constructor the spawner generates for a class: its first generated member.
    g_newNode = APINode::Func__New();
    g_newNode->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    g_newNode->Name = "_New";
    g_newNode->LuaCaller = NewWidget;
    // Assigns to the slot at index 0 instead of adding one, so the class must already have that
    // entry.
    Node("Test.Widget")->GeneratedFunctions.at(0) = g_newNode;

    m_engine = std::make_unique<QEN::Engine>();
    QEN::gEngine = m_engine.get();
    // Registration comes last, once the callers, setters and constructor are in place on the
    // nodes.
    m_engine->RegisterType(QEN::gAPI->GetRoot());
}

void LuaFixture::TearDown()
{
    // The context was built with a raw pointer to the engine, so it goes first.
    m_context.reset();
    // Cleared before the engine is destroyed, so the global never points to a dead engine.
    QEN::gEngine = nullptr;
    m_engine.reset();
    g_newNode.reset();
    // These statics hold strong references to nodes of the tree and would otherwise outlive gAPI,
    // which is reset after them.
    QEN::Abstract::sType.reset();
    Root::Variant::sType.reset();
    APINode::sType.reset();
    Widget::sType.reset();
    Gadget::sType.reset();
    QEN::gAPI.reset();
    Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
}

lua_State* LuaFixture::State() const
{
    return Scripter().GetState();
}

QEN::LuaScripter& LuaFixture::Scripter() const
{
    // The cast is unchecked and relies on slot 3 holding the Lua scripter.
    return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3));
}

StrongPtr<APINode> LuaFixture::Node(const String& uri) const
{
    return QEN::gAPI->Find(uri);
}

QEN::ScriptContext& LuaFixture::Run(const String& code, const StrongPtr<APINode>& node)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = code;
    // Replaces the context of an earlier run, so a reference returned by Run is good until the
    // next Run or TearDown.
    m_context = std::make_unique<QEN::ScriptContext>(m_engine.get(), nullptr, node, script, nullptr);
    m_engine->RunScript(script, *m_context);
    return *m_context;
}

String LuaFixture::DoString(const String& code)
{
    lua_State* state = State();
    // Remembered because a successful chunk leaves its return values on the stack and a failed one
    // leaves its error object.
    const int top = lua_gettop(state);
    String error;
    if (luaL_dostring(state, code.c_str()) != LUA_OK) {
        // An error object that is no text (assert with a nil message) is still a failure.
        const char* text = lua_tostring(state, -1);
        // Copied into a String while the error object is still on the stack, as Lua owns the text
        // and may free it once popped.
        error = text ? text : "(error object is no text)";
    }
    // Drops results or error object alike, so repeated calls do not grow the stack.
    lua_settop(state, top);
    return error;
}

} // namespace LuaTest
