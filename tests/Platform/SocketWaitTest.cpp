// The frame tick's wait on sockets: it ends once a socket is ready as asked and lasts its time otherwise; the readiness
// set whose one handle stands for many sockets; the count of readiness calls.
#include "Platform/Socket.h"
#include "Platform/SteadyClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kMs = 1000000;

class SocketPair : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, m_ends), 0); }
    void TearDown() override
    {
        close(m_ends[0]);
        close(m_ends[1]);
    }

    // Nanoseconds the wait took.
    static int64_t Wait(const std::vector<Platform::SocketWait>& sockets, int64_t nanoseconds)
    {
        const int64_t start = Platform::SteadyNanoseconds();
        Platform::WaitForSockets(sockets.data(), sockets.size(), nanoseconds);
        return Platform::SteadyNanoseconds() - start;
    }

    int m_ends[2] = { -1, -1 };
};

} // namespace

TEST_F(SocketPair, AReadableSocketEndsTheWait)
{
    ASSERT_EQ(write(m_ends[0], "x", 1), 1);
    // Far below the time asked for, whatever the machine's load.
    EXPECT_LT(Wait({ { m_ends[1], true, false } }, 20000 * kMs), 10000 * kMs);
}

TEST_F(SocketPair, AWritableSocketEndsTheWaitOnlyWhenWritingIsAsked)
{
    EXPECT_LT(Wait({ { m_ends[1], false, true } }, 20000 * kMs), 10000 * kMs);
    EXPECT_GE(Wait({ { m_ends[1], true, false } }, 30 * kMs), 30 * kMs);
}

TEST_F(SocketPair, ReadinessNowIsAskedWithoutWaiting)
{
    struct Case {
        const char* name;
        std::vector<Platform::SocketWait> sockets;
        bool ready;
    };
    ASSERT_EQ(write(m_ends[0], "x", 1), 1);
    const Case cases[] = {
        { "a readable socket", { { m_ends[0], true, false }, { m_ends[1], true, false } }, true },
        { "nothing to read", { { m_ends[0], true, false } }, false },
        { "writing asked", { { m_ends[0], false, true } }, true },
        { "no sockets, or entries that ask for nothing", { { m_ends[1], false, false }, { -1, true, true } }, false },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(Platform::SocketsReady(item.sockets.data(), item.sockets.size()), item.ready);
    }
}

TEST_F(SocketPair, WithNothingReadyOrNothingToWatchTheWaitLastsItsTime)
{
    struct Case {
        const char* name;
        std::vector<Platform::SocketWait> sockets;
    };
    const Case cases[] = {
        { "nothing to read", { { m_ends[0], true, false }, { m_ends[1], true, false } } },
        { "no sockets", {} },
        { "entries that ask for nothing, or have no socket", { { m_ends[1], false, false }, { -1, true, true } } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_GE(Wait(item.sockets, 30 * kMs), 30 * kMs);
    }
}

// A readiness set reports the watched sockets that are ready as asked, each once a report, and its own handle reads
// as ready for a wait while one of them is.
TEST_F(SocketPair, AReadinessSetReportsItsReadySocketsAndWakesAWaitOnItsHandle)
{
    const int set = Platform::OpenReadinessSet();
    ASSERT_NE(set, Platform::kNoSocket);
    auto report = [&] {
        std::vector<Platform::SocketReady> ready(4);
        const int count = Platform::TakeReadySockets(set, ready.data(), ready.size());
        ready.resize(size_t(std::max(count, 0)));
        return ready;
    };
    const std::vector<Platform::SocketWait> handle = { { set, true, false } };
    ASSERT_TRUE(Platform::WatchSocket(set, { m_ends[0], true, false }));
    ASSERT_TRUE(Platform::WatchSocket(set, { m_ends[1], true, false }));
    EXPECT_TRUE(report().empty());
    EXPECT_FALSE(Platform::SocketsReady(handle.data(), handle.size()));
    EXPECT_GE(Wait(handle, 30 * kMs), 30 * kMs);

    ASSERT_EQ(write(m_ends[0], "x", 1), 1);
    std::vector<Platform::SocketReady> ready = report();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].socket, m_ends[1]);
    EXPECT_TRUE(ready[0].readable);
    EXPECT_FALSE(ready[0].writable);
    // Still unread: the next report names it again, and the handle ends a wait at once.
    EXPECT_EQ(report().size(), 1u);
    EXPECT_TRUE(Platform::SocketsReady(handle.data(), handle.size()));
    EXPECT_LT(Wait(handle, 20000 * kMs), 10000 * kMs);

    // Watched anew for writing too, and then left out.
    ASSERT_TRUE(Platform::WatchSocket(set, { m_ends[0], false, true }));
    ready = report();
    ASSERT_EQ(ready.size(), 2u);
    for (const Platform::SocketReady& entry : ready)
        EXPECT_EQ(entry.socket == m_ends[0], entry.writable && !entry.readable) << entry.socket;
    Platform::UnwatchSocket(set, m_ends[0]);
    Platform::UnwatchSocket(set, m_ends[1]);
    EXPECT_TRUE(report().empty());
    Platform::CloseReadinessSet(set);
}

// Each poll, wait and report asks the system once; one that has nothing to ask about asks nothing.
TEST_F(SocketPair, EveryReadinessCallIsCounted)
{
    const int set = Platform::OpenReadinessSet();
    ASSERT_NE(set, Platform::kNoSocket);
    ASSERT_TRUE(Platform::WatchSocket(set, { m_ends[1], true, false }));
    const std::vector<Platform::SocketWait> one = { { m_ends[1], true, false } };
    const std::vector<Platform::SocketWait> none = { { m_ends[1], false, false } };
    Platform::SocketReady ready;
    Platform::SocketStatus status;
    int error = 0;
    struct Case {
        const char* name;
        std::function<void()> call;
        uint64_t counted;
    };
    const Case cases[] = {
        { "a poll of one socket", [&] { Platform::PollSocket(m_ends[1], 0, status, error); }, 1 },
        { "a wait", [&] { Platform::WaitForSockets(one.data(), one.size(), kMs); }, 1 },
        { "a question without waiting", [&] { Platform::SocketsReady(one.data(), one.size()); }, 1 },
        { "a question about nothing", [&] { Platform::SocketsReady(none.data(), none.size()); }, 0 },
        { "a set's report", [&] { Platform::TakeReadySockets(set, &ready, 1); }, 1 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const uint64_t before = Platform::SocketWaitCount();
        item.call();
        EXPECT_EQ(Platform::SocketWaitCount() - before, item.counted);
    }
    Platform::CloseReadinessSet(set);
}

// What the last wait found of a socket stands for a report only when that wait came after the moment given and asked
// the socket: it answers idle for a socket it saw with nothing, never for one it did not ask.
TEST_F(SocketPair, TheLastWaitTellsWhichOfItsSocketsItFoundIdle)
{
    const std::vector<Platform::SocketWait> both = { { m_ends[0], true, false }, { m_ends[1], true, false } };
    uint64_t before = Platform::SocketWaitCount();
    Platform::SocketsReady(both.data(), both.size());
    EXPECT_TRUE(Platform::LastWaitFoundIdle(m_ends[1], before));
    EXPECT_FALSE(Platform::LastWaitFoundIdle(m_ends[1], Platform::SocketWaitCount())) << "a wait made before";
    ASSERT_EQ(write(m_ends[0], "x", 1), 1);
    before = Platform::SocketWaitCount();
    Platform::WaitForSockets(both.data(), both.size(), 20000 * kMs);
    EXPECT_FALSE(Platform::LastWaitFoundIdle(m_ends[1], before)) << "readable";
    EXPECT_TRUE(Platform::LastWaitFoundIdle(m_ends[0], before));
    const std::vector<Platform::SocketWait> first = { { m_ends[0], true, false } };
    before = Platform::SocketWaitCount();
    Platform::SocketsReady(first.data(), first.size());
    EXPECT_FALSE(Platform::LastWaitFoundIdle(m_ends[1], before)) << "not asked";
}

// A datagram is taken whole with its sender; a buffer too short for it still learns its length.
TEST(Datagrams, AreTakenWithTheirSenderAndWholeLength)
{
    const int receiver = Platform::OpenSocket(Platform::SocketKind::Datagram);
    const int sender = Platform::OpenSocket(Platform::SocketKind::Datagram);
    ASSERT_NE(receiver, Platform::kNoSocket);
    ASSERT_NE(sender, Platform::kNoSocket);
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(Platform::BindSocket(receiver, { loopback, 0 }), 0);
    ASSERT_EQ(Platform::BindSocket(sender, { loopback, 0 }), 0);
    Platform::SocketAddress to;
    Platform::SocketAddress from;
    ASSERT_TRUE(Platform::LocalAddress(receiver, to));
    ASSERT_TRUE(Platform::LocalAddress(sender, from));
    int error = 0;
    char buffer[8] = {};
    Platform::SocketAddress seen;
    EXPECT_EQ(Platform::ReceiveDatagram(receiver, buffer, sizeof buffer, seen, error), -1) << "none yet";
    EXPECT_TRUE(Platform::IsWouldBlock(error));
    for (const std::string& text : { std::string("hello"), std::string(), std::string("longer than eight") }) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Platform::SendBytesTo(sender, text.data(), int64_t(text.size()), to, error), int64_t(text.size()));
        std::vector<Platform::SocketWait> one = { { receiver, true, false } };
        Platform::WaitForSockets(one.data(), one.size(), 20000 * kMs);
        seen = {};
        EXPECT_EQ(Platform::ReceiveDatagram(receiver, buffer, sizeof buffer, seen, error), int64_t(text.size()));
        EXPECT_EQ(seen, from);
        EXPECT_EQ(std::string(buffer, std::min(text.size(), sizeof buffer)), text.substr(0, sizeof buffer));
    }
    Platform::CloseSocket(receiver);
    Platform::CloseSocket(sender);
}
