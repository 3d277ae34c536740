// The connections' readiness wait: one report a frame serves every idle connection, a connection that gets ready
// among many idle ones is read in the next frame, one that closes is noticed, and the frame tick's pacing wait
// waits on the one set instead of every socket. Frames here tick the accepted connections newest first, as the
// frame tick does; the waits are counted through the platform's count of readiness calls.
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/ConnectionWake.h"

#include "Base/LogCapture.h"
#include "Engine/FrameTick.h"
#include "NetworkingTestSupport.h"
#include "Platform/Socket.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using Networking::ConnectionRaw;
using Protocol = Networking::ConnectionRaw::Enum_ConnectionProtocol;
using namespace NetTest;

namespace {

constexpr int kLinks = 48;

// A host on loopback with kLinks plain peer sockets, each accepted as a connection, and frames ticked by hand.
class IdleLinks : public testing::Test {
protected:
    void SetUp() override
    {
        m_host = ConnectionRaw::Func__New();
        ASSERT_TRUE(m_host->Func_Host("127.0.0.1", 0, Protocol::E_TCP));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_host->Port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < kLinks; ++i) {
            const int peer = socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            m_peers.push_back(peer);
        }
        ASSERT_TRUE(TickUntil(
            [&] {
                while (QEN::StrongPtr<ConnectionRaw> accepted = m_host->Func_Accept())
                    m_links.push_back(accepted);
                return m_links.size() == size_t(kLinks);
            },
            {}));
        // Accepted in the order the peers connected: link i talks to peer i.
        for (int i = 0; i < kLinks; ++i) {
            sockaddr_in local {};
            socklen_t size = sizeof local;
            getsockname(m_peers[size_t(i)], reinterpret_cast<sockaddr*>(&local), &size);
            ASSERT_EQ(m_links[size_t(i)]->Port, ntohs(local.sin_port));
        }
        // The first frames poll every connection; once they moved no bytes for a while, the set watches them.
        for (int frame = 0; frame <= ConnectionRaw::kQuietTicksToWatch; ++frame)
            Frame();
    }
    void TearDown() override
    {
        for (int peer : m_peers)
            if (peer >= 0)
                close(peer);
    }

    // One frame: a new moment of the frame tick, then every link's tick, newest first. Answers how many readiness
    // calls it made.
    uint64_t Frame()
    {
        ++QEN::GetFrameTickState().Frames;
        QEN::GetFrameTickState().LastTickTime += 1000000;
        const uint64_t before = Platform::SocketWaitCount();
        for (auto link = m_links.rbegin(); link != m_links.rend(); ++link)
            (*link)->Func_Tick();
        return Platform::SocketWaitCount() - before;
    }

    // A new peer of the host, not yet accepted.
    int Connect()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_host->Port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int peer = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        m_peers.push_back(peer);
        return peer;
    }

    // Writes the bytes from peer i and waits until the link's socket holds them.
    void Send(int i, const std::string& bytes)
    {
        ASSERT_EQ(send(m_peers[size_t(i)], bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        ASSERT_TRUE(TickUntil([&] { return Platform::ReadableBytes(m_links[size_t(i)]->GetSocket()) > 0; }, {}));
    }

    // The payloads of the frames the link has whole, in order.
    std::vector<std::string> Taken(int i)
    {
        std::vector<std::string> payloads;
        while (m_links[size_t(i)]->Func_ReceiveMessage())
            payloads.push_back(m_links[size_t(i)]->ReceivedMessageData.Get_Data());
        return payloads;
    }

    QEN::StrongPtr<ConnectionRaw> m_host;
    std::vector<QEN::StrongPtr<ConnectionRaw>> m_links;
    std::vector<int> m_peers;
};

} // namespace

TEST_F(IdleLinks, OneReportAFrameServesEveryIdleConnection)
{
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Frame(), 1u) << "frame " << frame;
    for (int i = 0; i < kLinks; ++i) {
        EXPECT_FALSE(m_links[size_t(i)]->StatusReceive);
        EXPECT_TRUE(m_links[size_t(i)]->StatusSend);
    }
}

TEST_F(IdleLinks, ALinkThatGetsReadyAmongIdleOnesIsReadInTheNextFrame)
{
    struct Case {
        const char* name;
        int link;
        // Frames sent one after the other, one write each, each followed by a frame.
        std::vector<std::vector<std::string>> writes;
        // The link sends in the frame before the first write: its poll in that frame comes before the frame's report.
        bool sendsBefore = false;
    };
    const Case cases[] = {
        { "the newest link, ticked first", kLinks - 1, { { "one" } } },
        { "the oldest link, ticked last", 0, { { "two" } } },
        { "a link in the middle, three frames in one write", kLinks / 2, { { "a", "b", "c" } } },
        // The second write comes after a frame whose report came before the link's own reading poll.
        { "the newest link, again in the frame after it read", kLinks - 1, { { "x" }, { "y" } } },
        { "the oldest link, again in the frame after it read", 0, { { "x" }, { "y" }, { "z" } } },
        { "the newest link, in the frame after it sent", kLinks - 1, { { "after" } }, true },
        { "the oldest link, in the frame after it sent", 0, { { "after" } }, true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        if (item.sendsBefore) {
            Root::StreamMemory payload("out");
            m_links[size_t(item.link)]->Func_SendMessage(6, payload, {});
            Frame();
        }
        for (const std::vector<std::string>& write : item.writes) {
            std::string bytes;
            for (const std::string& payload : write)
                bytes += NetTest::Frame(4, payload);
            Send(item.link, bytes);
            const uint64_t waits = Frame();
            EXPECT_EQ(Taken(item.link), write);
            // The frame's one report and the ready link's own passes, however many links are idle.
            EXPECT_LE(waits, 4u);
            for (int i = 0; i < kLinks; ++i)
                if (i != item.link)
                    EXPECT_TRUE(Taken(i).empty()) << i;
        }
        EXPECT_EQ(Frame(), 1u) << "idle again";
    }
}

// Ticks by hand between frames (a script's own): each tick sees a report taken after the link's own last poll.
TEST_F(IdleLinks, ALinkTickedAgainBeforeTheNextFrameReadsWhatArrivedAfterItsLastPoll)
{
    Frame();
    // Another link's tick takes a report of its own; then link 4 sends, polling after that report.
    m_links[0]->Func_Tick();
    Root::StreamMemory payload("out");
    m_links[4]->Func_SendMessage(6, payload, {});
    m_links[4]->Func_Tick();
    Send(4, NetTest::Frame(4, "late"));
    m_links[4]->Func_Tick();
    EXPECT_EQ(Taken(4), std::vector<std::string>({ "late" }));
}

TEST_F(IdleLinks, TwoLinksReadyInOneFrameAreBothReadInTheirTicks)
{
    Send(3, NetTest::Frame(4, "first"));
    Send(kLinks - 5, NetTest::Frame(4, "second") + NetTest::Frame(4, "third"));
    Frame();
    EXPECT_EQ(Taken(3), std::vector<std::string>({ "first" }));
    EXPECT_EQ(Taken(kLinks - 5), std::vector<std::string>({ "second", "third" }));
}

TEST_F(IdleLinks, ALinkWhosePeerClosesOrResetsIsClosedInTheNextFrame)
{
    QEN::LogCapture log;
    close(m_peers[7]);
    m_peers[7] = -1;
    linger reset { 1, 0 };
    setsockopt(m_peers[20], SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(m_peers[20]);
    m_peers[20] = -1;
    // Once both ends reached the links' sockets, one frame notices them.
    for (int i : { 7, 20 }) {
        ASSERT_TRUE(TickUntil(
            [&] {
                Platform::SocketStatus status;
                int error = 0;
                return Platform::PollSocket(m_links[size_t(i)]->GetSocket(), 0, status, error)
                    && (status.peerEnded || status.hangUp || status.error);
            },
            {}));
    }
    Frame();
    for (int i = 0; i < kLinks; ++i) {
        const bool ended = i == 7 || i == 20;
        EXPECT_EQ(m_links[size_t(i)]->GetSocket() == Platform::kNoSocket, ended) << i;
        EXPECT_EQ(m_links[size_t(i)]->StatusError, ended) << i;
    }
    EXPECT_EQ(Frame(), 1u);
}

// A link that talks every frame polls itself, as a socket the set watches costs a little on every packet; once quiet
// again it goes back to the set.
TEST_F(IdleLinks, ALinkThatTalksEveryFrameLeavesTheSetAndComesBackOnceQuiet)
{
    ConnectionRaw& link = *m_links[6];
    const int socket = link.GetSocket();
    for (int frame = 0; frame < ConnectionRaw::kBusyTicksToUnwatch + 2; ++frame) {
        Send(6, NetTest::Frame(4, "tick " + std::to_string(frame)));
        const uint64_t waits = Frame();
        EXPECT_EQ(Taken(6), std::vector<std::string>({ "tick " + std::to_string(frame) }));
        EXPECT_LE(waits, 4u) << frame;
    }
    EXPECT_EQ(link.Watched().socket, Platform::kNoSocket);
    // Its own polls; every other link still waits on the one report.
    std::vector<Platform::SocketWait> sockets;
    Networking::CollectWakeSockets(sockets);
    EXPECT_EQ(std::count_if(sockets.begin(), sockets.end(),
                  [&](const Platform::SocketWait& wait) { return wait.socket == socket && wait.read; }),
        1);
    EXPECT_EQ(Frame(), 2u) << "the report and the busy link's own poll";
    for (int frame = 0; frame < ConnectionRaw::kQuietTicksToWatch; ++frame)
        Frame();
    EXPECT_EQ(link.Watched().socket, socket);
    EXPECT_EQ(Frame(), 1u);
}

TEST_F(IdleLinks, WhatAnIdleLinkQueuesGoesOutInItsNextTick)
{
    Root::StreamMemory payload("pong");
    m_links[11]->Func_SendMessage(6, payload, {});
    Frame();
    char bytes[64] = {};
    ASSERT_TRUE(TickUntil([&] { return Platform::ReadableBytes(m_peers[11]) > 0; }, {}));
    const ssize_t count = recv(m_peers[11], bytes, sizeof bytes, 0);
    EXPECT_EQ(std::string(bytes, size_t(count)), NetTest::Frame(6, "pong"));
    EXPECT_EQ(Frame(), 1u) << "idle again once its queue is empty";
}

// The pacing wait leaves the links the set watches alone until a method changes what they wait for; bytes a script
// writes into a send buffer by hand reach no method, and the link's next tick still finds and sends them.
TEST_F(IdleLinks, BytesWrittenIntoAnIdleLinksSendBufferGoOutInItsNextTick)
{
    std::vector<Platform::SocketWait> sockets;
    Networking::CollectWakeSockets(sockets);
    ASSERT_TRUE(m_links[3]->Watched().read);
    m_links[3]->BufferSend.Func_WriteString("by hand");
    sockets.clear();
    Networking::CollectWakeSockets(sockets);
    Frame();
    std::string bytes(64, '\0');
    ASSERT_TRUE(TickUntil([&] { return Platform::ReadableBytes(m_peers[3]) > 0; }, {}));
    bytes.resize(size_t(std::max<ssize_t>(0, recv(m_peers[3], bytes.data(), bytes.size(), 0))));
    EXPECT_NE(bytes.find("by hand"), std::string::npos) << bytes;
    Frame();
    EXPECT_EQ(Frame(), 1u) << "idle again once its buffer went out";
}

// The wait's last poll before a frame is that frame's first report when it found the set with nothing ready: the
// idle frame asks nothing more. What gets ready after that poll is read once a later wait sees it.
TEST_F(IdleLinks, AFrameWhoseWaitFoundTheSetIdleAsksNothingMore)
{
    std::vector<Platform::SocketWait> sockets;
    // One frame: its wait, then its ticks; answers the readiness calls of the ticks.
    auto waitedFrame = [&] {
        ++QEN::GetFrameTickState().Frames;
        sockets.clear();
        Networking::CollectWakeSockets(sockets);
        Platform::SocketsReady(sockets.data(), sockets.size());
        QEN::GetFrameTickState().LastTickTime += 1000000;
        const uint64_t before = Platform::SocketWaitCount();
        for (auto link = m_links.rbegin(); link != m_links.rend(); ++link)
            (*link)->Func_Tick();
        return Platform::SocketWaitCount() - before;
    };
    EXPECT_EQ(waitedFrame(), 0u);
    EXPECT_EQ(waitedFrame(), 0u);
    // Without a wait in its frame, the frame asks the set.
    EXPECT_EQ(Frame(), 1u);
    Send(7, NetTest::Frame(3, "after the wait"));
    waitedFrame();
    EXPECT_EQ(Taken(7), std::vector<std::string>({ "after the wait" }));
    for (int frame = 0; frame <= ConnectionRaw::kQuietTicksToWatch; ++frame)
        waitedFrame();
    EXPECT_EQ(waitedFrame(), 0u);
}

// A listening socket is not in the set; the wait asks it while its clients are asked for each frame, so that one
// arriving ends the sleep, and leaves it out once they are not, so that a client nobody takes lets the wait sleep.
TEST_F(IdleLinks, TheWaitAsksAListenerOnlyWhileItsClientsAreAskedFor)
{
    std::vector<Platform::SocketWait> sockets;
    auto listed = [&] {
        sockets.clear();
        Networking::CollectWakeSockets(sockets);
        return std::any_of(sockets.begin(), sockets.end(),
            [&](const Platform::SocketWait& wait) { return wait.socket == m_host->GetSocket() && wait.read; });
    };
    EXPECT_FALSE(listed()) << "not asked for clients in the last frames";
    EXPECT_FALSE(m_host->Func_Accept());
    Frame();
    ASSERT_TRUE(listed()) << "asked in the last frame";
    EXPECT_FALSE(Platform::SocketsReady(sockets.data(), sockets.size()));
    // The frame's wait found no client pending: its first Accept takes that answer; another one asks afresh.
    uint64_t before = Platform::SocketWaitCount();
    EXPECT_FALSE(m_host->Func_Accept());
    EXPECT_EQ(Platform::SocketWaitCount() - before, 0u);
    EXPECT_FALSE(m_host->Func_Accept());
    EXPECT_EQ(Platform::SocketWaitCount() - before, 1u);
    // A client arriving ends the wait and is accepted.
    Connect();
    Frame();
    ASSERT_TRUE(listed());
    ASSERT_TRUE(TickUntil([&] { return Platform::SocketsReady(sockets.data(), sockets.size()); }, {}));
    EXPECT_TRUE(m_host->Func_Accept());
    // One nobody takes: two frames without Accept, and the wait no longer asks the listener.
    Connect();
    Frame();
    Frame();
    EXPECT_FALSE(listed());
}

TEST_F(IdleLinks, ThePacingWaitWaitsOnTheOneSetAndAsksApartOnlyForItsReasons)
{
    std::vector<Platform::SocketWait> sockets;
    EXPECT_FALSE(Networking::CollectWakeSockets(sockets));
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0].socket, ConnectionRaw::ReadinessSet());
    EXPECT_TRUE(sockets[0].read);
    for (const QEN::StrongPtr<ConnectionRaw>& link : m_links) {
        EXPECT_EQ(link->Watched().socket, link->GetSocket());
        EXPECT_TRUE(link->Watched().read);
        EXPECT_FALSE(link->Watched().write);
    }
    // The set's handle reads as ready once one of its sockets is, and the wait ends.
    EXPECT_FALSE(Platform::SocketsReady(sockets.data(), sockets.size()));
    Send(5, NetTest::Frame(4, "wake"));
    EXPECT_TRUE(Platform::SocketsReady(sockets.data(), sockets.size()));
    // Queued bytes are watched for writing until they went out.
    Root::StreamMemory payload("out");
    m_links[9]->Func_SendMessage(6, payload, {});
    sockets.clear();
    Networking::CollectWakeSockets(sockets);
    EXPECT_TRUE(m_links[9]->Watched().write);
    Frame();
    EXPECT_EQ(Taken(5), std::vector<std::string>({ "wake" }));
    EXPECT_FALSE(m_links[9]->Watched().write);
    // A closed link leaves the set.
    m_links[2]->Func_Close();
    EXPECT_EQ(m_links[2]->Watched().socket, Platform::kNoSocket);
}
