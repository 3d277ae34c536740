// Root::RFCacheFiles: export of cached contents into memory files, and the stored form.
#include "API/Root/resources/RFCacheFiles.h"

#include "API/Root/project/CacheRecord.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<RFCacheFiles> RFCacheFiles::Func__New()
{
    QEN::StrongPtr<RFCacheFiles> format = QEN::NewPtr<RFCacheFiles>();
    format->Constructor();
    format->PostInit();
    return format;
}

bool RFCacheFiles::Func_CanExport(const TypeHandle& destinationType)
{
    QEN::CheckPointer(destinationType);
    return TypeIsA<RFMemoryFiles>(destinationType);
}

int32_t RFCacheFiles::Func_Export(const FormatHandle& destination)
{
    // The cache belongs to the editor's client; other launch modes have none to read.
    if (SystemInfo::LaunchMode != Enum_SystemLaunchMode::E_Client)
        return FormatFailed;
    const TypeHandle destinationType = TypeOf(destination);
    QEN::CheckPointer(destinationType);
    if (!TypeIsA<RFMemoryFiles>(destinationType))
        return FormatFailed;
    RFMemoryFiles* memory = CheckedAs<RFMemoryFiles>(destination);
    memory->Files.clear();
    for (const QEN::StrongPtr<ResourceCacheFile>& cached : Files) {
        const ResourceCacheFile& record = *QEN::CheckPointer(cached);
        ResourceMemoryFile& file = memory->Files.emplace_back();
        file.ContentType = record.ContentType;
        if (!ReadCached(file.Stream, record.Hash)) {
            QEN::LogWarning("Could not stream cache for: " + record.Hash);
            return FormatFailed;
        }
    }
    return FormatSuccess;
}

namespace detail {

// One element of the stored list, walked like a structure value. A reader fills a record of its own: the one it
// replaces may be shared with another list.
struct StoredCacheFile {
    QEN::StrongPtr<ResourceCacheFile> file;

    void Serialize(QEN::Serial* serial)
    {
        if (!serial->IsWriting())
            file = file ? QEN::StaticCast<ResourceCacheFile>(file->AbstractClone()) : ResourceCacheFile::Func__New();
        file->Serialize(serial);
    }
};

} // namespace detail

} // namespace Root

// The stored list stands for the array of handles in the serializer's messages.
QEN_READABLE_TYPE_NAME(Root::detail::StoredCacheFile, "class QEN::StrongPtr<class Root::ResourceCacheFile>")

namespace Root {

void RFCacheFiles::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Array<detail::StoredCacheFile> stored;
    for (const QEN::StrongPtr<ResourceCacheFile>& file : Files)
        stored.push_back({ file ? file : ResourceCacheFile::Func__New() });
    serial->SerializeConnection("Files", &stored, sizeof(ResourceCacheFile));
    if (!serial->IsWriting()) {
        Files.clear();
        for (detail::StoredCacheFile& element : stored)
            Files.push_back(element.file ? std::move(element.file) : ResourceCacheFile::Func__New());
    }
    ResourceFormat::Serialize(serial);
}

bool RFCacheFiles::operator==(const RFCacheFiles& other) const
{
    if (!ResourceFormat::operator==(other) || Files.size() != other.Files.size())
        return false;
    for (size_t i = 0; i < Files.size(); ++i) {
        const ResourceCacheFile* mine = Files[i].Ptr();
        const ResourceCacheFile* theirs = other.Files[i].Ptr();
        if (mine != theirs && (!mine || !theirs || *mine != *theirs))
            return false;
    }
    return true;
}

void RFCacheFiles::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFCacheFiles*>(other.Ptr());
    if (source && source != this)
        Files = source->Files;
}

} // namespace Root
