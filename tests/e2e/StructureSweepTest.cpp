// Structures a script shapes, through the real player: API nodes, script nodes, nested values and stored objects
// built as chains 10, 1,000 and 100,000 deep, shared under several holders or holding themselves. Each row is cloned,
// compared, climbed, stored and released; its verdict is its result and its log, and the row after it runs.
#include "e2e/GameRows.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Project(const std::string& code)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// Every row ran and gave its result; the lines it lists show in order, each at least once (a bound met on every
// step of a long loop logs once a step); a row that lists nothing logged no warning or error.
void ExpectSweepRows(const std::string& log, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string part = RowPart(log, row);
        ASSERT_FALSE(part.empty()) << log.substr(0, 20000);
        EXPECT_NE(part.find(std::string("row ") + row.name + ": " + row.result + "\n"), std::string::npos)
            << part.substr(part.size() > 4000 ? part.size() - 4000 : 0);
        EXPECT_EQ(MissingInOrder(part, row.logged), "") << part.substr(0, 4000);
        if (row.logged.empty())
            for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
                EXPECT_EQ(part.find(level), std::string::npos) << part.substr(0, 4000);
    }
}

QenResult RunRows(const std::vector<Row>& rows, const std::string& prelude)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(RowsScript(rows, prelude));
    options.timeoutSeconds = 600;
    return RunQen(options);
}

// Chains of API nodes built from the bottom up (each new node holds the one before), so that no step climbs the
// chain; `same` compares two objects by value through a variant.
const char* const kNodePrelude
    = "local function chain(n) local o = Root.APINode() o.Name = 'bottom' local bottom = o "
      "for i = 2, n do local c = Root.APINode() c.Name = 'n' c:_Add_Children(o) o = c end return o, bottom end\n"
      "local function same(a, b) return Root.Variant._New10(a):ObjectEqual(Root.Variant._New10(b)) end\n"
      "local function depth(n) local d = 1 while n:_Size_Children() > 0 do n = n:_GetAt_Children(0) d = d + 1 end "
      "return d end\n";

// A chain cloned, compared equal, changed at its bottom and compared unequal, climbed from its bottom and released.
std::string NodeChainRow(int length)
{
    return "local top, bottom = chain(" + std::to_string(length)
        + ") local copy = top:_Clone() local before = same(top, copy) bottom.Name = 'changed' "
          "local after = same(top, copy) local climbed = bottom.ConcreteDifficulty .. bottom.ConcreteCategory "
          "local d = depth(copy) top, bottom, copy = nil, nil, nil collectgarbage() "
          "return before .. ' ' .. after .. ' ' .. d .. ' ' .. climbed";
}

} // namespace

TEST(StructureSweep, ApiNodeTreesOfAnyDepthAndShapeAreClonedComparedAndReleased)
{
    const std::string own = "Engine [Error] An API node cannot hold itself or a node above it: ";
    const std::vector<Row> rows = {
        { "chain of 10", NodeChainRow(10), "1 0 10 0", {} },
        { "chain of 1000", NodeChainRow(1000), "1 0 1000 0", {} },
        { "chain of 100000", NodeChainRow(100000), "1 0 100000 0", {} },
        // One node under two parents: the copy holds one copy of it under both copied parents.
        { "shared child",
            "local a, b, c, s = Root.APINode(), Root.APINode(), Root.APINode(), Root.APINode() s.Name = 'shared' "
            "a:_Add_Children(b) a:_Add_Children(c) b:_Add_Children(s) c:_Add_Children(s) local k = a:_Clone() "
            "return tostring(k:_GetAt_Children(0):_GetAt_Children(0) == k:_GetAt_Children(1):_GetAt_Children(0)) "
            ".. ' ' .. tostring(k:_GetAt_Children(0):_GetAt_Children(0) == s) .. ' ' .. same(a, k)",
            "true false 1", {} },
        // Each level holds the next twice: 2^300 paths down, 300 nodes to copy and compare.
        { "diamonds",
            "local top = Root.APINode() local o = top for i = 1, 300 do local x = Root.APINode() o:_Add_Children(x) "
            "o:_Add_Children(x) o = x end local k = top:_Clone() local d = depth(k) o.Name = 'changed' "
            "return same(top, k) .. ' ' .. d",
            "0 301", {} },
        { "parent cycle",
            "local a, b = Root.APINode(), Root.APINode() a.Name = 'a' b.Name = 'b' a.Parent = b b.Parent = a "
            "return tostring(b.Parent == null) .. ' ' .. a:GetURI() .. ' ' .. a.ConcreteDifficulty",
            "true b.a 0", { own + "b" } },
        { "child cycle",
            "local a, b = Root.APINode(), Root.APINode() a:_Add_Children(b) b:_Add_Children(a) "
            "return b:_Size_Children()",
            "0", { own } },
        // A node whose default object holds the node: the clone stops nesting at the clone depth, the comparison at
        // its own bound.
        { "default object holds its node",
            "local n, m = Root.APINode(), Root.APINode() n.DefaultObject = Root.Variant._New10(n) "
            "m.DefaultObject = Root.Variant._New10(m) local k = n:_Clone() "
            "return tostring(k ~= n) .. ' ' .. same(n, m)",
            "true 0",
            { "Engine [Warning] Recursive pointer detected during cloning: Root.APINode",
                "Engine [Error] Objects nested in each other's values deeper than 256 levels are not compared." } },
        { "next", "return 'runs'", "runs", {} },
    };
    QenResult result = RunRows(rows, kNodePrelude);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the refusals are errors\n" << result.log;
    ExpectSweepRows(result.log, rows);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// Rings a script tries to close in an API node tree, at the top of a chain 100,001 deep, in its middle and at the node
// itself, through every operation that stores a child and through the parent link: each is refused with an Error,
// the tree stays as it was and its URIs end. Chains built from the top and wide nodes are built in time.
TEST(StructureSweep, ApiNodeRingsAreRefusedAtAnyDepthAndChainsBuildFromEitherEnd)
{
    const std::string own = "Engine [Error] An API node cannot hold itself or a node above it: ";
    // `down(n)` builds n levels from the top, each new node under the last.
    const std::string prelude = std::string(kNodePrelude)
        + "local function down(n) local top = Root.APINode() top.Name = 'top' local o = top for i = 2, n do "
          "local c = Root.APINode() c.Name = 'n' o:_Add_Children(c) o = c end return top, o end\n";
    const std::vector<Row> rows = {
        { "ring by add at 100002",
            "local top, bottom = chain(100001) top.Name = 'top' bottom:_Add_Children(top) "
            "return bottom:_Size_Children() .. ' ' .. #bottom:GetURI() .. ' ' .. top:_Size_Children()",
            "0 200008 1", { own + "top" } },
        { "ring by every store",
            "local top, bottom = chain(100001) top.Name = 'top' local kid = Root.APINode() kid.Name = 'kid' "
            "bottom:_Add_Children(kid) bottom:_InsertAt_Children(0, top) bottom:_Insert_Children(kid, top) "
            "bottom:_SetAt_Children(0, top) bottom:_SetBackAt_Children(0, top) bottom.Children = { kid, top } "
            "return bottom:_Size_Children() .. ' ' .. bottom:_GetAt_Children(0).Name .. ' ' .. kid.Parent.Name",
            "1 kid bottom", { own + "top", own + "top", own + "top", own + "top", own + "top" } },
        { "ring through the middle",
            "local top, bottom = chain(100001) local mid = top for i = 1, 50000 do mid = mid:_GetAt_Children(0) end "
            "mid.Name = 'mid' bottom:_Add_Children(mid) return bottom:_Size_Children() .. ' ' .. depth(top)",
            "0 100001", { own + "mid" } },
        { "ring by the parent link",
            "local top, bottom = chain(100001) top.Name = 'top' top.Parent = bottom "
            "return tostring(top.Parent == null) .. ' ' .. #top:GetURI()",
            "true 3", { own + "top" } },
        { "a node in itself",
            "local n = Root.APINode() n.Name = 'self' n:_Add_Children(n) n:_InsertAt_Children(0, n) "
            "n.Children = { n } return n:_Size_Children()",
            "0", { own + "self", own + "self", own + "self" } },
        { "chain of 100000 from the top",
            "local top, bottom = down(100000) local uri = bottom:GetURI() "
            "return #uri .. ' ' .. uri:sub(1, 7) .. ' ' .. depth(top) .. ' ' .. bottom.ConcreteDifficulty",
            "200001 top.n.n 100000 0", {} },
        { "20000 children",
            "local p = Root.APINode() for i = 1, 20000 do local c = Root.APINode() c.Name = 'c' .. i "
            "p:_Add_Children(c) end p:_RemoveAt_Children(0) p:_Remove_Children(p:_GetAt_Children(0)) "
            "local last = p:_GetBackAt_Children(0) p:_InsertAt_Children(1, Root.APINode()) "
            "local size = p:_Size_Children() local linked = last.Parent == p p:_Clear_Children() "
            "return size .. ' ' .. last.Name .. ' ' .. tostring(linked) .. ' ' .. p:_Size_Children()",
            "19999 c20000 true 0", {} },
        { "next", "return 'runs'", "runs", {} },
    };
    QenResult result = RunRows(rows, prelude);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the refusals are errors\n" << result.log;
    ExpectRows(result.log, rows);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

namespace {

// A graph made by a script: `deep(n)` holds n nested levels from a top node (each level one node, the last first);
// `count` the nodes GetAllNodes lists.
const char* const kScriptNodePrelude
    = "local function deep(n) local top = Root.ScriptNode() local o = top local made = 1 for i = 2, n do "
      "local c = Root.ScriptNode() o:_Add_Nodes(c) if c.Parent ~= o then break end o = c made = made + 1 end "
      "return top, o, made end\n"
      "local function same(a, b) return Root.Variant._New10(a):ObjectEqual(Root.Variant._New10(b)) end\n";

std::string ScriptChainRow(int length)
{
    return "local top, bottom, made = deep(" + std::to_string(length)
        + ") local copy = top:_Clone() local before = same(top, copy) bottom.Comment = 'changed' "
          "return made .. ' ' .. #top:GetAllNodes(1) .. ' ' .. before .. ' ' .. same(top, copy)";
}

} // namespace

TEST(StructureSweep, ScriptNodeGraphsOfAnyShapeAreClonedComparedAndListedOnce)
{
    const std::string deeper = "Engine [Error] A script node cannot hold nodes nested more than 1000 levels deep.";
    const std::vector<Row> rows = {
        { "chain of 10", ScriptChainRow(10), "10 9 1 0", {} },
        { "chain of 1000", ScriptChainRow(1000), "1000 999 1 0", {} },
        { "chain of 100000", ScriptChainRow(100000), "1001 1000 1 0", { deeper } },
        // The middle of a full chain placed under a second, shallow holder counts its levels from there: the chain
        // below it grows past the placement bound, and the walks still see all of it once.
        { "placed under two holders",
            "local top, bottom = deep(1000) local mid = top for i = 1, 500 do mid = mid:_GetAt_Nodes(0) end "
            "local other = Root.ScriptNode() other:_Add_Nodes(mid) local o = bottom for i = 1, 400 do "
            "local c = Root.ScriptNode() o:_Add_Nodes(c) o = c end local copy = top:_Clone() "
            "local listed = #top:GetAllNodes(1) local before = same(top, copy) o.Comment = 'changed' "
            "return listed .. ' ' .. before .. ' ' .. same(top, copy)",
            "1399 1 0", {} },
        // Each level holds the next twice: listed, copied and compared once per node, not once per path.
        { "diamonds",
            "local top = Root.ScriptNode() local o = top for i = 1, 300 do local x = Root.ScriptNode() "
            "o:_Add_Nodes(x) o:_Add_Nodes(x) o = x end local copy = top:_Clone() local c = copy for i = 1, 300 do "
            "if c:_GetAt_Nodes(0) ~= c:_GetAt_Nodes(1) then return 'copied apart at ' .. i end c = c:_GetAt_Nodes(0) "
            "end local listed = #top:GetAllNodes(1) local before = same(top, copy) o.Comment = 'changed' "
            "return listed .. ' ' .. before .. ' ' .. same(top, copy)",
            "300 1 0", {} },
        { "empty child",
            "local p = Root.ScriptNode() p:_Add_Nodes(null) local ok, e = pcall(function() return p:_Clone() end) "
            "return tostring(ok) .. ' ' .. tostring(e):match('Unexpected null pointer of type: Root.ScriptNode') "
            ".. ' ' .. #p:GetAllNodes(1)",
            "false Unexpected null pointer of type: Root.ScriptNode 1", {} },
        { "next", "return 'runs'", "runs", {} },
    };
    QenResult result = RunRows(rows, kScriptNodePrelude);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the refusals are errors\n" << result.log;
    ExpectSweepRows(result.log, rows);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

namespace {

// Dictionaries nested by a script, each new one holding the one before under "k"; `levels` counts them from the top.
const char* const kValuePrelude
    = "local function maps(n) local m = Root.MapStringVariant() m:Set('leaf', 1) for i = 2, n do "
      "local o = Root.MapStringVariant() o:Set('k', m) m = o end return m end\n"
      "local function levels(m) local d = 1 while m:Exists('k') ~= 0 do m = m:Get('k').Dictionary d = d + 1 end "
      "return d .. (m:Exists('leaf') ~= 0 and ' leaf' or ' cut') end\n";

std::string MapChainRow(int length)
{
    return "local m = maps(" + std::to_string(length)
        + ") local v = Root.Variant._New28(m) local text = Root.Text.WriteJSONDictionary(m) "
          "local back = Root.Text.ReadJSONDictionary(text) "
          "return levels(m) .. ' ' .. tostring(Root.Variant._New28(m) == v) .. ' ' .. levels(back) .. ' ' .. "
          "tostring(Root.Variant._New28(back) == v)";
}

} // namespace

TEST(StructureSweep, NestedValuesAreCutAtTheirBoundAndStoredObjectsRoundTrip)
{
    const std::string cut = "Engine [Error] A value nested deeper than 64 levels is copied without what lies below "
                            "that level.";
    const std::string tooDeep
        = "Engine [Error] XML writer error: Recursive pointer detected during serialization: 'Root.APINode' to "
          "'Root.APINode'";
    // An API node chain written as XML and read back; the depth read, or the empty text's length.
    auto xmlRow = [](int length) {
        return "local top = chain(" + std::to_string(length)
            + ") local text = Root.Text.WriteXMLObject(top) if text == '' then return 'empty' end "
              "local back = Root.Text.ReadXMLObject(text, Root.APINode.FindURI('Root.APINode')) "
              "return depth(back) .. ' ' .. back:_GetAt_Children(0).Name";
    };
    const std::vector<Row> rows = {
        { "maps of 10", MapChainRow(10), "10 leaf true 10 leaf true", {} },
        // The top, the 64 levels a copy keeps and the empty dictionary where it was cut.
        { "maps of 1000", MapChainRow(1000), "66 cut true 66 cut true", { cut } },
        { "maps of 100000", MapChainRow(100000), "66 cut true 66 cut true", { cut } },
        // Structures and arrays of dictionaries inside dictionaries are values like any other.
        { "structures and arrays",
            "local m = maps(5) m:Set('place', Root.Vector3(1, 2, 3)) local outer = Root.MapStringVariant() "
            "outer:Set('list', Root.Variant._New29({ m, m })) outer:Set('k', m) local copy = "
            "Root.Variant._New28(outer) "
            "local list = copy.Dictionary:Get('list') "
            "return copy.Dictionary:Get('k').Dictionary:Get('place').IsEmpty .. ' ' .. levels(copy.Dictionary) "
            ".. ' ' .. list:_Size_Array() .. ' ' .. tostring(Root.Variant._New28(outer) == copy)",
            "0 6 leaf 2 true", {} },
        { "deep JSON text",
            "local text = string.rep('{\"k\":', 100000) .. '1' .. string.rep('}', 100000) "
            "return Root.Text.ReadJSONDictionary(text).Size",
            "0", {} },
        { "XML of 10", xmlRow(10), "10 n", {} },
        { "XML of 100", xmlRow(100), "empty", { tooDeep } },
        { "XML of 1000", xmlRow(1000), "empty", { tooDeep } },
        { "next", "return 'runs'", "runs", {} },
    };
    QenResult result = RunRows(rows, std::string(kValuePrelude) + kNodePrelude);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the cuts are errors\n" << result.log.substr(0, 20000);
    ExpectSweepRows(result.log, rows);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos);
}
