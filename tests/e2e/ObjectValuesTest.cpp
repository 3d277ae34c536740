// Objects read by a project's scripts through the player: the same object read again is the same Lua value, so it
// keys a table and compares raw-equal, through a getter, a weak property and a static function alike.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& type = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + (type.empty() ? "" : " Type=\"" + type + "\"")
        + "><Script Code=\"" + XmlAttribute(code) + "\"/></Children>";
}

QenResult RunStart(const std::string& code)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><Resources/><API NodeType=\"namespace\">"
        + Function("Start", code + "\nrawset(_G, 'Done', 1)")
        + Function("PluginDone",
            "return (function() local frames = (rawget(_G, 'Frames') or 0) + 1; rawset(_G, 'Frames', frames); "
            "return rawget(_G, 'Done') == 1 or frames > 400 end)()",
            "bool")
        + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

} // namespace

TEST(ObjectValues, AnObjectReadAgainIsTheSameValue)
{
    const QenResult result = RunStart(R"(
        local n = Root.APINode.FindURI("Root.Timer")
        local seen = {}
        seen[n.Parent] = 1
        local same = rawequal(n, Root.APINode.FindURI("Root.Timer")) and rawequal(n.Parent, n.Parent)
        for i = 1, 50 do same = same and seen[n.Parent] == 1 and rawequal(n.Next, n.Next) end
        print(same, n.Parent.Name, rawequal(n.Parent, Root.APINode.FindURI("Root")), n.Next ~= null)
        local made = {}
        for i = 1, 3 do made[Root.Timer()] = true end
        local count = 0
        for _ in pairs(made) do count = count + 1 end
        print(count))");
    EXPECT_EQ(result.out, "true\tRoot\ttrue\ttrue\n3\n") << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Finishing application"), std::string::npos) << result.log;
}

// A script drops a class of its own and makes another, which the node pool hands the dead node's memory: the new
// class's values get its own metatable, not the one of the class that had the address before. A kept value of the
// first class of that name keeps that class alive: the later ones of that name, each dropped in turn, are the ones
// whose memory comes free.
TEST(ObjectValues, AClassMadeWhereADroppedOneWasGetsItsOwnMetatable)
{
    const QenResult result = RunStart(R"(
        local app = Root.APINode.FindURI('App')
        local function make(name)
            local n = Root.APINode()
            n.Name = name
            n.NodeType = Root.APINodeType.class
            n.GeneratedFlags = Root.APINodeGeneratedFlags.user
            app:_Add_Children(n)
            return n
        end
        local first = make('Same')
        local kept = first:New()
        app:_Remove_Children(first)
        local wrong, right = {}, 0
        for i = 1, 20 do
            local again = make('Same')
            local value = again:New()
            app:_Remove_Children(again)
            again, value = nil, nil
            collectgarbage('collect')
            local other = make('Other' .. i)
            local name = tostring(other:New()):match('^[^:]*')
            if name == 'App.Other' .. i then right = right + 1 else wrong[#wrong + 1] = name end
            app:_Remove_Children(other)
            other = nil
            collectgarbage('collect')
        end
        print(right, table.concat(wrong, ' '), tostring(kept):match('^[^:]*')))");
    EXPECT_EQ(result.out, "20\t\tApp.Same\n") << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A class made under the name of one a script dropped answers its own members and names itself, while a value of
// the dropped class is still alive: the registry's entries of that name were the dropped class's metatables. The
// dropped class's member it lacks is answered as any unknown member.
TEST(ObjectValues, AClassMadeUnderADroppedOnesNameAnswersItsOwnMembers)
{
    const QenResult result = RunStart(R"(
        local app = Root.APINode.FindURI('App')
        local function make(set, members)
            local n = Root.APINode()
            n.Name = 'Same'
            n.NodeType = Root.APINodeType.class
            n.GeneratedFlags = Root.APINodeGeneratedFlags.user
            for _, name in ipairs(members) do
                local f = Root.APINode()
                f.Name = name
                f.NodeType = Root.APINodeType['function']
                local script = Root.Script()
                script.Code = "rawset(_G, 'Ran', '" .. set .. "." .. name .. "') "
                f.Script = script
                n:_Add_Children(f)
            end
            app:_Add_Children(n)
            return n
        end
        local first = make('A', { 'Alpha', 'Common' })
        local kept = first:New()
        kept:Common()
        local old = rawget(_G, 'Ran')
        app:_Remove_Children(first)
        first = nil
        collectgarbage('collect')
        local second = make('B', { 'Beta', 'Common' })
        local value = second:New()
        value:Beta()
        local beta = rawget(_G, 'Ran')
        value:Common()
        print(old, beta, rawget(_G, 'Ran'), value.Alpha, value.Unknown, tostring(value):match('^[^:]*'),
            getmetatable(value).__name, rawequal(getmetatable(value), getmetatable(kept)),
            tostring(kept):match('^[^:]*')))");
    EXPECT_EQ(result.out, "A.Common\tB.Beta\tB.Common\tnil\tnil\tApp.Same\tApp.Same\tfalse\tApp.Same\n") << result.log;
    // The two misses, and nothing else, are logged, in the same words but for the name.
    std::vector<std::string> errors;
    for (size_t at = result.log.find("[Error]"); at != std::string::npos; at = result.log.find("[Error]", at + 1))
        errors.push_back(result.log.substr(at, result.log.find('\n', at) - at));
    ASSERT_EQ(errors.size(), 2u) << result.log;
    EXPECT_NE(errors[0].find("Alpha"), std::string::npos) << result.log;
    const size_t name = errors[1].find("Unknown");
    ASSERT_NE(name, std::string::npos) << result.log;
    EXPECT_EQ(errors[0], errors[1].substr(0, name) + "Alpha" + errors[1].substr(name + 7)) << result.log;
}
