// QEN::LuaPendingNames: the members or globals of one table that wait to be published, by script identifier.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <unordered_map>

namespace Root {
class APINode;
}

namespace QEN {

// An entry with a long name refers to its node's own name instead of a copy: registration meets every resource's
// name, which may be megabytes, and would otherwise copy it for each table that waits for it. Such an entry is found
// while its node lives under that name. A shorter name, and a keyword's escaped form, is kept as given.
class LuaPendingNames {
public:
    // No name of the API comes near it; only a project's own names (a resource's) pass it.
    static constexpr size_t kLongName = 256;

    // The node waits under the identifier, its name or its escaped name, replacing the entry of that identifier.
    void Add(std::string_view identifier, const StrongPtr<Root::APINode>& node);
    // Takes the entry of the identifier out: whether there was one, and its node, null where the node has gone.
    bool Take(std::string_view identifier, StrongPtr<Root::APINode>* node = nullptr);
    // The first entry whose node lives, its identifier (valid while the entry and its node keep it) and node; entries
    // before it whose node has gone are dropped. False when none is left.
    bool First(std::string_view* identifier, StrongPtr<Root::APINode>* node);
    bool Empty() const { return m_copied.empty() && m_referred.empty(); }

private:
    std::map<String, WeakPtr<Root::APINode>, std::less<>> m_copied;
    // By the hash of the node's name.
    std::unordered_multimap<size_t, WeakPtr<Root::APINode>> m_referred;
};

} // namespace QEN
