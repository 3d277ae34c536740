// The RPC connection: two connections in this process over loopback with the ticks driven here, python3 peers
// written from the wire format (rpc_peer.py) as client and as server, the network-function table, and the bytes a
// call leaves in its channel by flags and state.
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionWake.h"
#include "API/Networking/NetworkLimits.h"
#include "API/Networking/ProjectNetworkFunctions.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/LogCore.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Engine/Lua/GlueRecords.h"
#include "NetworkingTestSupport.h"
#include "Platform/Socket.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

using Networking::ConnectionRaw;
using Networking::ConnectionRPC;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

using Node = QEN::StrongPtr<Root::APINode>;
using RPC = QEN::StrongPtr<ConnectionRPC>;

// S and C name the side that sends, not the one that receives: a function carrying only S is
// refused when a connection that isn't hosting sends it, and one carrying only C when a hosting
// one does. The flags are bits, so the tests join them with |.
constexpr int32_t S = ConnectionRPC::kServer;
constexpr int32_t C = ConnectionRPC::kClient;
constexpr int32_t O = ConnectionRPC::kOrdered;
constexpr int32_t G = ConnectionRPC::kGuaranteed;
constexpr int32_t R = ConnectionRPC::kRedundant;

// One run of a test network function, as the dispatch showed it.
struct Call {
    // The name is copied, so a record stays readable after its node is gone. It is empty when no
    // function was set during the dispatch.
    std::string function;
    // Not an owning pointer: the tests only compare it for identity with a connection they hold
    // themselves.
    ConnectionRPC* connection;
    // The first integer of the arguments, or -1 when the call brought fewer than four bytes.
    int32_t argument;
};
// Shared by the whole program and filled while a test ticks. Many tests use its size as their stop
// condition, so SetUp empties it and tests with several cases clear it between them.
std::vector<Call> g_calls;

void RecordCall(Root::Stream& parameters, void*, void*)
{
    // Function and connection are read from the class-wide values, not from the parameters. They
    // are set only while a call is dispatched and are null again afterwards, so this must happen
    // inside the caller itself.
    const Node function = ConnectionRPC::Get_ReceivedMessageFunction();
    g_calls.push_back(
        { function ? std::string(function->Name) : std::string(), ConnectionRPC::Get_ReceivedMessageConnection().Ptr(),
            parameters.Get_Size() >= 4 ? parameters.Func_ReadInt() : -1 });
}

// The function an echo answers with, and the echo itself: on the hosting side it sends its argument + 1 back to
// where the call came from.
Node g_reply;

void EchoCall(Root::Stream& parameters, void* object, void* context)
{
    // Recording comes first because the answer below is computed from the entry this pushes.
    // g_calls.back() is therefore the call being answered.
    RecordCall(parameters, object, context);
    const RPC sender = ConnectionRPC::Get_ReceivedMessageConnection();
    // On the side that isn't hosting, an echo is recorded and nothing more.
    if (!sender || !sender->Hosting)
        return;
    Root::StreamMemory argument;
    // A call with 5 is answered with 6, so a test can tell the answer from the call by its
    // argument alone.
    argument.Func_WriteInt(g_calls.back().argument + 1);
    // Sent from inside the dispatch, on the connection being dispatched. g_reply has to be set
    // before an echo arrives, or there is no function to send.
    sender->Func_SendRPC(g_reply, argument, Root::StreamMemory());
}

std::string Le16(uint16_t value)
{
    // Low byte first: id 5 becomes 05 00, and 0x7FF0 becomes F0 7F.
    return std::string { char(value & 0xFF), char(value >> 8) };
}

std::string Le32(int32_t value)
{
    std::string bytes;
    // The shift works on the unsigned value, so a negative number gives its two's complement
    // bytes: -1 becomes FF FF FF FF, which the malformed-message test sends as a length and as a
    // port.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((uint32_t(value) >> (8 * i)) & 0xFF));
    return bytes;
}

Root::StreamMemory IntArgument(int32_t value)
{
    Root::StreamMemory stream;
    stream.Func_WriteInt(value);
    return stream;
}

// The frames queued in a channel's send buffer: id and payload each.
std::vector<std::pair<int, std::string>> Frames(const ConnectionRaw& raw)
{
    std::vector<std::pair<int, std::string>> frames;
    const std::string& bytes = raw.BufferSend.Get_Data();
    // Starts at BufferSendOffset, not at the front of the buffer, so bytes before the offset
    // aren't taken for a frame.
    size_t at = size_t(raw.BufferSendOffset);
    while (at + 9 <= bytes.size()) {
        const std::string header = bytes.substr(at, 9);
        // A header is nine bytes. The first four hold the length of the whole frame, header
        // included, and byte four is the message id; the remaining four aren't looked at here. A
        // call with one integer has 2 + 4 + 4 payload bytes, so its total is 19 and the next frame
        // starts 19 bytes on.
        int32_t total = 0;
        std::memcpy(&total, header.data(), 4);
        frames.emplace_back(uint8_t(header[4]), bytes.substr(at + 9, size_t(total) - 9));
        at += size_t(total);
    }
    return frames;
}

void TickAll()
{
    // The registry holds weak handles. They are all locked into a list of their own before the
    // first tick, so the walk doesn't depend on the registry staying unchanged while ticks accept
    // or close connections, and each object lives at least until the pass is over.
    std::vector<QEN::StrongPtr<Networking::Connection>> all;
    for (const auto& entry : Networking::Connection::Connections)
        if (auto connection = entry.lock())
            all.push_back(connection);
    for (const auto& connection : all)
        connection->Func_Tick();
}

bool TickAllUntil(const std::function<bool()>& done, double seconds = 5)
{
    // The steady clock keeps the limit independent of changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // The condition is asked only after a tick, so even one that already holds costs one pass
        // over the connections. Tests that must keep some bytes queued therefore tick single
        // channels instead of calling this.
        TickAll();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Running out of time is reported, not asserted, so the caller can add its log or report text
    // to the failure.
    return false;
}

std::string RpcPeerScript()
{
    return QENTest::SourceFolder() + "/tests/API/Networking/rpc_peer.py";
}

// A report file of rpc_peer.py in a fresh folder, which goes with it.
class Report {
public:
    // m_folder is declared before m_path and so is built first; the path is made from the folder's
    // name. Swapping the two members would read a folder that doesn't exist yet.
    Report()
        : m_folder("qen-rpc")
        , m_path(m_folder.Path() + "/report")
    {
    }
    const std::string& Path() const { return m_path; }
    bool Has(const std::string& line) const
    {
        // Matches whole lines only. The newline put in front lets the first line match, and the
        // one demanded behind means a line the peer is still writing doesn't count. "recv udp 5"
        // alone would not match "recv udp 5 0500".
        return ("\n" + ReadFile(m_path)).find("\n" + line + "\n") != std::string::npos;
    }
    std::string Text() const { return ReadFile(m_path); }

private:
    TemporaryFolder m_folder;
    std::string m_path;
};

// Captures what the RPC connection's class-wide value names while each entry is logged.
class ConnectionAtLog : public QEN::LogCore {
public:
    // Takes the place of the current log core for its lifetime and puts the former one back at the
    // end. Such objects must therefore end in the reverse order of their creation, which local
    // variables do.
    ConnectionAtLog() { m_previous = QEN::SetLogCore(this); }
    ~ConnectionAtLog() override { QEN::SetLogCore(m_previous); }
    void Add(const QEN::LogRecord& record) override
    {
        // The connection has to be read while the entry is added, since the class-wide value is
        // reset once the work it belongs to is over.
        entries.emplace_back(record.message, ConnectionRPC::Get_ReceivedMessageConnection().Ptr());
    }
    std::vector<std::pair<std::string, ConnectionRPC*>> entries;

private:
    QEN::LogCore* m_previous = nullptr;
};

} // namespace

class ConnectionRPCMessages : public NetworkingApi {
protected:
    void SetUp() override
    {
        // The order fixes the ids. RegisterMembers comes first and its functions hold 1 to 4; the
        // seven below then take 5 to 11 in the order they are added. Several tests name these
        // numbers outright, so a new function belongs behind m_redundant, and even there it shifts
        // the ids expected to follow.
        NetworkingApi::SetUp();
        Networking::RegisterMembers();
        // With no time passing per tick, TimeLastSent stands still however often a test ticks, and
        // no keep-alive mixes into the traffic being checked.
        Root::SystemInfo::TickInterval = 0.0;
        m_both = AddFunction("TestBoth", S | C);
        m_ordered = AddFunction("TestOrdered", S | C | O);
        m_reliable = AddFunction("TestReliable", S | C | O | G);
        m_serverOnly = AddFunction("TestServerOnly", S);
        m_clientOnly = AddFunction("TestClientOnly", C);
        m_guaranteedOnly = AddFunction("TestGuaranteed", S | C | G);
        m_redundant = AddFunction("TestRedundant", S | C | R);
        g_calls.clear();
    }
    void TearDown() override
    {
        // These values belong to classes, not to this fixture, so a test that changed them would
        // otherwise hand them on to the next one.
        Root::SystemInfo::TickInterval = 0.0;
        Root::gSystemLogOptions.LogNetworkingVerbose = false;
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        ConnectionRPC::Set_ReceivedMessageFunction(nullptr);
        g_calls.clear();
        NetworkingApi::TearDown();
    }

    // A network function of the test under the module, with the recording caller, entered in the table.
    Node AddFunction(const std::string& name, int32_t flags, bool callable = true)
    {
        Node node = Root::APINode::Func__New();
        node->Name = name;
        node->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        node->NetworkFlags = flags;
        // Without a caller the function still gets an id and can be sent; the side that receives
        // it logs that it has no script.
        if (callable)
            node->ScripterCaller = &RecordCall;
        // Goes before the registration for two reasons: the name in messages, such as
        // Networking.TestBoth, comes from the place in the tree, and the table holds only a weak
        // handle, so the module's child list is what keeps the node alive.
        m_module->AddChild(node);
        ConnectionRPC::Func_RegisterNetworkFunction(node);
        return node;
    }

    // A connection in a state, with channels that have no socket: what a send queues stays in their buffers.
    static RPC Fake(bool hosting, bool canUDP)
    {
        // Connected lets a send through, and canUDP stands for a finished handshake. As no tick
        // runs on it, a test finds in the two buffers exactly what its own sends put there.
        RPC connection = ConnectionRPC::Func__New();
        connection->Hosting = hosting;
        connection->Connected = true;
        connection->CanUDP = canUDP;
        connection->ConnectionTCP = ConnectionRaw::Func__New();
        connection->ConnectionUDP = ConnectionRaw::Func__New();
        return connection;
    }

    // A server on a free loopback port and a client connected to it, ticked until both can use UDP (or, with
    // TLS, until the client is connected).
    void Pair(bool tls = false)
    {
        m_server = ConnectionRPC::Func__New();
        m_client = ConnectionRPC::Func__New();
        // With TLS there is no UDP channel and CanUDP stays false, so waiting for it would run
        // into the time limit. The TCP channel's StatusSend on the server's side is waited for
        // instead.
        if (tls) {
            const int port = HostRpc(*m_server, Cert("localhost.pem"), Cert("localhost.key"));
            ASSERT_NE(port, 0);
            ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", port, Cert("ca.pem"), "localhost"));
            // The size is tested before Object() is used, because Object() is null until the
            // server has accepted the client.
            ASSERT_TRUE(TickAllUntil([&] {
                return m_client->Connected && m_server->Clients.size() == 1 && Object()->ConnectionTCP->StatusSend;
            }));
            return;
        }
        const int port = HostRpc(*m_server);
        ASSERT_NE(port, 0);
        ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", port));
        ASSERT_TRUE(
            TickAllUntil([&] { return m_client->CanUDP && m_server->Clients.size() == 1 && Object()->CanUDP; }));
    }
    // Null when the index is past the end, so a condition can ask for a client that hasn't arrived
    // yet, as in Object(1) && Object(1)->CanUDP.
    RPC Object(size_t index = 0) const { return index < m_server->Clients.size() ? m_server->Clients[index] : RPC(); }

    static std::string Cert(const std::string& name)
    {
        // Made once for the program, removed when it ends.
        static const TemporaryFolder folder("qen-rpc-tls");
        // Runs the script on the first call only. It writes into the folder above, which must be
        // initialised before it. If the script fails, the result stays false and every later call
        // fails its expectation too.
        static const bool made = [] {
            const std::string command
                = "python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py " + folder.Path();
            return std::system(command.c_str()) == 0;
        }();
        EXPECT_TRUE(made);
        return ReadFile(folder.Path() + "/" + name);
    }

    // Two bytes, the width the id has in a message.
    uint16_t Id(const Node& node) const { return uint16_t(node->NetworkFunctionID); }

    Node m_both, m_ordered, m_reliable, m_serverOnly, m_clientOnly, m_guaranteedOnly, m_redundant;
    RPC m_server, m_client;
};

// ---- The network-function table ----------------------------------------------------------------

TEST_F(ConnectionRPCMessages, BuiltInFunctionsTakeTheFirstIdsInOrderAndTestFunctionsFollow)
{
    // Ids start at 1. A node that isn't registered has 0, and a received call with id 0 is refused
    // as invalid.
    const char* builtIn[] = { "NetNoOp", "NetResourceRequest", "NetResourceSize", "NetResourceChunk" };
    for (int id = 1; id <= 4; ++id) {
        const Node node = QEN::gAPI->Find(std::string("Networking.ConnectionRPC.") + builtIn[id - 1]);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->NetworkFunctionID, id) << builtIn[id - 1];
        EXPECT_EQ(ConnectionRPC::NetworkFunctions.at(id).lock(), node);
    }
    // 5 and 11 are the first and the last function SetUp adds, so together they show that no id
    // was skipped.
    EXPECT_EQ(Id(m_both), 5);
    EXPECT_EQ(Id(m_redundant), 11);
    EXPECT_EQ(ConnectionRPC::LastNetworkFunctionID, 11);
    // A preset id stays and does not move the counter; the table grows to hold it.
    Node preset = Root::APINode::Func__New();
    preset->Name = "Preset";
    preset->NetworkFunctionID = 300;
    m_module->AddChild(preset);
    ConnectionRPC::Func_RegisterNetworkFunction(preset);
    EXPECT_EQ(preset->NetworkFunctionID, 300);
    // The table is indexed by id, so holding 300 takes the entries 0 to 300, which makes 301.
    EXPECT_EQ(ConnectionRPC::NetworkFunctions.size(), 301u);
    // The counter still stood at 11 after the preset 300, so the next free id is 12 and not 301.
    EXPECT_EQ(AddFunction("Next", S | C)->NetworkFunctionID, 12);
    // NetNoOp's node is bound with its dispatch caller and its send form.
    const Node noOp = QEN::gAPI->Find("Networking.ConnectionRPC.NetNoOp");
    EXPECT_TRUE(noOp->ScripterCaller);
    EXPECT_TRUE(noOp->LuaCaller);
}

TEST_F(ConnectionRPCMessages, AnIdTakenTwiceStopsTheProcessNamingBothNodes)
{
    Node conflict = Root::APINode::Func__New();
    conflict->Name = "Conflict";
    conflict->NetworkFunctionID = 5;
    m_module->AddChild(conflict);
    // The death test runs the registration in a child process. Only the child exits, so this
    // process keeps its table unchanged and can go on to the second check.
    EXPECT_EXIT(ConnectionRPC::Func_RegisterNetworkFunction(conflict), ::testing::ExitedWithCode(1),
        "Network function ID conflict: 5 with: 'Networking.Conflict' and 'Networking.TestBoth'");
    // The same node again is a conflict as well: its own entry already holds 6.
    // Func_RegisterNetworkFunction is therefore called once per node, unlike
    // RegisterProjectFunctions in the next test, which may be repeated.
    EXPECT_EXIT(ConnectionRPC::Func_RegisterNetworkFunction(m_ordered), ::testing::ExitedWithCode(1),
        "Network function ID conflict: 6 with: 'Networking.TestOrdered' and 'Networking.TestOrdered'");
}

// The project's own network functions follow the modules' ones in the order of their URIs, wherever they were
// declared; a node without network flags is left alone, a preset id another node holds is an Error, not a stop, and
// registering again changes nothing.
TEST_F(ConnectionRPCMessages, TheProjectsFunctionsFollowInTheOrderOfTheirURIs)
{
    Node app = Root::APINode::Func__New();
    app->Name = "App";
    app->NodeType = int32_t(Root::Enum_APINodeType::E_namespace);
    Node inner = Root::APINode::Func__New();
    inner->Name = "Inner";
    inner->NodeType = int32_t(Root::Enum_APINodeType::E_namespace);
    // An id of 0 asks for the next free one; any other value is a preset that the registration
    // keeps.
    auto function = [](const Node& owner, const char* name, int32_t flags, int16_t id = 0) {
        Node node = Root::APINode::Func__New();
        node->Name = name;
        node->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        node->NetworkFlags = flags;
        node->NetworkFunctionID = id;
        owner->AddChild(node);
        return node;
    };
    // Zeta is declared first and Alpha last, so the order of declaration can't produce the
    // expected ids. By URI the order is App.Alpha, App.Inner.Deep, App.Zeta, which gives 12, 13
    // and 14.
    const Node zeta = function(app, "Zeta", S | C);
    const Node local = function(app, "Local", 0);
    const Node taken = function(app, "Taken", C, 5);
    const Node deep = function(inner, "Deep", S);
    const Node alpha = function(app, "Alpha", C | O);
    app->AddChild(inner);
    QEN::LogCapture log;
    Networking::RegisterProjectFunctions(app);
    Networking::RegisterProjectFunctions(app);
    EXPECT_EQ(Id(alpha), 12);
    EXPECT_EQ(Id(deep), 13);
    EXPECT_EQ(Id(zeta), 14);
    // No network flags, so no id is spent on it: Deep and Zeta follow Alpha without a gap.
    EXPECT_EQ(Id(local), 0);
    // The node that came first keeps the entry; Taken does not replace it.
    EXPECT_EQ(ConnectionRPC::NetworkFunctions.at(5).lock(), m_both);
    EXPECT_EQ(ConnectionRPC::NetworkFunctions.at(14).lock(), zeta);
    // The count covers both runs together. Taken still asks for 5 in the second run, while the
    // functions that already have their ids cause no conflict with themselves.
    EXPECT_EQ(log.Count(), 2u) << log.Text();
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Error, "Network function ID conflict: 5 with: 'App.Taken' and 'Networking.TestBoth'"))
        << log.Text();
    EXPECT_EQ(ConnectionRPC::LastNetworkFunctionID, 14);
}

// ---- Sending: the channel, the message id and the body by flags and state -----------------------

TEST_F(ConnectionRPCMessages, ACallTakesItsChannelAndMessageByFlagsAndState)
{
    // canUDP is the state before the send. The last three fields are what is expected of it: the
    // channel, the message id in the header and whether a sequence number follows the function id.
    struct Case {
        const char* name;
        Node function;
        bool canUDP;
        bool udp;
        int message;
        bool sequence;
    };
    // Until UDP can be used, every call goes over TCP as message 5, ordered or not. Afterwards a
    // guaranteed call stays on TCP, also as 5 and without a number, since TCP keeps the order
    // itself. An ordered call without a guarantee goes over UDP as 6 with a number, and the others
    // over UDP as 5.
    const Case cases[] = {
        { "plain before the hand-shake", m_both, false, false, 5, false },
        { "plain after", m_both, true, true, 5, false },
        { "ordered before", m_ordered, false, false, 5, false },
        { "ordered after", m_ordered, true, true, 6, true },
        { "ordered guaranteed after", m_reliable, true, false, 5, false },
        { "guaranteed alone after", m_guaranteedOnly, true, false, 5, false },
        { "redundant before", m_redundant, false, false, 5, false },
        { "redundant after", m_redundant, true, true, 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool hosting : { false, true }) {
            RPC connection = Fake(hosting, c.canUDP);
            // Four different bytes, so a wrong byte order would show in the body.
            Root::StreamMemory arguments = IntArgument(0x01020304);
            QEN::LogCapture log;
            // Any value but 0 would do; it shows that a successful send sets the clock back.
            connection->TimeLastSent = 3.0f;
            // The metadata is given to every kind of call and must not appear in the frame, as the
            // comparison of the whole body shows.
            ASSERT_TRUE(connection->Func_SendRPC(c.function, arguments, Root::StreamMemory(std::string("tag"))));
            EXPECT_EQ(log.Count(), 0u) << log.Text();
            EXPECT_EQ(connection->TimeLastSent, 0.0f);
            const auto tcp = Frames(*connection->ConnectionTCP);
            const auto udp = Frames(*connection->ConnectionUDP);
            ASSERT_EQ(tcp.size(), c.udp ? 0u : 1u);
            ASSERT_EQ(udp.size(), c.udp ? 1u : 0u);
            const auto& frame = c.udp ? udp[0] : tcp[0];
            EXPECT_EQ(frame.first, c.message);
            // For TestOrdered with id 6 over UDP this is 06 00, then 01 00 00 00 for the first
            // sequence number, 04 00 00 00 for the argument length and 04 03 02 01 for the
            // argument. Without a sequence the four bytes are left out, not sent as zero.
            const std::string body
                = Le16(Id(c.function)) + (c.sequence ? Le32(1) : "") + Le32(4) + std::string("\x04\x03\x02\x01", 4);
            EXPECT_EQ(Hex(frame.second), Hex(body));
        }
    }
}

// Sequence numbers and argument lengths are written in all four bytes, low byte first.
TEST_F(ConnectionRPCMessages, CountersAndLengthsBeyondOneByteKeepTheirByteOrder)
{
    RPC connection = Fake(false, true);
    const std::string big(0x0102, 'a');
    Root::StreamMemory arguments(big);
    // 0x0203 is 515 calls, each with 258 bytes of arguments. The last frame then carries 03 02 00
    // 00 as its sequence and 02 01 00 00 as its length; with smaller numbers the upper bytes would
    // be zero and prove nothing.
    for (int call = 0; call < 0x0203; ++call)
        ASSERT_TRUE(connection->Func_SendRPC(m_ordered, arguments, Root::StreamMemory()));
    const auto udp = Frames(*connection->ConnectionUDP);
    ASSERT_EQ(udp.size(), 0x0203u);
    EXPECT_EQ(udp.back().first, 6);
    EXPECT_EQ(Hex(udp.back().second), Hex(Le16(Id(m_ordered)) + Le32(0x0203) + Le32(0x0102) + big));
}

TEST_F(ConnectionRPCMessages, RefusedSendsLogOneLineAndQueueNothing)
{
    // It has both flags but is never registered, so flags alone don't make a node sendable.
    Node plain = Root::APINode::Func__New();
    plain->Name = "NotNetworked";
    plain->NetworkFlags = S | C;
    m_module->AddChild(plain);
    // A listening connection is hosting but not connected. Calls go to the objects in its Clients
    // list, not through it.
    RPC listening = ConnectionRPC::Func__New();
    listening->Hosting = true;
    RPC noTCP = Fake(false, true);
    noTCP->ConnectionTCP = nullptr;
    RPC noUDP = Fake(false, true);
    noUDP->ConnectionUDP = nullptr;
    struct Case {
        RPC connection;
        Node function;
        std::string error;
        std::string text;
    };
    // Each row breaks one condition only, so the text logged shows which check refused the call.
    // The two direction rows use a function that lacks the flag of the side sending it.
    const Case cases[] = {
        { listening, m_both, "", "Network function requiring connection could not be sent: Networking.TestBoth" },
        { Fake(true, true), m_clientOnly, "",
            "Network function is not intended to be sent by the server: Networking.TestClientOnly" },
        { Fake(false, true), m_serverOnly, "",
            "Network function is not intended to be sent by a client: Networking.TestServerOnly" },
        { noTCP, m_reliable, "",
            "Guaranteed network function requiring TCP could not be sent: Networking.TestReliable" },
        { noUDP, m_both, "", "Non-guaranteed network function requiring UDP could not be sent: Networking.TestBoth" },
        { Fake(false, true), plain, "", "Function is not a network function: Networking.NotNetworked" },
        { Fake(false, true), nullptr, "", "Function is not a network function: null" },
        { Fake(false, true), m_both, "broken", "Could not send 'Networking.TestBoth' due to stream error: broken" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Root::StreamMemory arguments = IntArgument(1);
        arguments.Set_Error(c.error);
        // A refused call must leave the clock alone, or a connection that only fails to send would
        // never reach its keep-alive.
        c.connection->TimeLastSent = 3.0f;
        QEN::LogCapture log;
        EXPECT_FALSE(c.connection->Func_SendRPC(c.function, arguments, Root::StreamMemory()));
        EXPECT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, c.text)) << log.Text();
        EXPECT_EQ(c.connection->TimeLastSent, 3.0f);
        // Some rows have a channel missing, so only those that exist are checked for bytes left
        // behind by a refused call.
        for (const auto& channel : { c.connection->ConnectionTCP, c.connection->ConnectionUDP })
            if (channel)
                EXPECT_EQ(channel->BufferSend.Get_Size(), 0);
    }
}

// A frame its channel refuses at the send buffer's limit is no sent call: false, and the keep-alive clock goes on.
TEST_F(ConnectionRPCMessages, ACallTheChannelRefusesAtItsLimitIsNotSent)
{
    RPC full = Fake(false, true);
    // The filler leaves nine bytes of room at most. The frame of the call below needs 19, made of
    // 9 for the header, 2 for the id, 4 for the length and 4 for the argument, so it can't fit.
    full->ConnectionTCP->Func_SendString(String(size_t(ConnectionRaw::kMaxBufferedBytes) - 9, 'x'), {});
    full->TimeLastSent = 3.0f;
    Root::StreamMemory arguments = IntArgument(1);
    QEN::LogCapture log;
    EXPECT_FALSE(full->Func_SendRPC(m_reliable, arguments, Root::StreamMemory()));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Send buffer limit reached on :0.")) << log.Text();
    EXPECT_EQ(full->TimeLastSent, 3.0f);
    // The one chunk is the filler: the refused frame left no part of itself behind.
    EXPECT_EQ(full->ConnectionTCP->BufferSendChunks.size(), 1u);
}

// Hosting on port 0 takes the port the system chose: Port tells it, the UDP socket is bound to the same one, and a
// client reaches both.
TEST_F(ConnectionRPCMessages, HostingOnPortZeroTellsTheBoundPortAndSharesItWithUDP)
{
    m_server = ConnectionRPC::Func__New();
    ASSERT_TRUE(m_server->Func_Host("127.0.0.1", 0));
    const int32_t port = m_server->ConnectionTCP->Port;
    EXPECT_NE(port, 0);
    EXPECT_EQ(m_server->ConnectionUDP->Port, port);
    // Asks the system for the address of each socket, so the Port fields are checked against what
    // is really bound and not just against each other.
    for (const auto& channel : { m_server->ConnectionTCP, m_server->ConnectionUDP }) {
        Platform::SocketAddress bound {};
        ASSERT_TRUE(Platform::LocalAddress(channel->GetSocket(), bound));
        EXPECT_EQ(int32_t(bound.port), port);
    }
    m_client = ConnectionRPC::Func__New();
    ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", port));
    ASSERT_TRUE(TickAllUntil([&] { return m_client->CanUDP && m_server->Clients.size() == 1 && Object()->CanUDP; }));

    // Hosts while the first server still holds its port, so the system has to choose a different
    // one. TLS hosting takes its port by the same path of asking for 0.
    RPC secure = ConnectionRPC::Func__New();
    ASSERT_TRUE(secure->Func_Host("127.0.0.1", 0, Cert("localhost.pem"), Cert("localhost.key")));
    EXPECT_NE(secure->ConnectionTCP->Port, 0);
    EXPECT_NE(secure->ConnectionTCP->Port, port);
    secure->Func_Close();
}

TEST_F(ConnectionRPCMessages, OrderedSequencesCountPerConnectionAndPerFunction)
{
    // A second ordered function on the same connection, to tell a count per function from a count
    // per connection.
    Node second = AddFunction("TestOrderedToo", S | C | O);
    RPC a = Fake(false, true);
    RPC b = Fake(false, true);
    Root::StreamMemory arguments;
    for (const RPC& connection : { a, a, b, a })
        connection->Func_SendRPC(m_ordered, arguments, Root::StreamMemory());
    a->Func_SendRPC(second, arguments, Root::StreamMemory());
    auto sequences = [](const RPC& connection) {
        std::vector<int32_t> numbers;
        for (const auto& frame : Frames(*connection->ConnectionUDP)) {
            int32_t number = 0;
            // The sequence stands behind the two bytes of the function id.
            std::memcpy(&number, frame.second.data() + 2, 4);
            numbers.push_back(number);
        }
        return numbers;
    };
    // Connection a sent m_ordered three times, and its last frame is the other function starting
    // again at 1. The call on b in between moved neither count.
    EXPECT_EQ(sequences(a), (std::vector<int32_t> { 1, 2, 3, 1 }));
    EXPECT_EQ(sequences(b), (std::vector<int32_t> { 1 }));
}

TEST_F(ConnectionRPCMessages, ARedundantCallSuppressesTheQueuedOneWithTheSameMetadata)
{
    RPC connection = Fake(false, true);
    Root::StreamMemory arguments = IntArgument(1);
    const Root::StreamMemory first(std::string("position"));
    const Root::StreamMemory other(std::string("colour"));
    // An empty queue compares nothing, so empty metadata is fine there.
    ASSERT_TRUE(connection->Func_SendRPC(m_redundant, arguments, Root::StreamMemory()));
    // Chunk list and buffer describe the same queue, so both are emptied together and the next
    // call meets a queue with nothing to compare.
    connection->ConnectionUDP->BufferSendChunks.clear();
    connection->ConnectionUDP->BufferSend.Func_Clear();
    ASSERT_TRUE(connection->Func_SendRPC(m_redundant, arguments, first));
    ASSERT_TRUE(connection->Func_SendRPC(m_redundant, arguments, other));
    // A reference to the list itself, not to one of its elements, so it stays valid while the
    // calls below add chunks.
    auto& chunks = connection->ConnectionUDP->BufferSendChunks;
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_FALSE(chunks[0].Suppress);
    // Only the metadata decides, as the arguments are the same in every call here. The older chunk
    // marked "colour" is suppressed, the one marked "position" stays, and a suppressed chunk
    // remains in the list, so there are three.
    ASSERT_TRUE(connection->Func_SendRPC(m_redundant, arguments, other));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_FALSE(chunks[0].Suppress);
    EXPECT_TRUE(chunks[1].Suppress);
    EXPECT_FALSE(chunks[2].Suppress);
    // A plain call never suppresses.
    ASSERT_TRUE(connection->Func_SendRPC(m_both, arguments, other));
    EXPECT_FALSE(chunks[2].Suppress);
    // With chunks queued, a redundant call needs its metadata.
    QEN::LogCapture log;
    EXPECT_FALSE(connection->Func_SendRPC(m_redundant, arguments, Root::StreamMemory()));
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Error, "Redundant network function sent without metadata: Networking.TestRedundant"))
        << log.Text();
    // Three redundant calls and one plain one; the refused call added none.
    EXPECT_EQ(chunks.size(), 4u);
}

// ---- Two connections in this process -----------------------------------------------------------

TEST_F(ConnectionRPCMessages, TheHandshakeMakesUDPUsableAndCallsReachTheOtherSide)
{
    Pair();
    RPC object = Object();
    // The object a server makes for a client is both hosting and connected. The listening
    // connection is hosting only, which is checked further down.
    EXPECT_TRUE(object->Hosting && object->Connected);
    EXPECT_EQ(object->Owner.lock(), m_server);
    EXPECT_EQ(object->ConnectionTCP->Owner.lock(), object);
    ASSERT_TRUE(object->ConnectionUDP);
    // The object's UDP channel sends through the listening UDP connection, so one server socket
    // serves the clients.
    EXPECT_EQ(object->ConnectionUDP->RelaySend, m_server->ConnectionUDP);
    EXPECT_FALSE(m_server->Connected);
    EXPECT_EQ(m_client->Get_AddressIP(), "127.0.0.1");
    EXPECT_GT(m_client->Get_TotalBytesSent(), 0);
    EXPECT_GT(object->Get_TotalBytesReceived(), 0);
    // Over UDP now, both ways; the function finds its sender in ReceivedMessageConnection.
    Root::StreamMemory seven = IntArgument(7);
    Root::StreamMemory eight = IntArgument(8);
    ASSERT_TRUE(m_client->Func_SendRPC(m_both, seven, Root::StreamMemory()));
    ASSERT_TRUE(object->Func_SendRPC(m_both, eight, Root::StreamMemory()));
    // Nothing ticks between the send and this check, so the frame must still be in the buffer.
    // That it lies in the UDP one shows the channel chosen.
    EXPECT_EQ(Frames(*m_client->ConnectionUDP).size(), 1u);
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 2; }));
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.function, "TestBoth");
        // The argument tells who sent: 7 came from the client and must show the server's object, 8
        // came from the object and must show the client. The order of arrival isn't fixed, so the
        // loop doesn't rely on it.
        EXPECT_EQ(call.connection, call.argument == 7 ? object.Ptr() : m_client.Ptr());
    }
    EXPECT_FALSE(ConnectionRPC::Get_ReceivedMessageConnection());
    EXPECT_FALSE(ConnectionRPC::Get_ReceivedMessageFunction());
}

TEST_F(ConnectionRPCMessages, AReplyADispatchedCallSendsLeavesBeforeItsFrameEnds)
{
    struct Case {
        const char* name;
        int32_t flags;
        bool overUDP;
    };
    const Case cases[] = {
        { "unguaranteed, over UDP", S | C, true },
        { "ordered and guaranteed, over TCP", S | C | O | G, false },
    };
    Pair();
    RPC object = Object();
    ASSERT_TRUE(object);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        g_calls.clear();
        // The answer uses a function of the same kind as the echo, so call and answer take the
        // same channel.
        g_reply = item.overUDP ? m_both : m_reliable;
        // Each case needs a node of its own, since a node can be registered only once.
        Node echo = AddFunction(std::string("TestEcho") + (item.overUDP ? "UDP" : "TCP"), item.flags);
        echo->ScripterCaller = &EchoCall;
        Root::StreamMemory five = IntArgument(5);
        ASSERT_TRUE(m_client->Func_SendRPC(echo, five, Root::StreamMemory()));
        // The server side ticks what receives and dispatches the call, never the channel the reply goes out on
        // (over UDP the host's socket receives for the relay that answers).
        ConnectionRaw& channel = item.overUDP ? *object->ConnectionUDP : *object->ConnectionTCP;
        ConnectionRaw& receiver = item.overUDP ? *m_server->ConnectionUDP : *object->ConnectionTCP;
        // Compared after the loop: the count grows when bytes reach the socket, not when they are
        // queued.
        const int64_t sentBefore = channel.TotalBytesSent;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // TickAll can't be used here, because it would tick the answering channel and hide whether
        // the dispatch itself sent the answer. The loop ends with the pass in which the call was
        // recorded.
        while (g_calls.empty() && std::chrono::steady_clock::now() < end) {
            m_client->ConnectionUDP->Func_Tick();
            m_client->ConnectionTCP->Func_Tick();
            receiver.Func_Tick();
            m_server->Func_Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].argument, 5);
        EXPECT_GT(channel.TotalBytesSent, sentBefore);
        // An empty buffer and chunk list mean the whole answer went out, not only a first part of
        // it.
        EXPECT_EQ(channel.BufferSend.Get_Size(), 0);
        EXPECT_TRUE(channel.BufferSendChunks.empty());
        // Only the client ticks from here: the reply is on its way already.
        ASSERT_TRUE(TickUntil(
            [&] {
                m_client->Func_Tick();
                return g_calls.size() == 2;
            },
            { m_client->ConnectionUDP.Ptr(), m_client->ConnectionTCP.Ptr() }));
        EXPECT_EQ(g_calls[1].function, g_reply->Name);
        EXPECT_EQ(g_calls[1].connection, m_client.Ptr());
        EXPECT_EQ(g_calls[1].argument, 6);
    }
    // The global is an owning handle, so it is let go here; otherwise it would keep the test's
    // node alive beyond the fixture.
    g_reply = nullptr;
}

TEST_F(ConnectionRPCMessages, TheFrameWaitWakesOnTheChannelsAndSkipsTheSleepForAWholeMessage)
{
    Pair();
    RPC object = Object();
    ASSERT_TRUE(object);
    // The list is emptied first, so each call shows only what the wait asks for now. The result is
    // true when a whole message is already waiting and the frame must not sleep.
    auto collect = [](std::vector<Platform::SocketWait>& sockets) {
        sockets.clear();
        return Networking::CollectWakeSockets(sockets);
    };
    // What the wait asks of the socket: asked apart in the list, or watched by the readiness set the list holds.
    auto find = [](const std::vector<Platform::SocketWait>& sockets, int socket) {
        std::optional<Platform::SocketWait> found;
        for (const Platform::SocketWait& wait : sockets)
            if (wait.socket == socket)
                found = wait;
        const int set = Networking::ConnectionRaw::ReadinessSet();
        // The readiness set has a descriptor of its own. What a channel has registered in it
        // counts only if that descriptor is in the list too, for otherwise the wait would never
        // hear of it.
        const bool setWaited = std::any_of(
            sockets.begin(), sockets.end(), [&](const Platform::SocketWait& wait) { return wait.socket == set; });
        for (Networking::ConnectionRaw* raw : Networking::ConnectionRaw::Live())
            if (setWaited && raw->Watched().socket == socket)
                found = raw->Watched();
        return found;
    };
    std::vector<Platform::SocketWait> sockets;
    // The handshake's messages have all been acted on, so there is nothing to skip the sleep for.
    EXPECT_FALSE(collect(sockets));
    // Every channel is read when it gets ready; nothing waits to go out; the server asks for clients in every
    // frame, so one arriving ends the sleep too.
    for (int socket : { m_client->ConnectionTCP->GetSocket(), m_client->ConnectionUDP->GetSocket(),
             object->ConnectionTCP->GetSocket(), m_server->ConnectionUDP->GetSocket() }) {
        const std::optional<Platform::SocketWait> wait = find(sockets, socket);
        ASSERT_TRUE(wait) << socket;
        EXPECT_TRUE(wait->read);
        EXPECT_FALSE(wait->write);
    }
    ASSERT_TRUE(find(sockets, m_server->ConnectionTCP->GetSocket()));
    EXPECT_TRUE(find(sockets, m_server->ConnectionTCP->GetSocket())->read);
    // A call queued on the client's UDP channel wakes the tick once its socket takes it.
    Root::StreamMemory one = IntArgument(1);
    ASSERT_TRUE(m_client->Func_SendRPC(m_both, one, Root::StreamMemory()));
    EXPECT_FALSE(collect(sockets));
    ASSERT_TRUE(find(sockets, m_client->ConnectionUDP->GetSocket()));
    // While a call is queued the wait also asks whether the socket can be written to. Without that
    // the frame could sleep on with bytes ready to go.
    EXPECT_TRUE(find(sockets, m_client->ConnectionUDP->GetSocket())->write);
    // A whole message in a connected object's channel is work for this frame; a part of one is not, nor a message
    // for a connection whose tick has never run (its engine not started) or that is not connected.
    const std::string frame = Frame(5, Le16(Id(m_both)) + Le32(4) + Le32(9));
    RPC fake = Fake(false, false);
    fake->ConnectionTCP->BufferReceive.WriteRawData(frame.data(), int64_t(frame.size()));
    EXPECT_FALSE(collect(sockets));
    Root::StreamMemory& received = m_client->ConnectionUDP->BufferReceive;
    // Ten of the frame's 19 bytes: the header and one byte of the payload. The length can be read
    // from the header, but the message isn't whole yet.
    received.WriteRawData(frame.data(), 10);
    EXPECT_FALSE(collect(sockets));
    received.WriteRawData(frame.data() + 10, int64_t(frame.size()) - 10);
    EXPECT_TRUE(collect(sockets));
    // The whole message is still in the buffer; only the state changes, so the answer depends on
    // both.
    m_client->Connected = false;
    EXPECT_FALSE(collect(sockets));
    m_client->Connected = true;
    // Taken by the client's next tick: the wait has nothing to skip for any more.
    TickAll();
    EXPECT_FALSE(collect(sockets));
    EXPECT_TRUE(std::any_of(g_calls.begin(), g_calls.end(),
        [&](const Call& call) { return call.connection == m_client.Ptr() && call.argument == 9; }));
}

// The wait polls before it sleeps only after bytes went out: a queued call marks nothing until its socket takes it.
TEST_F(ConnectionRPCMessages, TheFrameWaitIsToldOnceWhenACallWentOut)
{
    Pair();
    // The handshake sent bytes of its own, so whatever it left is taken away first. Taking clears
    // the mark, which is why the second call gives false.
    Networking::TakeAnswerAwaited();
    EXPECT_FALSE(Networking::TakeAnswerAwaited());
    Root::StreamMemory one = IntArgument(1);
    ASSERT_TRUE(m_client->Func_SendRPC(m_both, one, Root::StreamMemory()));
    EXPECT_FALSE(Networking::TakeAnswerAwaited());
    // Only the channel is ticked. That is enough for the queued bytes to reach the socket and set
    // the mark.
    m_client->ConnectionUDP->Func_Tick();
    EXPECT_TRUE(Networking::TakeAnswerAwaited());
    EXPECT_FALSE(Networking::TakeAnswerAwaited());
}

TEST_F(ConnectionRPCMessages, TwoClientsOnOneAddressHaveTheirOwnChannelsAndCounters)
{
    Pair();
    RPC second = ConnectionRPC::Func__New();
    ASSERT_TRUE(second->Func_Connect("127.0.0.1", m_server->ConnectionTCP->Port));
    ASSERT_TRUE(TickAllUntil([&] { return second->CanUDP && Object(1) && Object(1)->CanUDP; }));
    // Both clients have the same address, so their UDP ports are what the server can tell them
    // apart by.
    EXPECT_NE(Object(0)->ConnectionUDP->Port, Object(1)->ConnectionUDP->Port);
    Root::StreamMemory arguments = IntArgument(1);
    for (const RPC& client : { m_client, m_client, second }) {
        // The argument names the sender: 1 for the first client and 2 for the second.
        Root::StreamMemory argument = IntArgument(client == second ? 2 : 1);
        ASSERT_TRUE(client->Func_SendRPC(m_ordered, argument, Root::StreamMemory()));
    }
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 3; }));
    for (const Call& call : g_calls)
        EXPECT_EQ(call.connection, call.argument == 1 ? Object(0).Ptr() : Object(1).Ptr());
    // Two ordered calls came from the first client and one from the second. With a shared count,
    // the second client's number 1 could be taken for an old one and dropped.
    EXPECT_EQ(Object(0)->ReceivedSequences[m_ordered.Ptr()], 2);
    EXPECT_EQ(Object(1)->ReceivedSequences[m_ordered.Ptr()], 1);
}

TEST_F(ConnectionRPCMessages, KeepAliveAfterFifteenSecondsWithoutASend)
{
    Pair();
    // The entry waited for below is a Debug one about a received call, so verbose networking logs
    // are switched on.
    Root::gSystemLogOptions.LogNetworkingVerbose = true;
    Root::SystemInfo::TickInterval = 5.0;
    m_client->TimeLastSent = 0.0f;
    const int64_t before = m_client->Get_TotalBytesSent();
    // Three ticks of five seconds bring the clock to 5, 10 and 15. At exactly 15 nothing has gone
    // out yet; the fourth tick sends the keep-alive and sets the clock to 0.
    for (int tick = 0; tick < 3; ++tick)
        m_client->Func_Tick();
    EXPECT_EQ(m_client->TimeLastSent, 15.0f);
    EXPECT_EQ(m_client->Get_TotalBytesSent(), before);
    m_client->Func_Tick();
    EXPECT_EQ(m_client->TimeLastSent, 0.0f);
    EXPECT_GT(m_client->Get_TotalBytesSent(), before);
    // The other side runs it; a failed send keeps the clock counting, a successful one resets it.
    Root::SystemInfo::TickInterval = 0.0;
    QEN::LogCapture log;
    ASSERT_TRUE(TickAllUntil(
        [&] { return log.Contains(Enum_LogLevel::E_Debug, "Received: Networking.ConnectionRPC.NetNoOp[0]"); }));
    m_client->TimeLastSent = 9.0f;
    Root::StreamMemory arguments;
    // A client may not send a function meant for the server only, which is an easy way to a
    // refused send.
    EXPECT_FALSE(m_client->Func_SendRPC(m_serverOnly, arguments, Root::StreamMemory()));
    EXPECT_EQ(m_client->TimeLastSent, 9.0f);
    EXPECT_TRUE(ConnectionRPC::Func__Send_NetNoOp(m_client));
    EXPECT_EQ(m_client->TimeLastSent, 0.0f);
    EXPECT_FALSE(ConnectionRPC::Func__Send_NetNoOp(nullptr));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "No connection to send 'Func__Send_NetNoOp'."
        " (_Send_NetNoOp: its first argument, the Networking.ConnectionRPC to send on, is null)"));
}

TEST_F(ConnectionRPCMessages, ClosingAClientObjectLeavesTheListAndTheClientNotices)
{
    Pair();
    RPC object = Object();
    // The local handle keeps the object alive after it has left the list, so its state can still
    // be looked at.
    object->Func_Close();
    EXPECT_TRUE(m_server->Clients.empty());
    EXPECT_FALSE(object->Owner.lock());
    EXPECT_FALSE(object->Hosting || object->Connected);
    // The two channels are treated differently: closing lets go of the TCP one, while the UDP one
    // and CanUDP stay as they were.
    EXPECT_FALSE(object->ConnectionTCP);
    ASSERT_TRUE(object->ConnectionUDP);
    EXPECT_TRUE(object->CanUDP);
    // Its relay left the listening UDP connection's routing.
    EXPECT_TRUE(m_server->ConnectionUDP->RelayReceive.empty());
    // The client isn't told by a call. It sees its TCP channel end in a later tick and then drops
    // that channel too.
    ASSERT_TRUE(TickAllUntil([&] { return !m_client->Connected; }));
    EXPECT_FALSE(m_client->ConnectionTCP);
    // An object without channels and owner only resets and leaves both roles.
    RPC idle = ConnectionRPC::Func__New();
    idle->Hosting = idle->Connected = true;
    // Domain points at the object itself, and closing has to empty it along with the two roles.
    idle->Domain = idle;
    idle->Func_Close();
    EXPECT_FALSE(idle->Hosting || idle->Connected || idle->Domain);
}

TEST_F(ConnectionRPCMessages, ClosingTheListeningConnectionKeepsItsClientsTicking)
{
    Pair();
    m_server->Func_Close();
    ASSERT_EQ(m_server->Clients.size(), 1u);
    RPC object = Object();
    EXPECT_TRUE(object->Connected);
    Root::StreamMemory arguments = IntArgument(5);
    // A guaranteed call is chosen because it travels over the object's own TCP channel and needs
    // nothing of the listening connection, which is closed.
    ASSERT_TRUE(m_client->Func_SendRPC(m_reliable, arguments, Root::StreamMemory()));
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 1; }));
    EXPECT_EQ(g_calls[0].connection, object.Ptr());
    // The closed listening connection still keeps its list: a client that leaves is taken out of
    // it as before.
    m_client->Func_Close();
    ASSERT_TRUE(TickAllUntil([&] { return m_server->Clients.empty(); }));
}

TEST_F(ConnectionRPCMessages, OverTlsCallsTakeTheTlsChannelAndUDPStaysUnused)
{
    Pair(true);
    RPC object = Object();
    EXPECT_FALSE(m_server->ConnectionUDP);
    EXPECT_FALSE(m_client->ConnectionUDP);
    Root::StreamMemory arguments = IntArgument(3);
    ASSERT_TRUE(m_client->Func_SendRPC(m_both, arguments, Root::StreamMemory()));
    // Ordered without a guarantee would take UDP after a plain handshake. Here CanUDP never
    // becomes true, so it goes over the TLS channel like the rest.
    ASSERT_TRUE(object->Func_SendRPC(m_ordered, arguments, Root::StreamMemory()));
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 2; }));
    EXPECT_FALSE(m_client->CanUDP || object->CanUDP);
    EXPECT_FALSE(object->ConnectionUDP);
}

TEST_F(ConnectionRPCMessages, ATlsHandshakeFailureIsToldWithTheConnectionItBelongsTo)
{
    m_server = ConnectionRPC::Func__New();
    const int port = HostRpc(*m_server, Cert("localhost.pem"), Cert("localhost.key"));
    ASSERT_NE(port, 0);
    // A client without TLS: its first frame is no TLS record, and the server's side of the handshake fails.
    m_client = ConnectionRPC::Func__New();
    ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", port));
    ConnectionAtLog log;
    RPC object;
    ASSERT_TRUE(TickAllUntil([&] {
        // Kept at first sight, because the failed handshake may take the object out of the list
        // before its log entry is looked for.
        if (!object && !m_server->Clients.empty())
            object = Object();
        // The last test for object is needed: an entry logged with no connection holds null, which
        // would equal an object not yet found.
        for (const auto& entry : log.entries)
            if (entry.first.find("TLS handshake") != std::string::npos && entry.second == object.Ptr() && object)
                return true;
        return false;
    })) <<
        [&] {
            std::string text;
            for (const auto& entry : log.entries)
                text += entry.first + (entry.second ? " (with connection)\n" : "\n");
            return text;
        }();
    EXPECT_FALSE(ConnectionRPC::Get_ReceivedMessageConnection());
}

// ---- Python peers written from the wire format ----------------------------------------------------

TEST_F(ConnectionRPCMessages, APythonServerCompletesTheHandshakeAndReceivesOurCalls)
{
    // Declared before the peer and so destroyed after it: the folder still exists for as long as
    // the peer object does.
    Report report;
    PythonPeer peer({ "server", report.Path() }, RpcPeerScript());
    ASSERT_GT(peer.Port(), 0);
    m_client = ConnectionRPC::Func__New();
    ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", peer.Port()));
    // Waits for both ends. CanUDP alone says nothing about how far the peer's report has got, and
    // the calls below are expected to go over UDP.
    ASSERT_TRUE(TickAllUntil([&] { return m_client->CanUDP && report.Has("handshake"); })) << report.Text();
    Root::StreamMemory arguments = IntArgument(7);
    ASSERT_TRUE(m_client->Func_SendRPC(m_both, arguments, Root::StreamMemory()));
    ASSERT_TRUE(m_client->Func_SendRPC(m_ordered, arguments, Root::StreamMemory()));
    ASSERT_TRUE(m_client->Func_SendRPC(m_reliable, arguments, Root::StreamMemory()));
    // The common end of all three bodies: the argument length 4, then the argument 7. Only the
    // ordered call over UDP has a sequence number in front of it.
    const std::string seven = Le32(4) + Le32(7);
    const std::string lines[] = {
        "recv udp 5 " + Hex(Le16(Id(m_both)) + seven),
        "recv udp 6 " + Hex(Le16(Id(m_ordered)) + Le32(1) + seven),
        "recv tcp 5 " + Hex(Le16(Id(m_reliable)) + seven),
    };
    ASSERT_TRUE(TickAllUntil([&] {
        for (const std::string& line : lines)
            if (!report.Has(line))
                return false;
        return true;
    })) << report.Text();
    // The first message over TCP was the client's UDP port.
    const std::string text = report.Text();
    // A search for the text at position 0 only, which makes it a test for how the report begins.
    EXPECT_EQ(text.rfind("recv tcp 1 ", 0), 0u) << text;
    Platform::SocketAddress local;
    ASSERT_TRUE(Platform::LocalAddress(m_client->ConnectionUDP->GetSocket(), local));
    // "recv tcp 1 " is 11 characters long, and the eight hex digits behind it are the four bytes
    // of the port. The port must be the one the client's UDP socket is really bound to.
    EXPECT_EQ(text.substr(11, 8), Hex(Le32(local.port))) << text;
}

TEST_F(ConnectionRPCMessages, APythonServerSendsWhatAClientMustRefuse)
{
    Report report;
    PythonPeer peer(
        { "server", report.Path(), "tcp-call:" + std::to_string(Id(m_clientOnly)) + ":", "tcp:1:" + Hex(Le32(4000)),
            "tcp-call:" + std::to_string(Id(m_serverOnly)) + ":" + Hex(Le32(9)) },
        RpcPeerScript());
    m_client = ConnectionRPC::Func__New();
    QEN::LogCapture log;
    ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", peer.Port()));
    // The last step is a call the client accepts. TCP keeps the order, so once it has run, both
    // messages before it have been acted on. Had the first one run, it would be the first record
    // here.
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 1; })) << report.Text();
    EXPECT_EQ(g_calls[0].function, "TestServerOnly");
    EXPECT_EQ(g_calls[0].argument, 9);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Network function is not intended to be received by the server."))
        << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Received client UDP message as a client.")) << log.Text();
}

TEST_F(ConnectionRPCMessages, APythonClientIsCheckedMessageByMessage)
{
    m_server = ConnectionRPC::Func__New();
    const int port = HostRpc(*m_server);
    ASSERT_NE(port, 0);
    // A node that is gone by the time its call arrives.
    Node removed = AddFunction("TestRemoved", S | C);
    // Read while the node still exists, since the peer has to send the id of a function that is
    // gone.
    const uint16_t removedId = Id(removed);
    // AddFunction put the node last, so this removes it from the module. With the local handle
    // dropped as well nothing owns it, and the table's weak handle for that id leads nowhere.
    m_module->Children.pop_back();
    removed = nullptr;
    Node scriptless = AddFunction("TestScriptless", S | C, false);
    auto call = [](const std::string& channel, int id, const std::string& arguments = "") {
        return channel + "-call:" + std::to_string(id) + ":" + Hex(arguments);
    };
    // The sequence is sent as the argument too, so the recorded arguments show which of the
    // numbers were let through.
    auto counter = [&](int sequence) {
        return "udp-counter:" + std::to_string(Id(m_ordered)) + ":" + std::to_string(sequence) + ":"
            + Hex(Le32(sequence));
    };
    Report report;
    // Ids 0, 32768 and 4000 and the removed node are the four invalid functions counted below. The
    // ordered numbers 1, 3, 2, 3 let only 1 and 3 run: 2 is older than the last one and the second
    // 3 is equal to it. With the final call over UDP that makes three calls.
    PythonPeer peer(
        { "client", std::to_string(port), report.Path(), call("tcp", 0), call("tcp", 32768), call("tcp", 4000),
            call("tcp", removedId), call("tcp", Id(m_serverOnly)), call("tcp", Id(scriptless)), counter(1), counter(3),
            counter(2), counter(3), "tcp:9:", "tcp:1:" + Hex(Le32(5555)), call("udp", Id(m_both), Le32(42)) },
        RpcPeerScript());
    QEN::LogCapture log;
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 3; }, 10)) << report.Text() << log.Text();
    EXPECT_TRUE(report.Has("handshake"));
    RPC object = Object();
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->CanUDP);
    EXPECT_EQ(g_calls[0].argument, 1);
    EXPECT_EQ(g_calls[1].argument, 3);
    EXPECT_EQ(g_calls[2].function, "TestBoth");
    EXPECT_EQ(g_calls[2].argument, 42);
    EXPECT_EQ(g_calls[2].connection, object.Ptr());
    // Counted by level and text together, so an entry with the right words at another level
    // doesn't match. Level 5 is Error.
    std::map<std::string, int> counts;
    for (const QEN::LogRecord& entry : log.Entries())
        ++counts[std::to_string(int(entry.level)) + " " + entry.message];
    EXPECT_EQ(counts["5 Received invalid network function."], 4) << log.Text();
    EXPECT_EQ(counts["5 Network function is not intended to be received by a client."], 1) << log.Text();
    EXPECT_EQ(counts["5 Received network function that has no script."], 1) << log.Text();
    EXPECT_EQ(counts["5 Unknown RPC message received: 9."], 1) << log.Text();
    EXPECT_EQ(counts["4 Received client UDP message multiple times."], 1) << log.Text();
    // The refused 2 and the repeated 3 left the highest number as it was.
    EXPECT_EQ(object->ReceivedSequences[m_ordered.Ptr()], 3);
}

TEST_F(ConnectionRPCMessages, MalformedMessagesAreDroppedAndTheConnectionGoesOn)
{
    m_server = ConnectionRPC::Func__New();
    const int port = HostRpc(*m_server);
    ASSERT_NE(port, 0);
    const std::string id = Le16(Id(m_reliable));
    const std::string payloads[] = {
        "", // no function id
        std::string("\x05", 1), // half a function id
        id + std::string("\x04\x00", 2), // half a length
        id + Le32(8) + Le32(1), // arguments shorter than their length
        id + Le32(-1), // a negative length
    };
    std::vector<std::string> steps = { "--no-handshake" };
    for (const std::string& payload : payloads)
        steps.push_back("tcp:5:" + Hex(payload));
    // An ordered message that ends in the middle of its sequence number.
    steps.push_back("tcp:6:" + Hex(Le16(Id(m_ordered)) + std::string("\x01\x00", 2)));
    // A UDP port has to lie between 1 and 65535, so these are the values just outside on both
    // sides and a negative one.
    for (int32_t bad : { 0, 65536, -1 })
        steps.push_back("tcp:1:" + Hex(Le32(bad)));
    // Two bytes, where a port message has four.
    steps.push_back("tcp:1:" + Hex(std::string("\x01\x02", 2)));
    // The only good message, and the last. When it runs, the ones before it have been dropped and
    // the connection still works.
    steps.push_back("tcp-call:" + std::to_string(Id(m_reliable)) + ":" + Hex(Le32(11)));
    Report report;
    // The peer's mode, port and report path come before the steps, so they are put in front once
    // the list is complete.
    steps.insert(steps.begin(), { "client", std::to_string(port), report.Path() });
    PythonPeer peer(steps, RpcPeerScript());
    QEN::LogCapture log;
    ASSERT_TRUE(TickAllUntil([&] { return g_calls.size() == 1; })) << log.Text();
    EXPECT_EQ(g_calls[0].argument, 11);
    int malformed = 0;
    for (const QEN::LogRecord& entry : log.Entries())
        malformed
            += entry.level == Enum_LogLevel::E_Error && entry.message == "Received malformed RPC message." ? 1 : 0;
    // Five broken calls, one broken ordered call, three ports out of range and one port cut short
    // make ten.
    EXPECT_EQ(malformed, 10) << log.Text();
    EXPECT_FALSE(Object()->ConnectionUDP);
}

TEST_F(ConnectionRPCMessages, ClientUDPWithoutAHostingUDPConnectionIsDropped)
{
    Pair(true);
    QEN::LogCapture log;
    RPC object = Object();
    Root::StreamMemory port = IntArgument(4000);
    // Sent straight through the channel, because a client on TLS has no UDP socket and doesn't
    // announce a port by itself.
    m_client->ConnectionTCP->Func_SendMessage(1, port, Root::StreamMemory());
    ASSERT_TRUE(TickAllUntil([&] {
        return log.Contains(Enum_LogLevel::E_Warning, "Received client UDP message without a hosting UDP connection.");
    })) << log.Text();
    EXPECT_FALSE(object->ConnectionUDP);
}

TEST_F(ConnectionRPCMessages, APeerVanishingMidFrameClosesItsClientObject)
{
    m_server = ConnectionRPC::Func__New();
    const int port = HostRpc(*m_server);
    ASSERT_NE(port, 0);
    Report report;
    // The whole frame has 19 bytes. Twelve of them are the header, the function id and one byte of
    // the argument length, so the server knows that more should come.
    const std::string partial = Frame(5, Le16(Id(m_both)) + Le32(4) + Le32(1)).substr(0, 12);
    // The pause before closing leaves the server's ticks time to show the object in its list; it
    // could otherwise come and go within one pass and never be seen by the condition below.
    PythonPeer peer({ "client", std::to_string(port), report.Path(), "--no-handshake", "tcp-bytes:" + Hex(partial),
                        "sleep:0.3", "close" },
        RpcPeerScript());
    RPC object;
    ASSERT_TRUE(TickAllUntil([&] {
        // The handle is taken while the object is still listed, since the wait ends only when the
        // list is empty again.
        if (!object && !m_server->Clients.empty())
            object = Object();
        return object && m_server->Clients.empty();
    }));
    EXPECT_FALSE(object->Connected);
    EXPECT_TRUE(g_calls.empty());
}

// A message is done with once it was acted on: its bytes leave the channel at once, whether its call ran, was refused
// or was no call at all, and the arguments a call gets are exactly those its length names.
TEST_F(ConnectionRPCMessages, AMessageGivesItsBytesBackOnceActedOn)
{
    // Static, so the caller below can reach it without a capture; a lambda with captures couldn't
    // be turned into a plain function pointer. It outlives the test, and so it is cleared before
    // use.
    static std::vector<std::string> arguments;
    arguments.clear();
    Node whole = AddFunction("TestWhole", S | C);
    whole->ScripterCaller = [](Root::Stream& parameters, void*, void*) {
        // An empty stream isn't asked for its bytes; an empty string is recorded for it instead.
        const int64_t size = parameters.Get_Size();
        arguments.emplace_back(
            size > 0 ? reinterpret_cast<const char*>(parameters.GetRawData(0, size)) : "", size_t(size));
    };
    // Twice the threshold, so the buffers have to grow beyond it and the capacity checks below can
    // only pass if the memory was given back.
    const std::string large(size_t(2 * ConnectionRaw::kCompactThreshold), 'a');
    const std::string call = Le16(Id(whole)) + Le32(int32_t(large.size())) + large;
    const struct {
        const char* name;
        uint8_t message;
        std::string payload;
        const char* error;
        std::string received;
    } cases[] = {
        { "a call", 5, call, nullptr, large },
        { "a call with bytes behind its arguments", 5, Le16(Id(whole)) + Le32(3) + "abc" + large, nullptr, "abc" },
        { "an unknown function", 5, Le16(0x7FF0) + Le32(int32_t(large.size())) + large,
            "Received invalid network function.", "" },
        { "an unknown message", 9, large, "Unknown RPC message received: 9.", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arguments.clear();
        RPC connection = Fake(true, false);
        // Taken before the frame is written, as the count covers all connections of the process
        // and need not be zero here.
        const int64_t base = Networking::BufferedReceiveBytes();
        QEN::LogCapture log;
        const std::string frame = Frame(c.message, c.payload);
        connection->ConnectionTCP->BufferReceive.WriteRawData(frame.data(), int64_t(frame.size()));
        // Called directly and without a tick, so what is checked is the state right after the
        // message was acted on.
        connection->Func_ProcessConnection(connection, connection->ConnectionTCP);
        ConnectionRaw& raw = *connection->ConnectionTCP;
        EXPECT_EQ(raw.ReceivedMessageID, c.message);
        EXPECT_EQ(raw.ReceivedMessageData.Get_Size(), 0);
        // The size alone would be 0 even if the string kept its memory; the capacity shows that
        // the large block is gone.
        EXPECT_LE(raw.ReceivedMessageData.Get_Data().capacity(), size_t(ConnectionRaw::kCompactThreshold));
        EXPECT_LE(raw.BufferReceive.Get_Data().capacity(), size_t(ConnectionRaw::kCompactThreshold));
        EXPECT_EQ(Networking::BufferedReceiveBytes(), base);
        if (c.error) {
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, c.error)) << log.Text();
            EXPECT_TRUE(arguments.empty());
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
            ASSERT_EQ(arguments.size(), 1u);
            // Compared inside EXPECT_TRUE, so a failure prints only the size and not the whole
            // long text.
            EXPECT_TRUE(arguments[0] == c.received) << arguments[0].size();
        }
    }
}

// ---- The pending resource record ------------------------------------------------------------------

TEST(PendingResource, EqualityCopiesAndSerialization)
{
    using Networking::PendingResource;
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    PendingResource a;
    a.RFMemoryFiles = memory;
    a.CurrentVersion = 3;
    a.CurrentFile = 1;
    // Needs more than 32 bits, so an offset cut short on the way through a copy or the
    // serialization would show.
    a.CurrentOffset = int64_t(1) << 40;
    PendingResource same = a;
    EXPECT_TRUE(a == same);
    struct Change {
        const char* name;
        void (*apply)(PendingResource&);
    };
    // Each entry changes one field of a copy, so a field left out of the comparison fails under
    // its own name.
    const Change changes[] = {
        { "version", [](PendingResource& r) { r.CurrentVersion = 4; } },
        { "file", [](PendingResource& r) { r.CurrentFile = 2; } },
        { "offset", [](PendingResource& r) { r.CurrentOffset = 5; } },
        { "memory files", [](PendingResource& r) { r.RFMemoryFiles = QEN::WeakPtr<Root::RFMemoryFiles>(); } },
    };
    for (const Change& change : changes) {
        PendingResource changed = a;
        change.apply(changed);
        EXPECT_TRUE(changed != a) << change.name;
    }
    // Expired handles copy and compare as empty ones.
    memory = nullptr;
    PendingResource expired = a;
    PendingResource plain;
    plain.CurrentVersion = 3;
    plain.CurrentFile = 1;
    plain.CurrentOffset = int64_t(1) << 40;
    EXPECT_TRUE(a == plain);
    EXPECT_TRUE(expired == plain);
    // Copying an expired handle gives a truly empty one, without the block that the original still
    // refers to.
    EXPECT_EQ(expired.RFMemoryFiles.Block(), nullptr);
    // Only the three integers are stored.
    String data;
    QEN::SerialBinaryWrite writer(&data);
    a.Serialize(&writer);
    PendingResource back;
    back.RFTemporaryFiles = QEN::WeakPtr<Root::RFTemporaryFiles>();
    QEN::SerialBinaryRead reader(&data);
    back.Serialize(&reader);
    // The memory files handle isn't in the data, and the record read back still equals one that
    // never had a handle.
    EXPECT_TRUE(back == plain);
    EXPECT_EQ(back.CurrentOffset, int64_t(1) << 40);
}
