// The frame tick's wait on sockets: it ends once a socket is ready as asked and lasts its time otherwise.
#include "Platform/Socket.h"
#include "Platform/SteadyClock.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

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
