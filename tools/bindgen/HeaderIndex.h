// The headers of the module folders, found by file name wherever they sit inside their module's folder.
#pragma once

#include "Base/String.h"

#include <map>
#include <utility>
#include <vector>

namespace Bindgen {

// Built from the list the build writes by walking each module folder: "<module> <header path>" a line, the path
// from the source root. A class's header is the one of its module named after its outermost class; a file name that
// two headers of one module share finds neither.
class HeaderIndex {
public:
    static HeaderIndex Parse(const String& text);

    // The path of the module's header with that file name; false (with the reason in problem) when none or several
    // have it.
    bool Find(const String& module, const String& fileName, String& path, String& problem) const;

    // A natives-table header: a name with a folder is a path from the source root, a bare file name is looked up
    // in the module's folder.
    bool Resolve(const String& module, const String& header, String& path, String& problem) const;

    // Lines that are no "<module> <path>" pair.
    const std::vector<String>& Errors() const { return m_errors; }

private:
    std::map<std::pair<String, String>, std::vector<String>> m_paths;
    std::vector<String> m_errors;
};

} // namespace Bindgen
