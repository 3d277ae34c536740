// RPC messages as a peer sends them: the first byte chooses the receiving side (bit 0: a client object on the
// server, else a client; bit 1: UDP usable; bit 2: a listening connection with a UDP connection behind the client
// object; bit 3: the bytes arrive over UDP), the rest is the channel's receive buffer, taken one message per call
// as the tick does. The table holds functions of every permission and order, one without a caller.
#include "FuzzSupport.h"

#include "API/Networking/ConnectionRPC.h"
#include "API/Root/tree/APINode.h"

using Networking::ConnectionRaw;
using Networking::ConnectionRPC;

namespace {

void ReadArguments(Root::Stream& parameters, void*, void*)
{
    // A function reads what it declared: here an integer and a text.
    parameters.Func_ReadInt();
    parameters.Func_ReadString();
}

void MakeTable()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    const int32_t flags[] = { 3, 1, 2, 7, 15, 11, 35, 3 };
    for (size_t index = 0; index < std::size(flags); ++index) {
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        node->Name = "Fuzz" + std::to_string(index);
        node->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        node->NetworkFlags = flags[index];
        // The last one has neither caller nor script.
        if (index + 1 < std::size(flags))
            node->ScripterCaller = &ReadArguments;
        ConnectionRPC::Func_RegisterNetworkFunction(node);
        // The table holds nodes weakly: these live for the run.
        static std::vector<QEN::StrongPtr<Root::APINode>> kept;
        kept.push_back(node);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    MakeTable();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    QEN::StrongPtr<ConnectionRPC> listening;
    QEN::StrongPtr<ConnectionRPC> connection = ConnectionRPC::Func__New();
    connection->Connected = true;
    connection->Hosting = (mode & 1) != 0;
    connection->CanUDP = (mode & 2) != 0;
    connection->ConnectionTCP = ConnectionRaw::Func__New();
    if (mode & 4) {
        listening = ConnectionRPC::Func__New();
        listening->Hosting = true;
        listening->ConnectionUDP = ConnectionRaw::Func__New();
        connection->Owner = listening;
        connection->ConnectionTCP->SetAddress({ 0x0100007F, 4000 });
    }
    QEN::StrongPtr<ConnectionRaw> channel = connection->ConnectionTCP;
    if (mode & 8) {
        channel = ConnectionRaw::Func__New();
        channel->Protocol = ConnectionRaw::Enum_ConnectionProtocol::E_UDP;
        connection->ConnectionUDP = channel;
    }
    channel->BufferReceive.WriteRawData(data + 1, int64_t(size - 1));
    for (int messages = 0; messages < 4096; ++messages) {
        const int64_t before = channel->BufferReceive.Get_Size() - channel->BufferReceiveOffset;
        connection->Func_ProcessConnection(connection, channel);
        if (channel->BufferReceive.Get_Size() - channel->BufferReceiveOffset == before)
            break;
    }
    Networking::Connection::Connections.clear();
    return 0;
}
