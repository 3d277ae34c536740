// The transfer record: weak copies, equality by the locked handles, and its three integers serialized.
#include "API/Networking/PendingResource.h"

#include "Base/Serial.h"

namespace Networking {

namespace {

// Locked and taken again, so that an expired handle becomes an empty one.
template <class T> QEN::WeakPtr<T> Renewed(const QEN::WeakPtr<T>& handle)
{
    return QEN::WeakPtr<T>(handle.lock());
}

template <class T> bool SameTarget(const QEN::WeakPtr<T>& a, const QEN::WeakPtr<T>& b)
{
    return a.lock().Ptr() == b.lock().Ptr();
}

} // namespace

PendingResource::PendingResource(const PendingResource& other)
{
    *this = other;
}

PendingResource& PendingResource::operator=(const PendingResource& other)
{
    if (this == &other)
        return *this;
    RFNetworkFiles = Renewed(other.RFNetworkFiles);
    RFMemoryFiles = Renewed(other.RFMemoryFiles);
    RFTemporaryFiles = Renewed(other.RFTemporaryFiles);
    CurrentVersion = other.CurrentVersion;
    CurrentFile = other.CurrentFile;
    CurrentOffset = other.CurrentOffset;
    return *this;
}

bool PendingResource::operator==(const PendingResource& other) const
{
    return SameTarget(RFNetworkFiles, other.RFNetworkFiles) && SameTarget(RFMemoryFiles, other.RFMemoryFiles)
        && SameTarget(RFTemporaryFiles, other.RFTemporaryFiles) && CurrentVersion == other.CurrentVersion
        && CurrentFile == other.CurrentFile && CurrentOffset == other.CurrentOffset;
}

void PendingResource::Serialize(QEN::Serial* serial)
{
    serial->Serialize("CurrentVersion", &CurrentVersion, int32_t(0));
    serial->Serialize("CurrentFile", &CurrentFile, int32_t(0));
    serial->Serialize("CurrentOffset", &CurrentOffset, int64_t(0));
}

} // namespace Networking
