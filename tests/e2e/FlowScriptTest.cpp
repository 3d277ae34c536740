// Flow scripts stored in a project run through the real player: transcribed to Lua when called, at the start.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void ExpectCleanRun(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// A flow graph: the start node, then one node per entry chain, each connected to the next.
std::string FlowScript(const std::vector<std::string>& nodes)
{
    std::string text = "<Script Language=\"Flow\"><RootNode><Nodes><Entries Node=\"Root.Start\"/>"
                       "<Connections Node=\"1\"/></Nodes>";
    for (size_t i = 0; i < nodes.size(); ++i) {
        text += "<Nodes>" + nodes[i];
        if (i + 1 < nodes.size())
            text += "<Connections Node=\"" + std::to_string(i + 2) + "\"/>";
        text += "</Nodes>";
    }
    return text + "</RootNode></Script>";
}

std::string LogNode(const std::string& message)
{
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
    ASSERT_NE(flow, std::string::npos) << result.log;
    EXPECT_LT(start, lua) << result.log;
    EXPECT_LT(lua, flow) << "the Lua start calls the flow function after its own line\n" << result.log;
    EXPECT_LT(flow, shown) << result.log;
    EXPECT_EQ(Count(result.log, "Hello from the flow script."), 1u) << result.log;
}

TEST(FlowScript, AFlowApplicationStartRunsItsNodesInConnectionOrder)
{
    QenRunOptions options;
    // A loop node with a nested graph between two plain calls: its body runs three times.
    const std::string loop
        = "<Entries Node=\"Root.LoopRepeat\" Arguments0=\"3\"/><Nodes>" + LogNode("Flow: again") + "</Nodes>";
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
    EXPECT_EQ(Count(result.log, "Flow: last"), 1u) << result.log;
}
