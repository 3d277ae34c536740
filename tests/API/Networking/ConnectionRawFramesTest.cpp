// Message frames and the send queue: frame bytes, taking frames, malformed frames, superseded sends, compaction of
// both buffers and the send limit.
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/NetworkLimits.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "NetworkingTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using Networking::ConnectionRaw;
using Protocol = Networking::ConnectionRaw::Enum_ConnectionProtocol;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

// Puts bytes straight into the receive buffer, as though a socket had delivered them, so frame
// parsing can be tested without a network. It can be called repeatedly to deliver a frame in
// pieces.
void Feed(ConnectionRaw& connection, const std::string& bytes)
{
    // Writing happens at the cursor, so it has to stand at the end first; otherwise a second Feed
    // could overwrite bytes still waiting to be read.
    connection.BufferReceive.Set_Seek(connection.BufferReceive.Get_Size());
    connection.BufferReceive.WriteRawData(bytes.data(), int64_t(bytes.size()));
}

// A connected TCP pair on loopback: a client and the connection its host accepted.
struct Pair {
    QEN::StrongPtr<ConnectionRaw> host = ConnectionRaw::Func__New();
    QEN::StrongPtr<ConnectionRaw> client = ConnectionRaw::Func__New();
    QEN::StrongPtr<ConnectionRaw> accepted;

    // Returns false if hosting or connecting fails at once, or if the two ends don't meet while
    // TickUntil runs. Tests assert on it before they touch accepted, which is null until then.
    bool Connect()
    {
        // Port 0 lets the system choose a free port, so runs don't collide. The || evaluates
        // Func_Host first, and host->Port is read only after that, when it holds the chosen port.
        if (!host->Func_Host("127.0.0.1", 0, Protocol::E_TCP)
            || !client->Func_Connect("127.0.0.1", host->Port, Protocol::E_TCP))
            return false;
        return TickUntil(
            [&] {
                accepted = host->Func_Accept();
                return bool(accepted) && client->StatusSend;
            },
            { client.Ptr() });
    }
};

} // namespace

// Fixture for the tests that send over real sockets. LaunchMode is static and shared by the whole
// process, so TearDown puts client mode back for the tests that follow.
class ServerMode : public ::testing::Test {
protected:
    // One pass per tick, so that a test sees what each pass did.
    void SetUp() override { Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server; }
    void TearDown() override { Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client; }
};

TEST(ConnectionRawFrames, WritesTheFrameAndItsRecord)
{
    // A frame is a 9-byte header and the payload: a little-endian total, one id byte, a
    // little-endian payload size. "abc" gives 9 + 3 = 12, hence 0x0C first. The lengths are
    // explicit because the literals contain zero bytes, and "abc" is spelled in hex because
    // \x00abc would be read as one long escape.
    struct Case {
        int32_t id;
        std::string payload;
        std::string frame;
    } cases[] = {
        { 5, "abc", std::string("\x0C\x00\x00\x00\x05\x03\x00\x00\x00\x61\x62\x63", 12) },
        { 0, "", std::string("\x09\x00\x00\x00\x00\x00\x00\x00\x00", 9) },
        { 263, "x", std::string("\x0A\x00\x00\x00\x07\x01\x00\x00\x00x", 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto connection = ConnectionRaw::Func__New();
        Root::StreamMemory payload(c.payload);
        // With the cursor at the end, a sender that copied from the cursor onwards would write an
        // empty payload; the frame must carry the whole buffer.
        payload.Set_Seek(payload.Get_Size());
        Root::StreamMemory tag("tag");
        connection->Func_SendMessage(c.id, payload, tag);
        EXPECT_EQ(connection->BufferSend.Get_Data(), c.frame);
        ASSERT_EQ(connection->BufferSendChunks.size(), 1u);
        EXPECT_EQ(connection->BufferSendChunks[0].Offset, 0);
        EXPECT_EQ(connection->BufferSendChunks[0].Size, int32_t(c.frame.size()));
        EXPECT_EQ(connection->BufferSendChunks[0].Metadata.Get_Data(), "tag");
        // The connection was never opened or ticked, so the total grows when bytes are queued, not
        // when they leave.
        EXPECT_EQ(connection->TotalBytesSent, int64_t(c.frame.size()));
        // The frame reads back as the sender wrote it.
        Feed(*connection, c.frame);
        ASSERT_TRUE(connection->Func_ReceiveMessage());
        // Only the low byte of the id travels: 263 is 0x107, so it arrives as 7.
        EXPECT_EQ(connection->ReceivedMessageID, c.id & 0xFF);
        EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), c.payload);
    }
}

// A frame whose payload is the connection's own send buffer carries what the buffer held before it grew.
TEST(ConnectionRawFrames, AFrameOfTheSendBufferItselfCarriesItsFormerBytes)
{
    auto connection = ConnectionRaw::Func__New();
    connection->Func_SendString("xyz", {});
    // Source and destination are the same buffer here. The payload size has to be fixed and the
    // bytes kept before the header is appended, or the frame would include part of itself or read
    // from a block that has moved.
    connection->Func_SendMessage(2, connection->BufferSend, {});
    EXPECT_EQ(connection->BufferSend.Get_Data(), std::string("xyz\x0C\x00\x00\x00\x02\x03\x00\x00\x00xyz", 15));
    ASSERT_EQ(connection->BufferSendChunks.size(), 2u);
    EXPECT_EQ(connection->BufferSendChunks[1].Offset, 3);
    EXPECT_EQ(connection->BufferSendChunks[1].Size, 12);
    EXPECT_EQ(connection->TotalBytesSent, 15);
}

// Framed, string and stream sends share one buffer, and only Func_SendMessage adds a header: 9 + 3
// = 12 bytes, then 3 and 3 raw ones, so the records start at 0, 12 and 15 and the total is 18.
TEST(ConnectionRawFrames, AppendsSendsWithOneRecordEach)
{
    auto connection = ConnectionRaw::Func__New();
    Root::StreamMemory payload("abc");
    connection->Func_SendMessage(1, payload, {});
    connection->Func_SendString("raw", {});
    connection->Func_SendStream(payload, {});
    ASSERT_EQ(connection->BufferSendChunks.size(), 3u);
    EXPECT_EQ(connection->BufferSendChunks[1].Offset, 12);
    EXPECT_EQ(connection->BufferSendChunks[2].Offset, 15);
    EXPECT_EQ(connection->TotalBytesSent, 18);
    EXPECT_EQ(connection->BufferSend.Get_Data().substr(12), "rawabc");
}

TEST(ConnectionRawFrames, RefusesMalformedFramesWithoutReadingPastThem)
{
    // Each case isolates one check. Total 8 agrees with payload size -1 (-1 + 9), so only the sign
    // gives it away; 268435466 agrees with 268435457, so only the limit of 268435456 does. Total
    // 20 is wrong because 3 + 9 is 12.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "total below the header", Int32(5) + std::string("\x01", 1) + Int32(0) },
        { "total and payload differ", Int32(20) + std::string("\x01", 1) + Int32(3) + "abc" },
        { "negative payload", Int32(8) + std::string("\x01", 1) + Int32(-1) },
        { "payload over the limit", Int32(268435466) + std::string("\x01", 1) + Int32(268435457) },
        { "second frame broken", Frame(1, "ok") + Int32(9) + std::string("\x02", 1) + Int32(1000) },
    };
    for (Protocol protocol : { Protocol::E_TCP, Protocol::E_UDP }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto connection = ConnectionRaw::Func__New();
            connection->Protocol = protocol;
            connection->AddressIP = "127.0.0.1";
            connection->Port = 4000;
            // Set by hand, as no socket is opened; it makes the later change, or lack of one,
            // visible.
            connection->StatusSend = true;
            // The exact bytes, so that any read past them is an overflow.
            Feed(*connection, c.bytes);
            connection->BufferReceive.Set_Data(connection->BufferReceive.Get_Data());
            QEN::LogCapture log;
            int taken = 0;
            while (connection->Func_ReceiveMessage())
                ++taken;
            // "second frame broken" is the only name starting with s, and the only case with a
            // good frame ahead of the bad one. A renamed or added case must keep that true.
            EXPECT_EQ(taken, c.name[0] == 's' ? 1 : 0);
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Invalid message frame from 127.0.0.1:4000."))
                << log.Text();
            // The id is reset even where a good frame with id 1 was taken just before, so a caller
            // can't mistake the old frame for a new one.
            EXPECT_EQ(connection->ReceivedMessageID, -1);
            // Everything buffered is dropped, not just the bad frame: once a length can't be
            // believed, there is no telling where the next frame starts.
            EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
            EXPECT_EQ(connection->BufferReceiveOffset, 0);
            // A stream is closed; a datagram socket stays.
            EXPECT_EQ(connection->StatusSend, protocol == Protocol::E_UDP);
        }
    }
}

// A payload of exactly 268435456 bytes is allowed, with total 268435465. The frame is merely
// incomplete, so its 9 header bytes and the 7 of "partial" stay buffered and nothing is logged.
TEST(ConnectionRawFrames, WaitsForAFrameAtItsSizeLimit)
{
    auto connection = ConnectionRaw::Func__New();
    QEN::LogCapture log;
    Feed(*connection, Int32(268435465) + std::string("\x01", 1) + Int32(268435456) + "partial");
    EXPECT_FALSE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->BufferReceive.Get_Size(), 16);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(ConnectionRawFrames, CompactsTheReceiveBufferKeepingOrder)
{
    auto connection = ConnectionRaw::Func__New();
    std::string all;
    for (int i = 0; i < 16; ++i)
        all += Frame(uint8_t(i), std::string(100000, char('a' + i)));
    const std::string last = Frame(99, "the end");
    // Only the total and the id byte of the last frame arrive now, so compaction has to carry an
    // incomplete header along.
    Feed(*connection, all + last.substr(0, 5));
    const int64_t before = connection->BufferReceive.Get_Size();
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(connection->Func_ReceiveMessage()) << i;
        EXPECT_EQ(connection->ReceivedMessageID, i);
        EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), std::string(100000, char('a' + i)));
    }
    EXPECT_FALSE(connection->Func_ReceiveMessage());
    // About 1.6 MB was consumed and 5 bytes are unread, so a buffer still near its old size would
    // mean the consumed front was never removed.
    EXPECT_LT(connection->BufferReceive.Get_Size(), before / 2);
    // The remaining bytes must land directly behind the 5 that were moved; a stale offset after
    // compaction would garble this frame.
    Feed(*connection, last.substr(5));
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageData.Get_Data(), "the end");
    EXPECT_EQ(connection->BufferReceive.Get_Size(), 0);
}

// What a connection keeps of the frame it took counts with its unread bytes until the script asks for the next one;
// a large frame's block then goes back.
TEST(ConnectionRawFrames, ATakenFrameCountsTowardsTheSharedLimitUntilTheNextTake)
{
    // The count is shared by all connections, so the test compares differences from this starting
    // value rather than absolute numbers.
    const int64_t base = Networking::BufferedReceiveBytes();
    auto connection = ConnectionRaw::Func__New();
    const int64_t large = 2 * ConnectionRaw::kCompactThreshold;
    const std::string small = Frame(2, "one");
    Feed(*connection, Frame(1, std::string(size_t(large), 'L')) + small);
    EXPECT_EQ(Networking::BufferedReceiveBytes() - base, large + 9 + int64_t(small.size()));
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    EXPECT_EQ(connection->ReceivedMessageData.Get_Size(), large);
    // The taken frame, in a block of about its size, and the small frame still unread.
    const int64_t held = Networking::BufferedReceiveBytes() - base;
    EXPECT_GE(held, large + int64_t(small.size()));
    EXPECT_LT(held, large + int64_t(small.size()) + 65536);
    ASSERT_TRUE(connection->Func_ReceiveMessage());
    // Taking the second frame replaces the first, so just the 3 payload bytes of "one" still
    // count; its header does not.
    EXPECT_EQ(Networking::BufferedReceiveBytes() - base, 3);
    // A take that finds no frame also lets go of the previous one, which is what brings the count
    // back to the base.
    EXPECT_FALSE(connection->Func_ReceiveMessage());
    EXPECT_EQ(Networking::BufferedReceiveBytes() - base, 0);

    // Set aside by its owner, what it received counts until the owner lets it go.
    connection->SetKeptBeside(500);
    EXPECT_EQ(Networking::BufferedReceiveBytes() - base, 500);
    connection->SetKeptBeside(0);
    EXPECT_EQ(Networking::BufferedReceiveBytes() - base, 0);
}

// A buffer whose bytes were consumed gives back the block it grew to, wherever the consuming happened: no connection
// keeps the memory of its largest frame.
TEST(ConnectionRawFrames, ConsumedBuffersGiveTheirLargeBlocksBack)
{
    const size_t large = size_t(4 * ConnectionRaw::kCompactThreshold);
    const size_t small = size_t(ConnectionRaw::kCompactThreshold);
    struct Case {
        const char* name;
        std::function<void(ConnectionRaw&)> consume;
        std::function<const String&(ConnectionRaw&)> buffer;
        // Bytes expected to remain in the examined buffer; its capacity is checked separately,
        // since an emptied string can still hold a large block.
        size_t left;
    };
    // The spelled-out reference return type matters: a deduced one would return a copy, whose
    // capacity says nothing about the connection's own block.
    const auto receive = [](ConnectionRaw& c) -> const String& { return c.BufferReceive.Get_Data(); };
    const auto taken = [](ConnectionRaw& c) -> const String& { return c.ReceivedMessageData.Get_Data(); };
    const Case cases[] = {
        { "a frame that ends the buffer, then none",
            [](ConnectionRaw& c) {
                c.Func_ReceiveMessage();
                c.Func_ReceiveMessage();
            },
            taken, 0 },
        { "a frame dispatched",
            [](ConnectionRaw& c) {
                c.Func_ReceiveMessage();
                c.ReleaseTakenFrame();
            },
            taken, 0 },
        { "a frame with the start of the next behind it",
            [](ConnectionRaw& c) {
                // The 5 extra bytes keep the buffer from being empty after the take, so the block
                // must shrink around unread data.
                Feed(c, Frame(2, "two").substr(0, 5));
                c.Func_ReceiveMessage();
            },
            receive, 5 },
        { "a frame behind a large consumed front",
            [](ConnectionRaw& c) {
                // Discards the frame the loop fed, so that this case controls the layout: a
                // consumed front just over the threshold, then a large frame.
                c.BufferReceive.Func_Clear();
                Feed(c, Frame(3, std::string(small + 10, 'f')) + Frame(4, std::string(large, 'g')));
                c.Func_ReceiveMessage();
                c.Func_ReceiveMessage();
            },
            receive, 0 },
        { "a stream made anew", [](ConnectionRaw& c) { c.Func_Create(Protocol::E_UDP); }, receive, 0 },
        { "an invalid frame",
            [](ConnectionRaw& c) {
                c.BufferReceive.Func_Clear();
                Feed(c, Int32(5) + std::string(large, 'x'));
                c.ExpectFrames();
                // A bad frame doesn't close a datagram connection, so the block has to go back
                // without a close to do it.
                c.Protocol = Protocol::E_UDP;
                c.Func_ReceiveMessage();
            },
            receive, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto connection = ConnectionRaw::Func__New();
        QEN::LogCapture log;
        Feed(*connection, Frame(1, std::string(large, 'L')));
        c.consume(*connection);
        EXPECT_EQ(c.buffer(*connection).size(), c.left);
        EXPECT_LE(c.buffer(*connection).capacity(), small);
        EXPECT_LE(connection->ReceivedMessageData.Get_Data().capacity(), large + small);
    }
}

TEST(ConnectionRawFrames, RefusesSendsBeyondTheLimit)
{
    auto connection = ConnectionRaw::Func__New();
    connection->AddressIP = "10.0.0.1";
    connection->Port = 7;
    QEN::LogCapture log;
    // Leaves 9 bytes of room. The 1-byte message needs 10 with its header, one too many, and is
    // refused whole: no record is added and the total stays.
    connection->Func_SendString(String(size_t(ConnectionRaw::kMaxBufferedBytes) - 9, 'x'), {});
    Root::StreamMemory payload("a");
    connection->Func_SendMessage(1, payload, {});
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Send buffer limit reached on 10.0.0.1:7.")) << log.Text();
    EXPECT_EQ(connection->BufferSendChunks.size(), 1u);
    EXPECT_EQ(connection->TotalBytesSent, ConnectionRaw::kMaxBufferedBytes - 9);
}

TEST_F(ServerMode, SkipsSupersededSendsThatHaveNotStarted)
{
    struct Case {
        const char* name;
        int suppressed; // index of the superseded send, -1 for none
        // Bytes of the queue treated as already sent. With 2, AAA has begun and must be finished
        // despite being superseded, so its last A goes out before BBBCCC.
        int32_t startOffset;
        std::string expected;
    } cases[] = {
        { "first", 0, 0, "BBBCCC" },
        { "second", 1, 0, "AAACCC" },
        { "third", 2, 0, "AAABBBCCC" },
        { "first, partly sent", 0, 2, "ABBBCCC" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        ASSERT_TRUE(pair.Connect());
        ConnectionRaw& client = *pair.client;
        for (const char* text : { "AAA", "BBB", "CCC" })
            client.Func_SendString(text, {});
        client.BufferSendChunks[size_t(c.suppressed)].Suppress = true;
        client.BufferSendOffset = c.startOffset;
        // The first pass stops where a second superseded send begins; the next pass drops it.
        client.Func_Tick();
        client.Func_Tick();
        // Once all is sent, buffer, offset and records are reset together; a leftover offset would
        // skip the start of the next send.
        EXPECT_EQ(client.BufferSend.Get_Size(), 0);
        EXPECT_EQ(client.BufferSendOffset, 0);
        EXPECT_TRUE(client.BufferSendChunks.empty());
        ASSERT_TRUE(TickUntil([&] { return pair.accepted->BufferReceive.Get_Size() >= int64_t(c.expected.size()); },
            { pair.accepted.Ptr() }));
        EXPECT_EQ(pair.accepted->BufferReceive.Get_Data(), c.expected);
    }
}

TEST_F(ServerMode, CompactsTheSendBufferKeepingOrder)
{
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    ConnectionRaw& client = *pair.client;
    // Fixed small socket buffers: with the kernel's own tuning (up to 32 MiB here) one tick could take more than
    // half the bytes, and the buffer would empty before it ever held sent bytes worth compacting.
    const int small = 256 * 1024;
    ASSERT_EQ(setsockopt(client.GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    ASSERT_EQ(setsockopt(pair.accepted->GetSocket(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    std::string all;
    for (int i = 0; i < 24; ++i) {
        const std::string part(1000000, char('a' + i));
        client.Func_SendString(part, {});
        all += part;
    }
    // Records that the buffer was seen partly drained and shortened. Without it the test could
    // pass on byte order alone, never having compacted.
    bool compacted = false;
    ASSERT_TRUE(TickUntil(
        [&] {
            // Between ticks the records start where the previous one ended and the first covers the offset.
            for (size_t i = 1; i < client.BufferSendChunks.size(); ++i)
                EXPECT_EQ(client.BufferSendChunks[i].Offset,
                    client.BufferSendChunks[i - 1].Offset + client.BufferSendChunks[i - 1].Size);
            if (!client.BufferSendChunks.empty()) {
                EXPECT_LE(client.BufferSendChunks[0].Offset, client.BufferSendOffset);
                // Nothing is queued after the loop above, so a buffer that is shorter than
                // everything queued yet not empty can only have had its sent front removed.
                if (client.BufferSend.Get_Size() < int64_t(all.size()) && client.BufferSend.Get_Size() > 0)
                    compacted = true;
            }
            return pair.accepted->BufferReceive.Get_Size() == int64_t(all.size());
        },
        { pair.client.Ptr(), pair.accepted.Ptr() }, 20));
    // Compared inside EXPECT_TRUE so that a failure doesn't print two 24 MB strings.
    EXPECT_TRUE(pair.accepted->BufferReceive.Get_Data() == all);
    EXPECT_TRUE(compacted);
}
