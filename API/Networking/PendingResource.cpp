// The transfer record: weak copies, equality by the locked handles, its three integers serialized, and its progress.
#include "API/Networking/PendingResource.h"

#include "API/Networking/RFNetworkFiles.h"
#include "API/Root/resources/Resource.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Networking {

namespace {

// Locked and taken again, so that an expired handle becomes an empty one.
template <class T> QEN::WeakPtr<T> Renewed(const QEN::WeakPtr<T>& handle)
{
    // The temporary strong pointer lives just long enough to make the new weak one, so the copy
    // does not extend the target's life.
    return QEN::WeakPtr<T>(handle.lock());
}

// Compares object identity, not content. Two handles that are empty or expired both lock to null
// and count as equal.
template <class T> bool SameTarget(const QEN::WeakPtr<T>& a, const QEN::WeakPtr<T>& b)
{
    return a.lock().Ptr() == b.lock().Ptr();
}

} // namespace

// The members first take their default values, then the assignment applies its renewal of the
// handles.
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

String PendingResource::Get_ProgressURI() const
{
    // The member has the same name as the class and hides it here, hence the full qualification.
    // The strong pointer keeps the format alive until the function returns.
    QEN::StrongPtr<::Networking::RFNetworkFiles> format = RFNetworkFiles.lock();
    if (!format)
        return {};
    // A format that is gone gives an empty string, but a live format is required to have a live
    // resource.
    return QEN::CheckPointer(format->Resource.lock())->GetURI();
}

// Adds the full sizes of the files before CurrentFile and the offset within the current one: sizes
// 100, 50 and 70 with CurrentFile 2 and CurrentOffset 10 give 160.
float PendingResource::Get_ProgressValue() const
{
    QEN::StrongPtr<::Networking::RFNetworkFiles> format = RFNetworkFiles.lock();
    if (!format)
        return 0.0f;
    float value = 0.0f;
    // The second condition keeps the index within the list even if CurrentFile exceeds it.
    for (int32_t i = 0; i < CurrentFile && size_t(i) < format->Files.size(); ++i)
        value += float(format->Files[size_t(i)].Size);
    return format->Files.empty() ? 0.0f : value + float(CurrentOffset);
}

// The sum is 0 for a missing format or an empty list, so a caller that divides by it must expect
// that. Floats are exact only up to 16777216, so larger totals may be rounded.
float PendingResource::Get_ProgressMax() const
{
    QEN::StrongPtr<::Networking::RFNetworkFiles> format = RFNetworkFiles.lock();
    float total = 0.0f;
    if (format)
        for (const ResourceNetworkFile& file : format->Files)
            total += float(file.Size);
    return total;
}

} // namespace Networking
