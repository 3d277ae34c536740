// Networking::ConnectionRPC: calls of network functions between one hosting process and its clients, over a TCP or
// TLS channel and, once a four-message hand-shake has proved it usable, over UDP.
#pragma once

#include "API/Networking/Connection.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/PendingResource.h"
#include "API/Root/variant/StreamMemory.h"
#include "Networking/NetworkingEnums.gen.h"

#include <map>

namespace Root {
class APINode;
class Resource;
} // namespace Root

namespace Networking {

class ConnectionRPC : public Connection, public ConnectionRPCEnums {
    QEN_OBJECT(ConnectionRPC)

public:
    using Enum_Message = ConnectionRPCEnums::Enum_Message;

    // The bits of a network function's flags.
    enum NetworkFlag : int32_t {
        kServer = 1,
        kClient = 2,
        kOrdered = 4,
        kGuaranteed = 8,
        kObject = 16,
        kRedundant = 32,
    };
    // A connected object that sent nothing for this long sends NetNoOp.
    static constexpr float kKeepAliveSeconds = 15.0f;
    // Network ids are 15 bits on the receiving side.
    static constexpr int32_t kMaxNetworkFunctionID = 32767;

    ~ConnectionRPC() override;

    static QEN::StrongPtr<ConnectionRPC> Func__New();
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void Serialize(QEN::Serial* serial) override;

    bool Func_Host(const String& address, int32_t port, const String& certificate = {}, const String& key = {});
    bool Func_Connect(const String& address, int32_t port, const String& certificate = {}, const String& hostname = {});
    void Func_Close();
    void Func_Reset() override;
    void Func_Tick() override;

    // Sends one call of the function with its argument stream; false (after one log line) when it was not queued.
    bool Func_SendRPC(
        const QEN::StrongPtr<Root::APINode>& function, Root::Stream& arguments, const Root::StreamMemory& metadata);
    // Takes at most one message from raw, which belongs to connection, and acts on it.
    void Func_ProcessConnection(
        const QEN::StrongPtr<ConnectionRPC>& connection, const QEN::StrongPtr<ConnectionRaw>& raw);

    // Gives the node its network id (in registration order unless the description preset one) and enters it in
    // NetworkFunctions; an id taken twice stops the process.
    static void Func_RegisterNetworkFunction(const QEN::StrongPtr<Root::APINode>& function);
    // The keep-alive: does nothing where it arrives.
    static void Func_NetNoOp() { }
    // The resource transfer's network functions, run on ReceivedMessageConnection: a request served by the creator,
    // the sizes of a rebuilt resource and one chunk of a file, taken by the receiver.
    static void Func_NetResourceRequest(int32_t managedID);
    static void Func_NetResourceSize(int32_t managedID, const QEN::Array<int64_t>& sizes);
    static void Func_NetResourceChunk(
        int32_t managedID, int32_t version, int32_t file, int64_t offset, const QEN::Array<uint8_t>& data);
    // The senders of the network functions, generated from the description into the class's glue: each sends one
    // call with its arguments over the connection; false (after one log line) when it was not queued.
    static bool Func__Send_NetNoOp(const QEN::StrongPtr<ConnectionRPC>& connection);
    static bool Func__Send_NetResourceRequest(const QEN::StrongPtr<ConnectionRPC>& connection, int32_t MID);
    static bool Func__Send_NetResourceSize(
        const QEN::StrongPtr<ConnectionRPC>& connection, int32_t MID, const QEN::Array<int64_t>& Sizes);
    static bool Func__Send_NetResourceChunk(const QEN::StrongPtr<ConnectionRPC>& connection, int32_t MID,
        int32_t Version, int32_t File, int64_t Offset, const QEN::Array<uint8_t>& Data);
    // Readies a resource for use at the other end of this connection (its network-files format made and bound
    // here, its other formats muted), or undoes the muting.
    void Func_PrepareResource(const QEN::StrongPtr<Root::Resource>& resource, bool prepare);

    String Get_AddressIP() const;
    int64_t Get_TotalBytesSent() const;
    int64_t Get_TotalBytesReceived() const;
    static QEN::StrongPtr<ConnectionRPC> Get_ReceivedMessageConnection() { return ReceivedMessageConnection; }
    static void Set_ReceivedMessageConnection(const QEN::StrongPtr<ConnectionRPC>& connection)
    {
        ReceivedMessageConnection = connection;
    }
    static QEN::StrongPtr<Root::APINode> Get_ReceivedMessageFunction() { return ReceivedMessageFunction; }
    static void Set_ReceivedMessageFunction(const QEN::StrongPtr<Root::APINode>& function)
    {
        ReceivedMessageFunction = function;
    }

    void Func__InsertAt_Clients(int32_t index, const QEN::StrongPtr<ConnectionRPC>& client);
    void Func__SetAt_Clients(int32_t index, const QEN::StrongPtr<ConnectionRPC>& client);
    void Func__SetAt_ManagedResources(int32_t index, const QEN::WeakPtr<Root::Resource>& resource);
    void Func__Insert_ManagedResources(
        const QEN::WeakPtr<Root::Resource>& before, const QEN::WeakPtr<Root::Resource>& item);

    ConnectionRPC& operator=(const ConnectionRPC& other);
    bool operator==(const ConnectionRPC& other) const;

    QEN::Array<QEN::StrongPtr<ConnectionRPC>> Clients;
    bool Hosting = false;
    bool Connected = false;
    QEN::StrongPtr<ConnectionRaw> ConnectionTCP;
    QEN::StrongPtr<ConnectionRaw> ConnectionUDP;
    // Per function node: the last sequence number sent, and the highest accepted; absent means 0.
    std::map<const Root::APINode*, int32_t> SentSequences;
    std::map<const Root::APINode*, int32_t> ReceivedSequences;
    bool CanUDP = false;
    QEN::StrongPtr<ConnectionRPC> AcceptedConnection;
    float TimeLastSent = 0.0f;
    QEN::Array<PendingResource> PendingResourcesSend;
    QEN::Array<PendingResource> PendingResourcesReceive;
    QEN::Array<QEN::WeakPtr<Root::Resource>> ManagedResources;
    QEN::StrongPtr<QEN::Abstract> Domain;

    // The connection whose message is being dispatched, and the function being run for it; null otherwise.
    static inline QEN::StrongPtr<ConnectionRPC> ReceivedMessageConnection;
    static inline QEN::StrongPtr<Root::APINode> ReceivedMessageFunction;
    // The network-function table, indexed by network id (0 unused), and the last id handed out.
    static inline QEN::Array<QEN::WeakPtr<Root::APINode>> NetworkFunctions;
    static inline int32_t LastNetworkFunctionID = 0;
    // The version of the last sending record made.
    static inline int32_t LastResourceVersion = 0;
    // A chunk of a resource carries at most this many bytes of one file.
    static constexpr int64_t kChunkSize = 0x20000;

    // Every RPC connection that exists, in no particular order: the frame tick's wait asks whether one has a whole
    // message waiting.
    static const std::vector<ConnectionRPC*>& Live() { return s_Live; }
    // Whether this connection's tick has run: the wait counts only messages that a tick takes.
    bool HasTicked() const { return m_Ticked; }

protected:
    ConnectionRPC();
    ConnectionRPC(const ConnectionRPC& other);

private:
    static inline std::vector<ConnectionRPC*> s_Live;
    bool m_Ticked = false;

    void TickConnected();
    void TickListening();
    void TickConnecting();
    // One message of raw, taken and acted on; ReceivedMessageConnection is set around it by the caller.
    void ProcessMessage(ConnectionRPC& connection, ConnectionRaw& raw);
    void ReceiveClientUDP(ConnectionRPC& connection, const String& payload);
    void ReceiveCall(ConnectionRPC& connection, ConnectionRaw& raw, bool counted);
    // At most one chunk of the first sending record, and only while the TCP send buffer is empty.
    void SendResourceChunk();
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::ConnectionRPC, "class Networking::ConnectionRPC")
