// A server project of the real player holds many idle TCP clients of a python3 peer; two of them send messages
// between the idle ones and a third closes. Every message is read, in the order it was sent, and the close is noticed,
// while the idle connections' ticks leave their sockets to the frame's one readiness report.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

using namespace QENTest;

namespace {

constexpr int kLinks = 42;

std::string Function(const std::string& name, const std::string& code, const std::string& extra = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + extra + "><Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

// Hosts on the port the system gives it, which it names; each frame accepts what is pending, logs every message its
// clients have whole, and counts the clients whose peers went. "bye" ends the run with the counts.
std::string ServerProject()
{
    const std::string start = "local s = Networking.ConnectionRaw() s:Host('127.0.0.1', 0, 0) "
                              "rawset(_G, 'Idle', { s = s, held = {}, frames = 0 }) "
        + Say("'Hosting on ' .. s.Port");
    const std::string done = "local I = rawget(_G, 'Idle') I.frames = I.frames + 1 "
                             "if I.frames > 30000 then "
        + Say("'Gave up holding ' .. #I.held")
        + " return true end "
          "local c = I.s:Accept() "
          "while c ~= Root.null do I.held[#I.held + 1] = c c = I.s:Accept() end "
          "local closed = 0 "
          "for _, link in ipairs(I.held) do if link.StatusError == 1 then closed = closed + 1 end end "
          "for _, link in ipairs(I.held) do "
          "  while link:ReceiveMessage() == 1 do "
          "    local text = link.ReceivedMessageData.Data "
        + Say("'Read ' .. text") + "    if text == 'bye' then " + Say("'Held ' .. #I.held .. ', closed ' .. closed")
        + " return true end "
          "  end "
          "end "
          "return false";
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + Function("Start", start) + Function("PluginDone", done, " Type=\"bool\"") + "</API></Root>";
}

// Connects kLinks clients once the server listens, then sends on two of them with pauses between, closes a third,
// and says bye on the first.
std::string PeerScript(int port)
{
    return "import socket, struct, sys, time\n"
           "sys.stderr = sys.stdout\n"
           "def frame(text):\n"
           "    data = text.encode()\n"
           "    return struct.pack('<iBi', len(data) + 9, 4, len(data)) + data\n"
           "def connect():\n"
           "    for _ in range(400):\n"
           "        try:\n"
           "            return socket.create_connection(('127.0.0.1', "
        + std::to_string(port)
        + "), timeout=20)\n"
          "        except OSError:\n"
          "            time.sleep(0.05)\n"
          "    raise SystemExit('no server')\n"
          "links = [connect() for _ in range("
        + std::to_string(kLinks)
        + ")]\n"
          "time.sleep(0.5)\n"
          "a, b, gone = links[10], links[30], links[20]\n"
          "a.sendall(frame('a1'))\n"
          "time.sleep(0.2)\n"
          "b.sendall(frame('b1') + frame('b2'))\n"
          "time.sleep(0.2)\n"
          "a.sendall(frame('a2'))\n"
          "time.sleep(0.2)\n"
          "gone.close()\n"
          "time.sleep(0.3)\n"
          "a.sendall(frame('bye'))\n"
          "for link in links:\n"
          "    if link is gone:\n"
          "        continue\n"
          "    link.settimeout(20)\n"
          "    try:\n"
          "        link.recv(1)\n"
          "    except OSError:\n"
          "        pass\n"
          "print('peer done')\n";
}

} // namespace

TEST(NetworkingIdleLinks, AServerHoldingIdleClientsReadsEveryMessageInOrderAndNoticesACloseAmongThem)
{
    QenRunOptions options;
    options.files["project.xml"] = ServerProject();
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"IdleLinks\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    std::future<std::string> peer;
    options.started = [&](const std::string& folder) {
        // Beside the run's folder, inside the folder the run's helper removes.
        const std::string script = folder + "/../idle_peer.py";
        peer = std::async(std::launch::async, [script, folder] {
            const int port = PortNamedInLog(folder, "App [Info] Hosting on ");
            if (port == 0)
                return std::string("no port in the log");
            std::ofstream(script) << PeerScript(port);
            return RunCommand("python3 " + script);
        });
    };
    QenResult result = RunQen(options);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(peer.get(), "peer done\n");
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] Read a1\n", "App [Info] Read b1\n", "App [Info] Read b2\n", "App [Info] Read a2\n",
                      "App [Info] Read bye\n", "App [Info] Held " + std::to_string(kLinks) + ", closed 1\n" }),
        "")
        << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
