// Networking::RFNetworkFiles: a resource format standing for files whose bytes live in the process at the other end
// of an RPC connection. It lists the files; converting it into memory or temporary files fetches the bytes, from the
// editor cache when every file is there, otherwise from the creating process.
#pragma once

#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ResourceNetworkFile.h"
#include "API/Root/resources/ResourceFormat.h"

namespace Networking {

class RFNetworkFiles : public Root::ResourceFormat {
    QEN_OBJECT(RFNetworkFiles)

public:
    // A memory file larger than this is refused; larger resources travel as temporary files.
    static constexpr int64_t kMaxMemoryFile = 0x10000000;
    // A stored list longer than this is refused on reading.
    static constexpr int32_t kMaxFiles = 762600;

    QEN::Array<ResourceNetworkFile> Files;
    QEN::StrongPtr<ConnectionRPC> Connection;
    // The creator's index of the resource in its connection's ManagedResources.
    int32_t ManagedID = -1;
    bool Managed = false;
    // The index in this process's connection.
    int32_t LocalID = -1;
    bool Creator = false;

    static QEN::StrongPtr<RFNetworkFiles> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    void Func_Initialize() override;
    void Func_Terminate() override;

    void Set_Connection(const QEN::StrongPtr<ConnectionRPC>& connection) { Connection = connection; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFNetworkFiles& other) const;

protected:
    RFNetworkFiles() = default;
    RFNetworkFiles(const RFNetworkFiles& other) = default;

private:
    void SerializeFiles(QEN::Serial* serial);
};

// The editor cache as network files use it: only in the Client launch mode, only under a key of 32 hexadecimal
// digits, and a record is written only when the key is the MD5 of the bytes (a peer's hash cannot put other bytes
// into the cache under its name).
bool HasCacheRecord(const String& hash);
bool LoadCacheRecord(const String& hash, Root::Stream& output);
bool WriteCacheRecord(Root::Stream& data, const String& hash);

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::RFNetworkFiles, "class Networking::RFNetworkFiles")
