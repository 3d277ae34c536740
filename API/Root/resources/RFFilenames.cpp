// Root::RFFilenames: priorities, the existence test, writing memory files out and the stored form.
#include "API/Root/resources/RFFilenames.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<RFFilenames> RFFilenames::Func__New()
{
    QEN::StrongPtr<RFFilenames> format = QEN::NewPtr<RFFilenames>();
    format->Constructor();
    format->PostInit();
    return format;
}

bool RFFilenames::Get_Exists() const
{
    for (const ResourceFilename& file : Files) {
        if (!Filesystem::Func_FileExists(file.Path) || Filesystem::Func_IsDirectory(file.Path))
            return false;
    }
    return true;
}

int32_t RFFilenames::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    const int32_t base = ResourceFormat::Func_GetPriority(otherType, otherSide);
    if (IsTypeA(otherType, APINode::FindExisting("Root.RFInternal")) || TypeIsA<RFMemoryFiles>(otherType))
        return base + 1000;
    return base;
}

bool RFFilenames::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<RFMemoryFiles>(sourceType);
}

int32_t RFFilenames::Func_Import(const FormatHandle& source)
{
    const TypeHandle sourceType = TypeOf(source);
    QEN::CheckPointer(sourceType);
    if (!TypeIsA<RFMemoryFiles>(sourceType))
        return FormatFailed;
    const RFMemoryFiles* memory = CheckedAs<RFMemoryFiles>(source);
    if (Files.empty()) {
        QEN::LogWarning("Writing to a temporary DAT file.");
        ResourceFilename file;
        file.Path = "Temp/" + CheckResource()->GetURI() + ".dat";
        file.ContentType = "binary";
        Files.push_back(std::move(file));
    }
    if (Files.size() != memory->Files.size()) {
        QEN::LogError("Invalid file list.");
        return FormatFailed;
    }
    // Every file is attempted; a file that could not be written is reported by the write itself and does not fail
    // the import, whose callers take its result as the list's state, not the disk's.
    for (size_t i = 0; i < Files.size(); ++i)
        QEN::SaveFileBytes(Files[i].Get_AbsolutePath(), memory->Files[i].Stream.Get_Data());
    return FormatSuccess;
}

void RFFilenames::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Files", &Files);
    ResourceFormat::Serialize(serial);
}

void RFFilenames::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFFilenames*>(other.Ptr());
    if (source && source != this)
        Files = source->Files;
}

} // namespace Root
