// Root::RFMemoryFiles: priorities, loading file lists into memory and the stored form.
#include "API/Root/resources/RFMemoryFiles.h"

#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"

#include <cstdio>
#include <memory>

namespace Root {

namespace {

// Whole files at most this large are loaded; larger ones would not fit the 32-bit stream positions.
constexpr long kMaxLoadedFile = 0x7FFFFFFF;

bool LoadFile(const String& path, String& bytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    if (size < 0 || size > kMaxLoadedFile)
        return false;
    if (size == 0)
        return true;
    bytes.resize(static_cast<size_t>(size));
    std::fseek(file.get(), 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return true;
}

} // namespace

QEN::StrongPtr<RFMemoryFiles> RFMemoryFiles::Func__New()
{
    QEN::StrongPtr<RFMemoryFiles> format = QEN::NewPtr<RFMemoryFiles>();
    format->Constructor();
    format->PostInit();
    return format;
}

int32_t RFMemoryFiles::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    const int32_t base = ResourceFormat::Func_GetPriority(otherType, otherSide);
    return IsTypeA(otherType, APINode::FindExisting("Root.RFInternal")) ? base + 1000 : base;
}

bool RFMemoryFiles::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<RFFilenames>(sourceType) || TypeIsA<RFTemporaryFiles>(sourceType);
}

int32_t RFMemoryFiles::Func_Import(const FormatHandle& source)
{
    const TypeHandle sourceType = TypeOf(source);
    QEN::CheckPointer(sourceType);
    QEN::Array<ResourceFilename> records;
    if (TypeIsA<RFFilenames>(sourceType))
        records = CheckedAs<RFFilenames>(source)->Files;
    else if (TypeIsA<RFTemporaryFiles>(sourceType))
        records = CheckedAs<RFTemporaryFiles>(source)->Files;
    else
        return FormatFailed;
    Files.clear();
    for (const ResourceFilename& record : records) {
        ResourceMemoryFile& file = Files.emplace_back();
        file.Path = record.Path;
        file.ContentType = record.ContentType;
        const String path = record.Get_AbsolutePath();
        String bytes;
        if (!LoadFile(path, bytes)) {
            QEN::LogWarning("Could not open file: " + path);
            return FormatFailed;
        }
        file.Stream.Set_Data(bytes);
    }
    return FormatSuccess;
}

void RFMemoryFiles::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Files", &Files);
    ResourceFormat::Serialize(serial);
}

void RFMemoryFiles::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFMemoryFiles*>(other.Ptr());
    if (source && source != this)
        Files = source->Files;
}

} // namespace Root
