// The state of one script run: engine, node, script, "this", locals, return value and where it stopped.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Array.h"
#include "Base/InstanceMeta.h"
#include "Base/Ptr.h"
#include "Engine/Lua/WaitingRuns.h"

#include <any>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Root {
class APINode;
class ObjectResource;
class Project;
class Script;
} // namespace Root

namespace QEN {

class Abstract;
class Engine;
class LuaChunk;
class LuaLocalValues;
class NamedObjects;

class ScriptContext {
public:
    ScriptContext() = default;
    ScriptContext(Engine* engine, StrongPtr<Root::APINode> thisType, StrongPtr<Root::APINode> node,
        StrongPtr<Root::Script> script, StrongPtr<Abstract> self);
    // Copies the whole chain of parents with it; the source remembers the copy as its latest.
    ScriptContext(ScriptContext& other);
    // The copy a pause keeps: this context alone, without its parents; the source remembers it as its latest.
    std::unique_ptr<ScriptContext> CopyAlone();
    ScriptContext(ScriptContext&& other) = default;
    ScriptContext& operator=(ScriptContext&& other) = default;
    ~ScriptContext();

    // A context for a run; without an engine it runs on gEngine, made first (a temporary engine)
    // when there is none. The caller that saw no gEngine calls ReleaseEngine after the run. With an object
    // resource, the objects it made for the owner are locals by their names, and a plug-in's resource runs in
    // its project's scope.
    static ScriptContext Create(Engine* engine, const StrongPtr<Root::APINode>& thisType = nullptr,
        const WeakPtr<Abstract>& self = nullptr, const StrongPtr<Root::APINode>& node = nullptr,
        const StrongPtr<Root::Script>& script = nullptr, const StrongPtr<Abstract>& owner = nullptr,
        const StrongPtr<Root::ObjectResource>& resource = nullptr);

    // Ends the temporary engine of this context and restores the engine and state from before it.
    void ReleaseEngine();

    // Makes this context, whose run has ended, what Create makes with these arguments (the engine given, not made),
    // keeping the entries of its locals: each entry is left holding nothing until the run sets it again.
    void Renew(Engine* engine, const StrongPtr<Root::APINode>& thisType, const WeakPtr<Abstract>& self,
        const StrongPtr<Root::APINode>& node, const StrongPtr<Root::Script>& script, const StrongPtr<Abstract>& owner,
        const StrongPtr<Root::ObjectResource>& resource);
    // Drops everything the ended run holds, keeping the entries of the locals (each holding nothing).
    void ReleaseRun();
    // Leaves the return value holding nothing.
    void ClearReturn();

    // Frees the parent copies that the copy constructor made for this copy.
    void ReleaseParentCopies();

    // Frees a kept chain from its top down, keeping the contexts that a waiter holds.
    static void ReleaseResumedChain(ScriptContext* top);
    // The outermost context of the chain this one is in.
    ScriptContext& Top();

    // "[depth] name" and " resuming line N" while resuming.
    String Describe() const;
    int32_t Depth() const;

    // The local of that name, created empty when missing.
    Root::Variant& Local(const String& name);
    // The local of that name; a named object of the resource becomes one when first asked for. Without walkMissing
    // a name this frame's index of the named objects does not hold is not looked for in the tree (NamedObjects::Find).
    const Root::Variant* FindLocal(const String& name, bool walkMissing = true) const;
    // The locals the run holds now, without the named objects not yet asked for.
    const Root::Variant* FindOwnLocal(const String& name) const;
    // Makes the named object of that name a local of the run, unless a local holds the name: true when it did.
    bool BindNamedObject(const String& name, bool walkMissing = true);
    // "owner" and "this" wait outside the locals until a run names them or asks for them: most handlers never do,
    // and an entry costs the run a block or two. Makes the one of that name a local now, if it waits.
    void BindDeferredLocal(const String& name) const;
    // Whether the local of that name ("owner" or "this") waits.
    bool DeferredLocal(const String& name) const;

    // Frees a context no run holds any more: one of EventRunContext's pool goes back to it.
    static void Discard(ScriptContext* context);

    // Asks for the memory a resume of this context reads, ahead of it: with thousands of runs waiting it has left the
    // cache by then. Each step reads only what the step before asked for: the context; what it points to (its
    // thread's record, its script, "this"); what those point to (the thread, the object's meta);
    // the record of the thread's innermost call, which the thread points to; where that call and the one that made it
    // stand (their slots on the thread's stack and the caller's record).
    void Prefetch() const;
    void PrefetchReferences() const;
    void PrefetchReferenced() const;
    void PrefetchCall() const;
    void PrefetchCallSlots() const;

    // ReleaseRun restores every member below to its initial value but mPooled, which stays with the context for its
    // life: a new member needs its line there. What the resume of a waiting run reads and writes of it comes first, in
    // two cache lines' worth, so that a resume whose context has left the cache waits on as few lines as it can; the
    // flags sit together after the handles, where they take no room of their own.
    ScriptContext* mParentContext = nullptr;
    ScriptContext* mChildContext = nullptr;
    WaitingRun* mWaitingRun = nullptr;
    // When the wait of this run's pause ends: the frame-time sum of a delay, the next pass, or once the ready test
    // (SetReady) answers true for what it waits on (a resource loading), or that is gone.
    int64_t mWakeAt = kWakeAtNextPass;
    StrongPtr<Root::Script> mScript;
    StrongPtr<Root::APINode> mNode;
    // The script's compiled chunk the run runs, and the coroutine it runs in: a pause suspends it, and a resume goes on
    // in it where it stood. The copies of a paused context share both.
    std::shared_ptr<const LuaChunk> mChunk;
    std::shared_ptr<LuaLocalValues> mChunkThread;
    const Array<String>* mLines = nullptr;

private:
    struct Rare;
    // What few runs use (Returned, Error, HiddenGlobals, Ready, PluginProject): null for most contexts.
    std::unique_ptr<Rare> mRare;

public:
    // The line the run stands at, 0-based; kLineWherePaused while a delay keeps the run's own thread suspended: the
    // line is asked of that thread only when something reads it (Line), which most pauses never need.
    int32_t mLine = 0;
    static constexpr int32_t kLineWherePaused = -2;
    int32_t Line() const;
    // The run's coroutine is running: a pause inside it suspends the coroutine. Nested no deeper than runs are.
    int16_t mInChunk = 0;
    // One of EventRunContext's pool: a pause keeps it in place rather than a copy of it.
    bool mPooled = false;
    bool mPause = false;
    bool mWaited = false;
    bool mResuming = false;
    bool mTerminated = false;
    // The run failed past the engine's or Lua's bound on nesting, and the error raised in its caller is one
    // that this run (or one it called) has logged already.
    bool mOverflow = false;
    bool mReportedBelow = false;
    // The engine keeps this context for a paused chain (it was copied once, when its run first paused): it waits and
    // goes on in place. The outermost context of a kept chain holds the chain's record.
    bool mKept = false;
    // A script the event chaining runs after an event's script: it chains nothing itself.
    bool mChained = false;

    // The caller cannot wait for this run (Lua cannot suspend it there): a pause keeps the run as a chain of its own.
    bool mWaitsAlone = false;
    bool mFailed = false;
    bool mReportErrors = true;
    bool mErrorsAsErrors = true;
    bool mTypedReturn = false;
    // The run's function holds the run's variables its text names as upvalues (LuaPushRunUpvalue finds them).
    bool mBindsVariables = false;
    // "owner" and "this" wait outside the locals (BindDeferredLocal), beside the flags, where they take no room.
    mutable bool mOwnerWaits = false;
    mutable bool mThisWaits = false;
    // The system state from before a temporary engine (a Root::Enum_SystemState), in a byte beside the flags.
    uint8_t mPreviousState = 1;
    Engine* mEngine = nullptr;
    ScriptContext* mLatestCopy = nullptr;
    StrongPtr<Root::APINode> mThisType;
    StrongPtr<Abstract> mThis;
    const Array<String>* mPath = nullptr;
    // The run's locals by name, each a variant: the values of an instance's metadata without the rest it holds, which
    // a run never sets. A run that holds none allocates nothing.
    struct Locals {
        Locals() { mValues.max_load_factor(1.0f); }
        std::unordered_map<String, std::any> mValues;
    };
    // Named objects bound on first use (FindLocal) are kept here like the others.
    mutable Locals mLocals;
    // The named objects of the run's object resource for its owner, not locals until first used.
    std::shared_ptr<NamedObjects> mNamed;
    // "owner" while it waits (BindDeferredLocal, mOwnerWaits): a weak value of the object. "this" waits as mThis.
    mutable WeakPtr<Abstract> mDeferredOwner;
    Engine* mPreviousEngine = nullptr;
    // A local that holds an object's own value (as a named object's binding leaves it: the object held strongly,
    // typed by its node) waits here while a paused copy waits, instead of as an entry of the locals: the entry would
    // cost the copy two blocks that nothing reads while it waits. Asked for, it is the same entry again. An empty name:
    // none waits.
    struct DeferredValue {
        String name;
        StrongPtr<Abstract> object;
        WeakPtr<Root::APINode> type;
    };
    mutable DeferredValue mDeferredValue;

    // The globals this run's variables take the place of while it goes on: each name, with the registry reference of
    // the global's value while it is off the globals table (LUA_NOREF, -2, otherwise).
    struct HiddenGlobal {
        String name;
        int reference = -2;
    };
    using ReadyTest = bool (*)(const StrongPtr<Abstract>& subject);

    // What few runs use, each behind its accessors below: the value the run returned, its error, the globals its
    // variables hide, the test a wait on a resource asks, a plug-in's project. They share a block made when one of
    // them is first set, so that a context without them (a waiting run's, most often) holds one pointer for all.
    const Root::Variant& Returned() const { return mRare ? mRare->returned : kNoValue; }
    void SetReturn(const Root::Variant& value);
    const String& Error() const { return mRare ? mRare->error : kNoError; }
    void SetError(const String& text);
    void ClearError();
    bool HidesGlobals() const { return mRare && !mRare->hiddenGlobals.empty(); }
    const std::vector<HiddenGlobal>& HiddenGlobals() const { return mRare ? mRare->hiddenGlobals : kNoHiddenGlobals; }
    // The same globals, to add to or to change: makes the block.
    std::vector<HiddenGlobal>& EditHiddenGlobals() { return TakeRare().hiddenGlobals; }
    // The wait ends once test answers true for subject, or subject is gone.
    void SetReady(ReadyTest test, const WeakPtr<Abstract>& subject);
    void ClearReady();
    // Whether what the wait asks for is ready: true when it asks for nothing.
    bool Ready() const;
    // A plug-in's project when the run's script is one of its own: "App" is its application node.
    const StrongPtr<Root::Project>& PluginProject() const { return mRare ? mRare->pluginProject : kNoProject; }
    void SetPluginProject(const StrongPtr<Root::Project>& project);
    // Takes what a copy keeps of these from other: the plug-in's project, the wait's test, the hidden globals' names.
    void CopyRareOf(const ScriptContext& other);

private:
    struct Rare {
        Root::Variant returned;
        // A value was returned (returned may hold one its own test takes for empty: a number without its type).
        bool returns = false;
        String error;
        std::vector<HiddenGlobal> hiddenGlobals;
        ReadyTest ready = nullptr;
        WeakPtr<Abstract> readySubject;
        StrongPtr<Root::Project> pluginProject;
    };
    Rare& TakeRare();
    // Frees the block once nothing in it is set.
    void TrimRare();

    static const Root::Variant kNoValue;
    static const String kNoError;
    static const std::vector<HiddenGlobal> kNoHiddenGlobals;
    static const StrongPtr<Root::Project> kNoProject;
};

// The context of a run that native code starts for an event, made as Create makes it with an engine, from a pool: a
// stream of events allocates no context, and a run that pauses keeps this one, which its chain's end gives back.
class EventRunContext {
public:
    EventRunContext(Engine* engine, const StrongPtr<Root::APINode>& thisType, const WeakPtr<Abstract>& self,
        const StrongPtr<Root::APINode>& node, const StrongPtr<Root::Script>& script, const StrongPtr<Abstract>& owner);
    ~EventRunContext();
    EventRunContext(const EventRunContext&) = delete;
    EventRunContext& operator=(const EventRunContext&) = delete;

    ScriptContext& operator*() const { return *m_context; }
    ScriptContext* operator->() const { return m_context; }

private:
    ScriptContext* m_context;
};

// The context of one handler's runs, kept between them. Each run starts exactly as in a fresh context from Create:
// the kept one serves while its locals hold the entries a fresh one would, in the same order, and is made anew when
// they do not. The handler sets the same locals in the same order on every run.
class KeptScriptContext {
public:
    KeptScriptContext();
    ~KeptScriptContext();
    KeptScriptContext(const KeptScriptContext&) = delete;
    KeptScriptContext& operator=(const KeptScriptContext&) = delete;

    // The context of the next run, with the handler's locals set by setLocals; null while the kept context runs (a
    // nested run makes its own). Give it back to End after the run.
    template <typename SetLocals>
    std::unique_ptr<ScriptContext> Begin(Engine* engine, const StrongPtr<Root::APINode>& thisType,
        const WeakPtr<Abstract>& self, const StrongPtr<Root::APINode>& node, const StrongPtr<Root::Script>& script,
        const StrongPtr<Abstract>& owner, const StrongPtr<Root::ObjectResource>& resource, SetLocals&& setLocals)
    {
        if (m_running || !engine)
            return nullptr;
        std::unique_ptr<ScriptContext> context = std::move(m_context);
        if (context && LocalsAsLeft(*context)) {
            context->Renew(engine, thisType, self, node, script, owner, resource);
            setLocals(*context);
            if (!LocalsAllSet(*context))
                context.reset();
        } else {
            context.reset();
        }
        if (!context) {
            context = std::make_unique<ScriptContext>(
                ScriptContext::Create(engine, thisType, self, node, script, owner, resource));
            setLocals(*context);
        }
        NoteLocals(*context);
        m_running = true;
        return context;
    }
    // Takes the context back after its run, releasing what the run holds.
    void End(std::unique_ptr<ScriptContext> context);

private:
    // The locals' entries are those the run started with, in the same order.
    bool LocalsAsLeft(const ScriptContext& context) const;
    // Every entry was set again, none added: the same entries as a fresh context's.
    bool LocalsAllSet(const ScriptContext& context) const;
    void NoteLocals(const ScriptContext& context);

    std::unique_ptr<ScriptContext> m_context;
    // The entries of the locals as the last run started with them, in their order, and the table's bucket count.
    Array<const void*> m_entries;
    size_t m_buckets = 0;
    bool m_running = false;
};

} // namespace QEN
