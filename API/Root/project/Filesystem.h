// Files and folders for scripts and the engine, confined to the app root and the data root.
#pragma once

#include "API/Root/values/Time.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <optional>

namespace QEN {
class Serial;
class Abstract;
} // namespace QEN

namespace Root {

class APINode;
class Resource;

class Filesystem {
public:
    static String Get_RootPath();
    // The folder is created when missing.
    static String Get_DataPath();
    // Ends in "/".
    static String Get_ExecutablePath();

    // The resolved absolute path, or the null path when it is refused (logged at level Error).
    static String Func_GetAbsolutePath(const String& path);
    static String Func_GetDirectory(const String& path);
    static String Func_GetFilename(const String& path);
    static String Func_GetExtension(const String& path);
    static String Func_GetFilenameAndExtension(const String& path);
    static bool Func_IsDirectory(const String& path);
    static QEN::StringArray Func_GetDirectoryContents(
        const String& path, bool recursive = true, bool files = true, bool folders = true);
    static void Func_CreateDirectory(const String& path);
    static String Func_TemporaryFilename(const String& extension = ".dat");
    static bool Func_FileExists(const String& path);
    static int64_t Func_FileSize(const String& path);
    static Time Func_FileDateModified(const String& path);
    static bool Func_FileCopy(const String& source, const String& destination, bool overwrite = false);
    static bool Func_FileRename(const String& source, const String& destination);
    static bool Func_FileWriteString(const String& path, const String& text);
    static String Func_FileReadString(const String& path, int64_t start = 0, int64_t size = 2147483647);
    static void Func_OpenURL(const String& url);

    // An engine object as an XML document; dynamic stores its type with it as the member "Object".
    static bool Func_FileWriteXMLObject(
        const String& path, const QEN::StrongPtr<QEN::Abstract>& object, bool dynamic = false);
    // An object of type (or, dynamic, of the stored type derived from it) read from an XML document, or null.
    static QEN::StrongPtr<QEN::Abstract> Func_FileReadXMLObject(
        const String& path, const QEN::StrongPtr<APINode>& type, bool dynamic = false);

    // A new resource of a resource class over existing files, or null; and the files of a resource written out.
    static QEN::StrongPtr<Resource> Func_FileReadResource(
        const QEN::Array<String>& paths, const QEN::StrongPtr<APINode>& type);
    static bool Func_FileWriteResource(const QEN::Array<String>& paths, const QEN::StrongPtr<Resource>& resource);

    static int32_t Func_ConfigReadInt(
        const String& key, int32_t fallback = 0, const String& section = "Config", const String& file = "");
    static String Func_ConfigReadString(
        const String& key, const String& fallback = "", const String& section = "Config", const String& file = "");
    static void Func_ConfigWriteInt(
        const String& key, int32_t value, const String& section = "Config", const String& file = "");
    static void Func_ConfigWriteString(
        const String& key, const String& value, const String& section = "Config", const String& file = "");

    // Where refused paths lead: reads give nothing, existence tests give false.
    static const String& NullPath();
    // The resolved path, or nothing when the sandbox refuses it (the refusal is logged).
    static std::optional<String> ResolvePath(const String& path);
    // The same without a log line, for callers to whom a refused path is only a file that is not there.
    static std::optional<String> ResolvePathQuietly(const String& path);
    // True when root is not empty and path equals it (without one trailing "/") or lies below it.
    static bool IsPathInside(const String& path, const String& root);
    // A class of functions only: an object is equal to itself alone, and nothing of it is stored.
    bool operator==(const Filesystem& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

// Paths the user picked in file dialogs; each is accepted exactly as written, wherever it is.
extern QEN::StringArray gApprovedPaths;

} // namespace Root
