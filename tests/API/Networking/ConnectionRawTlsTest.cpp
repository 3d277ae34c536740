// TLS raw connections against openssl s_server and s_client and a python3 ssl peer on 127.0.0.1, with throw-away
// certificates made by certs.py: verified exchanges, each verification failure closing the connection with its
// message, our listener serving a verifying client, and a large write to a slow reader.
#include "API/Networking/ConnectionRaw.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "ChildProcess.h"
#include "Engine/FrameTick.h"
#include "NetworkingTestSupport.h"
#include "TestPaths.h"

#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sys/socket.h>

using Networking::ConnectionRaw;
using Protocol = Networking::ConnectionRaw::Enum_ConnectionProtocol;
using Root::Enum_LogLevel;
using namespace NetTest;

// The certificates, made once for the whole executable in a fresh folder.
class TlsCertificates : public ::testing::Test {
protected:
    // GoogleTest runs this before the first test of the suite. A non-empty s_folder makes a
    // repeated run of the suite in the same process return at once and keep the existing
    // certificates.
    static void SetUpTestSuite()
    {
        if (!s_folder.empty())
            return;
        // Made once for the program, removed when it ends.
        static const TemporaryFolder folder("qen-tls");
        ASSERT_FALSE(folder.Path().empty());
        s_folder = folder.Path();
        const std::string command = "python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py " + s_folder;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static std::string Path(const std::string& name) { return s_folder + "/" + name; }
    // Reads a file's content, because the connection methods take certificates and keys as PEM
    // text, while the openssl and python3 children get the result of Path.
    static std::string Text(const std::string& name) { return ReadFile(Path(name)); }

    // openssl s_server on the port the system gives it, with the named certificate, answering each line reversed;
    // the port is the one its "ACCEPT 127.0.0.1:PORT" line names.
    static std::unique_ptr<ChildProcess> StartServer(const std::string& stem, int& port)
    {
        // The same file is passed twice: -cert takes the first certificate in it, and -cert_chain
        // offers the others for building the chain. That is how the intermediate in chain.pem
        // reaches the client.
        auto server = std::make_unique<ChildProcess>(
            std::vector<std::string> { "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", Path(stem + ".pem"),
                "-cert_chain", Path(stem + ".pem"), "-key", Path(stem + ".key"), "-rev" });
        const std::string accept = "ACCEPT 127.0.0.1:";
        // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value. The caller gets the server object even when this fails.
        EXPECT_TRUE(server->WaitFor(accept)) << server->Output();
        // The line is whole once its end has come.
        for (int wait = 0; wait < 1000; ++wait) {
            const std::string& output = server->Output();
            const size_t at = output.find(accept);
            if (at != std::string::npos && output.find('\n', at) != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string& output = server->Output();
        const size_t at = output.find(accept);
        // atoi stops at the line end, so what follows the port does no harm. A missing line gives
        // 0, which the next check reports together with the server's output.
        port = at == std::string::npos ? 0 : std::atoi(output.c_str() + at + accept.size());
        EXPECT_GT(port, 0) << output;
        return server;
    }

    // Puts back process-wide state that tests change, such as the launch mode set per case and the
    // verbose flag. GoogleTest calls this even after a fatal assertion has left the test body
    // early, so the tests need no clean-up of their own for these.
    void TearDown() override
    {
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::gSystemLogOptions.LogNetworkingVerbose = false;
        Networking::Connection::Connections.clear();
    }

    // Static because GoogleTest builds a new fixture object for each test, while the certificates
    // are shared by the whole suite.
    static inline std::string s_folder;
};

namespace {

// Compares levels by their enum order, so asking for E_Warning also finds errors, while verbose
// entries do not count.
bool HasLevelAtLeast(const QEN::LogCapture& log, Enum_LogLevel level)
{
    for (const QEN::LogRecord& entry : log.Entries()) {
        if (entry.level >= level)
            return true;
    }
    return false;
}

// The TCP_USER_TIMEOUT of this process's socket connected to the port, or -1 when there is none.
int UnacknowledgedTimeoutTowards(int port)
{
    int found = -1;
    DIR* folder = ::opendir("/proc/self/fd");
    // A folder that could not be opened yields a null entry, so the loop ends at once and the
    // answer stays -1.
    while (dirent* entry = folder ? ::readdir(folder) : nullptr) {
        // Entry names are descriptor numbers. "." and ".." turn into 0, which merely asks about
        // descriptor 0 again.
        const int descriptor = std::atoi(entry->d_name);
        sockaddr_in peer {};
        socklen_t size = sizeof peer;
        // Files, pipes and listening sockets fail getpeername and are skipped. The port comes in
        // network byte order and is converted before the comparison. The server's own end of the
        // connection lives in another process, so it is not in this folder.
        if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET
            || ntohs(peer.sin_port) != port)
            continue;
        unsigned value = 0;
        socklen_t valueSize = sizeof value;
        if (::getsockopt(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, &value, &valueSize) == 0)
            found = int(value);
    }
    if (folder)
        ::closedir(folder);
    return found;
}

} // namespace

TEST_F(TlsCertificates, ClientExchangesWithAVerifiedServer)
{
    // A leaf signed by the CA, and one sent with its intermediate.
    for (const char* stem : { "localhost", "chain" }) {
        SCOPED_TRACE(stem);
        int port = 0;
        auto server = StartServer(stem, port);
        auto connection = ConnectionRaw::Func__New();
        QEN::LogCapture log;
        // No host name given: the name the caller connected to is checked.
        ASSERT_TRUE(connection->Func_Connect("localhost", port, Protocol::E_TLS, Text("ca.pem")));
        EXPECT_EQ(connection->AddressIP, "127.0.0.1");
        EXPECT_FALSE(connection->StatusSend);
        // Queued while StatusSend is still false; the ticks below finish the handshake and then
        // carry the text out. The server reverses the line but keeps its end, so "hello\n" comes
        // back as "olleh\n".
        connection->Func_SendString("hello\n", {});
        ASSERT_TRUE(TickUntil([&] { return connection->BufferReceive.Get_Data() == "olleh\n"; }, { connection.Ptr() }))
            << log.Text() << server->Output();
        EXPECT_TRUE(connection->StatusSend);
        EXPECT_TRUE(connection->StatusReceive);
        // Counts the decrypted text, 6 bytes for "olleh\n", and not the larger TLS records that
        // carried it.
        EXPECT_EQ(connection->TotalBytesReceived, 6);
        EXPECT_FALSE(HasLevelAtLeast(log, Enum_LogLevel::E_Warning)) << log.Text();
        // Unacknowledged data drops the connection after 5 s.
        EXPECT_EQ(UnacknowledgedTimeoutTowards(port), 5000);
        // The timeout had to be read before this close, as the lookup goes through the process's
        // open descriptors.
        connection->Func_Close();
        EXPECT_FALSE(connection->HasTlsSession());
    }
}

TEST_F(TlsCertificates, VerificationFailuresCloseWithTheirMessage)
{
    // One row per failure: the server's certificate, the name the client checks it against, the
    // launch mode, and the single log entry expected.
    struct Case {
        const char* stem;
        const char* hostName;
        Root::Enum_SystemLaunchMode mode;
        Enum_LogLevel level;
        const char* message;
    };
    using Mode = Root::Enum_SystemLaunchMode;
    // The launch mode changes the level of one kind of failure: an untrusted signer is an error
    // for E_Client and E_Process but verbose for E_Server and E_Master. An expired certificate
    // stays an error under E_Server too.
    const Case cases[] = {
        { "other", "localhost", Mode::E_Client, Enum_LogLevel::E_Error, "Certificate does not match host name." },
        { "localhost", "other.example", Mode::E_Client, Enum_LogLevel::E_Error,
            "Certificate does not match host name." },
        { "expired", "localhost", Mode::E_Client, Enum_LogLevel::E_Error, "Certificate expired." },
        { "future", "localhost", Mode::E_Client, Enum_LogLevel::E_Error, "Certificate has future start date." },
        { "expired", "localhost", Mode::E_Server, Enum_LogLevel::E_Error, "Certificate expired." },
        // Not signed by the CA the client trusts: the library's verification failure.
        { "selfsigned", "localhost", Mode::E_Client, Enum_LogLevel::E_Error, "TLS handshake error: -0x2700" },
        { "selfsigned", "localhost", Mode::E_Process, Enum_LogLevel::E_Error, "TLS handshake error: -0x2700" },
        { "selfsigned", "localhost", Mode::E_Server, Enum_LogLevel::E_Verbose, "TLS handshake error: -0x2700" },
        { "selfsigned", "localhost", Mode::E_Master, Enum_LogLevel::E_Verbose, "TLS handshake error: -0x2700" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.stem) + " " + test.hostName + " " + std::to_string(int(test.mode)));
        Root::SystemInfo::LaunchMode = test.mode;
        int port = 0;
        auto server = StartServer(test.stem, port);
        auto connection = ConnectionRaw::Func__New();
        QEN::LogCapture log;
        // Succeeds even for a bad certificate, because the handshake and its checks happen in the
        // later ticks. The failure shows as the TLS session going away.
        ASSERT_TRUE(connection->Func_Connect("127.0.0.1", port, Protocol::E_TLS, Text("ca.pem"), test.hostName));
        connection->Func_SendString("hello\n", {});
        ASSERT_TRUE(TickUntil([&] { return !connection->HasTlsSession(); }, { connection.Ptr() })) << log.Text();
        EXPECT_TRUE(log.Contains(test.level, test.message)) << log.Text();
        // Exactly one entry, so a failure must not be reported a second time by the ticks or the
        // closing. The queued "hello\n" must not have gone out either, which the checks after this
        // one cover.
        EXPECT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_FALSE(connection->StatusSend);
        EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
    }
}

TEST_F(TlsCertificates, EmptyCertificateTrustsTheRootsOfSslCertFile)
{
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer serves just to tell whether the variable was set.
    const char* previous = std::getenv("SSL_CERT_FILE");
    const std::string saved = previous ? previous : "";
    // The server and its certificate are the same in both rounds. With ca.pem as the roots it
    // verifies, with other.pem it does not, so the outcome depends on the variable alone.
    for (const auto& [roots, verified] : { std::pair { "ca.pem", true }, std::pair { "other.pem", false } }) {
        SCOPED_TRACE(roots);
        setenv("SSL_CERT_FILE", Path(roots).c_str(), 1);
        int port = 0;
        auto server = StartServer("localhost", port);
        auto connection = ConnectionRaw::Func__New();
        QEN::LogCapture log;
        ASSERT_TRUE(connection->Func_Connect("127.0.0.1", port, Protocol::E_TLS, "", "localhost"));
        connection->Func_SendString("abc\n", {});
        // Ends on either outcome, the 4 bytes of "cba\n" or a lost session, and leaves it to the
        // branches below to judge which one was right.
        TickUntil([&] { return connection->BufferReceive.Get_Size() == 4 || !connection->HasTlsSession(); },
            { connection.Ptr() });
        if (verified) {
            EXPECT_EQ(connection->BufferReceive.Get_Data(), "cba\n") << log.Text();
        } else {
            EXPECT_FALSE(connection->HasTlsSession());
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "TLS handshake error: -0x2700")) << log.Text();
        }
    }
    // A variable that was not set before is removed again, since an empty value would not be the
    // same as none.
    if (previous)
        setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

TEST_F(TlsCertificates, RefusedPortClosesBeforeTheHandshake)
{
    const RefusingPort refusing;
    const int port = refusing.Port();
    auto connection = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    // A refused port is not known yet when this returns, so it answers true. The refusal comes out
    // in a later tick, as a socket warning and not as a handshake error.
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", port, Protocol::E_TLS, Text("ca.pem"), "localhost"));
    ASSERT_TRUE(TickUntil([&] { return !connection->HasTlsSession(); }, { connection.Ptr() }));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Socket status error on port " + std::to_string(port) + "."))
        << log.Text();
}

TEST_F(TlsCertificates, ServerServesAVerifyingClient)
{
    Root::gSystemLogOptions.LogNetworkingVerbose = true;
    auto listener = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    // The certificate text carries the intermediate after the listener's own certificate.
    ASSERT_TRUE(listener->Func_Host("127.0.0.1", 0, Protocol::E_TLS, Text("chain.pem"), Text("chain.key")))
        << log.Text();
    // Port 0 let the system choose; the listener's Port then holds the real number.
    const int port = listener->Port;
    EXPECT_TRUE(listener->Listening);
    EXPECT_EQ(listener->Func_Accept(), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    // The client trusts ca.pem alone, so it can verify only if our listener sends the
    // intermediate. With -verify_return_error a failed verification ends the client, and with
    // -no_ign_eof the end of its input ends the session.
    ChildProcess client({ "openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-CAfile",
        Path("ca.pem"), "-verify_return_error", "-servername", "localhost", "-no_ign_eof" });
    QEN::StrongPtr<ConnectionRaw> accepted;
    ASSERT_TRUE(TickUntil([&] { return (accepted = listener->Func_Accept()) != nullptr; }, {}));
    EXPECT_EQ(accepted->Protocol, Protocol::E_TLS);
    EXPECT_EQ(accepted->AddressIP, "127.0.0.1");
    EXPECT_EQ(accepted->AddressName, "127.0.0.1");
    EXPECT_EQ(accepted->Port, port);
    // The accepted connection keeps the configuration after its listener is gone.
    listener = nullptr;
    // The handshake needs both ends, so the callback ticks the accepted connection while the
    // child's output is awaited. Without it the client would wait for an answer that never comes.
    ASSERT_TRUE(client.WaitFor("Verify return code: 0 (ok)", [&] { accepted->Func_Tick(); })) << client.Output();
    client.Write("ping\n");
    ASSERT_TRUE(TickUntil([&] { return accepted->BufferReceive.Get_Data() == "ping\n"; }, { accepted.Ptr() }));
    accepted->Func_SendString("pong\n", {});
    ASSERT_TRUE(client.WaitFor("pong\n", [&] { accepted->Func_Tick(); })) << client.Output();
    // End of input: the client says goodbye with a close notification.
    log.Clear();
    client.CloseInput();
    ASSERT_TRUE(TickUntil([&] { return !accepted->HasTlsSession(); }, { accepted.Ptr() }));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Verbose, "Remote TLS connection disconnected.")) << log.Text();
    EXPECT_FALSE(HasLevelAtLeast(log, Enum_LogLevel::E_Warning)) << log.Text();
}

// Two quiet TLS connections of this process leave their sockets to the frame's one readiness report; what one
// sends is read by the other in the frame after it arrived, and its close notification is noticed.
TEST_F(TlsCertificates, QuietSessionsWaitOnTheFramesReportAndStillReadAndNoticeTheirPeer)
{
    auto listener = ConnectionRaw::Func__New();
    ASSERT_TRUE(listener->Func_Host("127.0.0.1", 0, Protocol::E_TLS, Text("chain.pem"), Text("chain.key")));
    const int port = listener->Port;
    auto client = ConnectionRaw::Func__New();
    ASSERT_TRUE(client->Func_Connect("127.0.0.1", port, Protocol::E_TLS, Text("ca.pem"), "localhost"));
    QEN::StrongPtr<ConnectionRaw> accepted;
    ASSERT_TRUE(TickUntil([&] { return (accepted = listener->Func_Accept()) != nullptr; }, { client.Ptr() }));
    // Newest first, as the frame tick runs them; each frame a new moment of the frame tick.
    auto frame = [&] {
        // Moving the time on is what makes this a new frame to the connections. The result is the
        // number of readiness calls the two ticks made.
        QEN::GetFrameTickState().LastTickTime += 1000000;
        const uint64_t before = Platform::SocketWaitCount();
        accepted->Func_Tick();
        client->Func_Tick();
        return Platform::SocketWaitCount() - before;
    };
    ASSERT_TRUE(TickUntil(
        [&] { return accepted->StatusReceive && client->StatusReceive; }, { accepted.Ptr(), client.Ptr() }, 10))
        << "both hand-shakes done";
    // Runs kQuietTicksToWatch + 1 frames without traffic, after which both sockets are expected in
    // the watched set. The two checks below confirm this, as the single readiness call counted
    // after them depends on it.
    for (int i = 0; i <= ConnectionRaw::kQuietTicksToWatch; ++i)
        frame();
    ASSERT_NE(accepted->Watched().socket, Platform::kNoSocket);
    ASSERT_NE(client->Watched().socket, Platform::kNoSocket);
    EXPECT_EQ(frame(), 1u);

    Root::StreamMemory payload("over tls");
    client->Func_SendMessage(3, payload, {});
    // The accepted end ticks before the client in this frame, so it cannot read the message until
    // the next one.
    frame();
    // Waits for the bytes to reach the socket without ticking any connection, so the frame that
    // follows must be the one that reads them. The bytes are still encrypted, so their number is
    // not compared with the payload.
    ASSERT_TRUE(TickUntil([&] { return Platform::ReadableBytes(accepted->Watched().socket) > 0; }, {}));
    frame();
    ASSERT_TRUE(accepted->Func_ReceiveMessage());
    EXPECT_EQ(accepted->ReceivedMessageData.Get_Data(), "over tls");

    client->Func_Close();
    ASSERT_TRUE(TickUntil([&] { return Platform::ReadableBytes(accepted->Watched().socket) > 0; }, {}));
    frame();
    EXPECT_FALSE(accepted->HasTlsSession());
}

TEST_F(TlsCertificates, LargeWriteToASlowReaderArrivesWhole)
{
    ChildProcess sink({ "python3", PeerScript(), "tls-sink", Path("localhost.pem"), Path("localhost.key"), "1" });
    ASSERT_TRUE(sink.WaitFor("\n"));
    // The peer's first output line is the port it listens on.
    const int port = std::atoi(sink.Output().c_str());
    // 8 << 20 is 8388608 bytes. The fixed seed gives the same content on each run, and the random
    // content lets the digest reveal lost, repeated or reordered parts.
    std::string bytes(8 << 20, '\0');
    std::mt19937 random(7);
    for (char& byte : bytes)
        byte = char(random());
    auto connection = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(connection->Func_Connect("127.0.0.1", port, Protocol::E_TLS, Text("ca.pem"), "localhost"));
    connection->Func_SendString(bytes, {});
    // A tick in which the session took nothing and kept the range to repeat: a want-write.
    bool repeated = false;
    int32_t offset = 0;
    ASSERT_TRUE(TickUntil(
        [&] {
            // True once two checks in a row see the same offset with a range still pending: 65536
            // both times with a non-zero last size counts, 65536 then 81920 does not. StatusSend
            // keeps out the handshake ticks, where the offset rests at its starting 0. The offset
            // must be stored after this comparison, or it would be compared with itself.
            repeated = repeated
                || (connection->StatusSend && connection->BufferSendOffset == offset
                    && connection->BufferSendLastSize != 0);
            offset = connection->BufferSendOffset;
            return connection->BufferSend.Get_Size() == 0;
        },
        { connection.Ptr() }, 30))
        << log.Text();
    EXPECT_TRUE(repeated);
    // Ending the stream lets the peer finish reading and print its report, which the wait below
    // needs.
    connection->Func_Close();
    ASSERT_TRUE(sink.Wait(20));
    const std::string& output = sink.Output();
    // Drops the port line, leaving the length and digest of what the peer received.
    const std::string report = output.substr(output.find('\n') + 1);
    // Prints in the same form as the peer's report, so the two texts can be compared directly. Its
    // read returns at the end of input, hence the CloseInput before the wait.
    ChildProcess digest({ "python3", "-c",
        "import hashlib,sys; d=sys.stdin.buffer.read(); print(len(d), hashlib.sha256(d).hexdigest())" });
    digest.Write(bytes);
    digest.CloseInput();
    ASSERT_TRUE(digest.Wait());
    EXPECT_EQ(report, digest.Output());
    EXPECT_FALSE(HasLevelAtLeast(log, Enum_LogLevel::E_Warning)) << log.Text();
}

TEST_F(TlsCertificates, ImportsAndHostRefusals)
{
    auto connection = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    EXPECT_TRUE(connection->Func_ImportCertificate(Text("chain.pem")));
    EXPECT_TRUE(connection->Func_ImportKey(Text("chain.key")));
    EXPECT_FALSE(connection->Func_ImportCertificate("not a certificate"));
    // A file with certificates but no private key is refused as a key, although the same text was
    // accepted as a certificate above.
    EXPECT_FALSE(connection->Func_ImportKey(Text("chain.pem")));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not parse certificate."));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not parse key."));

    // Emptying the log between attempts ties each message to the refusal that follows.
    log.Clear();
    EXPECT_FALSE(connection->Func_Host("127.0.0.1", 0, Protocol::E_TLS, "junk", Text("localhost.key")));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid host certificate.")) << log.Text();
    log.Clear();
    // With a valid certificate the key is what fails, and it leaves two entries: the parse warning
    // and then the host's own error.
    EXPECT_FALSE(connection->Func_Host("127.0.0.1", 0, Protocol::E_TLS, Text("localhost.pem"), "junk"));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not parse key.")) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid host certificate key.")) << log.Text();
    log.Clear();
    // The false answer comes from the certificate text and not from the port: a refused port would
    // still have let this return true.
    EXPECT_FALSE(connection->Func_Connect("127.0.0.1", 443, Protocol::E_TLS, "junk", "localhost"));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid client certificate.")) << log.Text();
}
