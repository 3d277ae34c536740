// The resource transfer's network functions as a peer calls them: the input is a run of calls, each a byte choosing
// the function (request, sizes or chunk), a length byte and that many argument bytes, dispatched through the
// generated callers on a connection that waits for a resource of two files into memory and created another.
#include "FuzzSupport.h"

#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/NetworkingModule.h"
#include "API/Networking/RFNetworkFiles.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <fstream>
#include <sstream>

using Networking::ConnectionRPC;
using Networking::RFNetworkFiles;

namespace {

QEN::StrongPtr<Root::APINode> g_functions[3];

void UseNetworkingTree()
{
    QENFuzz::UseRootTree();
    if (g_functions[0])
        return;
    std::ifstream file(QENTest::SourceFolder() + "/API/Networking/Networking.xml");
    std::stringstream text;
    text << file.rdbuf();
    static QEN::StrongPtr<Root::APINode> module = QEN::gAPI->ReadPluginText(text.str());
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    Networking::RegisterTypes();
    Networking::RegisterMembers();
    Root::MakeFormatPrototypes();
    const char* names[] = { "NetResourceRequest", "NetResourceSize", "NetResourceChunk" };
    for (int i = 0; i < 3; ++i)
        g_functions[i] = QEN::gAPI->Find(String("Networking.ConnectionRPC.") + names[i]);
}

QEN::StrongPtr<Root::Resource> Resource(const QEN::StrongPtr<ConnectionRPC>& connection, bool received)
{
    QEN::StrongPtr<Root::Resource> resource = Root::Resource::Func__New();
    resource->Name = received ? "Received" : "Created";
    QEN::StrongPtr<RFNetworkFiles> format = RFNetworkFiles::Func__New();
    format->Files.resize(2);
    format->Files[0].Size = 16;
    format->Files[1].Size = 40;
    format->Managed = received;
    format->ManagedID = received ? 1 : -1;
    resource->AddFormat(format);
    ConnectionRPC::ReceivedMessageConnection = connection;
    format->Func_Initialize();
    ConnectionRPC::ReceivedMessageConnection = nullptr;
    return resource;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseNetworkingTree();
    QEN::StrongPtr<ConnectionRPC> connection = ConnectionRPC::Func__New();
    connection->Connected = true;
    // The creator's own resource (managed id 0, its list made from the memory files it serves) and a received one
    // (managed id 1).
    QEN::StrongPtr<Root::Resource> created = Resource(connection, false);
    QEN::StrongPtr<Root::RFMemoryFiles> source = Root::RFMemoryFiles::Func__New();
    source->Files.resize(2);
    source->Files[0].Stream.Set_Data("sixteen bytes...");
    created->AddFormat(source);
    created->FindFormatAs<RFNetworkFiles>()->Func_Import(source);
    QEN::StrongPtr<Root::Resource> received = Resource(connection, true);
    const QEN::StrongPtr<Root::Instance> parent = Root::Instance::Func__New();
    received->ParentInstance = parent;
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    received->AddFormat(target);
    received->FindFormatAs<RFNetworkFiles>()->Func_Export(target);
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t function = data[at] % 3;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        Root::StreamMemory arguments(String(reinterpret_cast<const char*>(data + at + 2), length));
        at += 2 + length;
        ConnectionRPC::ReceivedMessageConnection = connection;
        g_functions[function]->ScripterCaller(arguments, nullptr, nullptr);
        ConnectionRPC::ReceivedMessageConnection = nullptr;
    }
    connection->PendingResourcesReceive.clear();
    connection->PendingResourcesSend.clear();
    return 0;
}
