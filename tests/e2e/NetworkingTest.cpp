// A project script of the real player connects raw connections to python3 echo peers on loopback, sends one framed
// message over TCP and one over UDP, and logs both echoed payloads.
#include "API/Networking/PythonPeer.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

// Wraps Lua source as a function node of the project's API. The code goes into a double-quoted
// attribute unchanged, so callers escape it with XmlAttribute first; extra is pasted straight
// after the name's closing quote and must bring its own leading space.
std::string Function(const std::string& name, const std::string& code, const std::string& extra = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + extra + "><Script Code=\"" + code
        + "\"/></Children>";
}

// Start connects and sends; the done question, asked each frame while the frame tick ticks the connections, logs
// each echo as it arrives and ends the run once both are in.
std::string EchoProject(int tcpPort, int udpPort)
{
    // Start's locals end with the script, so both connections and the counters go into globals,
    // where PluginDone, a separate script, finds them. The last Connect argument is 0 for the TCP
    // peer and 1 for the UDP one. Both messages are sent straight after connecting, without
    // waiting for a later frame.
    const std::string start = "local tcp = Networking.ConnectionRaw() "
                              "local udp = Networking.ConnectionRaw() "
                              "rawset(_G, 'Tcp', tcp) rawset(_G, 'Udp', udp) rawset(_G, 'Echoes', 0) "
                              "rawset(_G, 'Frames', 0) "
                              "tcp:Connect('127.0.0.1', "
        + std::to_string(tcpPort)
        + ", 0) "
          "udp:Connect('127.0.0.1', "
        + std::to_string(udpPort)
        + ", 1) "
          "tcp:SendMessage(7, Root.StreamMemory('over tcp'), Root.StreamMemory._New()) "
          "udp:SendMessage(8, Root.StreamMemory('over udp'), Root.StreamMemory._New())";
    const std::string log = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, ";
    // Takes at most one message per connection each frame. The result is compared explicitly
    // because 0 counts as true in Lua, so a bare test would take an answer of 0 for a message. On
    // frame 5001 the script gives up and returns true, which leaves an echo line out of the log.
    const std::string done = "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "for _, c in ipairs({ rawget(_G, 'Tcp'), rawget(_G, 'Udp') }) do "
                             "  local got = c:ReceiveMessage() "
                             "  if got == 1 or got == true then "
                             "    rawset(_G, 'Echoes', rawget(_G, 'Echoes') + 1) "
        + log
        + "'Echo ' .. c.ReceivedMessageID .. ': ' .. c.ReceivedMessageData.Data)) "
          "  end "
          "end "
          "if frames > 5000 then "
        + log
        + "'No echo after ' .. frames .. ' frames.')) return true end "
          "return rawget(_G, 'Echoes') >= 2";
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/>"
           "<Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
        + Function("Start", XmlAttribute(start)) + Function("PluginDone", XmlAttribute(done), " Type=\"bool\"")
        + "</API></Root>";
}

} // namespace

TEST(Networking, ScriptExchangesFramedMessagesWithEchoPeersOverTcpAndUdp)
{
    // Both peers are locals of the test, so they outlive the RunQen call, and their ports are
    // known before the script that names them is built.
    NetTest::PythonPeer tcp({ "tcp-echo" });
    NetTest::PythonPeer udp({ "udp-echo" });
    ASSERT_GT(tcp.Port(), 0);
    ASSERT_GT(udp.Port(), 0);
    QenRunOptions options;
    options.files["project.xml"] = EchoProject(tcp.Port(), udp.Port());
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Id and payload must match on one line, so swapped echoes fail. These two checks also catch
    // the script giving up, since that is logged as Info and passes the level loop below.
    EXPECT_NE(result.log.find("App [Info] Echo 7: over tcp"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Echo 8: over udp"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
