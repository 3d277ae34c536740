// A project script of the real player talks HTTPS to a python3 server that trusts nothing but a test CA: it GETs a
// text, then POSTs a multipart form with a text field and a packed image, and logs both answers. Against a server
// certificate for another name the handshake fails with its message and the run exits 1; a broken reply fails its
// request at once.
#include "API/Networking/ChildProcess.h"
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace QENTest;

namespace {

// A 1x1 PNG, as hex; the server gives its bytes back as hex.
const char* const kPictureHex = "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d494441547"
                                "89c63f8cfc0f01f00050001ff89993d1d0000000049454e44ae426082";

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Start connects with the CA as the trust anchor and queues both requests; the done question logs each answer as
// it completes and ends the run once both are in, or after three seconds. Booleans reach scripts as 1 and 0.
std::string HttpsProject(int port, const std::string& caPem)
{
    const std::string start = "local http = Networking.ConnectionHTTP() rawset(_G, 'Http', http) "
                              "rawset(_G, 'Elapsed', 0) rawset(_G, 'Logged', 0) "
                              "http:Connect('localhost', "
        + std::to_string(port) + ", true, " + LuaQuoted(caPem)
        + ") "
          "local none = Root.MapStringVariant() "
          "rawset(_G, 'Get', http:SendRequest('GET', '/length/5', none, none, Root.StreamMemory._New())) "
          "local fields = Root.MapStringVariant() "
          "fields:Set('prompt', 'a small picture') fields:Set('image', Picture) "
          "rawset(_G, 'Post', http:SendRequest('POST', '/form', none, fields, Root.StreamMemory._New()))";
    const std::string log = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, ";
    const std::string done = "local t = rawget(_G, 'Elapsed') + Root.SystemInfo.TickInterval rawset(_G, 'Elapsed', t) "
                             "local logged = rawget(_G, 'Logged') "
                             "for i, name in ipairs({ 'Get', 'Post' }) do "
                             "  local request = rawget(_G, name) "
                             "  if request.Received == 1 and logged < i then "
        + log
        + "name .. ' answered: ' .. request.ResponseText)) "
          "    logged = i rawset(_G, 'Logged', i) "
          "  end "
          "end "
          "return logged >= 2 or t > 3";
    return "<Root><Resources>"
           "<Root.Image Name=\"Picture\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
           "</Resources>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

// Start queues a request whose reply is broken and one behind it; the done question logs when the first has left the
// queue without an answer and when the one behind is answered, and ends the run then (or after twenty seconds).
std::string BrokenReplyProject(int port, const std::string& caPem)
{
    const std::string log = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, ";
    const std::string start = "local http = Networking.ConnectionHTTP() rawset(_G, 'Http', http) "
                              "rawset(_G, 'Elapsed', 0) rawset(_G, 'Step', 0) "
                              "http:Connect('localhost', "
        + std::to_string(port) + ", true, " + LuaQuoted(caPem)
        + ") "
          "local none = Root.MapStringVariant() "
          "rawset(_G, 'Broken', http:SendRequest('GET', '/badchunk', none, none, Root.StreamMemory._New())) "
          "rawset(_G, 'Behind', http:SendRequest('GET', '/length/5', none, none, Root.StreamMemory._New()))";
    const std::string done
        = "local t = rawget(_G, 'Elapsed') + Root.SystemInfo.TickInterval rawset(_G, 'Elapsed', t) "
          "local http, broken, behind = rawget(_G, 'Http'), rawget(_G, 'Broken'), rawget(_G, 'Behind') "
          "if rawget(_G, 'Step') == 0 and #http.Requests == 1 then "
        + log
        + "'Broken left the queue: received ' .. broken.Received .. ', sent ' .. broken.Sent)) rawset(_G, 'Step', 1) "
          "end "
          "if rawget(_G, 'Step') == 1 and behind.Received == 1 then "
        + log
        + "'Behind answered: ' .. behind.ResponseText)) rawset(_G, 'Step', 2) "
          "end "
          "return rawget(_G, 'Step') == 2 or t > 20";
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

class HttpsProjectRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qen-e2e-https-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_folder = pattern;
        ASSERT_EQ(
            std::system(
                ("python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py " + m_folder.string()).c_str()),
            0);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Runs the project against the HTTPS server serving the certificate of the given stem.
    QenResult Run(const std::string& stem, bool brokenReply = false)
    {
        NetTest::ChildProcess server({ "python3", QENTest::SourceFolder() + "/tests/API/Networking/http_peer.py",
            (m_folder / (stem + ".pem")).string(), (m_folder / (stem + ".key")).string() });
        server.WaitFor("\n");
        const int port = std::atoi(server.Output().c_str());
        EXPECT_GT(port, 0);
        QenRunOptions options;
        const std::string anchor = ReadFileBytes(m_folder / "ca.pem");
        options.files["project.xml"] = brokenReply ? BrokenReplyProject(port, anchor) : HttpsProject(port, anchor);
        options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                           "<Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
        options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
        options.files["picture.png"] = FromHex(kPictureHex);
        options.packArguments = { "--split", "Picture=picture.png" };
        return RunQen(options);
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(HttpsProjectRun, ScriptGetsAndPostsAFormWithAPackedImageOverVerifiedTls)
{
    QenResult result = Run("localhost");
    EXPECT_EQ(result.exitCode, 0) << result.err << result.log;
    EXPECT_NE(result.log.find("App [Info] Get answered: ABCDE"), std::string::npos) << result.log;
    // The server parsed the form with Python's email parser: one line per part, "name|file name|type|hex", in the
    // fields' order. A packed entry has no path and the content type "binary", which the parser does not take for a
    // type: the image part is checked by its name, the image's default file name and its bytes.
    const size_t post = result.log.find("App [Info] Post answered: image|filename.png|");
    ASSERT_NE(post, std::string::npos) << result.log;
    const std::string answer = result.log.substr(post, result.log.find("\n\n", post) - post);
    EXPECT_NE(answer.find("|" + std::string(kPictureHex) + "\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\nprompt||text/plain|" + Hex("a small picture")), std::string::npos) << answer;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

TEST_F(HttpsProjectRun, ServerCertificateForAnotherNameFailsTheHandshakeAndTheRun)
{
    QenResult result = Run("other");
    EXPECT_EQ(result.exitCode, 1) << result.err << result.log;
    EXPECT_NE(result.log.find("Certificate does not match host name."), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("answered:"), std::string::npos) << result.log;
}

// A broken reply fails its request at once, with its cause in the log; the request behind goes out on a new
// connection and is answered.
TEST_F(HttpsProjectRun, ABrokenReplyFailsItsRequestAtOnceAndTheNextIsAnswered)
{
    QenResult result = Run("localhost", true);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(
        MissingInOrder(result.log,
            { "Engine [Error] Invalid HTTP response from localhost: a chunk size line is not a hexadecimal "
              "number.\n",
                "App [Info] Broken left the queue: received 0, sent 1\n", "App [Info] Behind answered: ABCDE\n" }),
        "")
        << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
