// Root::RFTemporaryFiles: making, handing out, duplicating and deleting the private temporary files.
#include "API/Root/resources/RFTemporaryFiles.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Resource.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cstdio>

namespace Root {

namespace {

constexpr const char* kTemporaryFolder = "Editor/Temp/Data";
constexpr const char* kIllegalPath = "Illegal temporary path: ";

} // namespace

QEN::StrongPtr<RFTemporaryFiles> RFTemporaryFiles::Func__New()
{
    QEN::StrongPtr<RFTemporaryFiles> format = QEN::NewPtr<RFTemporaryFiles>();
    format->Constructor();
    format->PostInit();
    return format;
}

// Leaves m_HandedTo empty in the copy: the lists recorded there were handed the source's files,
// not the ones the copy will own. Until Duplicate has run, the copied records still name the
// source's files.
RFTemporaryFiles::RFTemporaryFiles(const RFTemporaryFiles& other)
    : ResourceFormat(other)
    , Files(other.Files)
{
}

// Calls ClearFiles and not Func_Clear, because the guard failure that Func_Clear offers may leave
// the function as a script error, which a destructor must not let happen. Here a path outside the
// folder is only logged.
RFTemporaryFiles::~RFTemporaryFiles()
{
    ClearFiles();
}

// Looks at what the lists name now, not at what they were once given: a list that has died or
// whose records were changed to other paths no longer keeps the file. Paths are compared as exact
// text.
bool RFTemporaryFiles::IsNamedElsewhere(const String& path) const
{
    for (const QEN::WeakPtr<RFFilenames>& handle : m_HandedTo) {
        QEN::StrongPtr<RFFilenames> list = handle.lock();
        if (!list)
            continue;
        if (std::any_of(list->Files.begin(), list->Files.end(),
                [&](const ResourceFilename& file) { return file.Path == path; }))
            return true;
    }
    return false;
}

String RFTemporaryFiles::OutsidePath() const
{
    // With a start position of 0, rfind can match only at the beginning, so this tests whether the
    // path starts with the folder: "Editor/Temp/Data/a.dat" gives 0 and passes, "Data/a.dat" gives
    // npos and is returned.
    for (const ResourceFilename& file : Files)
        if (file.Path.rfind(kTemporaryFolder, 0) != 0)
            return file.Path;
    return {};
}

// A path outside the folder comes from whoever filled Files (a script can): it is refused, never deleted, and the
// run goes on. Inside a script the refusal is the script's error and nothing is cleared.
void RFTemporaryFiles::Func_Clear()
{
    if (Files.empty())
        return;
    // All records are checked before the first one is closed or deleted, so a refusal that ends
    // the call leaves Files whole. When the run goes on, ClearFiles skips the outside paths
    // itself.
    const String outside = OutsidePath();
    if (!outside.empty())
        QEN::OfferGuardFailure(kIllegalPath + outside);
    ClearFiles();
}

void RFTemporaryFiles::ClearFiles()
{
    for (ResourceFilename& file : Files) {
        // The stream opened by Func_Import or Duplicate is closed first, since some platforms do
        // not delete a file that is still open.
        file.Func_Close();
        if (file.Path.rfind(kTemporaryFolder, 0) != 0) {
            QEN::LogError(kIllegalPath + file.Path);
            continue;
        }
        // A file list that was handed this file by name still reads it: it stays until the process ends.
        if (IsNamedElsewhere(file.Path))
            continue;
        std::remove(file.Get_AbsolutePath().c_str());
    }
    Files.clear();
}

int32_t RFTemporaryFiles::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    const int32_t base = ResourceFormat::Func_GetPriority(otherType, otherSide);
    // The lower number is preferred, so the plain file list is the favoured partner: a base of 10
    // becomes 1010 for RFFilenames and 2010 for every other type.
    return TypeIsA<RFFilenames>(otherType) ? base + 1000 : base + 2000;
}

bool RFTemporaryFiles::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<RFMemoryFiles>(sourceType) || TypeIsA<RFFilenames>(sourceType);
}

bool RFTemporaryFiles::Func_CanExport(const TypeHandle& destinationType)
{
    return TypeIsA<RFFilenames>(destinationType);
}

// Makes one new temporary file per source file and keeps each open for reading. On a failure the
// records made so far stay in Files, so the next Func_Clear or the destructor deletes their files.
int32_t RFTemporaryFiles::Func_Import(const FormatHandle& source)
{
    const TypeHandle sourceType = TypeOf(source);
    const bool fromFiles = TypeIsA<RFFilenames>(sourceType);
    if (!fromFiles && !TypeIsA<RFMemoryFiles>(sourceType))
        return FormatFailed;
    // Comes after the type check, so an unsupported source costs no files. If the source is a list
    // that was handed our files by name, IsNamedElsewhere keeps those files on disk and they can
    // still be copied below.
    Func_Clear();
    // The owner is locked once before the loop, as the source may be taken out of its resource
    // while the loop runs.
    const QEN::StrongPtr<Root::Resource> owner = source->Resource.lock();
    const QEN::StrongPtr<APINode> filenamesType = Root::NodeOf(RFFilenames::sType);
    const size_t count
        = fromFiles ? CheckedAs<RFFilenames>(source)->Files.size() : CheckedAs<RFMemoryFiles>(source)->Files.size();
    for (size_t i = 0; i < count; ++i) {
        const String name = Filesystem::Func_TemporaryFilename(".dat");
        ResourceFilename& file = Files.emplace_back();
        file.Path = name;
        bool written = false;
        if (fromFiles) {
            // The source list may lose this format during the loop; the record is copied first.
            const ResourceFilename record = CheckedAs<RFFilenames>(source)->Files[i];
            file.ContentType = record.ContentType;
            file.Hash = record.Hash;
            written = Filesystem::Func_FileCopy(record.Path, name, false);
        } else {
            const ResourceMemoryFile& record = CheckedAs<RFMemoryFiles>(source)->Files[i];
            file.ContentType = record.ContentType;
            written = Filesystem::Func_FileWriteString(name, record.Stream.Get_Data());
        }
        if (!written) {
            QEN::LogError("Could not create temporary file.");
            return FormatFailed;
        }
        if (!file.Stream.Open(file.Get_AbsolutePath(), false)) {
            QEN::LogError("Could not open for read the created temporary file.");
            return FormatFailed;
        }
        // Reached only after a file has been written and reopened, so a source without files
        // leaves the resource's file list in place.
        if (owner)
            owner->Func_RemoveFormat(filenamesType);
    }
    return FormatSuccess;
}

// Has two modes. An empty target list is given the names of our files, which stay where they are;
// a target that already names files gets the contents copied to those paths, after which the
// temporary format is removed from the target's resource.
int32_t RFTemporaryFiles::Func_Export(const FormatHandle& destination)
{
    if (!TypeIsA<RFFilenames>(TypeOf(destination)))
        return FormatFailed;
    RFFilenames* target = CheckedAs<RFFilenames>(destination);
    if (target->Files.empty()) {
        // Only path, content type and hash are passed on; the open stream stays with this format.
        for (const ResourceFilename& own : Files) {
            ResourceFilename& copy = target->Files.emplace_back();
            copy.Path = own.Path;
            copy.ContentType = own.ContentType;
            copy.Hash = own.Hash;
        }
        // Without this entry ClearFiles would delete files that the target list still names.
        m_HandedTo.push_back(QEN::StaticCast<RFFilenames>(destination));
        return FormatSuccess;
    }
    // Files are paired by index, so the counts must agree: three temporary files against two
    // target names fail here, before anything is copied.
    if (target->Files.size() != Files.size()) {
        QEN::LogError("Temporary files does not match size of filenames.");
        return FormatFailed;
    }
    for (size_t i = 0; i < Files.size(); ++i) {
        if (!Filesystem::Func_FileCopy(Files[i].Path, target->Files[i].Path, true)) {
            QEN::LogError("Could not load temporary file.");
            return FormatFailed;
        }
    }
    // Removing ourselves may drop the last handle: keep this format alive until we return.
    QEN::StrongPtr<QEN::Abstract> self = QEN::Abstract::GetThis().lock();
    if (QEN::StrongPtr<Root::Resource> owner = target->Resource.lock())
        owner->Func_RemoveFormat(Root::NodeOf(RFTemporaryFiles::sType));
    return FormatSuccess;
}

// Files is not part of the stored form, so a format that is read back has the base data but no
// records of temporary files.
void RFTemporaryFiles::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    ResourceFormat::Serialize(serial);
}

// Duplicate has to follow the copy constructor at once: until then the copy's records name the
// source's files, and destroying it would delete them.
QEN::StrongPtr<QEN::Abstract> RFTemporaryFiles::AbstractClone() const
{
    QEN::StrongPtr<RFTemporaryFiles> copy = QEN::NewPtr<RFTemporaryFiles>(*this);
    copy->Duplicate(*this);
    copy->PostInit();
    return copy;
}

void RFTemporaryFiles::Duplicate(const RFTemporaryFiles& source)
{
    CloneObject(this, source);
    // Drops the copied records without deleting anything, because they still name the source's
    // files; Func_Clear here would remove those from disk.
    Files.clear();
    // A source that did not load successfully gives a failed copy with no files, whatever its
    // exact status was.
    if (Status != Enum_ResourceFormatStatus::E_Success) {
        Status = Enum_ResourceFormatStatus::E_Failed;
        return;
    }
    // The source's files are no longer held open once copied; the records are its own, so it is changed in place.
    auto& sourceFiles = const_cast<RFTemporaryFiles&>(source).Files;
    for (ResourceFilename& record : sourceFiles) {
        record.Func_Close();
        const String name = Filesystem::Func_TemporaryFilename(".dat");
        ResourceFilename& file = Files.emplace_back();
        file.Path = name;
        file.ContentType = record.ContentType;
        file.Hash = record.Hash;
        // A failure marks the copy as failed but still returns it to the caller of AbstractClone.
        // The files copied before it stay listed in Files, so the copy's destructor deletes them.
        if (!Filesystem::Func_FileCopy(record.Path, name, false)) {
            QEN::LogError("Could not duplicate temporary file.");
            Status = Enum_ResourceFormatStatus::E_Failed;
            return;
        }
        if (!file.Stream.Open(file.Get_AbsolutePath(), false)) {
            QEN::LogError("Could not open for read the duplicated temporary file.");
            Status = Enum_ResourceFormatStatus::E_Failed;
            return;
        }
    }
}

void RFTemporaryFiles::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFTemporaryFiles*>(other.Ptr());
    if (source && source != this)
        Files = source->Files;
}

} // namespace Root
