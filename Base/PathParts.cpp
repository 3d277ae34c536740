// Path decomposition by elements: root name, root folder, names, and "." for a trailing separator.
#include "Base/PathParts.h"

#include "Base/Unicode.h"
#include "Platform/Files.h"

#include <algorithm>
#include <vector>

namespace QEN {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The root name's length: a share ("//server") or everything through the first colon ("C:").
size_t RootNameLength(const String& path)
{
    // The third character keeps "///x" from being a share; it has no root name and starts at the
    // root folder. For "//server/x" the length is 8.
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
        size_t end = 3;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        return end;
    }
    size_t colon = path.find(':');
    return colon == String::npos ? 0 : colon + 1;
}

// The elements of a path in generic form (every separator written as /).
std::vector<String> PathElements(const String& path)
{
    std::vector<String> elements;
    size_t at = RootNameLength(path);
    if (at > 0)
        elements.push_back(path.substr(0, at));
    // A run of separators after the root name becomes one "/" element, which keeps "C:/a" ("C:",
    // "/", "a") apart from "C:a" ("C:", "a").
    if (at < path.size() && IsSeparator(path[at])) {
        elements.push_back("/");
        while (at < path.size() && IsSeparator(path[at]))
            ++at;
    }
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        elements.push_back(path.substr(at, end - at));
        at = end;
        bool separated = false;
        while (at < path.size() && IsSeparator(path[at])) {
            ++at;
            separated = true;
        }
        // "a/b/" gives "a", "b", ".", so its parent is "a/b/" and its last name ".". A lone "/"
        // never enters this loop and stays a single element.
        if (separated && at == path.size())
            elements.push_back(".");
    }
    // The names were cut at both separators, so only a root name can still hold a backslash, as in
    // "\\server".
    for (String& element : elements)
        std::replace(element.begin(), element.end(), '\\', '/');
    return elements;
}

String FileName(const String& path)
{
    std::vector<String> elements = PathElements(SanitizeUtf8(path));
    return elements.empty() ? String() : elements.back();
}

size_t ExtensionStart(const String& name)
{
    // Searching for the point would split these two names, leaving "." an empty stem.
    if (name == "." || name == "..")
        return name.size();
    size_t point = name.rfind('.');
    // Without a point the start is the name's length: the stem is then the whole name, and substr
    // at that position gives an empty extension.
    return point == String::npos ? name.size() : point;
}

} // namespace

String GetParentFolder(const String& path)
{
    std::vector<String> elements = PathElements(SanitizeUtf8(path));
    String parent;
    // Leaves out the last element. Adding 1 to i, not subtracting it from the unsigned size, keeps
    // an empty path from wrapping around.
    for (size_t i = 0; i + 1 < elements.size(); ++i) {
        const String& element = elements[i];
        // Elements are never empty, so front() is valid. No separator goes after a drive root or
        // next to an existing slash: "C:", "a", "b" join as "C:a/b", and "//server", "/", "a" as
        // "//server/a".
        bool needsSeparator = !parent.empty() && parent.back() != ':' && parent.back() != '/' && element.front() != '/';
        if (needsSeparator)
            parent += '/';
        parent += element;
    }
    return parent + "/";
}

String GetPathStem(const String& path)
{
    String name = FileName(path);
    return name.substr(0, ExtensionStart(name));
}

String GetPathExtension(const String& path)
{
    String name = FileName(path);
    return name.substr(ExtensionStart(name));
}

String GetWorkingFolder()
{
    String folder = Platform::CurrentFolder();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

} // namespace QEN
