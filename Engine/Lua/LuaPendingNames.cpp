/*
 * Keeps pending nodes in two maps, one owning its key text and one keyed only by a hash, with the
 * text read back from the live node. Add picks the map, and Take must follow the same length rule
 * to find the entry again. First only shows an entry and leaves it stored, so a caller draining
 * the set takes each one out before asking again.
 */
#include "Engine/Lua/LuaPendingNames.h"

#include "API/Root/tree/APINode.h"

#include <functional>

namespace QEN {

namespace {

using Root::APINode;

size_t HashOf(std::string_view name)
{
    return std::hash<std::string_view> {}(name);
}

} // namespace

void LuaPendingNames::Add(std::string_view identifier, const StrongPtr<APINode>& node)
{
    // Compares addresses, not text: equal characters in another buffer don't count as the node's
    // own name and are copied. A 257-character view of node->Name is referred to; a 256-character
    // one is copied.
    const bool own = node && identifier.data() == node->Name.data() && identifier.size() == node->Name.size();
    if (identifier.size() <= kLongName || !own) {
        m_copied.insert_or_assign(String(identifier), WeakPtr<APINode>(node));
        return;
    }
    const size_t hash = HashOf(identifier);
    auto [entry, end] = m_referred.equal_range(hash);
    // Different names can share a hash, so the text decides which entry is replaced.
    for (; entry != end; ++entry) {
        StrongPtr<APINode> held = entry->second.lock();
        if (held && held->Name == identifier) {
            entry->second = node;
            return;
        }
    }
    m_referred.emplace(hash, WeakPtr<APINode>(node));
}

bool LuaPendingNames::Take(std::string_view identifier, StrongPtr<APINode>* node)
{
    if (identifier.size() <= kLongName) {
        auto found = m_copied.find(identifier);
        if (found == m_copied.end())
            return false;
        if (node)
            *node = found->second.lock();
        m_copied.erase(found);
        return true;
    }
    auto [entry, end] = m_referred.equal_range(HashOf(identifier));
    while (entry != end) {
        StrongPtr<APINode> held = entry->second.lock();
        if (!held) {
            // Its name went with it: nothing can find the entry any more.
            entry = m_referred.erase(entry);
        } else if (held->Name == identifier) {
            m_referred.erase(entry);
            if (node)
                *node = std::move(held);
            return true;
        } else {
            ++entry;
        }
    }
    // A long identifier that wasn't the node's own string, such as an escaped form, was stored
    // here by Add.
    if (auto found = m_copied.find(identifier); found != m_copied.end()) {
        if (node)
            *node = found->second.lock();
        m_copied.erase(found);
        return true;
    }
    return false;
}

bool LuaPendingNames::First(std::string_view* identifier, StrongPtr<APINode>* node)
{
    for (auto entry = m_copied.begin(); entry != m_copied.end(); entry = m_copied.erase(entry)) {
        if (StrongPtr<APINode> held = entry->second.lock()) {
            *identifier = entry->first;
            *node = std::move(held);
            return true;
        }
    }
    // A node renamed since it was added is not found under either name: it goes too, so that a walk taking the first
    // entry each time ends.
    for (auto entry = m_referred.begin(); entry != m_referred.end(); entry = m_referred.erase(entry)) {
        StrongPtr<APINode> held = entry->second.lock();
        // The length is tested too because Take never looks in this map for names of 256
        // characters or fewer.
        if (held && held->Name.size() > kLongName && HashOf(held->Name) == entry->first) {
            *identifier = held->Name;
            *node = std::move(held);
            return true;
        }
    }
    return false;
}

} // namespace QEN
