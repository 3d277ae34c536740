// The glue of network functions: a dispatch caller and a send form on each, the sender Func__Send_<F> with its typed
// writes, the network-function table entry right after each node's record (also where the glue is left out), and
// the descriptions the generator refuses.
#include "tools/bindgen/GlueEmitter.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tests/tools/bindgen/TestHeaderIndex.h"
#include "tests/tools/bindgen/WideRecords.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using Bindgen::GlueEmitter;
using Bindgen::GlueExceptions;
using Bindgen::GlueNatives;

const String kRelayData = QENTest::SourceFolder() + "/tests/tools/data/";
const String kRelayGolden = QENTest::SourceFolder() + "/tests/tools/bindgen/golden-glue/RelayPeer.gen.cpp";
const char* const kRelayNatives = "Relay API/Relay/RelayModule.h\n";
// The shapes the generator refuses, each left out unless a test asks for its error.
const std::map<String, String> kRelayFaults = {
    { "Relay.Broadcast", "a module-level network function" },
    { "Relay.Peer.Batch", "a network function taking records" },
};

// By default Emit leaves out the shapes the generator refuses, so that the rest of the module
// comes out without messages. A test that wants a refusal names the node to keep.
class GlueNetworkShapes : public ::testing::Test {
protected:
    void TearDown() override { QEN::gAPI.reset(); }

    // keep is the URI whose exception is dropped, extra holds further exception lines, and natives
    // replaces the whole table. A caller that passes its own table therefore has to repeat the
    // line for the Relay module.
    std::map<String, String> Emit(
        const String& keep = {}, const String& extra = {}, const char* natives = kRelayNatives)
    {
        QEN::StrongPtr<Root::APINode> module
            = Bindgen::BuildModuleTree({ kRelayData + "BindgenRoot.xml", kRelayData + "BindgenRelay.xml" }, "Relay");
        EXPECT_TRUE(module);
        std::map<String, String> files;
        if (!module)
            return files;
        // Peer.Drop is left out in every run, whatever keep says. It stands for a function without
        // glue that must still take its id.
        String exceptions = "Relay.Peer.Drop left out: still takes its id\n" + extra;
        // The default empty keep equals no URI, so both faults are written as exceptions. With
        // keep set to Relay.Broadcast only Relay.Peer.Batch is, and the generator meets the
        // broadcast.
        for (const auto& [uri, reason] : kRelayFaults)
            if (uri != keep)
                exceptions += uri + " " + reason + "\n";
        GlueEmitter emitter(module, "Relay.xml", GlueExceptions::Parse(exceptions), GlueNatives::Parse(natives), {},
            BindgenTest::FlatHeaderIndex());
        for (const Bindgen::GlueFile& file : emitter.Emit())
            files[file.name] = file.text;
        errors = emitter.Errors();
        return files;
    }

    std::vector<String> errors;
};

bool Holds(const String& text, const String& part)
{
    return text.find(part) != String::npos;
}

// Returns the record's line without its line break, or an empty string if there is none. The
// indentation, brace and quotes are part of the search, so a URI matches whole: a longer name that
// begins the same way isn't taken for it.
String NetworkRecord(const String& text, const String& uri)
{
    const size_t start = text.find("    { \"" + uri + "\", ");
    return start == String::npos ? String() : text.substr(start, text.find('\n', start) - start);
}

TEST_F(GlueNetworkShapes, PeerFileMatchesItsGoldenFile)
{
    const std::map<String, String> files = Emit();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& text = files.at("Peer.gen.cpp");
    // With the variable set the file is only written, and the test returns without comparing. It
    // has to be run again without it to check anything.
    if (getenv("QEN_UPDATE_GOLDEN")) {
        std::ofstream(kRelayGolden, std::ios::binary) << text;
        return;
    }
    std::ifstream file(kRelayGolden, std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(text, golden.str());
}

// Having callers and taking an id are checked as two independent facts. Drop has the id without
// callers, Local has callers without the id, and Ping and Post have both.
TEST_F(GlueNetworkShapes, EachNetworkFunctionHasItsCallersAndTakesItsIdRightAfterItsRecord)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& peer = files.at("Peer.gen.cpp");
    // The closing brace is part of the text, so the registration has to be the last field of the
    // record.
    const String registered = ", &Networking::ConnectionRPC::Func_RegisterNetworkFunction },";
    struct Case {
        const char* uri;
        bool bound;
        bool registers;
    };
    const Case cases[] = {
        { "Relay.Peer.Ping", true, true },
        { "Relay.Peer.Post", true, true },
        // Left out by the exceptions: no callers, but the id is still taken, so both ends number alike.
        { "Relay.Peer.Drop", false, true },
        { "Relay.Peer.Local", true, false },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.uri);
        const String line = NetworkRecord(peer, item.uri);
        // An empty line would satisfy the checks that expect something to be absent, so a missing
        // record is stopped here.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(Holds(line, registered), item.registers) << line;
        // A common prefix of the Lua callers' names, so it finds the send form and the others
        // alike.
        EXPECT_EQ(Holds(line, "kLua"), item.bound) << line;
    }
    // A network function's stream caller is the dispatch form; its Lua caller is the send form.
    EXPECT_TRUE(Holds(NetworkRecord(peer, "Relay.Peer.Ping"), ", kStream"));
    EXPECT_TRUE(Holds(NetworkRecord(peer, "Relay.Peer.Ping"), ", kLuaSend"));
    EXPECT_TRUE(Holds(peer, "QEN_GLUE_NETWORK_FUNCTION(Adaptor2, Func_Ping)"));
    EXPECT_TRUE(Holds(peer, "QEN_GLUE_NAME(Name3, \"Relay::Peer::_Send_Ping\")"));
    // The send form counts the connection: all of it required.
    EXPECT_TRUE(Holds(peer, "Name3, false, 1, QEN::StrongPtr<Networking::ConnectionRPC>>()"));
    // Ten is the connection plus the nine parameters of Post, from Channel to the last float, all
    // of them required.
    EXPECT_TRUE(Holds(peer,
        "false, 10, QEN::StrongPtr<Networking::ConnectionRPC>, int32_t, int64_t, String, "
        "QEN::Array<uint8_t>, QEN::Array<int64_t>, bool, QEN::Glue::EnumValue, "
        "QEN::StrongPtr<Relay::Peer>, float>()"));
    EXPECT_FALSE(Holds(NetworkRecord(peer, "Relay.Peer.Local"), ", kLuaSend"));
    EXPECT_TRUE(Holds(peer, "#include \"API/Networking/NetworkFunctionGlue.h\"\n"));
}

// The writes make up the wire order, which the receiving side depends on. Swapping two of them
// would still compile, hence the check on their sequence.
TEST_F(GlueNetworkShapes, SendersWriteTheirArgumentsInDeclarationOrder)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& peer = files.at("Peer.gen.cpp");
    const size_t start = peer.find("bool Relay::Peer::Func__Send_Post(");
    ASSERT_NE(start, String::npos);
    // Cut from the signature to the first closing brace at the start of a line, so a write found
    // below can't come from another sender.
    const String sender = peer.substr(start, peer.find("\n}\n", start) - start);
    // A parameter named like the sender's own locals is renamed.
    EXPECT_TRUE(Holds(sender,
        "(const QEN::StrongPtr<Networking::ConnectionRPC>& connection, int32_t Channel, int64_t Stamp, "
        "const String& Text, const QEN::Array<uint8_t>& Data, const QEN::Array<int64_t>& Sizes, bool Ready, "
        "int32_t Level, const QEN::StrongPtr<Relay::Peer>& Target, float argument9)"))
        << sender;
    // The flag for pointers is set before the first write. An enumeration is written as an
    // int32_t, and an object pointer goes through QEN::StrongPtr<QEN::Abstract>. The renamed float
    // is argument9, the ninth parameter with the connection not counted.
    const char* const writes[] = {
        "Networking::LogNoConnectionToSend(\"Func__Send_Post\");",
        "arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));",
        "arguments.Func_WriteInt(Channel);",
        "arguments.Func_WriteLong(Stamp);",
        "arguments.Func_WriteString(Text);",
        "arguments.Func_WriteArrayByte(Data);",
        "arguments.Func_WriteArrayLong(Sizes);",
        "arguments.Func_WriteBool(Ready);",
        "arguments.Func_WriteInt(int32_t(Level));",
        "arguments.Func_WritePointer(QEN::StrongPtr<QEN::Abstract>(Target));",
        "arguments.Func_WriteFloat(argument9);",
        "return connection->Func_SendRPC(Relay::g_function_Relay_Peer_Post, arguments, Root::StreamMemory());",
    };
    // Each search starts at the previous match, so a write that stands too early isn't found. A
    // missing one leaves the position as it was, and the later writes are still checked.
    size_t at = 0;
    for (const char* write : writes) {
        const size_t found = sender.find(write, at);
        EXPECT_NE(found, String::npos) << write;
        if (found != String::npos)
            at = found;
    }
    // Senders stand after the module's namespace, one per bound network function.
    EXPECT_GT(peer.find("bool Relay::Peer::Func__Send_Ping("), peer.find("} // namespace Relay\n"));
    // No sender for either: Drop is left out by the exceptions, and Local is no network function.
    EXPECT_FALSE(Holds(peer, "Func__Send_Drop("));
    EXPECT_FALSE(Holds(peer, "Func__Send_Local("));
}

TEST_F(GlueNetworkShapes, RefusedShapesNameTheirNode)
{
    struct Case {
        const char* keep;
        const char* natives;
        const char* error;
    };
    // The first two rows lift one exception each. The third keeps both and changes the natives
    // table instead: a hook and the registration would both need the last field of Ping's record.
    const Case cases[] = {
        { "Relay.Broadcast", kRelayNatives, "Relay.Broadcast: a network function must be a static member of a class" },
        { "Relay.Peer.Batch", kRelayNatives,
            "Relay.Peer.Batch: argument Entries has no typed write into a call's arguments" },
        { "", "Relay API/Relay/RelayModule.h\nafter Relay.Peer.Ping Relay::Hook API/Relay/RelayModule.h\n",
            "Relay.Peer.Ping: a natives hook and the network-function registration share the node" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.error);
        Emit(item.keep, {}, item.natives);
        // One message and no more: the node left out by its exception must not add a second.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front(), item.error);
        // The next round builds the tree anew, so the global one has to go first.
        QEN::gAPI.reset();
    }
}

} // namespace
