// Header look-up by module and file name over the module folders' list.
#include "tools/bindgen/HeaderIndex.h"

#include "Base/StringUtil.h"

namespace Bindgen {

// Turns the build's list of headers into a map from module and file name to paths, and answers
// look-ups against it. Parse records a line it cannot split as an error and goes on, so a caller
// has to read Errors to learn of it. Find succeeds only where exactly one path is listed, and
// Resolve falls back on Find for a bare file name.
HeaderIndex HeaderIndex::Parse(const String& text)
{
    HeaderIndex index;
    for (const String& raw : QEN::SplitString(text, "\n")) {
        const String line = QEN::TrimString(raw, " \t\r");
        if (line.empty())
            continue;
        const size_t space = line.find(' ');
        // A line without a space gives an empty path, and a path with a blank inside is refused,
        // so "Root API/a.h b.h" ends as an error.
        const String path = space == String::npos ? String() : QEN::TrimString(line.substr(space + 1), " \t");
        if (path.empty() || path.find(' ') != String::npos) {
            index.m_errors.push_back(line + ": a header index line is \"<module> <header path>\"");
            continue;
        }
        const size_t slash = path.rfind('/');
        // The key drops the folders: "Root API/tree/APINode.h" is filed under Root and APINode.h,
        // with the full path as its value.
        std::vector<String>& paths
            = index.m_paths[{ line.substr(0, space), slash == String::npos ? path : path.substr(slash + 1) }];
        // A module folder that is walked twice (the module and an input of the same name) lists a header once.
        bool known = false;
        for (const String& listed : paths)
            known = known || listed == path;
        if (!known)
            paths.push_back(path);
    }
    return index;
}

bool HeaderIndex::Find(const String& module, const String& fileName, String& path, String& problem) const
{
    auto found = m_paths.find({ module, fileName });
    if (found == m_paths.end()) {
        problem = "no header " + fileName + " in the " + module + " module folder";
        return false;
    }
    if (found->second.size() > 1) {
        String paths;
        for (const String& listed : found->second)
            paths += (paths.empty() ? "" : ", ") + listed;
        problem = "the " + module + " module folder holds several headers named " + fileName + " (" + paths
            + "); name the class's header in the natives table";
        return false;
    }
    path = found->second.front();
    return true;
}

bool HeaderIndex::Resolve(const String& module, const String& header, String& path, String& problem) const
{
    // A path with a folder is handed back as given, without a check that the index lists it.
    if (header.find('/') != String::npos) {
        path = header;
        return true;
    }
    return Find(module, header, path, problem);
}

} // namespace Bindgen
