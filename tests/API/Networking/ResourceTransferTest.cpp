// Resource transfer between two RPC connections in this process over loopback, with the ticks driven here: the
// creator serves a prepared resource in chunks, the receiver fills memory or temporary files and the editor cache;
// the network-files format's import, export plan, ids, stored form and the checks on what a peer sends.
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/NetworkLimits.h"
#include "API/Networking/RFNetworkFiles.h"

#include "API/Root/RootModule.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/CacheRecord.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Digest.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLWrite.h"
#include "Base/StringUtil.h"
#include "NetworkingTestSupport.h"
#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

using Networking::ConnectionRPC;
using Networking::PendingResource;
using Networking::RFNetworkFiles;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

using RPC = QEN::StrongPtr<ConnectionRPC>;
using ResourceHandle = QEN::StrongPtr<Root::Resource>;

// The editor cache and the temporary files live under the working folder: each run gets a fresh one.
class FreshWorkingFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        // GoogleTest runs this once before the first test, so one folder serves the whole run. The
        // path is checked before chdir because it is empty when the folder could not be made. What
        // one test leaves in the editor cache is still there for the next.
        m_folder = std::make_unique<TemporaryFolder>("qen-transfer");
        ASSERT_FALSE(m_folder->Path().empty());
        ASSERT_EQ(chdir(m_folder->Path().c_str()), 0);
    }
    // Out of the folder before it goes.
    void TearDown() override
    {
        EXPECT_EQ(chdir("/"), 0);
        m_folder.reset();
    }

private:
    std::unique_ptr<TemporaryFolder> m_folder;
};
// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object and deletes it, so nothing here may do so.
const ::testing::Environment* const g_folder = ::testing::AddGlobalTestEnvironment(new FreshWorkingFolder);

// One chunk as the receiving side's dispatch got it.
struct WireChunk {
    int32_t version;
    int32_t file;
    int64_t offset;
    int32_t length;
    bool operator==(const WireChunk& other) const
    {
        return version == other.version && file == other.file && offset == other.offset && length == other.length;
    }
};
// Chunks in order of arrival, added by RecordChunk and cleared in SetUp.
std::vector<WireChunk> g_wire;
// The generated caller that RecordChunk stands in front of, saved by SetUp and null until then.
Root::APINode::ScripterCallerType g_chunkCaller = nullptr;

// Reads the chunk's header as it came, then hands the arguments to the generated caller.
void RecordChunk(Root::Stream& parameters, void* self, void* result)
{
    const int64_t start = parameters.Get_Seek();
    WireChunk chunk {};
    // The first integer is the resource id, which is read just to get past it. Version, file,
    // offset and the length of the byte array follow, 24 bytes in all before the data.
    parameters.Func_ReadInt();
    chunk.version = parameters.Func_ReadInt();
    chunk.file = parameters.Func_ReadInt();
    chunk.offset = parameters.Func_ReadLong();
    chunk.length = parameters.Func_ReadInt();
    // Recorded before the receiver sees it, so chunks that the receiver then refuses are in the
    // list as well.
    g_wire.push_back(chunk);
    // The generated caller reads the arguments itself, so it needs the stream back where this
    // function found it.
    parameters.Set_Seek(start);
    g_chunkCaller(parameters, self, result);
}

// The same seed and count give the same bytes in each run. Different seeds matter here: the cache
// folder lasts for the whole run, so contents that must not be found in it need a seed or length
// no earlier test has cached.
String RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    String bytes(count, '\0');
    for (char& byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

// MD5 of the bytes as Python's hashlib gives it.
String PythonMd5(const String& bytes)
{
    // The digest comes from another implementation, so an error in the engine's own MD5 cannot
    // confirm itself. The bytes go through a file, which keeps zero bytes and quotes out of the
    // command line. Where the file or the command fails, the result is an empty string.
    char path[] = "/tmp/qen-md5-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return {};
    FILE* file = fdopen(descriptor, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const String command
        = String("python3 -c \"import hashlib,sys;print(hashlib.md5(open(sys.argv[1],'rb').read()).hexdigest())\" ")
        + path;
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe);
    if (pipe)
        pclose(pipe);
    std::remove(path);
    return read ? QEN::TrimString(String(line), "\n") : String();
}

void TickEvery()
{
    // Strong pointers are collected first and ticked afterwards. A tick that adds or removes a
    // connection would otherwise change the list during the loop, and the copies keep the objects
    // alive until it ends. Expired entries are left out.
    std::vector<QEN::StrongPtr<Networking::Connection>> all;
    for (const auto& entry : Networking::Connection::Connections)
        if (auto connection = entry.lock())
            all.push_back(connection);
    for (const auto& connection : all)
        connection->Func_Tick();
}

// The condition is tested after a round of ticks and may be called many times, so it has to give a
// right answer on each call. The time is just an upper limit: the function returns as soon as the
// condition holds, and false means the limit passed.
bool TickEveryUntil(const std::function<bool()>& done, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        TickEvery();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

} // namespace

class ResourceTransfer : public NetworkingApi {
protected:
    void SetUp() override
    {
        // The base class supplies the API tree that the registrations below and the look-up of the
        // chunk node work on.
        NetworkingApi::SetUp();
        Root::RegisterTypes();
        Root::MakeFormatPrototypes();
        Networking::RegisterMembers();
        Root::SystemInfo::TickInterval = 0.0;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        // Versions are counted for the whole process. Starting again from zero makes the first
        // transfer of a test version 1, the number written in the expected chunk lists.
        ConnectionRPC::LastResourceVersion = 0;
        g_wire.clear();
        QEN::StrongPtr<Root::APINode> chunk = QEN::gAPI->Find("Networking.ConnectionRPC.NetResourceChunk");
        // Read after RegisterMembers, which binds the generated caller. If RecordChunk itself were
        // saved here, it would call itself without end.
        g_chunkCaller = chunk->ScripterCaller;
        chunk->ScripterCaller = &RecordChunk;
    }
    void TearDown() override
    {
        // Several tests switch to the server mode to keep the cache out of play. These settings
        // are shared by the process, so they are put back for the next test.
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::gSystemLogOptions.LogNetworkingVerbose = false;
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        // The connections are let go before the base class clears the connection list and releases
        // the tree.
        m_server = m_client = nullptr;
        NetworkingApi::TearDown();
    }

    // Connects two RPC connections over loopback. The server does not talk to the client itself:
    // it gets a connection for each peer, and that one, m_creator, makes and sends the resources
    // that m_client receives.
    void Pair()
    {
        m_server = ConnectionRPC::Func__New();
        m_client = ConnectionRPC::Func__New();
        const int port = HostRpc(*m_server);
        ASSERT_NE(port, 0);
        ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", port));
        // Both ends have to be ready. The client may count as connected before the server has
        // entered it in Clients, and the next line reads the first entry.
        ASSERT_TRUE(TickEveryUntil([&] { return m_client->Connected && m_server->Clients.size() == 1; }));
        m_creator = m_server->Clients[0];
    }

    // A resource of memory files with these contents, prepared for the creator's connection.
    ResourceHandle Created(const std::vector<String>& contents, const String& name = "Pack")
    {
        ResourceHandle resource = Root::Resource::Func__New();
        resource->Name = name;
        QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
        for (size_t i = 0; i < contents.size(); ++i) {
            Root::ResourceMemoryFile& file = memory->Files.emplace_back();
            // The folders are there to be dropped: the network file list is expected to carry just
            // "file0.bin", "file1.bin" and so on.
            file.Path = "Data/Inner/file" + std::to_string(i) + ".bin";
            file.ContentType = "application/octet-stream";
            file.Stream.Set_Data(contents[i]);
        }
        resource->AddFormat(memory);
        // The first call converts the memory files to network files and mutes the original; the
        // second brings the original back. Afterwards the resource holds both formats, the file
        // list to announce and the bytes to serve from.
        m_creator->Func_PrepareResource(resource, true);
        m_creator->Func_PrepareResource(resource, false);
        return resource;
    }

    // The receiving side's resource: the creator's file list under its managed id, bound to the client as a
    // received format is.
    ResourceHandle Received(const ResourceHandle& created)
    {
        // Takes the list from the creator's object directly instead of sending the format over the
        // connection, so a test starts right at the transfer.
        QEN::StrongPtr<RFNetworkFiles> source = created->FindFormatAs<RFNetworkFiles>();
        ResourceHandle resource = Root::Resource::Func__New();
        resource->Name = "Copy";
        QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
        format->Files = source->Files;
        format->ManagedID = source->ManagedID;
        // Marks the format as coming from a peer. Together with a local id not yet given, this
        // makes Initialize keep the creator's managed id; an unmanaged format would get a new id
        // and count as created here.
        format->Managed = true;
        resource->AddFormat(format);
        // Initialize takes its connection from this value, as it would while a message is being
        // handled. It is cleared straight after, so later calls run outside a dispatch.
        ConnectionRPC::Set_ReceivedMessageConnection(m_client);
        format->Func_Initialize();
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        return resource;
    }

    RPC m_server, m_client, m_creator;
};

TEST_F(ResourceTransfer, ThreeFilesTravelInChunksAndArriveWhole)
{
    Pair();
    // One file longer than two chunks, one empty and one very short. 300000 bytes split into
    // 131072, 131072 and 37856.
    const std::vector<String> contents = { RandomBytes(300000, 1), String(), RandomBytes(5, 2) };
    ResourceHandle created = Created(contents);
    QEN::StrongPtr<RFNetworkFiles> served = created->FindFormatAs<RFNetworkFiles>();
    ASSERT_TRUE(served);
    EXPECT_TRUE(served->Creator);
    // The id is the position in the connection's list of managed resources; this is the first
    // resource, so it is 0.
    EXPECT_EQ(served->ManagedID, 0);
    ASSERT_EQ(served->Files.size(), 3u);
    for (size_t i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(served->Files[i].Path, "file" + std::to_string(i) + ".bin");
        EXPECT_EQ(served->Files[i].Hash, PythonMd5(contents[i])) << i;
        EXPECT_EQ(served->Files[i].Size, int64_t(contents[i].size()));
    }

    ResourceHandle received = Received(created);
    QEN::StrongPtr<RFNetworkFiles> format = received->FindFormatAs<RFNetworkFiles>();
    EXPECT_EQ(format->ManagedID, 0);
    EXPECT_EQ(format->LocalID, 0);
    EXPECT_FALSE(format->Creator);
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    received->AddFormat(target);
    // Set by hand to a value other than success, so the check after the transfer shows that its
    // end changed the status.
    target->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    QEN::LogCapture log;
    EXPECT_EQ(format->Func_Export(target), Root::FormatPending);
    ASSERT_EQ(m_client->PendingResourcesReceive.size(), 1u);
    ASSERT_TRUE(TickEveryUntil([&] { return m_client->PendingResourcesReceive.empty(); })) << log.Text();
    EXPECT_TRUE(target->Is(Root::Enum_ResourceFormatStatus::E_Success));
    EXPECT_TRUE(m_creator->PendingResourcesSend.empty());
    // Version, file, offset and length. Files follow one another in order, offsets start again at
    // 0 for each, and the empty file still travels as one chunk of length 0, so the receiver
    // learns that it is complete.
    const std::vector<WireChunk> expected
        = { { 1, 0, 0, 131072 }, { 1, 0, 131072, 131072 }, { 1, 0, 262144, 37856 }, { 1, 1, 0, 0 }, { 1, 2, 0, 5 } };
    EXPECT_EQ(g_wire, expected);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Resource has no data to send: Pack")) << log.Text();
    ASSERT_EQ(target->Files.size(), 3u);
    for (size_t i = 0; i < contents.size(); ++i) {
        EXPECT_TRUE(target->Files[i].Stream.Get_Data() == contents[i]) << i;
        EXPECT_EQ(target->Files[i].Path, "file" + std::to_string(i) + ".bin");
        // The Client mode keeps each non-empty file in the editor cache under its hash.
        EXPECT_EQ(Root::IsCached(served->Files[i].Hash), true) << i;
    }

    // A second conversion of the same list comes from the cache: nothing is requested.
    ResourceHandle again = Received(created);
    // The first transfer filled the cache, so this export can answer with success at once, without
    // a tick in between.
    QEN::StrongPtr<Root::RFMemoryFiles> cachedTarget = Root::RFMemoryFiles::Func__New();
    again->AddFormat(cachedTarget);
    EXPECT_EQ(again->FindFormatAs<RFNetworkFiles>()->Func_Export(cachedTarget), Root::FormatSuccess);
    EXPECT_TRUE(m_client->PendingResourcesReceive.empty());
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_TRUE(cachedTarget->Files[i].Stream.Get_Data() == contents[i]) << i;
}

TEST_F(ResourceTransfer, TemporaryFilesReceiveTheBytesAndAreClosed)
{
    Pair();
    // In this mode the cache is not consulted, so the files have to come over the connection.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    const std::vector<String> contents = { RandomBytes(140000, 3), RandomBytes(7, 4) };
    ResourceHandle created = Created(contents);
    ResourceHandle received = Received(created);
    QEN::StrongPtr<Root::RFTemporaryFiles> target = Root::RFTemporaryFiles::Func__New();
    received->AddFormat(target);
    EXPECT_EQ(received->FindFormatAs<RFNetworkFiles>()->Func_Export(target), Root::FormatPending);
    ASSERT_TRUE(TickEveryUntil([&] { return m_client->PendingResourcesReceive.empty(); }));
    ASSERT_EQ(target->Files.size(), 2u);
    for (size_t i = 0; i < contents.size(); ++i) {
        // The streams have to be closed by the end of the transfer: bytes still held in an open
        // stream could be missing when the file is read back by its path.
        EXPECT_FALSE(target->Files[i].Stream.IsOpen());
        EXPECT_EQ(PythonMd5(ReadFile(target->Files[i].Get_AbsolutePath())), PythonMd5(contents[i])) << i;
    }
    // 140000 bytes make two chunks (131072 and 8928), and the 7 bytes of the second file make the
    // third.
    EXPECT_EQ(g_wire.size(), 3u);
}

TEST_F(ResourceTransfer, RequestsTheCreatorRefusesAndChunksTheReceiverDrops)
{
    Pair();
    ResourceHandle created = Created({ RandomBytes(200000, 5) });
    ResourceHandle received = Received(created);
    QEN::StrongPtr<RFNetworkFiles> format = received->FindFormatAs<RFNetworkFiles>();
    struct Case {
        const char* name;
        std::function<void()> send;
        Enum_LogLevel level;
        const char* message;
    };
    const Case cases[] = {
        { "negative id", [&] { ConnectionRPC::Func__Send_NetResourceRequest(m_client, -1); }, Enum_LogLevel::E_Error,
            "Requested resource ID is invalid." },
        { "id past the list", [&] { ConnectionRPC::Func__Send_NetResourceRequest(m_client, 7); },
            Enum_LogLevel::E_Error, "Requested resource ID is invalid." },
        { "unknown id",
            [&] {
                // This case goes the other way, from the creator to the client, which has no
                // record under the id 9.
                ConnectionRPC::Func__Send_NetResourceChunk(m_creator, 9, 1, 0, 0, { 1, 2 });
            },
            Enum_LogLevel::E_Warning, "Received data for unknown resource MID#9" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::LogCapture log;
        item.send();
        // Each request crosses the connection before it is answered, so the log has to be polled
        // while both ends tick. The capture is new for each case, so a message of an earlier one
        // cannot satisfy it.
        EXPECT_TRUE(TickEveryUntil([&] { return log.Contains(item.level, item.message); })) << log.Text();
    }
    // A resource the creator received itself is not served.
    ResourceHandle foreign = Root::Resource::Func__New();
    QEN::StrongPtr<RFNetworkFiles> foreignFormat = RFNetworkFiles::Func__New();
    // Entered in the creator's list as a received resource. Its local id is a valid position
    // there, so the request passes the range check and is refused because this side did not create
    // it.
    foreignFormat->Managed = true;
    foreignFormat->ManagedID = 3;
    foreign->AddFormat(foreignFormat);
    ConnectionRPC::Set_ReceivedMessageConnection(m_creator);
    foreignFormat->Func_Initialize();
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    {
        QEN::LogCapture log;
        ConnectionRPC::Func__Send_NetResourceRequest(m_client, foreignFormat->LocalID);
        EXPECT_TRUE(TickEveryUntil([&] {
            return log.Contains(
                Enum_LogLevel::E_Error, "Requested resource ID references a resource we have not created.");
        })) << log.Text();
    }

    // The receiver at its start: a chunk of another version from the middle is outdated; past its start, a chunk
    // out of place is at the wrong offset; one past the announced size is too much.
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    received->AddFormat(target);
    format->Files[0].Size = 200000;
    // No request goes out: the chunks come from this test alone. (A resource of an instance names it in its URI.)
    const QEN::StrongPtr<Root::Instance> parent = Root::Instance::Func__New();
    // The local strong pointer keeps the instance alive for the rest of the test; the export holds
    // its request back while the parent lives.
    received->ParentInstance = parent;
    ASSERT_EQ(format->Func_Export(target), Root::FormatPending);
    const int32_t id = format->ManagedID;
    struct Chunk {
        int32_t version;
        int32_t file;
        int64_t offset;
        size_t length;
        Enum_LogLevel level;
        String message;
    };
    // The order matters, as each chunk meets the state the one before left. The first is from the
    // middle of a version that never started. The second starts version 4 and moves the offset to
    // 10. The third and fourth are compared with that 10, whatever their version. The last would
    // end at 10 + 199991 = 200001, one byte past the size. The second alone is taken, so the
    // record ends at version 4, offset 10.
    const Chunk chunks[] = {
        { 4, 0, 100, 10, Enum_LogLevel::E_Verbose, "Ditching outdated data for resource: :Copy [0:100]" },
        { 4, 0, 0, 10, Enum_LogLevel::E_Debug, "" },
        { 4, 0, 50, 10, Enum_LogLevel::E_Error,
            "Received data with incorrect offset for resource: :Copy [0:50, expected: 0:10]" },
        { 2, 0, 70, 10, Enum_LogLevel::E_Error,
            "Received data with incorrect offset for resource: :Copy [0:70, expected: 0:10]" },
        { 4, 0, 10, 199991, Enum_LogLevel::E_Error,
            "Received too much data for resource: :Copy [200001, expected: 200000]" },
    };
    for (const Chunk& chunk : chunks) {
        SCOPED_TRACE(chunk.message);
        QEN::LogCapture log;
        const size_t before = g_wire.size();
        QEN::Array<uint8_t> data(chunk.length, 7);
        ConnectionRPC::Func__Send_NetResourceChunk(m_creator, id, chunk.version, chunk.file, chunk.offset, data);
        // Waits for the arrival, not for a message, because the accepted chunk logs nothing. The
        // chunk is recorded and handled within the same tick, so its outcome is settled when the
        // condition is tested.
        ASSERT_TRUE(TickEveryUntil([&] { return g_wire.size() > before; }));
        if (chunk.message.empty())
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        else
            EXPECT_TRUE(log.Contains(chunk.level, chunk.message)) << log.Text();
    }
    ASSERT_EQ(m_client->PendingResourcesReceive.size(), 1u);
    EXPECT_EQ(m_client->PendingResourcesReceive[0].CurrentOffset, 10);
    EXPECT_EQ(m_client->PendingResourcesReceive[0].CurrentVersion, 4);
}

TEST_F(ResourceTransfer, SizesAreBoundedAndRestartARecordPastItsStart)
{
    Pair();
    ResourceHandle created = Created({ RandomBytes(10, 6), RandomBytes(10, 7) });
    ResourceHandle received = Received(created);
    QEN::StrongPtr<RFNetworkFiles> format = received->FindFormatAs<RFNetworkFiles>();
    const QEN::StrongPtr<Root::Instance> parent = Root::Instance::Func__New();
    received->ParentInstance = parent;
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    received->AddFormat(target);
    ASSERT_EQ(format->Func_Export(target), Root::FormatPending);
    // A reference into the client's list. It stays valid because nothing below adds or removes a
    // record, and it shows what the calls do to the offset.
    PendingResource& record = m_client->PendingResourcesReceive[0];
    // Pretends that 4 bytes have arrived, so the return to the start can be seen.
    record.CurrentOffset = 4;
    // Calls the handler directly as if the client were handling the message, and returns what it
    // logged. An empty result means the sizes were taken without complaint.
    auto sizes = [&](QEN::Array<int64_t> values) {
        QEN::LogCapture log;
        ConnectionRPC::Set_ReceivedMessageConnection(m_client);
        ConnectionRPC::Func_NetResourceSize(format->ManagedID, values);
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        return log.Text();
    };
    // A list of another length than the files is refused whole.
    EXPECT_NE(sizes({ 5 }).find("Received incorrect number of memory file sizes."), String::npos);
    // The refusal comes before anything is changed: the size is still the one the creator
    // announced.
    EXPECT_EQ(format->Files[0].Size, 10);
    // The largest memory file taken, one byte more refused with every later file left unsized; the network
    // sizes are set all the same, and the record starts over.
    EXPECT_EQ(sizes({ 268435456, 3 }), "");
    // 268435456 is 2 to the power of 28, and the limit itself is still accepted. The message below
    // gives it in decimal megabytes, hence 268.44.
    EXPECT_EQ(target->Files[0].Stream.Get_Size(), 268435456);
    EXPECT_EQ(record.CurrentOffset, 0);
    // Gives the large buffer back, and sets a known size: a refused announcement has to leave it
    // at 0.
    target->Files[0].Stream.Set_Size(0);
    const String refused = sizes({ 268435457, 3 });
    EXPECT_NE(refused.find("Size too large to store into memory (268.44 MB): :Copy"), String::npos) << refused;
    EXPECT_EQ(target->Files[0].Stream.Get_Size(), 0);
    EXPECT_EQ(target->Files[1].Stream.Get_Size(), 3);
    EXPECT_EQ(format->Files[0].Size, 268435457);
    EXPECT_TRUE(format->Files[0].Rebuilt && format->Files[1].Rebuilt);
    // An unsized memory file takes no bytes beyond its own.
    QEN::LogCapture log;
    ConnectionRPC::Set_ReceivedMessageConnection(m_client);
    // The current version and offset 0 are used, so neither of those checks can stop the chunk. It
    // fails on the memory stream, which has room for 0 bytes, although the message names the
    // announced network size as the expected one.
    ConnectionRPC::Func_NetResourceChunk(format->ManagedID, record.CurrentVersion, 0, 0, QEN::Array<uint8_t>(4, 1));
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    EXPECT_TRUE(
        log.Contains(Enum_LogLevel::E_Error, "Received too much data for resource: :Copy [4, expected: 268435457]"))
        << log.Text();
}

TEST_F(ResourceTransfer, ProgressCountsTheFilesBeforeAndTheOffset)
{
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    ResourceHandle resource = Root::Resource::Func__New();
    resource->Name = "Progress";
    resource->AddFormat(format);
    format->Files.resize(2);
    format->Files[0].Size = 100;
    format->Files[1].Size = 50;
    PendingResource record;
    record.RFNetworkFiles = format;
    record.CurrentFile = 1;
    record.CurrentOffset = 10;
    // File 0 lies before the current one and counts in full: 100 + 10 = 110 of 100 + 50 = 150.
    EXPECT_EQ(record.Get_ProgressValue(), 110.0f);
    EXPECT_EQ(record.Get_ProgressMax(), 150.0f);
    EXPECT_EQ(record.Get_ProgressURI(), "Progress");
    // The record refers to the format weakly. The resource holds the format too, so both pointers
    // have to go before the record finds nothing and falls back to zeros and an empty name.
    format = nullptr;
    resource = nullptr;
    EXPECT_EQ(record.Get_ProgressValue(), 0.0f);
    EXPECT_EQ(record.Get_ProgressMax(), 0.0f);
    EXPECT_EQ(record.Get_ProgressURI(), "");
}

// ---- The network-files format on its own ---------------------------------------------------------------------

namespace {

// A received format of these files (sizes and hashes as given) on the connection, bound as a received one is.
QEN::StrongPtr<RFNetworkFiles> ReceivedFormat(const RPC& connection, ResourceHandle& resource,
    const std::vector<std::pair<int64_t, String>>& files, int32_t managedID = 5)
{
    // Handed back through the parameter, because the caller has to add a target format to it and
    // keep it alive while the transfer is pending.
    resource = Root::Resource::Func__New();
    resource->Name = "Net";
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    for (const auto& [size, hash] : files) {
        Networking::ResourceNetworkFile& file = format->Files.emplace_back();
        // The same name for each file is enough: the transfers here tell files apart by their
        // position in the list.
        file.Path = "f.bin";
        file.Size = size;
        file.Hash = hash;
    }
    format->Managed = true;
    format->ManagedID = managedID;
    resource->AddFormat(format);
    ConnectionRPC::Set_ReceivedMessageConnection(connection);
    format->Func_Initialize();
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    return format;
}

// The bytes the connection has queued on its TCP channel and not sent yet.
int64_t Queued(const RPC& connection)
{
    // Compared before and after an export with no tick in between, a larger value means that a
    // request was written. The connection must have its TCP channel, so this is for tests that
    // called Pair.
    return connection->ConnectionTCP->BufferSend.Get_Size() - connection->ConnectionTCP->BufferSendOffset;
}

String Md5Of(const String& bytes)
{
    return QEN::Md5Hex(bytes);
}

} // namespace

TEST_F(ResourceTransfer, ImportKeepsFileNamesAndHashesOfLocalFiles)
{
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.resize(2);
    memory->Files[0].Path = "Images/UI/logo.png";
    memory->Files[0].ContentType = "image/png";
    memory->Files[0].Stream.Set_Data("PNGDATA");
    memory->Files[1].Path = "empty.txt";
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    ASSERT_EQ(format->Func_Import(memory), Root::FormatSuccess);
    ASSERT_EQ(format->Files.size(), 2u);
    // The folder part is cut, so the receiver learns the file name and not where the file lay.
    EXPECT_EQ(format->Files[0].Path, "logo.png");
    EXPECT_EQ(format->Files[0].ContentType, "image/png");
    EXPECT_EQ(format->Files[0].Size, 7);
    EXPECT_EQ(format->Files[0].Hash, PythonMd5("PNGDATA"));
    // The MD5 of no bytes at all: an empty file gets a real hash, not an empty one.
    EXPECT_EQ(format->Files[1].Hash, "d41d8cd98f00b204e9800998ecf8427e");
    // Importing does not give an id. That happens in Initialize, once the format belongs to a
    // connection.
    EXPECT_EQ(format->ManagedID, -1);
    EXPECT_FALSE(format->Managed);
    // Another kind of source is refused and the list stays.
    EXPECT_EQ(format->Func_Import(RFNetworkFiles::Func__New()), Root::FormatFailed);
    EXPECT_EQ(format->Files.size(), 2u);
    EXPECT_EQ(format->Func_GetPriority(Root::NodeOf(Root::RFMemoryFiles::sType), false), 1001);
    EXPECT_EQ(format->Func_GetPriority(Root::NodeOf(Root::RFTemporaryFiles::sType), false), 1);
}

TEST_F(ResourceTransfer, ExportTakesTheCacheOnlyWhenEveryFileIsThereInClientMode)
{
    Pair();
    const String a = RandomBytes(40, 11);
    const String b = RandomBytes(50, 12);
    // Both files are put in the cache up front, so in the cases below the cache is complete unless
    // the case itself asks for another hash.
    for (const String& bytes : { a, b }) {
        Root::StreamMemory stream(bytes);
        ASSERT_TRUE(Networking::WriteCacheRecord(stream, Md5Of(bytes)));
    }
    const String missing = Md5Of("not cached");
    struct Case {
        const char* name;
        Root::Enum_SystemLaunchMode mode;
        std::vector<std::pair<int64_t, String>> files;
        int32_t status;
    };
    // In the server case the files are in the cache and the mode alone decides. The last two cases
    // have a hash that cannot name a record, an empty one and one cut to 31 digits, and each makes
    // the whole resource a request although the first file is cached.
    const Case cases[] = {
        { "all cached", Root::Enum_SystemLaunchMode::E_Client, { { 40, Md5Of(a) }, { 50, Md5Of(b) } },
            Root::FormatSuccess },
        { "server mode", Root::Enum_SystemLaunchMode::E_Server, { { 40, Md5Of(a) }, { 50, Md5Of(b) } },
            Root::FormatPending },
        { "one missing", Root::Enum_SystemLaunchMode::E_Client, { { 40, Md5Of(a) }, { 5, missing } },
            Root::FormatPending },
        { "one empty hash", Root::Enum_SystemLaunchMode::E_Client, { { 40, Md5Of(a) }, { 50, "" } },
            Root::FormatPending },
        { "one of 31 digits", Root::Enum_SystemLaunchMode::E_Client, { { 40, Md5Of(a) }, { 50, Md5Of(b).substr(1) } },
            Root::FormatPending },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Root::SystemInfo::LaunchMode = item.mode;
        // A record left from the case before would spoil the count below.
        m_client->PendingResourcesReceive.clear();
        ResourceHandle resource;
        QEN::StrongPtr<RFNetworkFiles> format = ReceivedFormat(m_client, resource, item.files);
        QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
        resource->AddFormat(target);
        const int64_t before = Queued(m_client);
        EXPECT_EQ(format->Func_Export(target), item.status);
        const bool requested = item.status == Root::FormatPending;
        EXPECT_EQ(m_client->PendingResourcesReceive.size(), requested ? 1u : 0u);
        // The two must agree: bytes are queued exactly when the export answered that it is
        // waiting.
        EXPECT_EQ(Queued(m_client) > before, requested);
        ASSERT_EQ(target->Files.size(), 2u);
        if (!requested) {
            EXPECT_TRUE(target->Files[0].Stream.Get_Data() == a);
            EXPECT_TRUE(target->Files[1].Stream.Get_Data() == b);
        } else {
            // Nothing is taken from the cache when any file is missing: the files are sized, zeroed.
            EXPECT_TRUE(target->Files[0].Stream.Get_Data() == String(40, '\0'));
        }
    }
}

TEST_F(ResourceTransfer, ExportSizesDecideWhetherToRequest)
{
    Pair();
    // Keeps the cache out, so the size alone decides the outcome.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    struct Case {
        const char* name;
        int64_t size;
        int32_t status;
        bool pending;
        bool requested;
        const char* error;
    };
    // An unknown size of -1 registers a record but sends nothing. A size of 0 has nothing to wait
    // for and succeeds at once. The largest allowed size is requested, and one byte more fails
    // without leaving a record.
    const Case cases[] = {
        { "unknown size", -1, Root::FormatPending, true, false, nullptr },
        { "nothing to receive", 0, Root::FormatSuccess, false, false, nullptr },
        { "largest memory file", 268435456, Root::FormatPending, true, true, nullptr },
        { "one byte more", 268435457, Root::FormatFailed, false, false,
            "File too large to store into memory (268.44 MB): Net" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        m_client->PendingResourcesReceive.clear();
        ResourceHandle resource;
        QEN::StrongPtr<RFNetworkFiles> format = ReceivedFormat(m_client, resource, { { item.size, "" } });
        QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
        resource->AddFormat(target);
        const int64_t before = Queued(m_client);
        QEN::LogCapture log;
        EXPECT_EQ(format->Func_Export(target), item.status);
        EXPECT_EQ(m_client->PendingResourcesReceive.size(), item.pending ? 1u : 0u);
        EXPECT_EQ(Queued(m_client) > before, item.requested);
        if (item.error)
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, item.error)) << log.Text();
        if (item.pending) {
            // A second conversion while the first waits answers Pending and registers nothing more.
            const int64_t queued = Queued(m_client);
            EXPECT_EQ(format->Func_Export(target), Root::FormatPending);
            EXPECT_EQ(m_client->PendingResourcesReceive.size(), 1u);
            EXPECT_EQ(Queued(m_client), queued);
        }
    }
    // A living parent instance: the record waits, nothing is requested.
    m_client->PendingResourcesReceive.clear();
    ResourceHandle resource;
    QEN::StrongPtr<RFNetworkFiles> format = ReceivedFormat(m_client, resource, { { 10, "" } });
    const QEN::StrongPtr<Root::Instance> parent = Root::Instance::Func__New();
    resource->ParentInstance = parent;
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    resource->AddFormat(target);
    const int64_t before = Queued(m_client);
    EXPECT_EQ(format->Func_Export(target), Root::FormatPending);
    EXPECT_EQ(Queued(m_client), before);
    // The creator itself has nothing to ask.
    format->Creator = true;
    // The record of the export above has to go first: while one is waiting, another export answers
    // pending, and the check for the creator would not be seen.
    m_client->PendingResourcesReceive.clear();
    QEN::LogCapture log;
    EXPECT_EQ(format->Func_Export(target), Root::FormatFailed);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Incorrectly requesting resource that we ourselves created: :Net"))
        << log.Text();
}

// What peers declare is sized before a byte arrives: one transfer, and all of them together, stay within the limit of
// the setting; a declaration beyond it is refused with an Error and sizes nothing.
TEST_F(ResourceTransfer, DeclaredSizesStayWithinTheTransferLimit)
{
    Pair();
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    // Set for the whole process and removed at the end of the test, so the other tests run with
    // the usual limit.
    setenv("QEN_NETWORK_TRANSFER_LIMIT", "1000", 1);
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, String>> files;
        int32_t status;
        const char* error;
    };
    // Traced against the limit of 1000. The first case reserves 600 + 300 = 900. The second is
    // 1001 by itself and refused whatever is pending. The third would make 900 + 101 = 1001. The
    // last makes exactly 1000, which still fits.
    const Case cases[] = {
        { "two files within", { { 600, "" }, { 300, "" } }, Root::FormatPending, nullptr },
        { "one alone beyond", { { 700, "" }, { 301, "" } }, Root::FormatFailed,
            "Resource too large to receive into memory (1 kB): Net" },
        { "beyond with the pending", { { 101, "" } }, Root::FormatFailed,
            "Resources being received would pass the memory limit (1 kB): Net" },
        { "the rest fits", { { 100, "" } }, Root::FormatPending, nullptr },
    };
    // Keeps the resources, and through them their formats, alive between the cases. The pending
    // records refer to the formats weakly, and the sum the later cases run into depends on the
    // first one.
    std::vector<ResourceHandle> kept;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ResourceHandle resource;
        // The ids run from 10 to 13, a different one per case, so the sizes announced further down
        // reach the intended resource.
        QEN::StrongPtr<RFNetworkFiles> format
            = ReceivedFormat(m_client, resource, item.files, int32_t(kept.size()) + 10);
        QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
        resource->AddFormat(target);
        kept.push_back(resource);
        QEN::LogCapture log;
        EXPECT_EQ(format->Func_Export(target), item.status);
        if (item.error) {
            EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, item.error)) << log.Text();
            // A refusal must come before memory is reserved: either no files were made or the
            // first has no size.
            EXPECT_TRUE(target->Files.empty() || target->Files[0].Stream.Get_Size() == 0);
        }
    }
    // The first and the last case; the two refused ones left no record.
    ASSERT_EQ(m_client->PendingResourcesReceive.size(), 2u);
    // New sizes of a rebuilt resource count instead of its own: 900 may become 800, never 1001 with the other 100.
    QEN::StrongPtr<RFNetworkFiles> first = m_client->PendingResourcesReceive[0].RFNetworkFiles.lock();
    auto sizes = [&](QEN::Array<int64_t> values) {
        QEN::LogCapture log;
        ConnectionRPC::Set_ReceivedMessageConnection(m_client);
        ConnectionRPC::Func_NetResourceSize(first->ManagedID, values);
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        return log.Text();
    };
    // 600 + 301 = 901 would take the place of the resource's own 900, and with the 100 of the
    // other transfer that makes 1001. The sizes are refused as a whole, so the second file keeps
    // its 300.
    const String refused = sizes({ 600, 301 });
    EXPECT_NE(refused.find("Received sizes would pass the memory limit (1 kB): Net"), String::npos) << refused;
    EXPECT_EQ(first->Files[1].Size, 300);
    // 500 + 300 + 100 = 900 is within the limit. Announced sizes may shrink a transfer as well as
    // grow it.
    EXPECT_EQ(sizes({ 500, 300 }), "");
    EXPECT_EQ(first->Files[0].Size, 500);
    unsetenv("QEN_NETWORK_TRANSFER_LIMIT");
}

// A transfer into memory files that its connection drops before the end (the peer gone, or a reset) never
// finishes: the bytes its files were sized to go back with it, and the limit counts them no more.
TEST_F(ResourceTransfer, ATransferCutOffGivesItsMemoryBack)
{
    const struct {
        const char* name;
        bool close;
    } cases[] = { { "closed", true }, { "reset", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new pair, because the one before ended with its connections closed or
        // reset.
        Pair();
        ResourceHandle resource;
        QEN::StrongPtr<RFNetworkFiles> format = ReceivedFormat(m_client, resource, { { 3000000, "" }, { 20, "" } });
        QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
        resource->AddFormat(target);
        ASSERT_EQ(format->Func_Export(target), Root::FormatPending);
        ASSERT_EQ(target->Files.size(), 2u);
        EXPECT_EQ(target->Files[0].Stream.Get_Size(), 3000000);
        ConnectionRPC::Set_ReceivedMessageConnection(m_client);
        // Handed straight to the handler without ticking, so the transfer stays exactly 1000 bytes
        // in when it is cut off.
        ConnectionRPC::Func_NetResourceChunk(format->ManagedID, 0, 0, 0, QEN::Array<uint8_t>(1000, 7));
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        ASSERT_EQ(m_client->PendingResourcesReceive.size(), 1u);
        EXPECT_EQ(m_client->PendingResourcesReceive[0].CurrentOffset, 1000);
        // 3000000 + 20: the count is of the memory reserved, not of the bytes still to come, so
        // the 1000 that have arrived make no difference.
        EXPECT_EQ(Networking::PendingMemoryBytes(), 3000020);
        if (c.close)
            m_client->Func_Close();
        else
            m_client->Func_Reset();
        EXPECT_TRUE(m_client->PendingResourcesReceive.empty());
        EXPECT_EQ(Networking::PendingMemoryBytes(), 0);
        for (Root::ResourceMemoryFile& file : target->Files) {
            EXPECT_EQ(file.Stream.Get_Size(), 0);
            // A size of 0 would not be enough, since an emptied string may keep its buffer. The
            // small capacity shows that the three million bytes were really released.
            EXPECT_LT(file.Stream.Get_Data().capacity(), 64u);
        }
        m_server->Func_Close();
    }
}

// Initializing the format needs a connection to enter the resource in: without one, or with one other than the
// connection whose message is dispatched, it is an Error outside a script and the format stays unmanaged.
TEST_F(ResourceTransfer, InitializeWithoutItsConnectionIsAnError)
{
    RPC connection = ConnectionRPC::Func__New();
    RPC other = ConnectionRPC::Func__New();
    ResourceHandle resource = Root::Resource::Func__New();
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    resource->AddFormat(format);
    QEN::LogCapture log;
    format->Func_Initialize();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Failed assertion: m_Connection")) << log.Text();
    EXPECT_FALSE(format->Managed);
    format->Func_Finish();
    // One entry from Initialize and one more from Finish, which also has no connection to work
    // with.
    EXPECT_EQ(log.Count(), 2u) << log.Text();
    // Now the format has a connection, but the message being handled belongs to another one. The
    // two have to be the same object.
    format->Connection = connection;
    ConnectionRPC::Set_ReceivedMessageConnection(other);
    format->Func_Initialize();
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    EXPECT_TRUE(log.Contains(
        Enum_LogLevel::E_Error, "Failed assertion: m_Connection == ConnectionRPC::Get_ReceivedMessageConnection()"))
        << log.Text();
    // The check comes before the resource is entered, so neither connection's list has grown.
    EXPECT_TRUE(connection->ManagedResources.empty());
    EXPECT_TRUE(other->ManagedResources.empty());
    EXPECT_FALSE(log.Contains(Enum_LogLevel::E_Fatal, "")) << log.Text();
}

TEST_F(ResourceTransfer, InitializeGivesIdsAndTerminateCancelsOneRecordEachWay)
{
    RPC connection = ConnectionRPC::Func__New();
    // Three empty places make 3 the next position. Expired entries are not filled again, so an id
    // that was given out keeps its meaning.
    connection->ManagedResources.resize(3);
    struct Case {
        const char* name;
        bool managed;
        int32_t localID;
        bool creator;
        int32_t managedAfter;
        int32_t localAfter;
        bool creatorAfter;
    };
    // The resource gets position 3 in each case. A new format takes 3 as its managed id and
    // becomes the creator. A received one without a local id keeps the creator's 7. Received again
    // with a local id already set, it changes hands: this side becomes the creator under id 3. A
    // format that is the creator already keeps its 7 and just gets the new local id.
    const Case cases[] = {
        { "new", false, -1, false, 3, 3, true },
        { "received", true, -1, false, 7, 3, false },
        { "received a second time", true, 2, false, 3, 3, true },
        { "creator again", true, 1, true, 7, 3, true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Cuts off the entry the case before added, so the next position is 3 again.
        connection->ManagedResources.resize(3);
        ResourceHandle resource = Root::Resource::Func__New();
        QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
        resource->AddFormat(format);
        format->Managed = item.managed;
        format->ManagedID = 7;
        format->LocalID = item.localID;
        format->Creator = item.creator;
        ConnectionRPC::Set_ReceivedMessageConnection(connection);
        format->Func_Initialize();
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        EXPECT_EQ(format->Connection, connection);
        EXPECT_EQ(connection->ManagedResources.size(), 4u);
        EXPECT_EQ(connection->ManagedResources[3].lock(), resource);
        EXPECT_TRUE(format->Managed);
        EXPECT_EQ(format->ManagedID, item.managedAfter);
        EXPECT_EQ(format->LocalID, item.localAfter);
        EXPECT_EQ(format->Creator, item.creatorAfter);
    }
    // Terminate removes at most one record from each list; without a connection it does nothing.
    ResourceHandle resource = Root::Resource::Func__New();
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    resource->AddFormat(format);
    PendingResource record;
    record.RFNetworkFiles = format;
    PendingResource other;
    // Marks the record that has to survive: it belongs to no format, and the checks below
    // recognise it by its file number 1.
    other.CurrentFile = 1;
    format->Func_Terminate();
    format->Connection = connection;
    // The record stands twice in the receiving list. The first one goes, which moves the other
    // record to the front and leaves the second copy behind it.
    connection->PendingResourcesReceive = { record, other, record };
    connection->PendingResourcesSend = { other, record };
    format->Func_Terminate();
    EXPECT_EQ(connection->PendingResourcesReceive.size(), 2u);
    EXPECT_EQ(connection->PendingResourcesReceive[0].CurrentFile, 1);
    ASSERT_EQ(connection->PendingResourcesSend.size(), 1u);
    EXPECT_EQ(connection->PendingResourcesSend[0].CurrentFile, 1);
}

TEST_F(ResourceTransfer, StoredFormKeepsFilesAndIdsAndNamesWithoutFolders)
{
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    // After the round trip, "../../x.png" is "x.png" and "dir\y.txt" is "y.txt", so both kinds of
    // slash count as separators. The name ".." becomes empty, and a plain name is left alone.
    const char* paths[] = { "../../x.png", "dir\\y.txt", "..", "plain.bin" };
    for (const char* path : paths) {
        Networking::ResourceNetworkFile& file = format->Files.emplace_back();
        file.Path = path;
        file.ContentType = "t";
        file.Size = 12;
        file.Hash = "h";
        // Set here and expected to be false after reading: the flag describes a running transfer
        // and is not part of the stored form.
        file.Rebuilt = true;
    }
    format->ManagedID = 9;
    format->Managed = true;
    // This id, the creator flag and the connection hold for one side alone. Reading gives new
    // ones: position 0 in the receiver's list, not the creator, and the receiver as connection.
    format->LocalID = 4;
    format->Creator = true;
    format->Connection = ConnectionRPC::Func__New();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    format->Serialize(&writer);
    QEN::StrongPtr<RFNetworkFiles> back = RFNetworkFiles::Func__New();
    QEN::SerialBinaryRead reader(&data);
    // The read ends with Initialize, inside the dispatch of the message that carried the format.
    RPC receiver = ConnectionRPC::Func__New();
    ConnectionRPC::Set_ReceivedMessageConnection(receiver);
    back->Serialize(&reader);
    ASSERT_EQ(back->Files.size(), 4u);
    const char* names[] = { "x.png", "y.txt", "", "plain.bin" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->Files[i].Path, names[i]);
        EXPECT_EQ(back->Files[i].Size, 12);
        EXPECT_EQ(back->Files[i].Hash, "h");
        EXPECT_FALSE(back->Files[i].Rebuilt);
    }
    EXPECT_EQ(back->ManagedID, 9);
    EXPECT_TRUE(back->Managed);
    EXPECT_EQ(back->LocalID, 0);
    EXPECT_FALSE(back->Creator);
    EXPECT_EQ(back->Connection, receiver);
    // Copies and equality take every member.
    QEN::StrongPtr<RFNetworkFiles> copy = QEN::StaticCast<RFNetworkFiles>(format->AbstractClone());
    EXPECT_TRUE(*copy == *format);
    // A single flag in one file is enough to make the two unequal, although the flag is not
    // stored.
    copy->Files[0].Rebuilt = false;
    EXPECT_FALSE(*copy == *format);
    back->Overwrite(format);
    EXPECT_TRUE(*back == *format);
    // A damaged count is refused before anything is read.
    String damaged;
    // Writes 762601 with its low byte first, as E9 A2 0B 00. The data ends there, so the count
    // itself has to be refused before room is made for that many files.
    for (int i = 0; i < 4; ++i)
        damaged.push_back(char((762601u >> (8 * i)) & 0xFF));
    QEN::StrongPtr<RFNetworkFiles> refused = RFNetworkFiles::Func__New();
    QEN::SerialBinaryRead damagedReader(&damaged);
    QEN::LogCapture log;
    refused->Serialize(&damagedReader);
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid count value for Files: 762601")) << log.Text();
    EXPECT_TRUE(refused->Files.empty());
}

TEST_F(ResourceTransfer, AChunkNotMatchingItsHashCompletesWithoutACacheRecord)
{
    RPC connection = ConnectionRPC::Func__New();
    connection->Connected = true;
    ResourceHandle resource;
    // The announced hash belongs to "abc", while the call below delivers "abd": the right length,
    // so the transfer can complete, but another hash.
    QEN::StrongPtr<RFNetworkFiles> format = ReceivedFormat(connection, resource, { { 3, Md5Of("abc") } });
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    resource->AddFormat(target);
    const QEN::StrongPtr<Root::Instance> parent = Root::Instance::Func__New();
    // The parent keeps the export from sending a request. This connection was never opened, and
    // the bytes come from the test.
    resource->ParentInstance = parent;
    ASSERT_EQ(format->Func_Export(target), Root::FormatPending);
    QEN::LogCapture log;
    // Through the dispatch caller: outside a dispatch nothing runs, inside it the chunk is taken.
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find("Networking.ConnectionRPC.NetResourceChunk");
    // Uses the saved generated caller, not RecordChunk. The arguments are the managed id 5 that
    // ReceivedFormat gives by default, version, file, offset and bytes. The stream is built anew
    // for each call, because reading moves its position.
    auto call = [&] {
        Root::StreamMemory arguments;
        arguments.Func_WriteInt(5);
        arguments.Func_WriteInt(0);
        arguments.Func_WriteInt(0);
        arguments.Func_WriteLong(0);
        arguments.Func_WriteArrayByte({ 'a', 'b', 'd' });
        arguments.Set_Seek(0);
        g_chunkCaller(arguments, nullptr, nullptr);
    };
    // Three calls with the same arguments. The first has a connected object but no dispatch, the
    // second a dispatch on an unconnected object, and both leave the record waiting. The third has
    // both and completes the transfer.
    call();
    EXPECT_EQ(connection->PendingResourcesReceive.size(), 1u);
    connection->Connected = false;
    ConnectionRPC::Set_ReceivedMessageConnection(connection);
    call();
    EXPECT_EQ(connection->PendingResourcesReceive.size(), 1u);
    connection->Connected = true;
    call();
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    EXPECT_TRUE(connection->PendingResourcesReceive.empty());
    EXPECT_TRUE(target->Is(Root::Enum_ResourceFormatStatus::E_Success));
    EXPECT_TRUE(target->Files[0].Stream.Get_Data() == "abd");
    // The bytes are delivered to the target all the same, but they must not be stored under a hash
    // they do not have: a later export would take them for the real file.
    EXPECT_FALSE(Root::IsCached(Md5Of("abc")));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Debug, "Could not write cache for resource: :Net")) << log.Text();
}

// A project file or a script can put the format into text: the failed check is an Error and the fields are stored.
TEST_F(ResourceTransfer, TextSerializersAreAnErrorNotAStop)
{
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    format->ManagedID = 7;
    const struct {
        Root::Enum_SystemLaunchMode mode;
        const char* text;
    } cases[] = {
        { Root::Enum_SystemLaunchMode::E_Client, "Failed assertion: !(serial->IsTextBased() && serial->IsWriting())" },
        { Root::Enum_SystemLaunchMode::E_Server, "Failed assertion: !serial->IsTextBased()" },
    };
    // The XML writer is both text based and writing, so it fails the check of either mode. The
    // client's check names writing, the server's rejects text serializers in both directions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Root::SystemInfo::LaunchMode = c.mode;
        QEN::LogCapture log;
        QEN::SerialXMLWrite writer;
        format->Serialize(&writer);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, c.text)) << log.Text();
        EXPECT_FALSE(log.Contains(Enum_LogLevel::E_Fatal, "")) << log.Text();
    }
}

// ---- A receiver written from the wire format ------------------------------------------------------------------

namespace {

// The caller makes sure that the bytes from at to at + width exist and that width is at most 8.
// The cast to an unsigned byte comes first, because a char such as FF could otherwise be widened
// as a negative number and fill the upper bits. The bytes 04 00 give 4.
uint64_t LittleEndian(const String& bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// The reverse of Hex: "0a05" gives the two bytes 10 and 5. A single digit left at the end is
// ignored, and std::stoi throws when a pair does not start with a hex digit.
String FromHex(const String& hex)
{
    String bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST_F(ResourceTransfer, APythonReceiverGetsTheChunksAsTheWireFormatTellsThem)
{
    // Pair is not used here: the receiver is a separate process, so this side has the server and
    // the connection it makes for that peer.
    m_server = ConnectionRPC::Func__New();
    const int port = HostRpc(*m_server);
    ASSERT_NE(port, 0);
    const TemporaryFolder folder("qen-transfer-peer");
    ASSERT_FALSE(folder.Path().empty());
    const std::string report = folder.Path() + "/report";
    // NetResourceRequest (id 2) for managed id 0, once the resource is prepared.
    PythonPeer peer({ "client", std::to_string(port), report, "sleep:1", "tcp-call:2:" + Hex(String(4, '\0')) },
        QENTest::SourceFolder() + "/tests/API/Networking/rpc_peer.py");
    ASSERT_TRUE(TickEveryUntil([&] { return m_server->Clients.size() == 1; }));
    m_creator = m_server->Clients[0];
    const std::vector<String> contents = { RandomBytes(300000, 21), String(), RandomBytes(5, 22) };
    ResourceHandle created = Created(contents);
    // First wait for the transfer to begin, then for it to end. The list is empty before the
    // request arrives too, so waiting for that alone would be satisfied too early.
    ASSERT_TRUE(TickEveryUntil([&] { return !m_creator->PendingResourcesSend.empty(); }));
    ASSERT_TRUE(TickEveryUntil([&] { return m_creator->PendingResourcesSend.empty(); }));
    // Each chunk: RPC_Plain of function 4 with its argument bytes.
    std::vector<WireChunk> chunks;
    std::vector<String> files(3);
    ASSERT_TRUE(TickEveryUntil([&] {
        // The whole report is read again on each try, so the results of the last try are thrown
        // away first; otherwise chunks would be counted twice.
        chunks.clear();
        files.assign(3, String());
        // The peer may be writing its last line right now: only whole lines count.
        String text = ReadFile(report);
        // Cuts behind the last line break. With no line break yet, everything goes and the try
        // ends with no chunks.
        text.erase(text.rfind('\n') == String::npos ? 0 : text.rfind('\n') + 1);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("recv tcp 5 ", 0) != 0)
                continue;
            // The prefix "recv tcp 5 " is 11 characters long, and the payload follows it in hex.
            const String payload = FromHex(line.substr(11));
            // 30 bytes are the 6 in front of the arguments plus the 24 of the chunk's header. The
            // length is tested first, so the reads here and below stay inside the payload.
            if (payload.size() < 30 || LittleEndian(payload, 0, 2) != 4)
                continue;
            const String arguments = payload.substr(6);
            // The same layout as RecordChunk reads: id at 0, version at 4, file at 8, offset at 12
            // with eight bytes, length at 20, and the data from 24 on.
            WireChunk chunk { int32_t(LittleEndian(arguments, 4, 4)), int32_t(LittleEndian(arguments, 8, 4)),
                int64_t(LittleEndian(arguments, 12, 8)), int32_t(LittleEndian(arguments, 20, 4)) };
            EXPECT_EQ(LittleEndian(arguments, 0, 4), 0u);
            EXPECT_EQ(arguments.size(), 24 + size_t(chunk.length));
            // The file number comes from the wire, so it is checked before it is used as an index.
            // Chunks are joined in the order received, which gives the right contents because a
            // file is sent from start to end.
            if (chunk.file >= 0 && chunk.file < 3)
                files[size_t(chunk.file)] += arguments.substr(24);
            chunks.push_back(chunk);
        }
        return chunks.size() == 5;
    }));
    const std::vector<WireChunk> expected
        = { { 1, 0, 0, 131072 }, { 1, 0, 131072, 131072 }, { 1, 0, 262144, 37856 }, { 1, 1, 0, 0 }, { 1, 2, 0, 5 } };
    EXPECT_EQ(chunks, expected);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(PythonMd5(files[i]), PythonMd5(contents[i])) << i;
}

TEST_F(ResourceTransfer, PreparingMutesAllButTheNetworkFilesAndUndoingRestoresThem)
{
    RPC connection = ConnectionRPC::Func__New();
    ResourceHandle resource = Root::Resource::Func__New();
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.resize(1);
    memory->Files[0].Stream.Set_Data("bytes");
    resource->AddFormat(memory);
    // Undoing what was never done changes nothing.
    connection->Func_PrepareResource(resource, false);
    EXPECT_EQ(resource->Formats.size(), 1u);
    EXPECT_TRUE(resource->MutedFormats.empty());
    connection->Func_PrepareResource(resource, true);
    // One format again, but another one: the network files took the place of the memory files,
    // which moved to the muted list.
    ASSERT_EQ(resource->Formats.size(), 1u);
    QEN::StrongPtr<RFNetworkFiles> format = resource->FindFormatAs<RFNetworkFiles>();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->Connection, connection);
    EXPECT_TRUE(format->Creator);
    EXPECT_EQ(connection->ManagedResources.size(), 1u);
    // The value named for the conversion is put back.
    EXPECT_FALSE(ConnectionRPC::Get_ReceivedMessageConnection());
    EXPECT_EQ(resource->MutedFormats.size(), 1u);
    connection->Func_PrepareResource(resource, false);
    // Undoing brings the memory files back and does not remove the network files, so a resource
    // can be announced and served at the same time.
    EXPECT_EQ(resource->Formats.size(), 2u);
    EXPECT_TRUE(resource->MutedFormats.empty());
    // The very object from before, not a copy of it.
    EXPECT_EQ(resource->FindFormatAs<Root::RFMemoryFiles>(), memory);
}

TEST_F(ResourceTransfer, ASecondRequestReplacesTheTransferAndTheReceiverRestarts)
{
    Pair();
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    // Large enough that the second request arrives well before the first transfer ends.
    const std::vector<String> contents = { RandomBytes(6000000, 31) };
    ResourceHandle created = Created(contents);
    ResourceHandle received = Received(created);
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    received->AddFormat(target);
    ASSERT_EQ(received->FindFormatAs<RFNetworkFiles>()->Func_Export(target), Root::FormatPending);
    // Wait for the first chunk, so the second request falls into a running transfer and not in
    // front of it.
    ASSERT_TRUE(TickEveryUntil([&] { return !g_wire.empty(); }));
    // The same resource asked for again: the creator drops the first transfer and starts a newer version.
    ConnectionRPC::Func__Send_NetResourceRequest(m_client, 0);
    ASSERT_TRUE(TickEveryUntil([&] { return m_client->PendingResourcesReceive.empty(); }));
    EXPECT_TRUE(m_creator->PendingResourcesSend.empty());
    EXPECT_TRUE(target->Files[0].Stream.Get_Data() == contents[0]);
    // Version 1 up to where the request arrived, then version 2 whole, from the start to the end.
    ASSERT_FALSE(g_wire.empty());
    EXPECT_EQ(g_wire.front().version, 1);
    // Finds the first chunk that is not of version 1. The first transfer must have been seen and a
    // second one must have followed.
    size_t restart = 0;
    while (restart < g_wire.size() && g_wire[restart].version == 1)
        ++restart;
    ASSERT_LT(restart, g_wire.size());
    // 6000000 bytes take 46 chunks. Fewer than 45 of version 1 show that the first transfer was
    // dropped on the way and did not run to its end.
    EXPECT_LT(restart, 45u);
    std::vector<WireChunk> expected;
    // The last offset is 45 * 131072 = 5898240, which leaves 101760 bytes for the final chunk.
    for (int64_t offset = 0; offset < 6000000; offset += 131072)
        expected.push_back({ 2, 0, offset, int32_t(std::min<int64_t>(131072, 6000000 - offset)) });
    // Compares everything from the restart to the end, so a late chunk of version 1 among the new
    // ones would fail as well.
    EXPECT_EQ(std::vector<WireChunk>(g_wire.begin() + long(restart), g_wire.end()), expected);
}

TEST_F(ResourceTransfer, ACacheRecordFailingHalfwayMakesItARequestFromTheStart)
{
    Pair();
    const String a = RandomBytes(64, 41);
    const String b = RandomBytes(64, 42);
    for (const String& bytes : { a, b }) {
        Root::StreamMemory stream(bytes);
        ASSERT_TRUE(Networking::WriteCacheRecord(stream, Md5Of(bytes)));
    }
    // The second record keeps its header, but its first deflate block gets the reserved block type.
    const String path = Root::CacheFilePath(Md5Of(b));
    // The two records have to be separate files, or the damage below would hit the first one too.
    ASSERT_NE(path, Root::CacheFilePath(Md5Of(a)));
    String file = ReadFile(path);
    ASSERT_GT(file.size(), 30u);
    // Sets the two bits of the block type and leaves the last-block bit beside them alone. The
    // record still looks right from its header and fails while it is being unpacked, after the
    // first file has already been loaded.
    file[24] = char(file[24] | 0x06);
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before the export reads it.
    std::ofstream(path, std::ios::binary) << file;
    ResourceHandle resource;
    QEN::StrongPtr<RFNetworkFiles> format = ReceivedFormat(m_client, resource, { { 64, Md5Of(a) }, { 64, Md5Of(b) } });
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    resource->AddFormat(target);
    QEN::LogCapture log;
    const int64_t before = Queued(m_client);
    EXPECT_EQ(format->Func_Export(target), Root::FormatPending);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not read from cache: " + Md5Of(b))) << log.Text();
    // One unreadable record turns the whole resource into a request, the same as a missing one.
    EXPECT_GT(Queued(m_client), before);
    // The file loaded before the failure is not kept: every file waits for the creator.
    ASSERT_EQ(target->Files.size(), 2u);
    EXPECT_TRUE(target->Files[0].Stream.Get_Data() == String(64, '\0'));
}
