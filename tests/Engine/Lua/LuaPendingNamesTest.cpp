// Members and globals that wait to be published: long names refer to their node's own name, and the scripter publishes
// them at their first use, in walks and after the tree is registered again as it does short ones.
#include "Engine/LuaTestApi.h"

#include "API/Root/tree/APINode.h"
#include "Engine/Lua/LuaPendingNames.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <string_view>

namespace LuaTest {

namespace {

using Root::APINode;

StrongPtr<APINode> NamedNode(const String& name)
{
    StrongPtr<APINode> node = APINode::Func__New();
    node->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    node->Name = name;
    return node;
}

// A name past the bound from which the pending list refers to the node's own name, unlike a short one.
String LongName(char last)
{
    return String(QEN::LuaPendingNames::kLongName + 40, 'L') + last;
}

} // namespace

// Short and long names are found by their text alike, whether the identifier given is the node's own string or a copy,
// and each is taken once; an entry added again under its name replaces the node.
TEST(LuaPendingNames, EntriesAreFoundByTheirTextAndTakenOnce)
{
    const StrongPtr<APINode> nodes[] = { NamedNode("Short"), NamedNode(LongName('a')), NamedNode(LongName('b')) };
    QEN::LuaPendingNames names;
    EXPECT_TRUE(names.Empty());
    for (const StrongPtr<APINode>& node : nodes)
        names.Add(node->Name, node);
    const StrongPtr<APINode> again = NamedNode(LongName('b'));
    names.Add(again->Name, again);
    EXPECT_FALSE(names.Take(LongName('c')));
    EXPECT_FALSE(names.Take(String(LongName('a')).substr(1)));
    for (const StrongPtr<APINode>& node : nodes) {
        SCOPED_TRACE(node->Name.size());
        const String copy = node->Name;
        StrongPtr<APINode> found;
        EXPECT_TRUE(names.Take(copy, &found));
        EXPECT_EQ(found.Ptr(), node == nodes[2] ? again.Ptr() : node.Ptr());
        EXPECT_FALSE(names.Take(copy));
    }
    EXPECT_TRUE(names.Empty());
}

// A walk that takes the first entry each time ends: entries whose node has gone, or was renamed, are left out.
TEST(LuaPendingNames, AWalkLeavesOutEntriesWhoseNodeWentOrWasRenamed)
{
    StrongPtr<APINode> kept = NamedNode(LongName('k'));
    StrongPtr<APINode> gone = NamedNode(LongName('g'));
    StrongPtr<APINode> renamed = NamedNode(LongName('r'));
    StrongPtr<APINode> shortGone = NamedNode("Gone");
    QEN::LuaPendingNames names;
    for (const StrongPtr<APINode>* node : { &kept, &gone, &renamed, &shortGone })
        names.Add((*node)->Name, *node);
    gone.reset();
    shortGone.reset();
    renamed->Name = LongName('s');
    std::vector<String> walked;
    std::string_view name;
    StrongPtr<APINode> node;
    while (names.First(&name, &node) && walked.size() < 10) {
        walked.emplace_back(name);
        EXPECT_EQ(node->Name, name);
        EXPECT_TRUE(names.Take(name));
    }
    EXPECT_EQ(walked, std::vector<String> { LongName('k') });
    EXPECT_TRUE(names.Empty());
}

namespace {

// The test tree with a function of a long name in Root (a global too) and in Test, registered again.
class LuaLongNames : public LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        for (const char* holder : { "Root", "Test" }) {
            StrongPtr<APINode> function = NamedNode(LongName('f'));
            function->Flags = int32_t(Root::Enum_APINodeFlags::E_static);
            function->LuaCaller = Node("Root.Twice")->LuaCaller;
            Node(holder)->AddChild(function);
            Root::ClearChildNameCaches(Node(holder));
        }
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }

    // Whether the table (a global's name, or "_G") holds the name, read raw by the C API, which publishes nothing.
    bool RawHolds(const char* table, const String& name)
    {
        lua_State* state = State();
        if (String(table) == "_G")
            lua_pushglobaltable(state);
        else
            lua_getglobal(state, table);
        lua_pushlstring(state, name.data(), name.size());
        const bool held = lua_rawget(state, -2) != LUA_TNIL;
        lua_settop(state, 0);
        return held;
    }

    String Long(char last) const
    {
        return "string.rep('L', " + std::to_string(LongName(last).size() - 1) + ") .. '" + last + "'";
    }
};

} // namespace

// Each way a script first meets the long-named members publishes them as it does a short name: a read of the
// namespace's member or of the global, a walk, a raw read. Until then they wait.
TEST_F(LuaLongNames, WaitUntilTheirFirstUseAndArePublishedByEachUse)
{
    const String name = Long('f');
    const String scripts[] = {
        "local n = " + name + " return Root[n](2) == 4 and rawget(Root, n) == Root[n] and _G[n](5) == 10",
        "local n = " + name + " return _G[n](3) == 6 and rawget(_G, n) == _G[n]",
        "local n, found = " + name
            + ", 0 for k, v in pairs(Test) do if k == n and v(1) == 2 then found = found + 1 end"
              " end return found == 1",
        "local n, found = " + name
            + ", 0 for k in pairs(_G) do if k == n then found = found + 1 end end"
              " return found == 1 and rawget(_G, n)(4) == 8",
        "local n = " + name + " return rawget(Test, n)(5) == 10 and Test[n] == rawget(Test, n)",
    };
    for (const String& script : scripts) {
        SCOPED_TRACE(script);
        TearDown();
        SetUp();
        for (const char* table : { "Root", "Test", "_G" })
            EXPECT_FALSE(RawHolds(table, LongName('f'))) << table;
        QEN::ScriptContext& context = Run(script);
        EXPECT_FALSE(context.mFailed) << m_log.Text();
        EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
    }
}

// A value stored under the long name before the tree is registered again is replaced at once, as under a short name;
// a name that differs only in its last character is another name, and the member still waits.
TEST_F(LuaLongNames, AValueUnderTheNameIsReplacedWhenTheTreeIsRegisteredAgain)
{
    ASSERT_EQ(DoString("local n = " + Long('f') + " local other = " + Long('g')
                  + " rawset(_G, n, 7) rawset(Test, n, 7)"
                    " rawset(Root, other, 7)"),
        "");
    m_engine->RegisterType(QEN::gAPI->GetRoot());
    EXPECT_EQ(DoString("local n = " + Long('f')
                  + " assert(type(rawget(_G, n)) == 'function')"
                    " assert(type(rawget(Test, n)) == 'function') assert(rawget(Test, n)(1) == 2)"),
        "")
        << m_log.Text();
    EXPECT_FALSE(RawHolds("Root", LongName('f')));
    EXPECT_EQ(DoString("local n = " + Long('f') + " assert(Root[n](3) == 6)"), "") << m_log.Text();
}

// A long-named member whose node has left the tree is published nowhere, and walks of its table end.
TEST_F(LuaLongNames, AMemberWhoseNodeWentIsPublishedNowhere)
{
    for (const char* holder : { "Root", "Test" }) {
        StrongPtr<APINode> parent = Node(holder);
        std::erase_if(parent->Children, [](const StrongPtr<APINode>& child) { return child->Name == LongName('f'); });
        Root::ClearChildNameCaches(parent);
    }
    QEN::ScriptContext& context = Run("local n, found = " + Long('f')
        + ", 0 for _, t in ipairs({ Root, Test, _G }) do for k in pairs(t) do if k == n then found = found + 1 end end"
          " end return found == 0 and rawget(Root, n) == nil and rawget(_G, n) == nil");
    EXPECT_FALSE(context.mFailed) << m_log.Text();
    EXPECT_TRUE(context.Returned().ToBool()) << m_log.Text();
}

} // namespace LuaTest
