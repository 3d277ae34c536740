// What the streams need of resources, instances and the API tree, which live in layers above Base.
// The core installs these; without them the operations that need them log and yield nothing.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace QEN {

class Abstract;

struct StreamHooks {
    // The filesystem's absolute path: the path a file stream opens. Unset, paths open as given.
    String (*AbsolutePath)(const String& path) = nullptr;
    // The ID of a resource.
    int32_t (*ResourceID)(const StrongPtr<Abstract>& resource) = nullptr;
    // The resources of the project that a stream's Domain holds, in order.
    Array<StrongPtr<Abstract>> (*ProjectResources)(const StrongPtr<Abstract>& project) = nullptr;
    // Called with the message when a stream is asked for an operation its kind does not have. The script
    // glue installs one that raises a script error and does not return; without one the process stops.
    void (*Unsupported)(const String& message) = nullptr;
    // True when the object is an object resource (or derived from it).
    bool (*IsObjectResource)(const StrongPtr<Abstract>& object) = nullptr;
    // The ID of an instance; false when the object is no instance.
    bool (*InstanceID)(const StrongPtr<Abstract>& object, int32_t& id) = nullptr;
    // The live instance of an object resource with this identifier: primes the resource, then looks in
    // its IDTable and walks its instances for a matching RemoteID or ID. Null when none has it.
    StrongPtr<Abstract> (*FindInstance)(const StrongPtr<Abstract>& resource, int32_t id) = nullptr;
};

const StreamHooks& GetStreamHooks();
// Installs the hooks and returns the ones they replace.
StreamHooks SetStreamHooks(const StreamHooks& hooks);

} // namespace QEN
