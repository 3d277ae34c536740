// Flow scripts stored in a project run through the real player: transcribed to Lua when called, at the start.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

// Passes only for exit code 0 and a log without any of the three level markers, so a warning fails
// a run that still ended with 0.
void ExpectCleanRun(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// A flow graph: the start node, then one node per entry chain, each connected to the next.
std::string FlowScript(const std::vector<std::string>& nodes)
{
    // The start node is number 0 and points at node 1, the first element of the list, so the list
    // must not be empty.
    std::string text = "<Script Language=\"Flow\"><RootNode><Nodes><Entries Node=\"Root.Start\"/>"
                       "<Connections Node=\"1\"/></Nodes>";
    for (size_t i = 0; i < nodes.size(); ++i) {
        text += "<Nodes>" + nodes[i];
        // Element i is node i + 1 of the graph, so its successor is i + 2. With three elements,
        // the first connects to 2, the second to 3, and the last gets no connection, which ends
        // the chain.
        if (i + 1 < nodes.size())
            text += "<Connections Node=\"" + std::to_string(i + 2) + "\"/>";
        text += "</Nodes>";
    }
    return text + "</RootNode></Script>";
}

std::string LogNode(const std::string& message)
{
    // The message lands in a quoted string inside an XML attribute and is not escaped here, so
    // callers pass plain text without quotes, ampersands or angle brackets.
    return "<Entries Node=\"Root.Log.Add\" Arguments0=\"Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
           "&quot;"
        + message + "&quot;)\"/>";
}

} // namespace

TEST(FlowScript, TheExampleProjectsFlowFunctionRunsAtTheStart)
{
    QenResult result = RunExample();
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectCleanRun(result);
    const size_t start = result.log.find("Engine [Verbose] Starting App.Start and tick functions.");
    const size_t lua = result.log.find("App [Info] Hello from the project script.");
    const size_t flow = result.log.find("App [Info] Hello from the flow script.");
    const size_t shown = result.log.find("Engine [Verbose] Displaying user interface.");
    // A failed search gives npos, the largest size_t, so the comparison with the Lua line would
    // pass if the flow line were absent. Its presence is therefore asserted first.
    ASSERT_NE(flow, std::string::npos) << result.log;
    EXPECT_LT(start, lua) << result.log;
    EXPECT_LT(lua, flow) << "the Lua start calls the flow function after its own line\n" << result.log;
    EXPECT_LT(flow, shown) << result.log;
    // The searches above see only the first occurrence; the count rules out a second run of the
    // function.
    EXPECT_EQ(Count(result.log, "Hello from the flow script."), 1u) << result.log;
}

TEST(FlowScript, AFlowApplicationStartRunsItsNodesInConnectionOrder)
{
    QenRunOptions options;
    // A loop node with a nested graph between two plain calls: its body runs three times.
    const std::string loop
        = "<Entries Node=\"Root.LoopRepeat\" Arguments0=\"3\"/><Nodes>" + LogNode("Flow: again") + "</Nodes>";
    // The list becomes nodes 1 to 3. The graph nested inside node 2 does not shift the outer
    // numbering, so the loop still connects to node 3, the last log node.
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
        + FlowScript({ LogNode("Flow: first"), loop, LogNode("Flow: last") }) + "</Children></API></Root>";
    QenResult result = RunQen(options);
    ExpectCleanRun(result);
    const size_t first = result.log.find("App [Info] Flow: first");
    const size_t again = result.log.find("App [Info] Flow: again");
    const size_t last = result.log.find("App [Info] Flow: last");
    ASSERT_NE(first, std::string::npos) << result.log;
    EXPECT_LT(first, again) << result.log;
    EXPECT_LT(again, last) << result.log;
    EXPECT_EQ(Count(result.log, "Flow: again"), 3u) << result.log;
    // The order check alone would accept a missing last line, because npos is greater than any
    // position; the count catches that as well as a repeat.
    EXPECT_EQ(Count(result.log, "Flow: last"), 1u) << result.log;
}

namespace {

// Start is a Lua function that calls the flow function and then runs the given code, which shows
// whether the caller goes on. The script is inserted as finished XML, while the Lua code is
// escaped for its attribute.
std::string FlowProject(const std::string& script, const std::string& after)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\"App.Flow() "
        + XmlAttribute(after) + "\"/></Children><Children NodeType=\"function\" Name=\"Flow\">" + script
        + "</Children></API></Root>";
}

} // namespace

// A stored chain of any length runs; a graph whose branches nest past the bound is refused with an Error, and the
// player goes on with the rest of the project.
TEST(FlowScript, LongChainsRunAndNestingPastTheBoundIsRefused)
{
    const struct Case {
        const char* name;
        // Chain lengths must be multiples of 1000: only a logging node can leave out its
        // connection, so any other length would end in a link to a node that does not exist.
        size_t nodes;
        bool nested;
    } cases[] = {
        { "a chain of 10,000 nodes", 10000, false },
        { "a chain of 100,000 nodes", 100000, false },
        { "1,500 nested branches", 1500, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "<Script Language=\"Flow\"><RootNode><Nodes><Entries Node=\"Root.Start\"/>"
                           "<Connections Node=\"1\"/></Nodes>";
        for (size_t i = 1; i <= c.nodes; ++i) {
            // The start node is 0, so i is the node's own number and i + 1 the one after it.
            const std::string next = "<Connections Node=\"" + std::to_string(i + 1) + "\"/>";
            if (c.nested) {
                // Each test's first branch is the next test, its second a node that logs.
                text += "<Nodes><Entries Node=\"Root.Structure.LessThan\" Arguments0=\"1\" Arguments1=\"2\"/>" + next
                    + "<Connections Node=\"" + std::to_string(c.nodes + 1) + "\"/></Nodes>";
            } else if (i % 1000 == 0) {
                // Logging every thousandth node gives 10 lines for the shorter chain and 100 for
                // the longer, enough to follow progress without a line per node.
                text += "<Nodes>" + LogNode("Flow: " + std::to_string(i)) + (i < c.nodes ? next : "") + "</Nodes>";
            } else {
                text += "<Nodes><Entries Node=\"Root.Comment\"/>" + next + "</Nodes>";
            }
        }
        // This becomes node 1501, the second branch of each test. The last test, node 1500,
        // reaches it through its first branch too.
        if (c.nested)
            text += "<Nodes>" + LogNode("Flow: deep") + "</Nodes>";
        text += "</RootNode></Script>";
        QenRunOptions options;
        options.files["project.xml"] = FlowProject(text, Say("'after the flow'"));
        QenResult result = RunQen(options);
        if (c.nested) {
            // The refusal leaves its mark on the exit code although Start continues, so the
            // clean-run check cannot serve here.
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(Count(result.log,
                          "Engine [Error] Flow graph nested more than 1000 levels deep: the script is "
                          "not run."),
                1u)
                << result.log;
            // The graph is refused as a whole, so its only logging node must stay silent.
            EXPECT_EQ(Count(result.log, "Flow: deep"), 0u) << result.log;
        } else {
            ExpectCleanRun(result);
            std::vector<std::string> lines;
            // The line break closes each expected text; without it, "Flow: 1000" would also match
            // the beginning of "Flow: 10000".
            for (size_t i = 1000; i <= c.nodes; i += 1000)
                lines.push_back("App [Info] Flow: " + std::to_string(i) + "\n");
            lines.push_back("App [Info] after the flow");
            EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log.substr(0, 4000);
        }
        // For the nested graph this is the proof that Start went on after the refused call.
        EXPECT_NE(result.log.find("App [Info] after the flow"), std::string::npos) << result.log.substr(0, 4000);
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log.substr(0, 4000);
    }
}
