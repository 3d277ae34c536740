// Script contexts: creation (with a temporary engine when none exists), copies of paused chains, descriptions.
#include "Engine/Lua/ScriptContext.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/NamedObjects.h"

#include <lua.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace QEN {

ScriptContext::ScriptContext(Engine* engine, StrongPtr<Root::APINode> thisType, StrongPtr<Root::APINode> node,
    StrongPtr<Root::Script> script, StrongPtr<Abstract> self)
    : mScript(std::move(script))
    , mNode(std::move(node))
    , mEngine(engine)
    , mThisType(std::move(thisType))
    , mThis(std::move(self))
{
    mTypedReturn = mNode != nullptr;
}

namespace {

// Whether the entry is "this" as its binding left it: a weak value of the run's object, which a copy holds as its own
// "this". A copy then has "this" wait outside its locals again, as before the binding, and makes the same entry when
// something asks for it. A paused run keeps its copy while it waits, and most runs read "this" only as their
// function's upvalue: the entry would cost each waiting copy blocks that nothing reads.
bool ThisAsBound(const ScriptContext& other, const String& name, const std::any& held)
{
    const auto* value = std::any_cast<Root::Variant>(&held);
    if (!value || name != "this" || !other.mThis || other.mThisWaits)
        return false;
    Root::Variant bound;
    bound.Set_Weak(other.mThis);
    return value->Flags == bound.Flags && value->Get_ValueWeak().PtrIfAlive() == other.mThis.Ptr()
        && value->Type == bound.Type && value->TypeURI == bound.TypeURI && *value == bound;
}

// Whether the entry holds an object's own value, as a named object's binding leaves it (NamedObjects): the object held
// strongly and typed by its node, which a paused copy keeps without the entry (mDeferredValue) and makes the same entry
// of when something asks for it.
[[gnu::cold]] bool HoldsObjectValue(const String& name, const std::any& held)
{
    const auto* value = std::any_cast<Root::Variant>(&held);
    if (!value || name.empty() || name == "this" || name == "owner" || !value->TypeURI.empty())
        return false;
    StrongPtr<Abstract> object = value->Get_ValuePointer();
    if (!object)
        return false;
    Root::Variant made(object);
    made.Type = value->Type;
    return made.IsSameValue(*value) && made.TypeURI.empty();
}

[[gnu::cold]] Root::Variant ValueOf(const ScriptContext::DeferredValue& deferred)
{
    Root::Variant value(deferred.object);
    value.Type = deferred.type;
    return value;
}

// A waiting copy's locals are few, most often one or two: up to this many share one bucket, which takes no block of its
// own (a table's first entry makes room for eleven), and a lookup among so few compares them in turn anyway.
constexpr float kCopyEntriesABucket = 16.0f;

// The copy's locals hold the entries of the other's, but for "this" as its binding left it, in as few buckets as
// they need: the other's table grew as the run bound its names, and a waiting copy keeps its table as long as it waits.
// The copy a pause keeps (paused) also leaves one entry holding an object's own value to wait outside its locals; any
// other copy runs a script from its start, which finds such an entry among the locals.
[[gnu::cold]] void CopyLocals(ScriptContext& copy, const ScriptContext& other, bool paused)
{
    const auto& values = other.mLocals.mValues;
    copy.mThisWaits = other.mThisWaits;
    copy.mDeferredValue = {};
    const bool carried = !other.mDeferredValue.name.empty();
    if (carried && paused)
        copy.mDeferredValue = other.mDeferredValue;
    const std::any* self = nullptr;
    const std::any* deferred = nullptr;
    for (const auto& [name, held] : values) {
        if (ThisAsBound(other, name, held))
            self = &held;
        else if (paused && !carried && !deferred && HoldsObjectValue(name, held))
            deferred = &held;
    }
    const size_t kept = values.size() - (self ? 1 : 0) - (deferred ? 1 : 0) + (carried && !paused ? 1 : 0);
    copy.mLocals.mValues.max_load_factor(kCopyEntriesABucket);
    if (kept > size_t(kCopyEntriesABucket))
        copy.mLocals.mValues.reserve(kept);
    for (const auto& entry : values) {
        if (&entry.second == self)
            continue;
        if (&entry.second == deferred) {
            const auto* value = std::any_cast<Root::Variant>(&entry.second);
            copy.mDeferredValue = { entry.first, value->Get_ValuePointer(), value->Type };
            continue;
        }
        copy.mLocals.mValues.insert(entry);
    }
    if (carried && !paused)
        copy.mLocals.mValues.emplace(other.mDeferredValue.name, ValueOf(other.mDeferredValue));
    if (self)
        copy.mThisWaits = true;
}

// The members a copy takes: all but the links to other contexts, the run's outcome and its flags of this run. The copy
// is a new context. Made once a run's first pause or a chained script: cold, out of the way of the code of resumes.
[[gnu::cold]] void CopyMembers(ScriptContext& copy, ScriptContext& other, bool paused)
{
    copy.mEngine = other.mEngine;
    copy.mLatestCopy = other.mLatestCopy;
    copy.mThisType = other.mThisType;
    copy.mNode = other.mNode;
    copy.mScript = other.mScript;
    copy.mThis = other.mThis;
    copy.mLines = other.mLines;
    copy.mPath = other.mPath;
    CopyLocals(copy, other, paused);
    copy.mNamed = other.mNamed;
    copy.mDeferredOwner = other.mDeferredOwner;
    copy.mOwnerWaits = other.mOwnerWaits;
    copy.mPreviousEngine = other.mPreviousEngine;
    copy.mPreviousState = other.mPreviousState;
    copy.mLine = other.mLine;
    copy.mTerminated = other.mTerminated;
    copy.mReportErrors = other.mReportErrors;
    copy.mErrorsAsErrors = other.mErrorsAsErrors;
    copy.mTypedReturn = other.mTypedReturn;
    copy.mChunk = other.mChunk;
    copy.mChunkThread = other.mChunkThread;
    copy.mBindsVariables = other.mBindsVariables;
    copy.mWakeAt = other.mWakeAt;
    copy.mChained = other.mChained;
    copy.CopyRareOf(other);
    other.mLatestCopy = &copy;
}

} // namespace

ScriptContext::ScriptContext(ScriptContext& other)
{
    CopyMembers(*this, other, false);
    // The paused chain is copied to the top; each parent copy points down at its new child. The copies
    // are plain data owned by whoever resumes them.
    if (other.mParentContext) {
        auto parent = std::make_unique<ScriptContext>(*other.mParentContext);
        parent->mChildContext = this;
        mParentContext = parent.release();
    }
}

std::unique_ptr<ScriptContext> ScriptContext::CopyAlone()
{
    auto copy = std::make_unique<ScriptContext>();
    CopyMembers(*copy, *this, true);
    return copy;
}

ScriptContext::~ScriptContext() = default;

namespace {

// A project other than the running application's own.
StrongPtr<Root::Project> ProjectIfPlugin(const StrongPtr<Abstract>& candidate)
{
    StrongPtr<Root::Project> main = Root::SystemInfo::Get_AppProject().lock();
    auto* project = dynamic_cast<Root::Project*>(candidate.Ptr());
    if (!project || project == main.Ptr())
        return nullptr;
    return StaticCast<Root::Project>(candidate);
}

// The objects the resource made for the owner stay out of the locals until a run uses their names; those named like
// the locals made before them ("this", "owner") take their places now, as they would have when declared.
void DeclareResourceObjects(
    ScriptContext& context, const StrongPtr<Root::ObjectResource>& resource, const StrongPtr<Abstract>& owner)
{
    context.mNamed = NamedObjects::For(resource, owner);
    for (const char* name : { "owner", "this" }) {
        Root::Variant value;
        if (context.mNamed->FindIndexed(name, value))
            context.Local(name) = value;
    }
}

// Whether the local of that name is to wait; where a kept context has its entry, the entry is set instead.
bool DeferObject(ScriptContext& context, const char* name, const StrongPtr<Abstract>& object)
{
    // A renewed context has no locals yet: nothing to look up.
    if (!context.mLocals.mValues.empty()) {
        const String key(name);
        if (context.mLocals.mValues.count(key)) {
            context.Local(key).Set_Weak(object);
            return false;
        }
    }
    return true;
}

// What Create does once the context has its engine: the plug-in's scope and the locals "owner", "this" and the
// resource's named objects.
void PrepareLocals(ScriptContext& context, const StrongPtr<Root::Script>& script, const StrongPtr<Abstract>& owner,
    const StrongPtr<Root::ObjectResource>& resource)
{
    // A script read by a plug-in's own project runs in that project's scope: "App" is its application node.
    // Most scripts are the application's own: their domain is compared without taking a handle of it.
    if (script) {
        const Abstract* domain = script->m_Domain.PtrIfAlive();
        if (domain && domain != Root::SystemInfo::Get_AppProject().PtrIfAlive())
            context.SetPluginProject(ProjectIfPlugin(script->m_Domain.lock()));
        else
            context.SetPluginProject(nullptr);
    }
    if (!context.PluginProject() && resource)
        context.SetPluginProject(ProjectIfPlugin(StrongPtr<Abstract>(resource->Project.lock())));
    // A kept context whose run asked for them has their entries: they are set as a fresh context's would be.
    if (owner && DeferObject(context, "owner", owner)) {
        context.mDeferredOwner = owner;
        context.mOwnerWaits = true;
    }
    if (context.mThis && DeferObject(context, "this", context.mThis))
        context.mThisWaits = true;
    if (resource && owner)
        DeclareResourceObjects(context, resource, owner);
}

} // namespace

ScriptContext ScriptContext::Create(Engine* engine, const StrongPtr<Root::APINode>& thisType,
    const WeakPtr<Abstract>& self, const StrongPtr<Root::APINode>& node, const StrongPtr<Root::Script>& script,
    const StrongPtr<Abstract>& owner, const StrongPtr<Root::ObjectResource>& resource)
{
    ScriptContext context(engine, thisType, node, script, self.lock());
    context.mPreviousEngine = gEngine;
    context.mPreviousState = uint8_t(Root::SystemInfo::State);
    if (!engine) {
        if (!gEngine) {
            Root::SystemInfo::State = Root::Enum_SystemState::E_Hybrid;
            gEngine = std::make_unique<Engine>().release();
            // The running project makes the API tree, its application node and its resources known.
            StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
            if (project && project->AppNode)
                project->Register(false);
            else if (gAPI && gAPI->GetRoot())
                gEngine->RegisterType(gAPI->GetRoot());
            else if (StrongPtr<Root::APINode> root = Root::APINode::GetTreeRoot())
                gEngine->RegisterType(root);
        }
        engine = gEngine;
    }
    context.mEngine = engine;
    PrepareLocals(context, script, owner, resource);
    return context;
}

void ScriptContext::Renew(Engine* engine, const StrongPtr<Root::APINode>& thisType, const WeakPtr<Abstract>& self,
    const StrongPtr<Root::APINode>& node, const StrongPtr<Root::Script>& script, const StrongPtr<Abstract>& owner,
    const StrongPtr<Root::ObjectResource>& resource)
{
    mEngine = engine;
    mThisType = thisType;
    mNode = node;
    mScript = script;
    mThis = self.lock();
    mTypedReturn = mNode != nullptr;
    mPreviousEngine = gEngine;
    mPreviousState = uint8_t(Root::SystemInfo::State);
    PrepareLocals(*this, script, owner, resource);
}

void ScriptContext::ReleaseRun()
{
    mEngine = nullptr;
    mParentContext = nullptr;
    mChildContext = nullptr;
    mLatestCopy = nullptr;
    mThisType = nullptr;
    mNode = nullptr;
    mScript = nullptr;
    mThis = nullptr;
    mLines = nullptr;
    mPath = nullptr;
    for (auto& entry : mLocals.mValues)
        entry.second.reset();
    mNamed.reset();
    mDeferredOwner = nullptr;
    mOwnerWaits = false;
    mThisWaits = false;
    // Only a paused copy's local waits there: most contexts hold none to let go.
    if (!mDeferredValue.name.empty()) [[unlikely]]
        mDeferredValue = {};
    // Few runs set what the block holds: a context without it has nothing to let go.
    if (mRare) [[unlikely]]
        mRare.reset();
    mPreviousEngine = nullptr;
    mPreviousState = 1;
    mLine = 0;
    mPause = false;
    mWaited = false;
    mResuming = false;
    mTerminated = false;
    mFailed = false;
    mReportErrors = true;
    mErrorsAsErrors = true;
    mTypedReturn = false;
    mChunk.reset();
    mChunkThread.reset();
    mBindsVariables = false;
    mInChunk = 0;
    mOverflow = false;
    mReportedBelow = false;
    mKept = false;
    mWaitingRun = nullptr;
    mWakeAt = kWakeAtNextPass;
    mChained = false;
    mWaitsAlone = false;
}

// ---- What few runs use ----

const Root::Variant ScriptContext::kNoValue;
const String ScriptContext::kNoError;
const std::vector<ScriptContext::HiddenGlobal> ScriptContext::kNoHiddenGlobals;
const StrongPtr<Root::Project> ScriptContext::kNoProject;

ScriptContext::Rare& ScriptContext::TakeRare()
{
    if (!mRare)
        mRare = std::make_unique<Rare>();
    return *mRare;
}

void ScriptContext::TrimRare()
{
    const Rare& rare = *mRare;
    if (!rare.returns && rare.error.empty() && rare.hiddenGlobals.empty() && !rare.ready && !rare.readySubject
        && !rare.pluginProject)
        mRare.reset();
}

void ScriptContext::SetReturn(const Root::Variant& value)
{
    Rare& rare = TakeRare();
    rare.returned = value;
    rare.returns = true;
}

void ScriptContext::ClearReturn()
{
    // Most runs return nothing: they have no block.
    if (!mRare || !mRare->returns)
        return;
    mRare->returned = Root::Variant();
    mRare->returns = false;
    TrimRare();
}

void ScriptContext::SetError(const String& text)
{
    if (!mRare && text.empty())
        return;
    TakeRare().error = text;
}

void ScriptContext::ClearError()
{
    if (!mRare)
        return;
    mRare->error.clear();
    TrimRare();
}

void ScriptContext::SetReady(ReadyTest test, const WeakPtr<Abstract>& subject)
{
    if (!mRare && !test && !subject)
        return;
    Rare& rare = TakeRare();
    rare.ready = test;
    rare.readySubject = subject;
}

void ScriptContext::ClearReady()
{
    if (!mRare) [[likely]]
        return;
    mRare->ready = nullptr;
    mRare->readySubject = nullptr;
    TrimRare();
}

bool ScriptContext::Ready() const
{
    if (!mRare || !mRare->ready)
        return true;
    const StrongPtr<Abstract> subject = mRare->readySubject.lock();
    return !subject || mRare->ready(subject);
}

void ScriptContext::SetPluginProject(const StrongPtr<Root::Project>& project)
{
    if (!mRare) {
        if (project)
            TakeRare().pluginProject = project;
        return;
    }
    mRare->pluginProject = project;
    if (!project)
        TrimRare();
}

void ScriptContext::CopyRareOf(const ScriptContext& other)
{
    mRare.reset();
    if (!other.mRare)
        return;
    const Rare& rare = *other.mRare;
    SetPluginProject(rare.pluginProject);
    SetReady(rare.ready, rare.readySubject);
    // The names alone: a global is off the table only while its run goes on, never in a kept copy.
    for (const HiddenGlobal& hidden : rare.hiddenGlobals)
        EditHiddenGlobals().push_back({ hidden.name });
}

void ScriptContext::ReleaseEngine()
{
    if (!mEngine)
        return;
    if (mEngine != gEngine)
        FailAssertion("gEngine == context.mEngine");
    std::unique_ptr<Engine> engine(gEngine);
    gEngine = nullptr;
    engine.reset();
    mEngine = nullptr;
    gEngine = mPreviousEngine;
    Root::SystemInfo::State = static_cast<Root::Enum_SystemState>(mPreviousState);
}

void ScriptContext::ReleaseParentCopies()
{
    std::unique_ptr<ScriptContext> parent(mParentContext);
    mParentContext = nullptr;
    if (parent) {
        parent->mChildContext = nullptr;
        parent->ReleaseParentCopies();
    }
}

void ScriptContext::ReleaseResumedChain(ScriptContext* top)
{
    ScriptContext* context = top;
    while (context) {
        ScriptContext* child = context->mChildContext;
        // A waited context stays its waiter's, which frees it; it is no longer the engine's.
        context->mKept = false;
        context->mWaitingRun = nullptr;
        if (!context->mWaited) {
            if (child)
                child->mParentContext = nullptr;
            if (context->mParentContext)
                context->mParentContext->mChildContext = nullptr;
            Discard(context);
        }
        context = child;
    }
}

ScriptContext& ScriptContext::Top()
{
    ScriptContext* top = this;
    while (top->mParentContext)
        top = top->mParentContext;
    return *top;
}

int32_t ScriptContext::Depth() const
{
    int32_t depth = 0;
    for (const ScriptContext* parent = mParentContext; parent; parent = parent->mParentContext)
        ++depth;
    return depth;
}

int32_t ScriptContext::Line() const
{
    return mLine == kLineWherePaused ? LuaPausedLine(*this) : mLine;
}

String ScriptContext::Describe() const
{
    String name;
    if (mNode)
        name = mNode->GetURI();
    else if (mPath)
        name = JoinStrings(*mPath, ".");
    String text = "[" + std::to_string(Depth()) + "] " + name;
    if (mResuming)
        text += " resuming line " + std::to_string(Line() + 1);
    return text;
}

namespace {

// The entry of that name, made when missing; an entry that holds no variant becomes an empty one.
Root::Variant& LocalIn(ScriptContext::Locals& locals, const String& name)
{
    std::any& stored = locals.mValues[name];
    if (auto* value = std::any_cast<Root::Variant>(&stored))
        return *value;
    return stored.emplace<Root::Variant>();
}

// The waiting local becomes the entry it was.
[[gnu::cold]] void BindDeferredValue(ScriptContext::Locals& locals, ScriptContext::DeferredValue& waiting)
{
    ScriptContext::DeferredValue deferred = std::move(waiting);
    waiting = {};
    LocalIn(locals, deferred.name) = ValueOf(deferred);
}

} // namespace

void ScriptContext::BindDeferredLocal(const String& name) const
{
    if (!mDeferredValue.name.empty() && name == mDeferredValue.name) [[unlikely]] {
        BindDeferredValue(mLocals, mDeferredValue);
        return;
    }
    if (mOwnerWaits && name == "owner") {
        mOwnerWaits = false;
        LocalIn(mLocals, name).Set_Weak(mDeferredOwner);
        mDeferredOwner = nullptr;
    } else if (mThisWaits && name == "this") {
        mThisWaits = false;
        LocalIn(mLocals, name).Set_Weak(mThis);
    }
}

bool ScriptContext::DeferredLocal(const String& name) const
{
    return (mOwnerWaits && name == "owner") || (mThisWaits && name == "this")
        || (!mDeferredValue.name.empty() && name == mDeferredValue.name);
}

Root::Variant& ScriptContext::Local(const String& name)
{
    BindDeferredLocal(name);
    return LocalIn(mLocals, name);
}

const Root::Variant* ScriptContext::FindLocal(const String& name, bool walkMissing) const
{
    if (const Root::Variant* own = FindOwnLocal(name))
        return own;
    return const_cast<ScriptContext*>(this)->BindNamedObject(name, walkMissing) ? FindOwnLocal(name) : nullptr;
}

const Root::Variant* ScriptContext::FindOwnLocal(const String& name) const
{
    BindDeferredLocal(name);
    auto found = mLocals.mValues.find(name);
    return found == mLocals.mValues.end() ? nullptr : std::any_cast<Root::Variant>(&found->second);
}

bool ScriptContext::BindNamedObject(const String& name, bool walkMissing)
{
    if (!mNamed || FindOwnLocal(name))
        return false;
    Root::Variant value;
    if (!mNamed->Find(name, value, walkMissing))
        return false;
    Local(name) = value;
    return true;
}

// ---- Reading ahead ----

namespace {

constexpr size_t kCacheLine = 64;
// What a resume reads of a thread: its state and the space Lua keeps before it.
constexpr size_t kThreadBytes = 256;
// What a shared object made with make_shared holds before it: its block's table pointer and its two counts.
constexpr size_t kSharedCounts = 16;

// Every line the bytes touch: an object that does not start a line ends on one line more than its size counts.
void PrefetchBytes(const void* at, size_t size)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(at) & ~uintptr_t(kCacheLine - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(at) + size - 1) & ~uintptr_t(kCacheLine - 1);
    for (uintptr_t line = first; line <= last; line += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// The counts of a handle's block, which the run's end lowers: the block starts before its object, often on the line
// before the object's first.
void PrefetchCounts(const PtrBlock* block)
{
    if (block)
        __builtin_prefetch(block, 1);
}

} // namespace

void ScriptContext::Prefetch() const
{
    PrefetchBytes(this, sizeof(ScriptContext));
}

void ScriptContext::PrefetchReferences() const
{
    // Made with its counts before it (make_shared): the counts the run's end lowers come in with the values.
    if (const LuaLocalValues* kept = mChunkThread.get())
        PrefetchBytes(reinterpret_cast<const char*>(kept) - kSharedCounts, sizeof(LuaLocalValues) + kSharedCounts);
    // Of the script, only what the resume asks of it (its language and whether it has text): the rest is the text's
    // caches and the typed locals, which a resume does not read, and each line asked for holds one of the few reads
    // the processor keeps under way.
    if (const Root::Script* script = mScript.Ptr())
        PrefetchBytes(
            script, size_t(reinterpret_cast<const char*>(&script->Code + 1) - reinterpret_cast<const char*>(script)));
    PrefetchCounts(mScript.Block());
    if (const Abstract* self = mThis.Ptr())
        PrefetchBytes(self, sizeof(Abstract));
    PrefetchCounts(mThis.Block());
}

void ScriptContext::PrefetchReferenced() const
{
    if (const LuaLocalValues* kept = mChunkThread.get(); kept && kept->m_thread)
        PrefetchBytes(static_cast<const char*>(lua_getextraspace(kept->m_thread)), kThreadBytes);
    if (const Abstract* self = mThis.Ptr(); self && self->mMeta)
        // The event's chaining after the run reads its override type alone.
        PrefetchBytes(&self->mMeta->mOverrideType, sizeof(self->mMeta->mOverrideType));
}

namespace {

// The record Lua keeps of a call, as far as the read-ahead looks into it: where the call's function stands on the
// thread's stack, the top of its slots, and the call that made it.
struct CallHead {
    const char* function;
    const char* top;
    const void* caller;
};
// A call's whole record.
constexpr size_t kCallBytes = 72;

// The record of the innermost call of a kept run's thread: the thread's state says where it is, without reading it.
const void* InnermostCall(const ScriptContext& context)
{
    const LuaLocalValues* kept = context.mChunkThread.get();
    if (!kept || !kept->m_thread || kept->m_stateAlive.expired())
        return nullptr;
    lua_Debug call;
    return lua_getstack(kept->m_thread, 0, &call) ? call.i_ci : nullptr;
}

} // namespace

void ScriptContext::PrefetchCall() const
{
    if (const void* call = InnermostCall(*this))
        PrefetchBytes(call, kCallBytes);
}

void ScriptContext::PrefetchCallSlots() const
{
    const void* call = InnermostCall(*this);
    if (!call)
        return;
    CallHead head;
    std::memcpy(&head, call, sizeof(head));
    // The paused call's results go where its function stood, among the slots of the script's frame below it.
    PrefetchBytes(head.function - kCacheLine, 3 * kCacheLine);
    if (head.caller)
        PrefetchBytes(head.caller, kCallBytes);
}

// ---- Pooled contexts of event runs ----

namespace {

// Enough for the events of a frame's many handlers, or for as many as the most runs that waited at once (a storm of
// handlers that pause ends them all within a frame or two, and the next starts as many), up to a bound; past that a
// chain's end frees its context.
constexpr size_t kMostPooledContexts = 4096;
constexpr size_t kMostPooledForWaits = 32768;
// From this many idle contexts the next one is asked for ahead.
constexpr size_t kPoolReadAheadFrom = 2048;

size_t PoolBound()
{
    return std::clamp(GetWaitingRuns().MostCount(), kMostPooledContexts, kMostPooledForWaits);
}

std::vector<ScriptContext*>& ContextPool()
{
    // Lives to the end of the process, as the waiting runs that hold pooled contexts do.
    static auto* pool = std::make_unique<std::vector<ScriptContext*>>().release();
    return *pool;
}

} // namespace

void ScriptContext::Discard(ScriptContext* context)
{
    std::vector<ScriptContext*>& pool = ContextPool();
    if (!context->mPooled || pool.size() >= PoolBound()) {
        delete context;
        return;
    }
    context->ReleaseRun();
    // The next run finds the locals of a fresh context: no entry, and the buckets' count that gives their order.
    if (!context->mLocals.mValues.empty() || context->mLocals.mValues.bucket_count() > 1)
        context->mLocals = ScriptContext::Locals();
    pool.push_back(context);
}

EventRunContext::EventRunContext(Engine* engine, const StrongPtr<Root::APINode>& thisType,
    const WeakPtr<Abstract>& self, const StrongPtr<Root::APINode>& node, const StrongPtr<Root::Script>& script,
    const StrongPtr<Abstract>& owner)
{
    std::vector<ScriptContext*>& pool = ContextPool();
    if (pool.empty()) {
        m_context = new ScriptContext();
        m_context->mPooled = true;
    } else {
        m_context = pool.back();
        pool.pop_back();
        // The next event's context, while this one runs, where so many wait that it has left the cache.
        if (pool.size() >= kPoolReadAheadFrom)
            pool.back()->Prefetch();
    }
    if (engine)
        m_context->Renew(engine, thisType, self, node, script, owner, nullptr);
    else
        *m_context = ScriptContext::Create(engine, thisType, self, node, script, owner);
    m_context->mPooled = true;
}

EventRunContext::~EventRunContext()
{
    // A paused run's chain holds its context now.
    if (!m_context->mKept)
        ScriptContext::Discard(m_context);
}

// ---- Contexts kept between runs ----

KeptScriptContext::KeptScriptContext() = default;

KeptScriptContext::~KeptScriptContext() = default;

void KeptScriptContext::End(std::unique_ptr<ScriptContext> context)
{
    m_running = false;
    if (!context)
        return;
    context->ReleaseRun();
    m_context = std::move(context);
}

bool KeptScriptContext::LocalsAsLeft(const ScriptContext& context) const
{
    const auto& values = context.mLocals.mValues;
    if (values.size() != m_entries.size() || values.bucket_count() != m_buckets)
        return false;
    size_t index = 0;
    for (const auto& entry : values) {
        if (m_entries[index++] != &entry)
            return false;
    }
    return true;
}

bool KeptScriptContext::LocalsAllSet(const ScriptContext& context) const
{
    const auto& values = context.mLocals.mValues;
    if (values.size() != m_entries.size())
        return false;
    return std::all_of(values.begin(), values.end(), [](const auto& entry) { return entry.second.has_value(); });
}

void KeptScriptContext::NoteLocals(const ScriptContext& context)
{
    const auto& values = context.mLocals.mValues;
    m_entries.clear();
    for (const auto& entry : values)
        m_entries.push_back(&entry);
    m_buckets = values.bucket_count();
}

} // namespace QEN
