// Whole-file reads and writes and the folder operations, over the Platform file calls.
#include "Base/Files.h"

#include "Base/Log.h"
#include "Platform/FileHandle.h"
#include "Platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace QEN {

namespace {

constexpr const char* g_openFailed = "Could not open file: ";
constexpr const char* g_saveFailed = "Could not save file: ";
constexpr const char* g_sizeFailed = "Could not get file size: ";
constexpr const char* g_listFailed = "Path not found: ";

void LogFileError(QEN::LogLevel level, const char* message, const String& path)
{
    LogAt(level, message + path);
}

// Paths may be written with \ as on the system the projects come from; here it separates levels too.
String NativePath(String path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void LogRefusal(Platform::OpenResult result, const String& path)
{
    if (result == Platform::OpenResult::NotRegular)
        LogFileError(QEN::LogLevel::E_Error, g_openFailed, path);
}

// Written beside the file and renamed over it: a stop during the write leaves the file as it was.
bool SaveParts(const String& path, const String* parts, size_t count)
{
    Platform::ReplacementFile file(NativePath(path));
    if (!file.Stream()) {
        LogFileError(QEN::LogLevel::E_Error, g_saveFailed, path);
        return false;
    }
    bool whole = true;
    for (size_t index = 0; index < count; ++index) {
        if (std::fwrite(parts[index].data(), 1, parts[index].size(), file.Stream()) != parts[index].size())
            whole = false;
    }
    // A full disk may only show when the buffer is flushed, so that counts as a failed write too.
    return whole && file.Commit();
}

String LastName(const String& path)
{
    size_t separator = path.find_last_of("/\\");
    return separator == String::npos ? path : path.substr(separator + 1);
}

// The folders being copied or listed above the current one, to stop at a link that leads back.
using Ancestors = std::vector<Platform::FileStatus>;

bool IsAncestor(const Ancestors& ancestors, const Platform::FileStatus& folder)
{
    return std::any_of(ancestors.begin(), ancestors.end(),
        [&](const Platform::FileStatus& ancestor) { return ancestor.SameEntry(folder); });
}

} // namespace

Platform::ReadableFile OpenFileForReading(const String& path)
{
    Platform::ReadableFile file(NativePath(path));
    LogRefusal(file.Result(), path);
    return file;
}

std::FILE* OpenFileStream(const String& path, const char* mode)
{
    Platform::OpenResult result = Platform::OpenResult::Opened;
    std::FILE* file = Platform::OpenFile(NativePath(path), mode, &result);
    LogRefusal(result, path);
    return file;
}

FileRead ReadWholeFile(const String& path, String& bytes, int64_t limit)
{
    bytes.clear();
    Platform::ReadableFile file = OpenFileForReading(path);
    if (!file.IsOpen()) {
        switch (file.Result()) {
        case Platform::OpenResult::Missing:
            return FileRead::Missing;
        case Platform::OpenResult::NotRegular:
            return FileRead::Refused;
        default:
            return FileRead::Failed;
        }
    }
    if (file.Size() > limit)
        return FileRead::TooLarge;
    return file.ReadRange(0, file.Size(), bytes) ? FileRead::Done : FileRead::Failed;
}

String ReadFileBytes(const String& path, int32_t offset, int32_t length)
{
    Platform::ReadableFile file = OpenFileForReading(path);
    if (!file.IsOpen()) {
        if (file.Result() != Platform::OpenResult::NotRegular)
            LogFileError(QEN::LogLevel::E_Error, g_openFailed, path);
        return {};
    }
    if (length <= 0)
        return {};
    int64_t size = file.Size();
    int64_t start = offset >= 0 ? std::min<int64_t>(offset, size) : std::max<int64_t>(0, size + offset);
    // The count is bounded by the whole file's size, not by what lies after start.
    int64_t count = std::min<int64_t>(length, size);
    String bytes;
    file.ReadRange(start, count, bytes);
    return bytes;
}

bool SaveFileBytes(const String& path, const String& bytes)
{
    return SaveParts(path, &bytes, 1);
}

bool SaveFileStrings(const String& path, const StringArray& parts)
{
    return SaveParts(path, parts.data(), parts.size());
}

int64_t QueryFileSize(const String& path)
{
    Platform::FileStatus status = Platform::StatusOf(NativePath(path));
    if (!status.Exists()) {
        LogFileError(QEN::LogLevel::E_Warning, g_sizeFailed, path);
        return 0;
    }
    return status.size;
}

int64_t QueryFileModifiedTime(const String& path)
{
    Platform::FileStatus status = Platform::StatusOf(NativePath(path));
    return status.Exists() ? status.modifiedTime : -1;
}

bool PathExists(const String& path)
{
    return Platform::StatusOf(NativePath(path)).Exists();
}

bool IsFolder(const String& path)
{
    return Platform::StatusOf(NativePath(path)).kind == Platform::FileKind::Folder;
}

void CreateFolders(const String& path)
{
    // Walk up while the parent (the part before the last /) is missing, then create top-down.
    // Iterative, and a run of separators counts as one step: "a//" names the folder "a".
    String native = NativePath(path);
    std::vector<size_t> missing { path.size() };
    for (size_t length = path.size();;) {
        size_t separator = path.rfind('/', length == 0 ? 0 : length - 1);
        if (separator == String::npos || length == 0)
            break;
        while (separator > 0 && path[separator - 1] == '/')
            --separator;
        if (separator == 0 || Platform::StatusOf(native.substr(0, separator)).Exists())
            break;
        length = separator;
        missing.push_back(length);
    }
    for (auto length = missing.rbegin(); length != missing.rend(); ++length)
        Platform::MakeFolder(native.substr(0, *length));
}

namespace {

bool CopyTree(const String& from, const String& to, bool overwrite, Ancestors& ancestors);

bool CopyFile(const String& from, const Platform::FileStatus& source, const String& to,
    const Platform::FileStatus& destination, bool overwrite)
{
    String target = to;
    Platform::FileStatus targetStatus = destination;
    if (destination.kind == Platform::FileKind::Folder) {
        target = to + "/" + LastName(from);
        targetStatus = Platform::StatusOf(NativePath(target));
    }
    if (targetStatus.Exists()) {
        // Copying a file onto itself would empty it before reading it.
        if (!overwrite || targetStatus.kind != Platform::FileKind::File || targetStatus.SameEntry(source))
            return false;
    }
    return Platform::CopyFileData(NativePath(from), NativePath(target));
}

bool CopyFolder(const String& from, const Platform::FileStatus& source, const String& to,
    const Platform::FileStatus& destination, bool overwrite, Ancestors& ancestors)
{
    if (destination.Exists() && destination.kind != Platform::FileKind::Folder)
        return false;
    // A copy into the folder's own subtree would keep finding the copy it is making.
    String sourceRoot = Platform::CanonicalPath(NativePath(from));
    String targetRoot = Platform::CanonicalPath(NativePath(to));
    if (sourceRoot.empty() || targetRoot.empty() || targetRoot.rfind(sourceRoot + "/", 0) == 0
        || IsAncestor(ancestors, source))
        return false;
    if (!destination.Exists() && !Platform::MakeFolder(NativePath(to)))
        return false;
    std::vector<Platform::FolderEntry> entries;
    if (!Platform::ListFolderEntries(NativePath(from), entries))
        return false;
    ancestors.push_back(source);
    bool copied = true;
    for (const Platform::FolderEntry& entry : entries) {
        if (!CopyTree(from + "/" + entry.name, to + "/" + entry.name, overwrite, ancestors)) {
            copied = false;
            break;
        }
    }
    ancestors.pop_back();
    return copied;
}

bool CopyTree(const String& from, const String& to, bool overwrite, Ancestors& ancestors)
{
    Platform::FileStatus source = Platform::StatusOf(NativePath(from));
    Platform::FileStatus destination = Platform::StatusOf(NativePath(to));
    if (!source.Exists() || source.SameEntry(destination) || destination.kind == Platform::FileKind::Other)
        return false;
    if (source.kind == Platform::FileKind::File)
        return CopyFile(from, source, to, destination, overwrite);
    if (source.kind == Platform::FileKind::Folder)
        return CopyFolder(from, source, to, destination, overwrite, ancestors);
    return false;
}

} // namespace

bool CopyPath(const String& from, const String& to, bool overwrite)
{
    Ancestors ancestors;
    return CopyTree(from, to, overwrite, ancestors);
}

bool RenamePath(const String& from, const String& to)
{
    String source = NativePath(from);
    String target = NativePath(to);
    Platform::FileStatus sourceStatus = Platform::StatusOf(source);
    Platform::FileStatus targetStatus = Platform::StatusOf(target);
    if (!sourceStatus.Exists())
        return false;
    if (sourceStatus.SameEntry(targetStatus))
        return true;
    bool sourceIsFolder = sourceStatus.kind == Platform::FileKind::Folder;
    bool targetIsFolder = targetStatus.kind == Platform::FileKind::Folder;
    if (!targetStatus.Exists() || sourceIsFolder == targetIsFolder) {
        // The system replaces a file or an empty folder in one step, and keeps the target when it fails.
        return Platform::MoveEntry(source, target);
    }
    // A file onto an empty folder or a folder onto a file: the system cannot swap kinds in one step,
    // so the target is moved aside first and put back when the move fails.
    if (targetIsFolder) {
        std::vector<Platform::FolderEntry> entries;
        if (!Platform::ListFolderEntries(target, entries) || !entries.empty())
            return false;
    }
    String aside = Platform::UnusedSiblingName(target);
    if (!Platform::RenameEntry(target, aside))
        return false;
    if (!Platform::MoveEntry(source, target)) {
        Platform::RenameEntry(aside, target);
        return false;
    }
    if (targetIsFolder)
        Platform::RemoveEmptyFolder(aside);
    else
        Platform::RemoveFile(aside);
    return true;
}

namespace {

void ListInto(StringArray& listing, const String& path, bool includeFiles, bool includeFolders, bool recursive,
    String prefix, Ancestors& ancestors)
{
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::vector<Platform::FolderEntry> entries;
    if (path.empty() || !Platform::ListFolderEntries(NativePath(path), entries)) {
        LogFileError(QEN::LogLevel::E_Error, g_listFailed, path);
        return;
    }
    ancestors.push_back(Platform::StatusOf(NativePath(path)));
    for (const Platform::FolderEntry& entry : entries) {
        bool isFolder = entry.status.kind == Platform::FileKind::Folder;
        if (isFolder ? includeFolders : includeFiles)
            listing.push_back(prefix + entry.name);
        // A link back to a folder above is listed but not entered again: that would never end.
        if (isFolder && recursive && !IsAncestor(ancestors, entry.status))
            ListInto(listing, path + "/" + entry.name, includeFiles, includeFolders, recursive,
                prefix + entry.name + "/", ancestors);
    }
    ancestors.pop_back();
}

} // namespace

StringArray ListFolder(const String& path, bool includeFiles, bool includeFolders, bool recursive, String prefix)
{
    StringArray listing;
    Ancestors ancestors;
    ListInto(listing, path, includeFiles, includeFolders, recursive, std::move(prefix), ancestors);
    return listing;
}

} // namespace QEN
