// The index of a resource's named objects for one owner, shared by the runs under that owner.
#include "Engine/NamedObjects.h"

#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "Base/Abstract.h"
#include "Base/Log.h"

#include <map>
#include <utility>

namespace QEN {

namespace {

// A chain of parents longer than this is taken for a loop: the object is looked for by a walk instead.
constexpr int kMostNamedParentLevels = 1 << 16;

uint64_t g_namedFrame = 1;

using NamedIndexKey = std::pair<const void*, const void*>;

// By the blocks of resource and owner.
std::map<NamedIndexKey, std::shared_ptr<NamedObjects>>& NamedIndexes()
{
    static std::map<NamedIndexKey, std::shared_ptr<NamedObjects>> indexes;
    return indexes;
}

size_t g_namedSweepAt = 64;

} // namespace

std::shared_ptr<NamedObjects> NamedObjects::For(
    const StrongPtr<Root::ObjectResource>& resource, const StrongPtr<Abstract>& owner)
{
    auto& indexes = NamedIndexes();
    const NamedIndexKey key(resource.Block(), owner.Block());
    auto found = indexes.find(key);
    // A block of an object gone may serve a new object: an entry counts only while it still holds the very two.
    if (found != indexes.end()
        && (found->second->m_resource.lock().Ptr() != resource.Ptr()
            || found->second->m_owner.lock().Ptr() != owner.Ptr())) {
        indexes.erase(found);
        found = indexes.end();
    }
    if (found == indexes.end()) {
        // The indexes of resources and owners that are gone go when the list has doubled since the last sweep.
        if (indexes.size() >= g_namedSweepAt) {
            for (auto it = indexes.begin(); it != indexes.end();) {
                if (!it->second->m_resource.lock() || !it->second->m_owner.lock())
                    it = indexes.erase(it);
                else
                    ++it;
            }
            g_namedSweepAt = std::max<size_t>(64, indexes.size() * 2);
        }
        auto made = std::make_shared<NamedObjects>();
        made->m_resource = resource;
        made->m_owner = WeakPtr<Abstract>(owner);
        found = indexes.emplace(key, std::move(made)).first;
    }
    found->second->Refresh();
    return found->second;
}

void NamedObjects::NewFrame()
{
    ++g_namedFrame;
}

void NamedObjects::Refresh()
{
    if (m_frame != g_namedFrame)
        Rebuild();
}

// The objects as the resource enumerates them for the owner; a later object of a name takes the place of an earlier
// one, the root is left out when it is named like the resource's own variable.
void NamedObjects::Rebuild()
{
    m_frame = g_namedFrame;
    // With its resource or owner gone the index stays as it was last made: a run keeps the objects it had.
    StrongPtr<Root::ObjectResource> resource = m_resource.lock();
    StrongPtr<Abstract> owner = m_owner.lock();
    if (!resource || !owner)
        return;
    // The names as they were: the build changes only when the list of names does.
    Array<String> previous = std::move(m_names);
    const String identifier = resource->Get_AppNodeIdentifier();
    // The next object of a walk follows from the one before (or the walk keeps a set of its own), so a walk that
    // hands out an object a second time hands out the same ones again for ever. The walk is first made against one
    // kept object, moved at each power of two of steps: a loop comes back to it within two rounds of the loop. Only a
    // walk that loops is made again with a set of every object met, which stops at the first object met twice.
    // A walk inside this one (none is known to happen) takes a set of its own.
    PointerSet own;
    PointerSet& met = m_walking ? own : m_met;
    const bool outer = !m_walking;
    m_walking = true;
    struct EndWalk {
        bool& walking;
        bool outer;
        ~EndWalk()
        {
            if (outer)
                walking = false;
        }
    } endWalk { m_walking, outer };
    bool looped = false;
    for (const bool checked : { false, true }) {
        if (checked && !looped)
            break;
        m_names.clear();
        m_objects.clear();
        met.Clear();
        bool first = true;
        const Root::Instance* kept = nullptr;
        size_t sinceKept = 0;
        size_t keptEvery = 1;
        resource->VisitInstances(owner, [&](Root::Instance& object) {
            if (checked) {
                if (!met.Insert(&object)) {
                    LogError("The walk over the objects of '" + identifier + "' met '" + object.Name
                        + "' a second time: it stops there.");
                    return false;
                }
            } else {
                if (&object == kept) {
                    looped = true;
                    return false;
                }
                if (++sinceKept == keptEvery) {
                    kept = &object;
                    sinceKept = 0;
                    keptEvery *= 2;
                }
            }
            const bool root = first;
            first = false;
            if (object.Name.empty() || (root && object.Name == identifier))
                return true;
            auto [entry, added] = m_objects.try_emplace(object.Name);
            entry->second.object = object.GetThis();
            entry->second.root = root;
            if (added)
                m_names.push_back(object.Name);
            return true;
        });
    }
    if (m_names != previous)
        ++m_build;
}

// Whether the object is still where the index saw it: the root still the root, another object still under it.
bool NamedObjects::InTree(const StrongPtr<Root::Instance>& object, bool root)
{
    StrongPtr<Root::ObjectResource> resource = m_resource.lock();
    StrongPtr<Abstract> owner = m_owner.lock();
    if (!resource || !owner)
        return true;
    StrongPtr<Root::Instance> top = resource->Func_GetNextInstance(owner, nullptr);
    if (!top)
        return false;
    if (root)
        return top.Ptr() == object.Ptr();
    StrongPtr<Root::Instance> current = object;
    for (int level = 0; current && level < kMostNamedParentLevels; ++level) {
        current = resource->Func_GetInstanceParent(owner, current);
        if (current.Ptr() == top.Ptr())
            return true;
    }
    return false;
}

bool NamedObjects::ValueOf(const Entry& entry, Root::Variant& value)
{
    StrongPtr<Root::Instance> object = entry.object.lock();
    if (!object)
        return false;
    if (entry.root)
        value.Set_Weak(StrongPtr<Abstract>(object));
    else
        value = Root::Variant(StrongPtr<Abstract>(object));
    return true;
}

bool NamedObjects::FindIndexed(const String& name, Root::Variant& value)
{
    Refresh();
    const auto found = m_objects.find(name);
    return found != m_objects.end() && ValueOf(found->second, value);
}

bool NamedObjects::Find(const String& name, Root::Variant& value, bool walkMissing)
{
    if (name.empty())
        return false;
    Refresh();
    auto found = m_objects.find(name);
    if (found != m_objects.end()) {
        StrongPtr<Root::Instance> object = found->second.object.lock();
        if (object && object->Name == name && InTree(object, found->second.root))
            return ValueOf(found->second, value);
    } else if (!walkMissing) {
        return false;
    }
    // Not as the index saw it: the tree has changed since, and a walk tells how.
    Rebuild();
    found = m_objects.find(name);
    return found != m_objects.end() && ValueOf(found->second, value);
}

const Array<String>& NamedObjects::Names()
{
    Refresh();
    return m_names;
}

uint64_t NamedObjects::Build()
{
    Refresh();
    return m_build;
}

} // namespace QEN
