// A class, namespace or enumeration removed from the API tree while a script still holds its tables and values: each
// use that reaches the gone node is an Error and gives nothing, and a node the script keeps alive goes on serving.
#include "Engine/LuaTestApi.h"

#include "Engine/Lua/LuaInternal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace LuaTest {

namespace {

using QEN::StrongPtr;
using Root::APINode;
using Root::Enum_LogLevel;

struct Use {
    const char* name;
    // Lua text run after the removal; its value (as text) or its error is compared.
    std::string code;
    std::string result;
    // The Error the use logs, empty for none.
    std::string logged;
};

} // namespace

class LuaRemovedTypes : public LuaFixture {
protected:
    // The script's holdings: the class table, an object, a method read before, the namespace and the enumeration.
    void Hold()
    {
        ASSERT_EQ(DoString("rawset(_G, 'cls', Test.Widget) local w = Test.Widget(4) rawset(_G, 'w', w) "
                           "rawset(_G, 'add', w.Add) rawset(_G, 'ns', Test) rawset(_G, 'mood', Test.Mood) "
                           "assert(w.Count == 4 and w:Add(1) == 5 and Test.Mood.angry == 1)"),
            "")
            << m_log.Text();
    }

    // Takes the node out of its parent's children; the parent link stays, as the tree's own removal leaves it.
    StrongPtr<APINode> Remove(const String& uri)
    {
        StrongPtr<APINode> node = Node(uri);
        EXPECT_TRUE(node) << uri;
        if (!node)
            return nullptr;
        StrongPtr<APINode> parent = node->Parent.lock();
        std::erase_if(parent->Children, [&](const StrongPtr<APINode>& child) { return child == node; });
        Root::ClearChildNameCaches(parent);
        return node;
    }

    // Runs each use as the body of a function and compares what it gives and logs.
    void ExpectUses(const std::vector<Use>& uses)
    {
        for (const Use& use : uses) {
            SCOPED_TRACE(use.name);
            m_log.Clear();
            const String error = DoString("local ok, r = pcall(function() " + use.code
                + " end) rawset(_G, 'result', ok and tostring(r) or ('error ' .. tostring(r)))");
            ASSERT_EQ(error, "");
            ASSERT_EQ(DoString("assert(rawget(_G, 'result') == [==[" + use.result + "]==], rawget(_G, 'result'))"), "")
                << m_log.Text();
            if (use.logged.empty())
                EXPECT_EQ(m_log.Text().find("[Error]"), std::string::npos) << m_log.Text();
            else
                EXPECT_TRUE(m_log.Contains(Enum_LogLevel::E_Error, use.logged)) << m_log.Text();
        }
    }
};

// The case: the class goes while a script holds its table and an object of it, and the object is used after.
TEST_F(LuaRemovedTypes, AClassThatHasGoneIsRefusedOnEveryUse)
{
    Hold();
    Remove("Test.Widget");
    // Nothing else holds the class now: the fixture's type handle is weak.
    ASSERT_FALSE(Node("Test.Widget"));
    const std::string read = "Member read after its type was removed: ";
    ExpectUses({
        { "construct", "return rawget(_G, 'cls')(2)", "nil", "Constructor called after its class was removed" },
        { "static read", "return rawget(_G, 'cls').Describe", "nil", read + "Describe" },
        { "getter", "return rawget(_G, 'w').Count", "nil", read + "Count" },
        { "setter", "rawget(_G, 'w').Count = 5", "nil", "Member set after its type was removed: Count" },
        { "class store", "rawget(_G, 'cls').Extra = 1", "nil", "Member set after its type was removed: Extra" },
        { "method",
            "local ok, e = pcall(function() return rawget(_G, 'w'):Add(1) end) "
            "return ok or e:match(\"attempt to call a nil value %(method 'Add'%)\")",
            "attempt to call a nil value (method 'Add')", read + "Add" },
        // A function read before the removal names its own member, which went with the class.
        { "kept method", "return rawget(_G, 'add')(rawget(_G, 'w'), 1)", "nil",
            "Function called after its member was removed" },
        { "through the namespace", "return Test.Widget(1)", "nil", "Constructor called after its class was removed" },
        { "identity", "return rawget(_G, 'w') == rawget(_G, 'w')", "true", "" },
    });
    // The object itself is still the script's, and goes with it.
    EXPECT_EQ(DoString("rawset(_G, 'w', nil) rawset(_G, 'cls', nil) rawset(_G, 'add', nil) collectgarbage()"), "");
}

// A class node the script keeps alive after taking it out of the tree still describes its objects.
TEST_F(LuaRemovedTypes, AClassTakenOutButKeptAliveStillServes)
{
    Hold();
    StrongPtr<APINode> kept = Remove("Test.Widget");
    ExpectUses({
        { "construct", "return rawget(_G, 'cls')(2).Count", "2", "" },
        // Add adds to the count: Hold left it at 5.
        { "getter", "return rawget(_G, 'w').Count", "5", "" },
        { "setter", "local w = rawget(_G, 'w') w.Count = 6 return w.Count", "6", "" },
        { "method", "return rawget(_G, 'w'):Add(1)", "7", "" },
        { "kept method", "return rawget(_G, 'add')(rawget(_G, 'w'), 2)", "9", "" },
    });
}

// A namespace and an enumeration that have gone: their tables' misses are refused as the class's are; what the tables
// hold already stays the script's.
TEST_F(LuaRemovedTypes, ANamespaceOrEnumerationThatHasGoneIsRefused)
{
    Hold();
    Remove("Test.Mood");
    ASSERT_FALSE(Node("Test.Mood"));
    ExpectUses({
        { "enumeration constant", "return rawget(_G, 'mood').angry", "1", "" },
        { "enumeration miss", "return rawget(_G, 'mood').sad", "nil", "Member read after its type was removed: sad" },
    });
    Remove("Test");
    ASSERT_FALSE(Node("Test"));
    ExpectUses({
        { "namespace miss", "return rawget(_G, 'ns').Gadget", "nil", "Member read after its type was removed: Gadget" },
        { "namespace store", "rawget(_G, 'ns').Other = 1", "nil", "Member set after its type was removed: Other" },
        { "its class", "return rawget(_G, 'w').Count", "nil", "Member read after its type was removed: Count" },
    });
}

} // namespace LuaTest
