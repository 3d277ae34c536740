// Per-instance metadata of an engine object: the state of instances of script-defined classes.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <any>
#include <cstdint>
#include <unordered_map>

namespace QEN {

class Abstract;
class TypeNode;

// The key of a property script: member names and array indices (-1 for the member itself).
struct PropertyPath {
    Array<String> names;
    Array<int32_t> indices;

    bool operator==(const PropertyPath& other) const { return indices == other.indices && names == other.names; }
};

uint32_t HashPropertyPath(const PropertyPath& path);

struct PropertyPathHash {
    size_t operator()(const PropertyPath& path) const { return HashPropertyPath(path); }
};

class InstanceMeta {
public:
    InstanceMeta();
    // Without room made for entries before the first: a holder that mostly holds none (a script run's locals)
    // allocates nothing.
    struct Empty { };
    explicit InstanceMeta(Empty);
    InstanceMeta(const InstanceMeta& other);
    InstanceMeta& operator=(const InstanceMeta& other);
    ~InstanceMeta() = default;

    // The script-defined class of the instance; found again by its URI after the tree was rebuilt.
    const WeakPtr<TypeNode>& GetOverrideType();
    void SetOverrideType(const StrongPtr<TypeNode>& type);

    // Gives a new instance of the class its member values.
    void InitializeMembers(const StrongPtr<Abstract>& object, const StrongPtr<TypeNode>& classNode);

    // Instance values by member name, each a variant of the core (the layer above owns the value type);
    // an entry created empty holds nothing and reads as an empty value.
    std::unordered_map<String, std::any> mValues;
    // The scripts of property paths, each of the core's script class.
    std::unordered_map<PropertyPath, StrongPtr<Abstract>, PropertyPathHash> mPropertyScripts;
    bool mFlag = false;
    // The object resource the instance belongs to.
    StrongPtr<Abstract> mObjectResource;
    // Members whose getter script runs on this instance; never copied.
    std::unordered_map<StrongPtr<TypeNode>, bool> mScriptGuard;
    WeakPtr<TypeNode> mOverrideType;
    String mOverrideTypeURI;
};

} // namespace QEN
