// Instance metadata: copying, the override type and the property-path hash.
#include "Base/InstanceMeta.h"

#include "Base/Log.h"
#include "Base/ObjectModelHooks.h"

namespace QEN {

namespace {

constexpr size_t kInitialBuckets = 8;
constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t Fnv1a(const unsigned char* bytes, size_t count)
{
    uint32_t hash = kFnvOffsetBasis;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

uint32_t Combine(uint32_t hash, uint32_t part)
{
    return hash ^ (part + 0x9E3779B9u + (hash << 6) + (hash >> 2));
}

} // namespace

uint32_t HashPropertyPath(const PropertyPath& path)
{
    uint32_t hash = 0;
    for (const String& name : path.names)
        hash = Combine(hash, Fnv1a(reinterpret_cast<const unsigned char*>(name.data()), name.size()));
    for (int32_t index : path.indices) {
        const auto value = static_cast<uint32_t>(index);
        const unsigned char bytes[4] = { static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24) };
        hash = Combine(hash, Fnv1a(bytes, 4));
    }
    return hash;
}

InstanceMeta::InstanceMeta()
    : mValues(kInitialBuckets)
    , mPropertyScripts(kInitialBuckets)
    , mScriptGuard(kInitialBuckets)
{
    mValues.max_load_factor(1.0f);
    mPropertyScripts.max_load_factor(1.0f);
    mScriptGuard.max_load_factor(1.0f);
}

InstanceMeta::InstanceMeta(Empty)
{
    mValues.max_load_factor(1.0f);
    mPropertyScripts.max_load_factor(1.0f);
    mScriptGuard.max_load_factor(1.0f);
}

// A copy of a holder without entries allocates nothing: most copies are of such holders (a cloned script's locals).
InstanceMeta::InstanceMeta(const InstanceMeta& other)
    : InstanceMeta(Empty {})
{
    *this = other;
}

// The script guard stays as it was: it marks getters running on this instance, not the source.
// The URI goes with the type, so a copy whose type expires can find it again.
InstanceMeta& InstanceMeta::operator=(const InstanceMeta& other)
{
    if (this == &other)
        return *this;
    // Assigning an empty map would still take the other's room for buckets.
    if (other.mValues.empty())
        mValues.clear();
    else
        mValues = other.mValues;
    if (other.mPropertyScripts.empty())
        mPropertyScripts.clear();
    else
        mPropertyScripts = other.mPropertyScripts;
    mFlag = other.mFlag;
    mObjectResource = other.mObjectResource;
    mOverrideType = other.mOverrideType;
    mOverrideTypeURI = other.mOverrideTypeURI;
    return *this;
}

const WeakPtr<TypeNode>& InstanceMeta::GetOverrideType()
{
    if (!mOverrideType && !mOverrideTypeURI.empty()) {
        const ObjectModelHooks& hooks = GetObjectModelHooks();
        StrongPtr<TypeNode> found = hooks.FindType ? hooks.FindType(mOverrideTypeURI) : nullptr;
        if (found)
            mOverrideType = found;
        else
            LogWarning("Instance type expired: " + mOverrideTypeURI);
    }
    return mOverrideType;
}

void InstanceMeta::SetOverrideType(const StrongPtr<TypeNode>& type)
{
    mOverrideType = type;
    const ObjectModelHooks& hooks = GetObjectModelHooks();
    mOverrideTypeURI = type && hooks.TypeURI ? hooks.TypeURI(type) : String();
}

void InstanceMeta::InitializeMembers(const StrongPtr<Abstract>& object, const StrongPtr<TypeNode>& classNode)
{
    const ObjectModelHooks& hooks = GetObjectModelHooks();
    if (hooks.InitializeMembers)
        hooks.InitializeMembers(*this, object, classNode);
}

} // namespace QEN
