// Root::RFMemoryFiles: priorities, loading file lists into memory and the stored form.
#include "API/Root/resources/RFMemoryFiles.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/Serial.h"

#include <optional>

namespace Root {

namespace {

// Whole files at most this large are loaded; larger ones would not fit the 32-bit stream positions.
constexpr int64_t kMaxLoadedFile = 0x7FFFFFFF;

// File also covers a path the sandbox refused, so it means "carry on with the bytes as they are",
// which may be none. The two failures stay apart because only NotOpened still needs a warning from
// the caller.
enum class Loaded { File, Refused, NotOpened };

Loaded LoadFile(const ResourceFilename& record, String& bytes)
{
    // A path the sandbox refuses (it logged why) reads as the null device does: no bytes.
    const std::optional<String> path = Filesystem::ResolvePath(record.Path);
    // The bytes are left untouched here, so the import goes on and the record becomes an empty
    // memory file instead of a failure.
    if (!path)
        return Loaded::File;
    switch (QEN::ReadWholeFile(*path, bytes, kMaxLoadedFile)) {
    case QEN::FileRead::Done:
        return Loaded::File;
    case QEN::FileRead::Refused:
        return Loaded::Refused;
    default:
        return Loaded::NotOpened;
    }
}

} // namespace

QEN::StrongPtr<RFMemoryFiles> RFMemoryFiles::Func__New()
{
    QEN::StrongPtr<RFMemoryFiles> format = QEN::NewPtr<RFMemoryFiles>();
    format->Constructor();
    format->PostInit();
    return format;
}

// A larger number loses, so the 1000 makes conversions to or from an RFInternal type less
// favoured: a base of 5 becomes 1005 for it and stays 5 for other types.
int32_t RFMemoryFiles::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    const int32_t base = ResourceFormat::Func_GetPriority(otherType, otherSide);
    return IsTypeA(otherType, APINode::FindExisting("Root.RFInternal")) ? base + 1000 : base;
}

bool RFMemoryFiles::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<RFFilenames>(sourceType) || TypeIsA<RFTemporaryFiles>(sourceType);
}

// Works from a copy of the source's records and stops at the first file that fails. With three
// records and a failure on the second, Files is left with two entries, the last one with a path
// but no data, so a caller must not use Files after FormatFailed.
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
    // Cleared only once the source type is known to fit, so an unsupported source leaves the
    // present files as they were.
    Files.clear();
    for (const ResourceFilename& record : records) {
        // This reference holds for the current pass only, since the next emplace_back may move the
        // array's elements.
        ResourceMemoryFile& file = Files.emplace_back();
        file.Path = record.Path;
        file.ContentType = record.ContentType;
        String bytes;
        const Loaded loaded = LoadFile(record, bytes);
        // A refusal was logged as an Error naming the file.
        if (loaded == Loaded::Refused)
            return FormatFailed;
        if (loaded == Loaded::NotOpened) {
            QEN::LogWarning("Could not open file: " + record.Get_AbsolutePath());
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
    // Files is replaced only by another format of this same type; for other types just the base
    // part is taken over.
    if (source && source != this)
        Files = source->Files;
}

} // namespace Root
