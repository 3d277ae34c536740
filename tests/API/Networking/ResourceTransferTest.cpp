// Resource transfer between two RPC connections in this process over loopback, with the ticks driven here: the
// creator serves a prepared resource in chunks, the receiver fills memory or temporary files and the editor cache;
// the network-files format's import, export plan, ids, stored form and the checks on what a peer sends.
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/RFNetworkFiles.h"

#include "API/Root/APINode.h"
#include "API/Root/CacheRecord.h"
#include "API/Root/Instance.h"
#include "API/Root/RFMemoryFiles.h"
#include "API/Root/RFTemporaryFiles.h"
#include "API/Root/Resource.h"
#include "API/Root/ResourceTypes.h"
#include "API/Root/RootModule.h"
#include "API/Root/SystemInfo.h"
#include "API/Root/SystemLogOptions.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/StringUtil.h"
#include "NetworkingTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <random>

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
        char folder[] = "/tmp/qen-transfer-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        ASSERT_EQ(chdir(folder), 0);
    }
};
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
std::vector<WireChunk> g_wire;
Root::APINode::ScripterCallerType g_chunkCaller = nullptr;

// Reads the chunk's header as it came, then hands the arguments to the generated caller.
void RecordChunk(Root::Stream& parameters, void* self, void* result)
{
    const int64_t start = parameters.Get_Seek();
    WireChunk chunk {};
    parameters.Func_ReadInt();
    chunk.version = parameters.Func_ReadInt();
    chunk.file = parameters.Func_ReadInt();
    chunk.offset = parameters.Func_ReadLong();
    chunk.length = parameters.Func_ReadInt();
    g_wire.push_back(chunk);
    parameters.Set_Seek(start);
    g_chunkCaller(parameters, self, result);
}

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
    std::vector<QEN::StrongPtr<Networking::Connection>> all;
    for (const auto& entry : Networking::Connection::Connections)
        if (auto connection = entry.lock())
            all.push_back(connection);
    for (const auto& connection : all)
        connection->Func_Tick();
}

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
        NetworkingApi::SetUp();
        Root::RegisterTypes();
        Root::MakeFormatPrototypes();
        Networking::RegisterMembers();
        Root::SystemInfo::TickInterval = 0.0;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        ConnectionRPC::LastResourceVersion = 0;
        g_wire.clear();
        QEN::StrongPtr<Root::APINode> chunk = QEN::gAPI->Find("Networking.ConnectionRPC.NetResourceChunk");
        g_chunkCaller = chunk->ScripterCaller;
        chunk->ScripterCaller = &RecordChunk;
    }
    void TearDown() override
    {
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::gSystemLogOptions.LogNetworkingVerbose = false;
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        m_server = m_client = nullptr;
        NetworkingApi::TearDown();
    }

    void Pair()
    {
        m_server = ConnectionRPC::Func__New();
        m_client = ConnectionRPC::Func__New();
        const int port = FreePort(SOCK_STREAM);
        ASSERT_TRUE(m_server->Func_Host("127.0.0.1", port));
        ASSERT_TRUE(m_client->Func_Connect("127.0.0.1", port));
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
            file.Path = "Data/Inner/file" + std::to_string(i) + ".bin";
            file.ContentType = "application/octet-stream";
            file.Stream.Set_Data(contents[i]);
        }
        resource->AddFormat(memory);
        m_creator->Func_PrepareResource(resource, true);
        m_creator->Func_PrepareResource(resource, false);
        return resource;
    }

    // The receiving side's resource: the creator's file list under its managed id, bound to the client as a
    // received format is.
    ResourceHandle Received(const ResourceHandle& created)
    {
        QEN::StrongPtr<RFNetworkFiles> source = created->FindFormatAs<RFNetworkFiles>();
        ResourceHandle resource = Root::Resource::Func__New();
        resource->Name = "Copy";
        QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
        format->Files = source->Files;
        format->ManagedID = source->ManagedID;
        format->Managed = true;
        resource->AddFormat(format);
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
    const std::vector<String> contents = { RandomBytes(300000, 1), String(), RandomBytes(5, 2) };
    ResourceHandle created = Created(contents);
    QEN::StrongPtr<RFNetworkFiles> served = created->FindFormatAs<RFNetworkFiles>();
    ASSERT_TRUE(served);
    EXPECT_TRUE(served->Creator);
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
    target->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    QEN::LogCapture log;
    EXPECT_EQ(format->Func_Export(target), Root::FormatPending);
    ASSERT_EQ(m_client->PendingResourcesReceive.size(), 1u);
    ASSERT_TRUE(TickEveryUntil([&] { return m_client->PendingResourcesReceive.empty(); })) << log.Text();
    EXPECT_TRUE(target->Is(Root::Enum_ResourceFormatStatus::E_Success));
    EXPECT_TRUE(m_creator->PendingResourcesSend.empty());
    const std::vector<WireChunk> expected = { { 1, 0, 0, 131072 }, { 1, 0, 131072, 131072 },
        { 1, 0, 262144, 37856 }, { 1, 1, 0, 0 }, { 1, 2, 0, 5 } };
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
        EXPECT_FALSE(target->Files[i].Stream.IsOpen());
        EXPECT_EQ(PythonMd5(ReadFile(target->Files[i].Get_AbsolutePath())), PythonMd5(contents[i])) << i;
    }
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
        { "unknown id", [&] { ConnectionRPC::Func__Send_NetResourceChunk(m_creator, 9, 1, 0, 0, { 1, 2 }); },
            Enum_LogLevel::E_Warning, "Received data for unknown resource MID#9" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::LogCapture log;
        item.send();
        EXPECT_TRUE(TickEveryUntil([&] { return log.Contains(item.level, item.message); })) << log.Text();
    }
    // A resource the creator received itself is not served.
    ResourceHandle foreign = Root::Resource::Func__New();
    QEN::StrongPtr<RFNetworkFiles> foreignFormat = RFNetworkFiles::Func__New();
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
    const Chunk chunks[] = {
        { 4, 0, 100, 10, Enum_LogLevel::E_Verbose, "Ditching outdated data for resource: :Copy [0:100]" },
        { 4, 0, 0, 10, Enum_LogLevel::E_Debug, "" },
        { 4, 0, 50, 10, Enum_LogLevel::E_Error, "Received data with incorrect offset for resource: :Copy [0:50, expected: 0:10]" },
        { 2, 0, 70, 10, Enum_LogLevel::E_Error, "Received data with incorrect offset for resource: :Copy [0:70, expected: 0:10]" },
        { 4, 0, 10, 199991, Enum_LogLevel::E_Error, "Received too much data for resource: :Copy [200001, expected: 200000]" },
    };
    for (const Chunk& chunk : chunks) {
        SCOPED_TRACE(chunk.message);
        QEN::LogCapture log;
        const size_t before = g_wire.size();
        QEN::Array<uint8_t> data(chunk.length, 7);
        ConnectionRPC::Func__Send_NetResourceChunk(m_creator, id, chunk.version, chunk.file, chunk.offset, data);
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
    PendingResource& record = m_client->PendingResourcesReceive[0];
    record.CurrentOffset = 4;
    auto sizes = [&](QEN::Array<int64_t> values) {
        QEN::LogCapture log;
        ConnectionRPC::Set_ReceivedMessageConnection(m_client);
        ConnectionRPC::Func_NetResourceSize(format->ManagedID, values);
        ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
        return log.Text();
    };
    // A list of another length than the files is refused whole.
    EXPECT_NE(sizes({ 5 }).find("Received incorrect number of memory file sizes."), String::npos);
    EXPECT_EQ(format->Files[0].Size, 10);
    // The largest memory file taken, one byte more refused with every later file left unsized; the network
    // sizes are set all the same, and the record starts over.
    EXPECT_EQ(sizes({ 268435456, 3 }), "");
    EXPECT_EQ(target->Files[0].Stream.Get_Size(), 268435456);
    EXPECT_EQ(record.CurrentOffset, 0);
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
    ConnectionRPC::Func_NetResourceChunk(format->ManagedID, record.CurrentVersion, 0, 0, QEN::Array<uint8_t>(4, 1));
    ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Received too much data for resource: :Copy [4, expected: 268435457]"))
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
    EXPECT_EQ(record.Get_ProgressValue(), 110.0f);
    EXPECT_EQ(record.Get_ProgressMax(), 150.0f);
    EXPECT_EQ(record.Get_ProgressURI(), "Progress");
    format = nullptr;
    resource = nullptr;
    EXPECT_EQ(record.Get_ProgressValue(), 0.0f);
    EXPECT_EQ(record.Get_ProgressMax(), 0.0f);
    EXPECT_EQ(record.Get_ProgressURI(), "");
}
