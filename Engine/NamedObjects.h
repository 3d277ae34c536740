// The named objects an object resource made for one owner, in a handler's scope by their names: an index by name,
// made once a frame and shared by every run under that owner, so that a run pays only for the names it uses.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Array.h"
#include "Base/PointerSet.h"
#include "Base/Ptr.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Root {
class Instance;
class ObjectResource;
} // namespace Root

namespace QEN {

class Abstract;

class NamedObjects {
public:
    // The shared index of the resource's objects for the owner, made again when a frame has begun since.
    static std::shared_ptr<NamedObjects> For(
        const StrongPtr<Root::ObjectResource>& resource, const StrongPtr<Abstract>& owner);
    // A new frame: each index is made again on its next use, so that what a frame changed is seen in full.
    static void NewFrame();

    // The object of that name as the run's local would hold it (the root weakly, the others strongly): the index's
    // entry while the object still has the name and is still in the tree, else what a walk of the resource finds.
    // Without walkMissing a name the index does not hold is answered by the index alone: an entry gone stale still
    // tells that the tree changed, and a walk finds where the name went.
    bool Find(const String& name, Root::Variant& value, bool walkMissing = true);
    // The same from the index alone, without a walk.
    bool FindIndexed(const String& name, Root::Variant& value);
    // The names the index holds, in the order the walk met them, and a number that changes whenever that list does.
    const Array<String>& Names();
    uint64_t Build();

private:
    struct Entry {
        WeakPtr<Root::Instance> object;
        bool root = false;
    };
    void Refresh();
    void Rebuild();
    bool InTree(const StrongPtr<Root::Instance>& object, bool root);
    static bool ValueOf(const Entry& entry, Root::Variant& value);

    WeakPtr<Root::ObjectResource> m_resource;
    WeakPtr<Abstract> m_owner;
    std::unordered_map<String, Entry> m_objects;
    Array<String> m_names;
    uint64_t m_frame = 0;
    uint64_t m_build = 0;
    // The objects a walk that went round met, kept so that such a walk of every frame reuses the room.
    PointerSet m_met;
    bool m_walking = false;
};

} // namespace QEN
