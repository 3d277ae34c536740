// Every class node of the Root namespace taken out of the API tree while a script holds the class's table and an
// object of it, through the real player. Dropped (one class a run, each in a player of its own): every use after is
// refused with an Error and no run ends before its script does. Kept alive by the script (one player, each class put
// back after its row): the class goes on serving. The Root namespace itself goes the same way.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <sstream>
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

QenResult RunScript(const std::string& code)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(code);
    options.timeoutSeconds = 300;
    // A class such as Root.Font reaches fontconfig, whose caches live as long as the process.
    options.environment["LSAN_OPTIONS"] = "suppressions=" + SourcePath("tests/e2e/gtk-leaks.supp");
    return RunQen(options);
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The classes the player's Root namespace holds, as its own tree lists them.
const std::vector<std::string>& RootClasses()
{
    static const std::vector<std::string> classes = [] {
        const QenResult result
            = RunScript("local names = {} for _, c in ipairs(Root.APINode.FindURI('Root').Children) do "
                        "if c.NodeType == 4 then names[#names + 1] = c.Name end end "
                        "error('classes ' .. table.concat(names, ' ') .. ' end')");
        std::vector<std::string> names;
        const size_t at = result.log.find(": classes ");
        if (at == std::string::npos)
            return names;
        std::istringstream words(result.log.substr(at + 10, result.log.find(" end", at) - at - 10));
        for (std::string name; words >> name;)
            names.push_back(name);
        return names;
    }();
    return classes;
}

// Holds the class's table and an object of it (made by the class, else by its node), and lists its members; then
// the node leaves the tree and, dropped, goes. The NAME members are the row's class.
const char* const kHold
    = "local node = Root.APINode.FindURI('Root.NAME') local class = Root.NAME\n"
      "local ok, object = pcall(class) if not ok or object == nil then ok, object = pcall(function() "
      "return node:New() end) end\n"
      "local properties, functions = {}, {}\n"
      "for i = 0, node:_Size_Children() - 1 do local child = node:_GetAt_Children(i) "
      "if child.NodeType == 5 then properties[#properties + 1] = child.Name "
      "elseif child.NodeType == 6 and child.Name ~= '' then functions[#functions + 1] = child.Name end end\n";

// Every way a script reaches the class after: constructing, its members through the class and the object (each
// property read and written back; each function called on the object when calls is set), stores, text, identity,
// length and walks.
const char* const kUses
    = "pcall(class) pcall(function() return class._New() end) pcall(function() return Root.NAME() end)\n"
      "for _, name in ipairs(properties) do pcall(function() return class[name] end) "
      "pcall(function() local value = object[name] object[name] = value end) end\n"
      "for _, name in ipairs(functions) do pcall(function() return class[name] end) "
      "if CALLS then pcall(function() return object[name](object) end) end end\n"
      "pcall(function() class.Extra = 1 end) pcall(function() return tostring(object) end) "
      "pcall(function() return object == object end) pcall(function() return #object end) "
      "pcall(function() for _ in pairs(class) do end end)\n";

std::string DroppedScript(const std::string& name)
{
    return Replace(std::string(kHold)
            + "node.Parent:_Remove_Children(node) node = nil collectgarbage() collectgarbage()\n" + kUses
            + "object, class = nil, nil collectgarbage()\nerror('swept NAME')",
        "NAME", name);
}

// The run went to its script's end (whose error, the engine's own line, names the row) and ended as the player ends.
void ExpectRunEnded(const QenResult& result, const std::string& name)
{
    EXPECT_EQ(result.exitCode, 1) << "the refusals and the last line are errors\n" << result.err;
    EXPECT_NE(result.log.find(": swept " + name + "\n"), std::string::npos) << result.log.substr(0, 20000);
    EXPECT_NE(result.log.find("Finishing application with exit code: 0x1"), std::string::npos);
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log.substr(0, 20000);
    for (const char* fault : { "Sanitizer", "runtime error" })
        EXPECT_EQ(result.err.find(fault), std::string::npos) << result.err;
}

// The classes split into slices, run as cases of their own so that the shards of the program share them out.
constexpr int kSlices = 8;

class RemovedClassSweep : public ::testing::TestWithParam<int> { };

} // namespace

TEST_P(RemovedClassSweep, EachRootClassDroppedFromTheTreeWhileHeldEndsNoRun)
{
    const std::vector<std::string>& classes = RootClasses();
    ASSERT_GE(classes.size(), size_t(50)) << "the tree lists the player's classes";
    size_t rows = 0;
    size_t refused = 0;
    for (size_t i = size_t(GetParam()); i < classes.size(); i += kSlices) {
        const std::string& name = classes[i];
        SCOPED_TRACE(name);
        const QenResult result = RunScript(Replace(DroppedScript(name), "CALLS", "true"));
        ASSERT_NE(result.exitCode, -1) << result.err;
        ExpectRunEnded(result, name);
        ++rows;
        // A class something else still holds (a type its own objects keep) is taken out but lives on.
        refused
            += result.log.find("Engine [Error] Constructor called after its class was removed") != std::string::npos;
    }
    EXPECT_GT(refused * 2, rows) << "most classes go with their node";
}

INSTANTIATE_TEST_SUITE_P(Slices, RemovedClassSweep, ::testing::Range(0, kSlices));

// The script keeps each node while it is out of the tree and puts it back at its place after: constructing, reading
// and writing its members go on, and the row after runs.
TEST(RemovedClassKept, EachRootClassTakenOutButKeptStillServes)
{
    const std::vector<std::string>& classes = RootClasses();
    ASSERT_GE(classes.size(), size_t(50));
    // Whether the class constructs without arguments is the same out of the tree as in it.
    std::string script;
    for (const std::string& name : classes)
        script += Replace(std::string("do\n") + kHold
                + "local parent = node.Parent local place = 0 local before = pcall(class)\n"
                  "while place < parent:_Size_Children() and parent:_GetAt_Children(place) ~= node do "
                  "place = place + 1 end\n"
                  "parent:_Remove_Children(node) collectgarbage()\n"
                + kUses
                + "if pcall(class) ~= before then changed[#changed + 1] = 'NAME' end\n"
                  "parent:_InsertAt_Children(place, node) kept = kept + 1\nend\n",
            "NAME", name);
    const QenResult result = RunScript("local kept, changed = 0, {}\n" + Replace(script, "CALLS", "false")
        + "error('swept ' .. kept .. ' changed:' .. table.concat(changed, ' '))");
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectRunEnded(result, std::to_string(classes.size()) + " changed:");
    EXPECT_EQ(result.log.find("after its class was removed"), std::string::npos) << result.log.substr(0, 20000);
    EXPECT_EQ(result.log.find("after its type was removed"), std::string::npos) << result.log.substr(0, 20000);
}

// The namespace that holds them all: its functions, classes and objects after it went, and while it is kept.
TEST(RemovedRootNamespace, ItsFunctionsClassesAndObjectsAfterItWentAndWhileKept)
{
    for (const bool keep : { false, true }) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        const QenResult result = RunScript(
            std::string(
                "local App, Info = Root.LogProcess.App, Root.LogLevel.Info local R = Root local t = Root.Timer()\n"
                "local node = Root.APINode.FindURI('Root') node.Parent:_Remove_Children(node)\n")
            + (keep ? "" : "node = nil ") + "collectgarbage() collectgarbage()\n"
            + "local made = pcall(function() return R.LogEntry(App, Info, 'x') end)\n"
              "pcall(function() return R.Timer() end) pcall(function() return t.Limit end) "
              "pcall(function() return t:Reset() end) pcall(function() R.Extra = 1 end) "
              "pcall(function() return R.Vector2(1, 2).X end) pcall(function() return R.APINode.FindURI('Root') end)\n"
              "error('swept Root')");
        ASSERT_NE(result.exitCode, -1) << result.err;
        ExpectRunEnded(result, "Root");
        EXPECT_EQ(result.log.find("Constructor called after its class was removed") != std::string::npos, !keep)
            << result.log.substr(0, 20000);
    }
}
