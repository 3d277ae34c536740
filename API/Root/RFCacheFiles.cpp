// Root::RFCacheFiles: export of cached contents into memory files, and the stored form.
#include "API/Root/RFCacheFiles.h"

#include "API/Root/CacheRecord.h"
#include "API/Root/RFMemoryFiles.h"
#include "API/Root/SystemInfo.h"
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
    for (const ResourceCacheFile& cached : Files) {
        ResourceMemoryFile& file = memory->Files.emplace_back();
        file.ContentType = cached.ContentType;
        if (!ReadCached(file.Stream, cached.Hash)) {
            QEN::LogWarning("Could not stream cache for: " + cached.Hash);
            return FormatFailed;
        }
    }
    return FormatSuccess;
}

void RFCacheFiles::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Files", &Files);
    ResourceFormat::Serialize(serial);
}

void RFCacheFiles::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFCacheFiles*>(other.Ptr());
    if (source && source != this)
        Files = source->Files;
}

} // namespace Root
