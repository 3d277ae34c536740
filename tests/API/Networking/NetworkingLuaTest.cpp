// The Networking members as scripts reach them: the generated Lua functions on the real registration, run through
// the Lua engine with the Root, GUI and Networking descriptions, and the editor's two network functions on a tree
// that holds them.
#include "API/GUI/GUIModule.h"
#include "API/GUI/WindowResource.h"
#include "API/Networking/ConnectionHTTP.h"
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/EditorNetworkFunctions.h"
#include "API/Networking/NetworkingModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"
#include "NetworkingTestSupport.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>

using Networking::ConnectionRaw;
using Networking::ConnectionRPC;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

// The editor's functions as a description that holds them would declare them.
const char* const kEditorDescription = R"(<namespace Name="EditorBase">
    <function Name="NetClientControlParentChanged" Flags="static" NetworkFlags="server,client">
        <arg Name="Window" Flags="pointer" Type="GUI.WindowResource"/>
        <arg Name="Control" Flags="pointer" Type="Root.Instance"/>
        <arg Name="Parent" Flags="pointer" Type="Root.Instance"/>
        <arg Name="Index" Type="int"/>
    </function>
    <function Name="NetClientWindowSizeChanged" Flags="static" NetworkFlags="server,client">
        <arg Name="Window" Flags="pointer" Type="GUI.WindowResource"/>
        <arg Name="Width" Type="float"/>
        <arg Name="Height" Type="float"/>
    </function>
</namespace>)";

// A script and the text it must end with. An error counts as a result too, so a chunk that must
// fail simply expects the error's text.
struct LuaCase {
    String chunk;
    String expected;
};

// The frames queued in a channel's send buffer: id and payload each.
std::vector<std::pair<int, std::string>> QueuedFrames(const ConnectionRaw& raw)
{
    std::vector<std::pair<int, std::string>> frames;
    const std::string& bytes = raw.BufferSend.Get_Data();
    // Starts at the send offset, so bytes the connection has already moved past are not read as
    // frames.
    size_t at = size_t(raw.BufferSendOffset);
    // A frame starts with nine bytes: a four-byte total, the id and four more bytes that are
    // skipped here. The total includes those nine, so a payload of 6 bytes has a total of 15.
    while (at + 9 <= bytes.size()) {
        int32_t total = 0;
        // Copied instead of read through a cast pointer, because a frame can begin at an unaligned
        // address.
        std::memcpy(&total, bytes.data() + at, 4);
        // A total below 9 would make the payload length wrap around, and one past the end would
        // read a frame that is not complete. Either stops the walk and leaves the frames found so
        // far.
        if (total < 9 || at + size_t(total) > bytes.size())
            break;
        // The cast to an unsigned byte keeps an id above 127 from turning negative.
        frames.emplace_back(uint8_t(bytes[at + 4]), bytes.substr(at + 9, size_t(total) - 9));
        at += size_t(total);
    }
    return frames;
}

// Lays out a value with its lowest byte first on any host: 8 becomes 08 00 00 00.
std::string Le32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// Gives the four bytes of the float's bit pattern, in the same order as the integers.
std::string Float32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Le32(bits);
}

} // namespace

// Builds the whole tree and the engine for each test but leaves the scripts unbound. A test or a
// derived fixture can therefore add nodes or registrations before it calls StartScripts.
class NetworkingLua : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        // Root is read first because the later descriptions name its types. The editor's
        // description comes last, since it also names a GUI type.
        m_root = QEN::gAPI->ReadPluginText(ReadFile(QENTest::SourceFolder() + "/API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(ReadFile(QENTest::SourceFolder() + "/API/GUI/GUI.xml"));
        QEN::gAPI->ReadPluginText(ReadFile(QENTest::SourceFolder() + "/API/Networking/Networking.xml"));
        QEN::gAPI->ReadPluginText(kEditorDescription);
        // Spawning adds the generated nodes, such as the "_Send_" forms, for everything read so
        // far. It has to follow the last description and come before the registrations that bind
        // those nodes.
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
        Networking::RegisterTypes();
        Networking::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        // The global does not own the engine, so TearDown must clear it before the engine is
        // destroyed.
        QEN::gEngine = m_engine.get();
    }
    void TearDown() override
    {
        // These are static members, so a value set by one script would reach the next test and
        // would hold its objects beyond the tree they belong to. They are emptied while the engine
        // and the tree still exist.
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        ConnectionRPC::Set_ReceivedMessageFunction(nullptr);
        // The two node handles are static as well. Tests that never register the editor's
        // functions clear them at no cost.
        EditorBase::NetClientControlParentChangedNode = nullptr;
        EditorBase::NetClientWindowSizeChangedNode = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        // The list is static too and would otherwise carry its entries into the next test.
        Networking::Connection::Connections.clear();
        // The fixture's own handle and the static base type let go of their nodes before the tree
        // itself is destroyed.
        m_root = nullptr;
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    // Binds the script engine to the tree as it stands (after any registration the test adds).
    void StartScripts()
    {
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        // Direct(uri, ...): the node's Lua caller on the values after the URI, without an object, as the engine
        // calls a member without an instance.
        lua_pushglobaltable(State());
        lua_pushstring(State(), "Direct");
        QENTest::PushEntry(State(), [](lua_State* state) -> int {
            const QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(luaL_checkstring(state, 1));
            // Both the look-up and the caller can be empty. Reporting that as a Lua error shows up
            // in the chunk's result, where calling an empty function would end the test run.
            if (!node || !node->LuaCaller)
                return luaL_error(state, "no caller");
            // Takes the URI off the stack, so that the caller counts nothing but the values meant
            // for it. Direct with just a URI arrives as 0 arguments.
            lua_remove(state, 1);
            return node->LuaCaller(state, nullptr);
        });
        // The key and the function lie above the table, hence index -3. The call removes those two
        // and the pop removes the table, which leaves the stack as it was found.
        lua_rawset(State(), -3);
        lua_pop(State(), 1);
    }

    // The cast is unchecked, so this slot of the engine has to hold the Lua scripter. The state
    // stays the engine's property and is gone after TearDown.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }

    // The chunk's result as Lua's tostring gives it, or the error text.
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }

    // Runs the cases in order in one Lua state. A static property set by one chunk is still set
    // for the next, which is why the chunks keep their own values in locals.
    void Expect(const std::vector<LuaCase>& cases)
    {
        for (const LuaCase& c : cases)
            EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    }

    // Sets a global of the state to a strong handle of the object.
    template <class T> void SetGlobal(const char* name, const QEN::StrongPtr<T>& object)
    {
        // Raw: the engine's global table reads and writes project variables.
        lua_pushglobaltable(State());
        lua_pushstring(State(), name);
        QEN::LuaPushStrongPtr<T>(State(), object);
        // The engine's state now holds a strong handle as well, so the object lives at least until
        // the global or the state goes, even when the test drops its own handle.
        lua_rawset(State(), -3);
        lua_pop(State(), 1);
    }

    QEN::StrongPtr<Root::APINode> m_root;
    std::unique_ptr<QEN::Engine> m_engine;
};

// ---- Count checks, defaults, forms -----------------------------------------------------------------------------

TEST_F(NetworkingLua, CountChecksRaiseTheirTextsBeforeAnythingRuns)
{
    // No test here adds registrations of its own, so the scripts can be bound to the tree straight
    // away.
    StartScripts();
    const String http = "local h = Networking.ConnectionHTTP() ";
    const String raw = "local r = Networking.ConnectionRaw() ";
    const String rpc = "local c = Networking.ConnectionRPC() ";
    // Pairs of a script and the end of its error text. Members without defaults name one exact
    // count, those with defaults a range: Connect has one argument without a default out of five,
    // hence "1 to 5". Network functions are counted in their "_Send_" form, connection included,
    // so NetResourceSize(c) has given 1 of 3. Methods called with a colon do not count their
    // instance.
    const std::vector<std::pair<String, String>> cases = {
        { http + "return h:SendRequest('GET', '/')",
            "Networking::ConnectionHTTP::SendRequest' expected 5 argument(s), but 2 was provided. "
            "(Networking.ConnectionHTTP.SendRequest(Method: String, Path: String, Headers: Root.MapStringVariant, "
            "Fields: Root.MapStringVariant, Body: Root.Stream))" },
        { http + "return h:Connect('a', 1, 1, '', '', 6)",
            "Networking::ConnectionHTTP::Connect' expected 1 to 5 arguments, but 6 was provided. "
            "(Networking.ConnectionHTTP.Connect(Address: String, Port: int = 0, Secure: bool = true, Certificate: "
            "String = \"\", Hostname: String = \"\"))" },
        { http + "return h:Connect()",
            "Networking::ConnectionHTTP::Connect' expected 1 to 5 arguments, but 0 was provided. "
            "(Networking.ConnectionHTTP.Connect(Address: String, Port: int = 0, Secure: bool = true, Certificate: "
            "String = \"\", Hostname: String = \"\"))" },
        { rpc + "return c:Host('a')",
            "Networking::ConnectionRPC::Host' expected 2 to 4 arguments, but 1 was provided. "
            "(Networking.ConnectionRPC.Host(Address: String, Port: int, Certificate: String = \"\", Key: String = "
            "\"\"))" },
        { rpc + "return c:Connect('a', 1, '', '', 5)",
            "Networking::ConnectionRPC::Connect' expected 2 to 4 arguments, but 5 was provided. "
            "(Networking.ConnectionRPC.Connect(Address: String, Port: int, Certificate: String = \"\", Hostname: "
            "String = \"\"))" },
        { raw + "return r:Connect('a', 1)",
            "Networking::ConnectionRaw::Connect' expected 3 to 5 arguments, but 2 was provided. "
            "(Networking.ConnectionRaw.Connect(Address: String, Port: int, Protocol: "
            "Networking.ConnectionRaw.ConnectionProtocol, Certificate: String = \"\", Hostname: String = \"\"))" },
        { raw + "return r:Host('a', 1, 0, '', '', 6)",
            "Networking::ConnectionRaw::Host' expected 3 to 5 arguments, but 6 was provided. "
            "(Networking.ConnectionRaw.Host(Address: String, Port: int, Protocol: "
            "Networking.ConnectionRaw.ConnectionProtocol, Certificate: String = \"\", Key: String = \"\"))" },
        { raw + "return r:ImportCertificate()",
            "Networking::ConnectionRaw::ImportCertificate' expected 1 argument(s), but 0 was provided. "
            "(Networking.ConnectionRaw.ImportCertificate(Certificate: String))" },
        { raw + "return r:ImportAddress('a')",
            "Networking::ConnectionRaw::ImportAddress' expected 2 argument(s), but 1 was provided. "
            "(Networking.ConnectionRaw.ImportAddress(Address: String, Port: int))" },
        { raw + "return r:SendMessage(1)",
            "Networking::ConnectionRaw::SendMessage' expected 3 argument(s), but 1 was provided. "
            "(Networking.ConnectionRaw.SendMessage(ID: int, Payload: Root.Stream, Metadata: Root.StreamMemory))" },
        { rpc + "return c:SendRPC()",
            "Networking::ConnectionRPC::SendRPC' expected 3 argument(s), but 0 was provided. "
            "(Networking.ConnectionRPC.SendRPC(Function: Root.APINode, Parameters: Root.Stream, Metadata: "
            "Root.StreamMemory))" },
        { "return Networking.ConnectionRPC.NetNoOp()",
            "Networking::ConnectionRPC::_Send_NetNoOp' expected 1 argument(s), but 0 was provided. "
            "(Networking.ConnectionRPC._Send_NetNoOp(Connection: Networking.ConnectionRPC))" },
        { rpc + "return Networking.ConnectionRPC.NetResourceSize(c)",
            "Networking::ConnectionRPC::_Send_NetResourceSize' expected 3 argument(s), but 1 was provided. "
            "(Networking.ConnectionRPC._Send_NetResourceSize(Connection: Networking.ConnectionRPC, MID: int, Sizes: "
            "Long[]))" },
        { rpc + "return Networking.ConnectionRPC.NetResourceChunk(c, 1)",
            "Networking::ConnectionRPC::_Send_NetResourceChunk' expected 6 argument(s), but 2 was provided. "
            "(Networking.ConnectionRPC._Send_NetResourceChunk(Connection: Networking.ConnectionRPC, MID: int, Version: "
            "int, File: int, Offset: Long, Data: byte[]))" },
        // A script cannot call a method without its instance; the caller itself counts the instance too.
        { "return Direct('Networking.ConnectionHTTP.Tick')",
            "Networking::ConnectionHTTP::_Callback_Tick' expected 1 argument(s), but 0 was provided. "
            "(Networking.ConnectionHTTP._Callback_Tick(This: Networking.ConnectionHTTP))" },
        { "return Networking.Connection._Add_Connections(1, 2)",
            "Networking::Connection::_Add_Connections' expected 1 argument(s), but 2 was provided. "
            "(Networking.Connection._Add_Connections(Value: Networking.Connection))" },
        { http + "return h:_InsertAt_Requests(0)",
            "Networking::ConnectionHTTP::_InsertAt_Requests' expected 2 argument(s), but 1 was provided. "
            "(Networking.ConnectionHTTP._InsertAt_Requests(Index: int, Value: Networking.RequestResult))" },
        { raw + "r.Port = nil r.Port = 1 return Networking.ConnectionRaw._Set_Port(r)",
            "Setter function 'Networking::ConnectionRaw::Port' expected 1 argument, but 0 was provided. "
            "(Networking.ConnectionRaw.Port: int)" },
        { raw + "return Networking.ConnectionRaw._Set_Port(r, 1, 2)",
            "Setter function 'Networking::ConnectionRaw::Port' expected 1 argument, but 2 was provided. "
            "(Networking.ConnectionRaw.Port: int)" },
    };
    for (const auto& [chunk, tail] : cases) {
        // The error comes back as the chunk's result, with the chunk's name and line, "test:1: ",
        // that Lua puts in front.
        const String result = Eval(chunk);
        // Setter texts are complete already; the others lack the word in front.
        // "Networking::ConnectionRaw::Connect' expected ..." thus becomes "Function
        // 'Networking::ConnectionRaw::Connect' expected ...".
        const String text = tail.rfind("Setter", 0) == 0 ? tail : "Function '" + tail;
        EXPECT_EQ(result, "test:1: " + text) << chunk;
    }
}

TEST_F(NetworkingLua, DefaultsBooleansAndTheCallbackForm)
{
    StartScripts();
    // In the first chunk the port is left at 0 and Secure at true, which turns the port into 443.
    // The protocol reads 2, the position of TLS in the enum's table. With Secure false the same 0
    // becomes 80. The results are joined into one string because a case compares a single text.
    Expect({
        // One argument: port 0 (443 when secure), secure true, the hostname the address.
        { "local h = Networking.ConnectionHTTP() h:Connect('127.0.0.1') "
          "return h.Secure .. ' ' .. h.ConnectionTCP.Port .. ' ' .. h.ConnectionTCP.Protocol .. ' ' .. h.Hostname",
            "1 443 2 127.0.0.1" },
        // A Lua boolean counts as 1 or 0.
        { "local h = Networking.ConnectionHTTP() h:Connect('127.0.0.1', 0, false) "
          "return h.Secure .. ' ' .. h.ConnectionTCP.Port",
            "0 80" },
        { "local h = Networking.ConnectionHTTP() h:Connect('127.0.0.1', 0, true) return h.Secure", "1" },
        { "local r = Networking.ConnectionRaw() r.Hosting = true local a = r.Hosting r.Hosting = false "
          "return a .. r.Hosting",
            "10" },
        // The callback form answers a callback bound to the connection and does not tick it.
        { "local h = Networking.ConnectionHTTP() local cb = h:Tick() "
          "return tostring(cb.Function.Name) .. ' ' .. tostring(cb.This == h) .. ' ' .. h.Connecting",
            "Tick true 0" },
        { "local r = Networking.ConnectionRaw() local cb = r:Tick() return cb.Function:GetURI()",
            "Networking.ConnectionRaw.Tick" },
        // Reset and Close ignore extra arguments.
        { "local r = Networking.ConnectionRaw() r:Close(1, 2, 3) r:Reset(4) return 'ok'", "ok" },
    });
}

// ---- Readers ---------------------------------------------------------------------------------------------------

TEST_F(NetworkingLua, ReadersTakeOrRefuseEachKindOfValue)
{
    StartScripts();
    const String rpc = "local c = Networking.ConnectionRPC() ";
    // A refused value raises at the assignment, so the "return 1" behind it is not reached and the
    // expected text is the error. nil and null are different here: nil is no handle and is
    // refused, while null is accepted and reads back as an empty handle that is not nil. That is
    // why these cases compare with nil through tostring.
    Expect({
        // nil, numbers, texts and tables are no handles, each named by its Lua type.
        { rpc + "c.AcceptedConnection = nil return 1",
            "test:1: Value of type 'Networking.ConnectionRPC' expected; found: nil" },
        { rpc + "c.AcceptedConnection = 5 return 1",
            "test:1: Value of type 'Networking.ConnectionRPC' expected; found: number" },
        { rpc + "c.AcceptedConnection = true return 1",
            "test:1: Value of type 'Networking.ConnectionRPC' expected; found: boolean" },
        { rpc + "c.AcceptedConnection = {} return 1",
            "test:1: Value of type 'Networking.ConnectionRPC' expected; found: table" },
        { rpc + "c.AcceptedConnection = 'x' return 1",
            "test:1: Value of type 'Networking.ConnectionRPC' expected; found: string" },
        // null is the empty handle.
        { rpc
                + "c.AcceptedConnection = Networking.ConnectionRPC() c.AcceptedConnection = null "
                  "return tostring(c.AcceptedConnection ~= nil)",
            "true" },
        { rpc + "c.AcceptedConnection = Networking.ConnectionRPC() return c.AcceptedConnection.Connected", "0" },
        // A wrong class names its metatable.
        { rpc + "c.AcceptedConnection = Networking.ConnectionRaw() return 1",
            "test:1: Value of type 'Networking.ConnectionRPC' expected; found: Networking.ConnectionRaw" },
        // A derived class is its base.
        { "local h = Networking.ConnectionHTTP() local r = Networking.ConnectionRaw() r.Owner = h "
          "return r.Owner == h",
            "true" },
        { "local r = Networking.ConnectionRaw() r.RelaySend = Root.Variant._New() return 1",
            "test:1: Value of type 'Networking.ConnectionRaw' expected; found: void" },
        // A record where a handle belongs, and the other way round.
        { "local r = Networking.ConnectionRaw() r:SendMessage(1, Networking.ConnectionRaw(), Root.StreamMemory._New()) "
          "return 1",
            "test:1: Value of type 'Root.Stream' expected; found: Networking.ConnectionRaw" },
        // Integers: numbers, numeric texts, booleans; a variant gives its value.
        { "local r = Networking.ConnectionRaw() r.Port = '8080' return r.Port", "8080" },
        { "local r = Networking.ConnectionRaw() r.Port = Root.Variant(77) return r.Port", "77" },
        { "local r = Networking.ConnectionRaw() r.Port = Root.StreamMemory._New() return 1",
            "test:1: Integer value expected; found: Root.StreamMemory" },
        // The type-node reader takes a class or an enum, and refuses nil.
        { "local c = Networking.ConnectionRPC() c.ReceivedMessageFunction = Networking.ConnectionRaw "
          "return c.ReceivedMessageFunction:GetURI()",
            "Networking.ConnectionRaw" },
        { "local c = Networking.ConnectionRPC() c.ReceivedMessageFunction = "
          "Networking.ConnectionRaw.ConnectionProtocol "
          "return c.ReceivedMessageFunction:GetURI()",
            "Networking.ConnectionRaw.ConnectionProtocol" },
        { "local c = Networking.ConnectionRPC() c.ReceivedMessageFunction = nil return 1",
            "test:1: Could not resolve to type: nil "
            "(the value set to 'Networking.ConnectionRPC.ReceivedMessageFunction')" },
        // Arrays: a record array names its type; an engine value is no array.
        { "local c = Networking.ConnectionRPC() c.PendingResourcesSend = 5 return 1",
            "test:1: Array of type 'Networking.PendingResource' expected but non-array was provided." },
        { "local h = Networking.ConnectionHTTP() h.Requests = 5 return 1",
            "test:1: Array expected but non-array was provided." },
        { "local h = Networking.ConnectionHTTP() h.Requests = Root.StreamMemory._New() return 1",
            "test:1: Array expected but non-array was provided." },
    });
}

TEST_F(NetworkingLua, AByteArrayTableReadsEachValueAsAByte)
{
    StartScripts();
    auto connection = ConnectionRPC::Func__New();
    // The connected flag and the two channels are set by hand, so the call queues its frame in a
    // buffer the test can read, without any socket.
    connection->Connected = true;
    connection->ConnectionTCP = ConnectionRaw::Func__New();
    connection->ConnectionUDP = ConnectionRaw::Func__New();
    SetGlobal("C", connection);
    // Each table value ends as one byte: 256 keeps its low eight bits and gives 0, -1 gives 255,
    // 3.0 gives 3, 3.5 is not an integer and gives 0, the text '7' gives 7 and true gives 1. The
    // answer "1" says that the call was sent.
    EXPECT_EQ(Eval("return Networking.ConnectionRPC.NetResourceChunk(C, 9, 1, 0, 0, {1, 255, 256, -1, 3.0, 3.5, '7', "
                   "true})"),
        "1");
    const auto frames = QueuedFrames(*connection->ConnectionTCP);
    // Exactly one frame, and it must exist before its payload is read below.
    ASSERT_EQ(frames.size(), 1u);
    // The arguments end with the byte array: its count, then the bytes.
    const std::string& payload = frames[0].second;
    // The length 8 is given explicitly because the bytes contain zeros: without it the string
    // would end at the first one, after two bytes.
    const std::string bytes = Le32(8) + std::string("\x01\xff\x00\xff\x03\x00\x07\x01", 8);
    // Guards the subtraction below, which would wrap around to a huge offset if the payload were
    // shorter than the expected bytes.
    ASSERT_GE(payload.size(), bytes.size());
    // Compares the end of the payload and leaves the arguments before the array unchecked. The
    // hexadecimal form keeps a failure readable.
    EXPECT_EQ(Hex(payload.substr(payload.size() - bytes.size())), Hex(bytes));
}

// ---- Setters ---------------------------------------------------------------------------------------------------

TEST_F(NetworkingLua, SettersConvertCopyAndKeepWhatTheyMust)
{
    StartScripts();
    const String raw = "local r = Networking.ConnectionRaw() ";
    // A Port of 80.5 has no integer value and reads 0. 4294967297 is 2^32 + 1 and keeps its low 32
    // bits, so it reads 1, while TotalBytesSent holds 5000000000 in full. TimeLastSent is a
    // single-precision float, so 0.1 comes back as 0.100000001 and differs from Lua's double.
    // Requests is copied as an array of handles: adding to the list read from it leaves the
    // property at one element, yet that element is still the same object.
    Expect({
        { raw + "r.Port = 8080 return r.Port", "8080" },
        { raw + "r.Port = '8080' return r.Port", "8080" },
        { raw + "r.Port = 80.5 return r.Port", "0" },
        { raw + "r.Port = 4294967297 return r.Port", "1" },
        { raw + "r.TotalBytesSent = 5000000000 return r.TotalBytesSent", "5000000000" },
        { "local c = Networking.ConnectionRPC() c.TimeLastSent = 0.1 return c.TimeLastSent == 0.1", "false" },
        { "local c = Networking.ConnectionRPC() c.TimeLastSent = 0.1 return string.format('%.9g', c.TimeLastSent)",
            "0.100000001" },
        { "local c = Networking.ConnectionRPC() c.TimeLastSent = print return 1",
            "test:1: Value cannot be converted to a number." },
        // Texts, streams and arrays are copies.
        { "local h = Networking.ConnectionHTTP() local t = 'abc' h.Hostname = t t = 'x' return h.Hostname", "abc" },
        { raw + "local s = Root.StreamMemory('one') r.BufferSend = s s.Data = 'two' return r.BufferSend.Data", "one" },
        { "local h = Networking.ConnectionHTTP() local a = Networking.RequestResult() h.Requests = { a } "
          "local list = h.Requests list[2] = a return #h.Requests .. ' ' .. tostring(h.Requests[1] == a)",
            "1 true" },
        // A read-only property has no setter: the script is told so and goes on.
        { "local c = Networking.ConnectionRPC() c.AddressIP = 'x' return 1",
            "test:1: Property 'Networking.ConnectionRPC.AddressIP' cannot be set." },
    });
    // The read-only property: whatever the engine says, it is not stored.
    EXPECT_EQ(
        Eval("local c = Networking.ConnectionRPC() pcall(function() c.AddressIP = 'x' end) return c.AddressIP"), "");
}

TEST_F(NetworkingLua, DomainKeepsItsObjectAliveAndOwnerDoesNot)
{
    StartScripts();
    // The objects are made in C++ so that their members can be looked at directly after the script
    // has run.
    auto rpc = ConnectionRPC::Func__New();
    auto raw = ConnectionRaw::Func__New();
    SetGlobal("C", rpc);
    SetGlobal("R", raw);
    // Neither new connection is put in a Lua variable, so once the garbage is collected nothing
    // but the member it was assigned to can keep it alive. The second collection catches what the
    // first only finalized.
    EXPECT_EQ(Eval("C.Domain = Networking.ConnectionRaw() R.Owner = Networking.ConnectionRaw() collectgarbage() "
                   "collectgarbage() return tostring(C.Domain == nil)"),
        "false");
    // The strong member still holds its connection. The weak one had no other owner, so its object
    // is gone and the lock gives an empty handle.
    EXPECT_TRUE(rpc->Domain);
    EXPECT_FALSE(raw->Owner.lock());
    // A weak member whose object is gone reaches scripts as an empty handle, never nil.
    EXPECT_EQ(Eval("return tostring(R.Owner ~= nil)"), "true");
}

// ---- Pushers and static properties -----------------------------------------------------------------------------

TEST_F(NetworkingLua, PushersAndStaticProperties)
{
    StartScripts();
    // The static values outlast a chunk, so the second use of ReceivedMessageConnection starts
    // with the connection the first one stored. In the last chunk, creating a and b lists them in
    // that order. Assigning { b, a } replaces the whole list, which leaves 2 entries with the
    // ports 4 and 3.
    Expect({
        // An enum goes out as its 32 bits, unsigned.
        { "local r = Networking.ConnectionRaw() r.Protocol = -1 return r.Protocol", "4294967295" },
        // A handle member without an object is an empty handle, not nil; so is a gone weak member.
        { "local r = Networking.ConnectionRaw() return tostring(r.RelaySend ~= nil) .. tostring(r:Accept() ~= nil)",
            "truetrue" },
        // A static property takes the value alone, also through assignment.
        { "local c = Networking.ConnectionRPC() c.Hosting = 1 Networking.ConnectionRPC.ReceivedMessageConnection = c "
          "return Networking.ConnectionRPC.ReceivedMessageConnection.Hosting",
            "1" },
        { "Networking.ConnectionRPC.ReceivedMessageConnection = null "
          "return tostring(Networking.ConnectionRPC.ReceivedMessageConnection ~= nil)",
            "true" },
        { "local a, b = Networking.ConnectionRaw(), Networking.ConnectionRaw() a.Port = 3 b.Port = 4 "
          "Networking.Connection.Connections = { b, a } local list = Networking.Connection.Connections "
          "return #list .. ' ' .. list[1].Port .. list[2].Port",
            "2 43" },
    });
    // The script's null reached the C++ side as an empty handle; the connection stored before it
    // is no longer held.
    EXPECT_FALSE(ConnectionRPC::Get_ReceivedMessageConnection());
    // A strong userdata keeps its object alive after the engine let go of it.
    auto rpc = ConnectionRPC::Func__New();
    // This member is the sole owner of the accepted connection until the script takes a handle of
    // its own.
    rpc->AcceptedConnection = ConnectionRPC::Func__New();
    rpc->AcceptedConnection->Hosting = true;
    SetGlobal("C", rpc);
    // Stored raw, so the userdata itself lands in the table and the engine's handling of project
    // variables is not involved.
    EXPECT_EQ(Eval("rawset(_G, 'Kept', C.AcceptedConnection) return 1"), "1");
    // From here on the script's userdata is the single strong handle. If it were weak, the read
    // below would find no object.
    rpc->AcceptedConnection = nullptr;
    EXPECT_EQ(Eval("collectgarbage() return rawget(_G, 'Kept').Hosting"), "1");
}

// A script that starts a network-files format outside any connection gets a Lua error, inside pcall too, and runs on.
TEST_F(NetworkingLua, AFormatWithoutItsConnectionIsALuaError)
{
    StartScripts();
    // Gives two answers: whether the call succeeded, and whether the error names the failed
    // assertion. The last argument of string.find turns pattern matching off, so the text is
    // searched for literally.
    const String check = "local ok, e = pcall(function() f:%s() end) "
                         "return tostring(ok) .. ' ' .. tostring(string.find(e, 'Failed assertion: m_Connection', 1, "
                         "true) ~= nil)";
    for (const char* member : { "Initialize", "Finish" }) {
        SCOPED_TRACE(member);
        String code = check;
        // Puts the member's name in the place of the two characters "%s", which makes the call
        // f:Initialize() or f:Finish(). The chunk is copied first so that the next round still
        // finds the mark.
        code.replace(code.find("%s"), 2, member);
        EXPECT_EQ(Eval("local f = Networking.RFNetworkFiles() " + code), "false true");
    }
    // The state must still be usable after the errors: a new format can be made and read as usual.
    EXPECT_EQ(Eval("local f = Networking.RFNetworkFiles() return f.Managed"), "0");
}

// ---- Arrays ----------------------------------------------------------------------------------------------------

// The array operations of a chunk, on the array ARR of O (or the static list when STATIC is set), elements named by
// ID; a value without a name (the spare element of a bad read) is "-".
const char* const kArrayHarness = R"(
local function op(name, ...)
    if STATIC then return Networking.Connection['_' .. name .. '_Connections'](...) end
    return O['_' .. name .. '_' .. ARR](O, ...)
end
local function id(e) local ok, v = pcall(ID, e) if ok and v ~= nil then return tostring(v) end return '-' end
local function list()
    local out = {}
    for i = 0, op('Size') - 1 do out[#out + 1] = id(op('GetAt', i)) end
    return table.concat(out, ',')
end
local r = {}
op('Clear') op('Add', A) op('Add', B) r[#r + 1] = list()
op('InsertAt', 1, X) r[#r + 1] = list()
op('Remove', X) r[#r + 1] = list()
op('Insert', B, X) r[#r + 1] = list()
op('Insert', Y, A) op('Remove', Y) r[#r + 1] = list()
op('RemoveAt', 1) r[#r + 1] = list()
op('Add', X) r[#r + 1] = id(op('GetBackAt', 0)) .. id(op('GetBackAt', 2))
op('SetAt', 0, X) op('SetBackAt', 0, A) r[#r + 1] = list()
op('RemoveAt', 5) op('SetAt', 7, B) op('SetBackAt', 7, B) r[#r + 1] = list()
op('InsertAt', 5, B) r[#r + 1] = list()
r[#r + 1] = id(op('GetAt', 9))
op('Clear') r[#r + 1] = op('Size')
return table.concat(r, ' | ')
)";

TEST_F(NetworkingLua, TheElevenArrayOperationsOnEachKindOfArray)
{
    StartScripts();
    // Each array with its owner O and four distinct values A, B, X, Y named a, b, x, y by ID.
    struct Kind {
        // Names the kind in the trace of a failure; the script does not see it.
        const char* name;
        // Fills the names the harness works with: the owner, the array's name, the four values and
        // ID, which turns an element into a letter. The values must differ from one another, since
        // Remove and Insert search the array for the one they are given.
        const char* setup;
        // The element type that the reports must name. For the static list that is the base class,
        // although the elements are raw connections.
        const char* typeName;
    };
    // Records go into their array as copies, so ID tells them apart by Offset and not by identity.
    // The weak array does not keep its resources alive; the script's own variables do. For the
    // static list, making the four connections has already listed them, which the harness undoes
    // with its first Clear.
    const Kind kinds[] = {
        { "handles",
            "O = Networking.ConnectionHTTP() ARR = 'Requests' STATIC = false "
            "local function make(t) local e = Networking.RequestResult() e.RequestText = t return e end "
            "A, B, X, Y = make('a'), make('b'), make('x'), make('y') "
            "ID = function(e) return e.RequestText end ",
            "Networking.RequestResult" },
        { "records",
            "O = Networking.ConnectionRaw() ARR = 'BufferSendChunks' STATIC = false "
            "local function make(n) local e = Networking.SendingChunk() e.Offset = n return e end "
            "A, B, X, Y = make(1), make(2), make(9), make(5) "
            "ID = function(e) return ({ [1] = 'a', [2] = 'b', [9] = 'x', [5] = 'y' })[e.Offset] end ",
            "Networking.SendingChunk" },
        { "weak handles",
            "O = Networking.ConnectionRPC() ARR = 'ManagedResources' STATIC = false "
            "local function make(t) local e = Root.Resource() e.Name = t return e end "
            "A, B, X, Y = make('a'), make('b'), make('x'), make('y') "
            "ID = function(e) return e.Name end ",
            "Root.Resource" },
        { "the static list",
            "STATIC = true "
            "local function make(n) local e = Networking.ConnectionRaw() e.Port = n return e end "
            "A, B, X, Y = make(1), make(2), make(9), make(5) "
            "ID = function(e) return ({ [1] = 'a', [2] = 'b', [9] = 'x', [5] = 'y' })[e.Port] end ",
            "Networking.Connection" },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Made anew for each kind, so the reports counted below come from this run alone.
        QEN::LogCapture log;
        // The names are declared local in front, since the setup assigns them plainly and they
        // would otherwise go through the engine's global table. From a,b: InsertAt 1 gives a,x,b,
        // Remove gives a,b, and Insert before B gives a,x,b again. Insert and Remove with the
        // absent Y change nothing, and RemoveAt 1 gives a,b. With x added, the back positions 0
        // and 2 are x and a. The two setters make x,b,a, three bad indexes leave it, and InsertAt
        // 5 appends b.
        EXPECT_EQ(Eval("local O, A, B, X, Y, ARR, STATIC, ID " + String(kind.setup) + kArrayHarness),
            "a,b | a,x,b | a,b | a,x,b | a,x,b | a,b | xa | x,b,a | x,b,a | x,b,a,b | - | 0");
        // Each report shows the index after conversion and the size at that moment. SetBackAt 7 on
        // three elements is 3 - 1 - 7 = -5. The failed read at 9 comes after the bad insert has
        // appended its value, so it sees size 4.
        const String type = kind.typeName;
        // Bad indexes are logged and raise nothing; a bad insert appends.
        for (const String& line : { "Invalid '" + type + "' array remove index: 5, size: 3",
                 "Invalid '" + type + "' array index: 7, size: 3", "Invalid '" + type + "' array index: -5, size: 3",
                 "Invalid '" + type + "' array insert index: 5, size: 3",
                 "Invalid '" + type + "' array index: 9, size: 4" })
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, line)) << line << "\n" << log.Text();
        // Counts every index report, known or not. Five in total means that the valid operations,
        // and the Insert and Remove with an absent value, logged none.
        size_t reports = 0;
        for (const QEN::LogRecord& record : log.Entries())
            reports += record.message.rfind("Invalid '", 0) == 0 ? 1 : 0;
        EXPECT_EQ(reports, 5u) << log.Text();
    }
}

// The checked arrays name the module's element types in their reports.
TEST_F(NetworkingLua, BadIndexesNameTheElementType)
{
    StartScripts();
    QEN::LogCapture log;
    // A read past the end gives an empty handle, not nil, hence "true". The removal at -1 takes
    // nothing out, hence the size 2. Neither one raises an error in the script.
    EXPECT_EQ(Eval("local s = Networking.ConnectionRPC() s:_Add_Clients(Networking.ConnectionRPC()) "
                   "s:_Add_Clients(Networking.ConnectionRPC()) local gone = s:_GetAt_Clients(5) "
                   "s:_RemoveAt_Clients(-1) return tostring(gone ~= nil) .. s:_Size_Clients()"),
        "true2");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid 'Networking.ConnectionRPC' array index: 5, size: 2"))
        << log.Text();
    EXPECT_TRUE(
        log.Contains(Enum_LogLevel::E_Error, "Invalid 'Networking.ConnectionRPC' array remove index: -1, size: 2"))
        << log.Text();
}

// Records go in as copies; what a script gets back points into the array and is refused once the element is gone.
TEST_F(NetworkingLua, RecordElementsAreCopiesAndBorrowedElementsAreGuarded)
{
    StartScripts();
    // An element read from a record array refers to the place inside it, so setting Size to 12
    // through "_GetAt_" shows in the array itself. The operations count from 0 and Lua's own
    // indexing from 1: "_GetAt_" with 0 and [1] are the same element. Clearing the array,
    // assigning a new one or removing the element ends the reference, and the next access raises
    // an error where it would otherwise touch freed memory.
    Expect({
        { "local r = Networking.ConnectionRaw() local c = Networking.SendingChunk() c.Offset = 4 "
          "r:_Add_BufferSendChunks(c) c.Offset = 5 return r:_GetAt_BufferSendChunks(0).Offset",
            "4" },
        { "local r = Networking.ConnectionRaw() r:_Add_BufferSendChunks(Networking.SendingChunk()) "
          "r:_GetAt_BufferSendChunks(0).Size = 12 return r.BufferSendChunks[1].Size",
            "12" },
        { "local r = Networking.ConnectionRaw() r:_Add_BufferSendChunks(Networking.SendingChunk()) "
          "local c = r:_GetAt_BufferSendChunks(0) r:_Clear_BufferSendChunks() return c.Size",
            "test:1: Structure of type 'Networking.SendingChunk' is null." },
        { "local r = Networking.ConnectionRaw() r:_Add_BufferSendChunks(Networking.SendingChunk()) "
          "local c = r.BufferSendChunks[1] r.BufferSendChunks = {} c.Size = 3 return 1",
            "test:1: Structure of type 'Networking.SendingChunk' is null." },
        // The borrowed value keeps its owner alive.
        { "local c = (function() local r = Networking.ConnectionRaw() "
          "r:_Add_BufferSendChunks(Networking.SendingChunk()) return r:_GetAt_BufferSendChunks(0) end)() "
          "collectgarbage() collectgarbage() c.Size = 7 return c.Size",
            "7" },
        { "local s = (function() local r = Networking.ConnectionRaw() r.BufferSend = Root.StreamMemory('abc') "
          "return r.BufferSend end)() collectgarbage() collectgarbage() return s.Data",
            "abc" },
        { "local c = Networking.ConnectionRPC() c:_Add_PendingResourcesReceive(Networking.PendingResource()) "
          "local p = c.PendingResourcesReceive[1] c:_RemoveAt_PendingResourcesReceive(0) return p.CurrentFile",
            "test:1: Structure of type 'Networking.PendingResource' is null." },
        { "local f = Networking.RFNetworkFiles() f:_Add_Files(Networking.ResourceNetworkFile()) "
          "local e = f:_GetBackAt_Files(0) f:_Clear_Files() return e.Size",
            "test:1: Structure of type 'Networking.ResourceNetworkFile' is null." },
    });
}

// ---- Editor network functions ----------------------------------------------------------------------------------

class EditorNetworkFunctions : public NetworkingLua {
protected:
    void SetUp() override
    {
        NetworkingLua::SetUp();
        // The editor's members have to be registered before the scripts are bound, because the
        // engine takes the tree as it stands at that call.
        EditorBase::RegisterMembers();
        StartScripts();
        m_connection = ConnectionRPC::Func__New();
        // As in the byte array test, a connection that merely looks connected: calls end up in the
        // TCP channel's buffer, where SentArguments reads them.
        m_connection->Connected = true;
        m_connection->ConnectionTCP = ConnectionRaw::Func__New();
        m_connection->ConnectionUDP = ConnectionRaw::Func__New();
        SetGlobal("C", m_connection);
        m_window = GUI::WindowResource::Func__New();
        m_window->Name = "Editor";
        SetGlobal("W", m_window);
        // Two different ids, so that a swapped control and parent would show in the bytes sent.
        // The window's table is where the ids belong to their instances.
        for (int32_t id : { 3, 7 }) {
            auto instance = Root::Instance::Func__New();
            instance->ID = id;
            m_window->IDTable.push_back(instance);
            m_instances.push_back(instance);
        }
        SetGlobal("I1", m_instances[0]);
        SetGlobal("I2", m_instances[1]);
    }
    void TearDown() override
    {
        // The fixture's objects are released before the base class takes down the engine and the
        // tree.
        m_instances.clear();
        m_window = nullptr;
        m_connection = nullptr;
        NetworkingLua::TearDown();
    }

    // The arguments of the one call queued on the TCP channel, after the function id and the length.
    std::string SentArguments(const QEN::StrongPtr<Root::APINode>& function)
    {
        const auto frames = QueuedFrames(*m_connection->ConnectionTCP);
        // With no frame or several, the count is returned as text. The caller's comparison then
        // fails with the number in view, and no frame is read that does not exist.
        if (frames.size() != 1)
            return "frames: " + std::to_string(frames.size());
        const std::string& body = frames[0].second;
        // Message id 5 is RPC_Plain in the enum's table.
        EXPECT_EQ(frames[0].first, 5);
        // The function id is in the first two bytes, the lower one first. It ties the frame to the
        // function under test.
        EXPECT_EQ(uint8_t(body[0]) | (uint8_t(body[1]) << 8), function->NetworkFunctionID);
        // Skips the two bytes of the id and the four of the length: 2 + 4 = 6.
        return body.substr(6);
    }

    QEN::StrongPtr<ConnectionRPC> m_connection;
    QEN::StrongPtr<GUI::WindowResource> m_window;
    std::vector<QEN::StrongPtr<Root::Instance>> m_instances;
};

TEST_F(EditorNetworkFunctions, RegistrationMarksBothNodesAndGivesThemIdsAndSendForms)
{
    for (const auto& node :
        { EditorBase::NetClientControlParentChangedNode, EditorBase::NetClientWindowSizeChangedNode }) {
        // An empty node here means that registration did not find the function in the tree, and
        // the checks below would dereference it.
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->Has(Root::Enum_APINodeGeneratedFlags::E_registered));
        // The Networking module has four network functions of its own and is registered first, so
        // the editor's ids have to lie above 4.
        EXPECT_GT(node->NetworkFunctionID, 4);
        EXPECT_TRUE(node->LuaCaller);
        // A network function is reached from scripts through its send form alone, without a caller
        // for other scripters and without a setter.
        EXPECT_FALSE(node->ScripterCaller || node->LuaSetter);
    }
    // Ids are given out one after another in the order of registration, so the second function
    // follows the first directly.
    EXPECT_EQ(EditorBase::NetClientWindowSizeChangedNode->NetworkFunctionID,
        EditorBase::NetClientControlParentChangedNode->NetworkFunctionID + 1);
}

TEST_F(EditorNetworkFunctions, CountsAreCheckedBeforeAnythingIsSent)
{
    // The connection counts as an argument, so C, W, I1, I2 are 4 of 5. The later cases have the
    // right count and fail while a value is read: a function is no number, a stream no integer and
    // an instance no window.
    Expect({
        { "return EditorBase.NetClientControlParentChanged(C, W, I1, I2)",
            "test:1: Function 'EditorBase::_Send_NetClientControlParentChanged' expected 5 argument(s), but 4 was "
            "provided. (EditorBase._Send_NetClientControlParentChanged(Connection: Networking.ConnectionRPC, Window: "
            "GUI.WindowResource, Control: Root.Instance, Parent: Root.Instance, Index: int))" },
        { "return EditorBase.NetClientWindowSizeChanged(C, W, 1, 2, 3)",
            "test:1: Function 'EditorBase::_Send_NetClientWindowSizeChanged' expected 4 argument(s), but 5 was "
            "provided. (EditorBase._Send_NetClientWindowSizeChanged(Connection: Networking.ConnectionRPC, Window: "
            "GUI.WindowResource, Width: float, Height: float))" },
        { "return EditorBase.NetClientWindowSizeChanged(C, W, 1, print)",
            "test:1: Value cannot be converted to a number." },
        { "return EditorBase.NetClientControlParentChanged(C, W, I1, I2, Root.StreamMemory._New())",
            "test:1: Integer value expected; found: Root.StreamMemory" },
        { "return EditorBase.NetClientControlParentChanged(C, I1, I1, I2, 1)",
            "test:1: Value of type 'GUI.WindowResource' expected; found: Root.Instance" },
    });
    // The cases above share this connection, so a single check is enough: one byte queued by any
    // of them would show here.
    EXPECT_EQ(m_connection->ConnectionTCP->BufferSend.Get_Size(), 0);
}

TEST_F(EditorNetworkFunctions, TheArgumentsAreTheWindowUriTheInstanceIdsAndTheValues)
{
    // The index is 2^32 + 1 and is sent as a 32-bit value, so 1 is expected at the end of the
    // arguments.
    EXPECT_EQ(Eval("return EditorBase.NetClientControlParentChanged(C, W, I1, I2, 4294967297)"), "1");
    const std::string uri = m_window->GetURI();
    // With an empty URI, the comparison below would show no more than a zero length for the
    // window.
    ASSERT_FALSE(uri.empty());
    // The window goes out as its URI with the length in front, the two instances as their ids 3
    // and 7, and then the index. No object is sent as such.
    EXPECT_EQ(Hex(SentArguments(EditorBase::NetClientControlParentChangedNode)),
        Hex(Le32(uint32_t(uri.size())) + uri + Le32(3) + Le32(7) + Le32(1)));

    // A new channel starts with an empty buffer. The frame of the first call would otherwise still
    // be queued, and SentArguments accepts exactly one.
    m_connection->ConnectionTCP = ConnectionRaw::Func__New();
    EXPECT_EQ(Eval("return EditorBase.NetClientWindowSizeChanged(C, W, 640.5, '480')"), "1");
    // Both sizes are sent as four-byte floats, and the text '480' is converted to a number on the
    // way.
    EXPECT_EQ(Hex(SentArguments(EditorBase::NetClientWindowSizeChangedNode)),
        Hex(Le32(uint32_t(uri.size())) + uri + Float32(640.5f) + Float32(480.0f)));
}

TEST_F(EditorNetworkFunctions, ANullConnectionAnswersZeroAfterTheWarning)
{
    // The connection argument in this test is the static ReceivedMessageConnection, which is empty
    // here. It reaches the script as an empty handle and not as nil, so it passes the type check
    // and gets as far as the send function.
    QEN::LogCapture log;
    EXPECT_EQ(
        Eval("return EditorBase.NetClientWindowSizeChanged(Networking.ConnectionRPC.ReceivedMessageConnection, W, "
             "1, 2)"),
        "0");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "No connection to send 'Func__Send_NetClientWindowSizeChanged'."
        " (_Send_NetClientWindowSizeChanged: its first argument, the Networking.ConnectionRPC to send on, is null)"))
        << log.Text();
    EXPECT_EQ(
        Eval("return EditorBase.NetClientControlParentChanged(Networking.ConnectionRPC.ReceivedMessageConnection, "
             "W, I1, I2, 1)"),
        "0");
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "No connection to send 'Func__Send_NetClientControlParentChanged'."
        " (_Send_NetClientControlParentChanged: its first argument, the Networking.ConnectionRPC to send on, is null)"))
        << log.Text();
    // A null window is the script's mistake, not a stop of the player.
    SetGlobal("NoWindow", QEN::StrongPtr<GUI::WindowResource>());
    // C is a live connection, so the call gets past that check to the window. A null window raises
    // an error in the script, while a null connection is logged as a warning and answered with 0.
    EXPECT_EQ(Eval("return EditorBase.NetClientWindowSizeChanged(C, NoWindow, 1, 2)"),
        "test:1: Window of 'EditorBase::_Send_NetClientWindowSizeChanged' is null.");
}
