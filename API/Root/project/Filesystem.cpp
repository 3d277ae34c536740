// The path sandbox and the file and folder members of Root.Filesystem.
#include "API/Root/project/Filesystem.h"

#include "API/Root/system/SystemInfo.h"
#include "API/Root/values/Math.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/PathParts.h"
#include "Base/Unicode.h"
#include "Engine/Engine.h"
#include "Platform/DataFolders.h"
#include "Platform/Files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace Root {

QEN::StringArray gApprovedPaths;

namespace {

constexpr const char* g_invalidPath = "Invalid path: ";
constexpr const char* g_outsideDataRoot = "Unsafe file access outside of data root: ";
constexpr const char* g_outsideAppRoot = "Unsafe file access outside of app root: ";
constexpr const char* g_logTag = "App";
// The path length limit of the system the projects were made on, kept so scripts see the same refusals.
constexpr size_t g_maxPathUnits = 260;

void LogError(const char* message, const String& path)
{
    QEN::LogError(message + path);
}

// "." elements go, ".." removes the element before it (or nothing at the top), links are not followed.
String NormaliseAbsolute(const String& path)
{
    std::vector<String> elements;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == String::npos)
            end = path.size();
        String element = path.substr(start, end - start);
        if (element == "..") {
            if (!elements.empty())
                elements.pop_back();
        } else if (!element.empty() && element != ".") {
            elements.push_back(element);
        }
        start = end + 1;
    }
    String result;
    for (const String& element : elements)
        result += "/" + element;
    return result.empty() ? "/" : result;
}

String WithSlashes(String path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The application name as one folder name: separators and dot names would lead out of the data folder.
String SafeFolderName(String name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

// The elements of path below root are no links, as far as they exist. Then path with its links resolved is root's
// resolved form followed by those elements, so it stays inside. False on any doubt (a link, an error).
bool NoLinksBelow(const String& path, const String& root)
{
    std::error_code error;
    size_t end = root.back() == '/' ? root.size() - 1 : root.size();
    if (end == path.size()) {
        // The root itself: only an error in reaching it (a link loop, a folder it may not pass) matters.
        const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(path), error);
        return status.type() == std::filesystem::file_type::not_found
            || (!error && status.type() != std::filesystem::file_type::unknown);
    }
    while (end < path.size()) {
        end = path.find('/', end + 1);
        if (end == String::npos)
            end = path.size();
        const std::filesystem::file_status status
            = std::filesystem::symlink_status(std::filesystem::path(path.substr(0, end)), error);
        // What follows a missing element is taken as written (a missing element comes with an error code too).
        if (status.type() == std::filesystem::file_type::not_found)
            return true;
        if (error || status.type() == std::filesystem::file_type::symlink)
            return false;
    }
    return true;
}

// Inside the root both as written and with every link that exists resolved. The path is normalised, so the
// elements below the root hold no "." or "..".
bool IsInsideFollowingLinks(const String& path, const String& root)
{
    if (!Filesystem::IsPathInside(path, root))
        return false;
    if (NoLinksBelow(path, root))
        return true;
    String realPath = Platform::CanonicalPath(path);
    String realRoot = Platform::CanonicalPath(root);
    if (realPath.empty() || realRoot.empty())
        return false;
    return Filesystem::IsPathInside(realPath, realRoot);
}

// Where TemporaryFilename makes its names, relative to the app root.
const String& TemporaryFolder()
{
    static const String s_folder = "Editor/Temp/Data";
    return s_folder;
}

bool IsNullDevice(const String& path)
{
    if (path == Filesystem::NullPath())
        return true;
    if (path.size() < 4)
        return false;
    String tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == "/nul";
}

} // namespace

const String& Filesystem::NullPath()
{
    static const String s_nullPath = "/dev/null";
    return s_nullPath;
}

bool Filesystem::IsPathInside(const String& path, const String& root)
{
    if (root.empty())
        return false;
    String base = root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    if (path.compare(0, base.size(), base) != 0)
        return false;
    return path.size() == base.size() || path[base.size()] == '/';
}

String Filesystem::Get_RootPath()
{
    // Fixed at the first query for the whole run, even when the working folder changes later.
    static const String s_rootPath = NormaliseAbsolute(QEN::GetWorkingFolder() + "/./");
    return s_rootPath;
}

String Filesystem::Get_DataPath()
{
    String base = Platform::UserDataFolder();
    String path = NormaliseAbsolute(WithSlashes(base)) + "/" + SafeFolderName(SystemInfo::Get_AppName());
    if (base.empty())
        path = Get_RootPath() + "/" + SafeFolderName(SystemInfo::Get_AppName());
    QEN::CreateFolders(path);
    return path;
}

String Filesystem::Get_ExecutablePath()
{
    return QEN::GetParentFolder(Platform::ExecutableFile());
}

namespace {

enum class Refusal { Logged, Quiet };

std::optional<String> Resolve(const String& path, Refusal refusal)
{
    String rootPath = Filesystem::Get_RootPath();
    String slashed = WithSlashes(path);
    String absolute = !slashed.empty() && slashed[0] == '/' ? slashed : rootPath + "/" + slashed;
    if (QEN::Utf8ToUtf16(absolute).size() >= g_maxPathUnits) {
        if (refusal == Refusal::Logged)
            LogError(g_invalidPath, path);
        return std::nullopt;
    }
    String resolved = NormaliseAbsolute(absolute);
    if (std::find(gApprovedPaths.begin(), gApprovedPaths.end(), resolved) != gApprovedPaths.end())
        return resolved;
    String dataPath = Filesystem::Get_DataPath();
    // The player's own temporary files (the names TemporaryFilename hands out, which the resource formats convert
    // through) stay reachable while the engine runs.
    if (IsInsideFollowingLinks(resolved, rootPath + "/" + TemporaryFolder()))
        return resolved;
    if (QEN::gEngine) {
        if (IsInsideFollowingLinks(resolved, dataPath))
            return resolved;
        if (refusal == Refusal::Logged)
            LogError(g_outsideDataRoot, path);
        return std::nullopt;
    }
    if (IsInsideFollowingLinks(resolved, rootPath) || IsInsideFollowingLinks(resolved, dataPath))
        return resolved;
    if (refusal == Refusal::Logged)
        LogError(g_outsideAppRoot, path);
    return std::nullopt;
}

} // namespace

std::optional<String> Filesystem::ResolvePath(const String& path)
{
    return Resolve(path, Refusal::Logged);
}

std::optional<String> Filesystem::ResolvePathQuietly(const String& path)
{
    return Resolve(path, Refusal::Quiet);
}

String Filesystem::Func_GetAbsolutePath(const String& path)
{
    return ResolvePath(path).value_or(NullPath());
}

String Filesystem::Func_GetDirectory(const String& path)
{
    return QEN::GetParentFolder(path);
}

String Filesystem::Func_GetFilename(const String& path)
{
    return QEN::GetPathStem(path);
}

String Filesystem::Func_GetExtension(const String& path)
{
    return QEN::GetPathExtension(path);
}

String Filesystem::Func_GetFilenameAndExtension(const String& path)
{
    return Func_GetFilename(path) + Func_GetExtension(path);
}

bool Filesystem::Func_IsDirectory(const String& path)
{
    std::optional<String> resolved = ResolvePath(path);
    return resolved && QEN::IsFolder(*resolved);
}

QEN::StringArray Filesystem::Func_GetDirectoryContents(const String& path, bool recursive, bool files, bool folders)
{
    std::optional<String> resolved = ResolvePath(path);
    if (!resolved)
        return {};
    return QEN::ListFolder(*resolved, files, folders, recursive, "");
}

void Filesystem::Func_CreateDirectory(const String& path)
{
    if (std::optional<String> resolved = ResolvePath(path))
        QEN::CreateFolders(*resolved);
}

String Filesystem::Func_TemporaryFilename(const String& extension)
{
    const String relativeFolder = TemporaryFolder();
    String folder = Get_RootPath() + "/" + relativeFolder;
    QEN::CreateFolders(folder);
    String name;
    do {
        name = String("tmp-") + g_logTag + "-" + std::to_string(Math::RandomInt(100000000, 999999999)) + extension;
    } while (QEN::PathExists(folder + "/" + name));
    return relativeFolder + "/" + name;
}

bool Filesystem::Func_FileExists(const String& path)
{
    std::optional<String> resolved = ResolvePath(path);
    return resolved && !IsNullDevice(*resolved) && QEN::PathExists(*resolved);
}

int64_t Filesystem::Func_FileSize(const String& path)
{
    std::optional<String> resolved = ResolvePath(path);
    return resolved ? QEN::QueryFileSize(*resolved) : 0;
}

Time Filesystem::Func_FileDateModified(const String& path)
{
    std::optional<String> resolved = ResolvePath(path);
    int64_t seconds = resolved ? QEN::QueryFileModifiedTime(*resolved) : -1;
    return Time(Time::FromComponents(0, 0, 0, seconds, 0, 0, 0, 0, 0));
}

bool Filesystem::Func_FileCopy(const String& source, const String& destination, bool overwrite)
{
    std::optional<String> from = ResolvePath(source);
    std::optional<String> to = ResolvePath(destination);
    return from && to && QEN::CopyPath(*from, *to, overwrite);
}

bool Filesystem::Func_FileRename(const String& source, const String& destination)
{
    std::optional<String> from = ResolvePath(source);
    std::optional<String> to = ResolvePath(destination);
    return from && to && QEN::RenamePath(*from, *to);
}

bool Filesystem::Func_FileWriteString(const String& path, const String& text)
{
    // A refused path is a failed write, not a write into the null device that looks like success.
    std::optional<String> resolved = ResolvePath(path);
    return resolved && QEN::SaveFileBytes(*resolved, text);
}

String Filesystem::Func_FileReadString(const String& path, int64_t start, int64_t size)
{
    std::optional<String> resolved = ResolvePath(path);
    if (!resolved)
        return {};
    auto clamp32 = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    return QEN::ReadFileBytes(*resolved, clamp32(start), clamp32(size));
}

void Filesystem::Func_OpenURL(const String& url)
{
    Platform::OpenWithDesktop(url);
}

} // namespace Root
