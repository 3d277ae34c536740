// The base of every engine object: type, copying, cloning, overwrite and post-initialization.
#include "Base/Abstract.h"

#include "Base/CheckPointer.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Base/ObjectModelHooks.h"

namespace QEN {

namespace {

// Nested clones run through CloneObject; a chain of owned objects deeper than this, or a cycle
// of strong pointers, stops here instead of recursing without end. One counter for the process.
constexpr int kMaxCloneDepth = 10;
// Shared by CloneObject and CloneLevel, so nesting through either one counts toward the same
// bound.
int g_cloneDepth = 0;

// A null type reads as "void"; a missing hook gives an empty string.
String TypeURIOf(const StrongPtr<TypeNode>& type)
{
    const ObjectModelHooks& hooks = GetObjectModelHooks();
    if (!type)
        return "void";
    return hooks.TypeURI ? hooks.TypeURI(type) : String();
}

} // namespace

Abstract::Abstract() = default;

// The metadata is duplicated, so the two objects never share one InstanceMeta. mWeakThis is left
// empty on purpose of identity: NewPtr sets it to the new object's own handle.
Abstract::Abstract(const Abstract& other)
    : mMeta(other.mMeta ? std::make_unique<InstanceMeta>(*other.mMeta) : nullptr)
{
}

// The target keeps its own mWeakThis and loses its metadata when the other object has none.
Abstract& Abstract::operator=(const Abstract& other)
{
    if (this == &other)
        return *this;
    mMeta = other.mMeta ? std::make_unique<InstanceMeta>(*other.mMeta) : nullptr;
    return *this;
}

// Instances of script-defined classes may have registered ticks; they go with the object.
Abstract::~Abstract()
{
    if (mMeta) {
        const ObjectModelHooks& hooks = GetObjectModelHooks();
        // Must come before the reset, while the override type can still be resolved. Derived
        // destructors have already run, so virtual calls made by the hook reach Abstract's
        // versions.
        if (mMeta->GetOverrideType() && hooks.UnregisterTicks)
            hooks.UnregisterTicks(*this);
        mMeta.reset();
    }
}

// Returns a reference to spare the atomic counts of a copy; it may point into mMeta and is then
// valid only as long as that metadata.
const WeakPtr<TypeNode>& Abstract::ResolveType(const WeakPtr<TypeNode>& classType, bool baseType) const
{
    if (baseType)
        return classType;
    if (mMeta && mMeta->GetOverrideType())
        return mMeta->mOverrideType;
    return classType;
}

const WeakPtr<TypeNode>& Abstract::GetType(bool baseType) const
{
    return ResolveType(sType, baseType);
}

StrongPtr<Abstract> Abstract::AbstractClone() const
{
    // CloneAs builds exactly the named type, so a derived class without its own override would be
    // cloned as a bare Abstract.
    return CloneAs<Abstract>(*this);
}

// Ten levels pass and the eleventh is too deep. The level is counted either way, so the destructor
// can decrement without a test.
Abstract::CloneLevel::CloneLevel(const Abstract& copy)
    : m_tooDeep(++g_cloneDepth > kMaxCloneDepth)
{
    if (m_tooDeep)
        LogWarning("Recursive pointer detected during cloning: " + TypeURIOf(copy.GetType().lock()));
}

Abstract::CloneLevel::~CloneLevel()
{
    --g_cloneDepth;
}

void Abstract::CloneObject(Abstract* copy, const Abstract& source)
{
    StrongPtr<TypeNode> type = copy->GetType().lock();
    // The copy already exists here. Past the bound it stays as its copy constructor left it,
    // without the event and instance state steps.
    if (++g_cloneDepth > kMaxCloneDepth) {
        LogWarning("Recursive pointer detected during cloning: " + TypeURIOf(type));
    } else {
        copy->CopyEvents();
        const ObjectModelHooks& hooks = GetObjectModelHooks();
        if (copy->mMeta && hooks.CloneInstanceState)
            hooks.CloneInstanceState(*copy, source, type);
    }
    --g_cloneDepth;
}

void Abstract::Overwrite(StrongPtr<Abstract> other)
{
    LogError("Overwrite() not implemented for this type.");
}

void Abstract::CopyEvents() { }

String Abstract::GetURI() const
{
    StrongPtr<TypeNode> type(CheckPointer(GetType()) ? GetType().lock() : nullptr);
    LogError("GetURI() not implemented for: " + TypeURIOf(type));
    return String();
}

void Abstract::PostInit()
{
    StrongPtr<TypeNode> type = GetType().lock();
    const ObjectModelHooks& hooks = GetObjectModelHooks();
    if (type && hooks.PostInitInstance)
        hooks.PostInitInstance(*this, type);
}

// True also means there was nothing to compare: this object has no metadata, whatever the other
// holds, or no hook is set.
bool Abstract::MatchEntries(const Abstract& other) const
{
    if (!mMeta)
        return true;
    const ObjectModelHooks& hooks = GetObjectModelHooks();
    return hooks.MatchInstanceValues ? hooks.MatchInstanceValues(*this, other) : true;
}

} // namespace QEN
