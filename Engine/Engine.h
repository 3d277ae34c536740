// QEN::Engine: the script engine that every script run shares, with its variable scopes and scripters.
#pragma once

#include "Base/Array.h"
#include "Base/InstanceMeta.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Engine/Lua/WaitingRuns.h"

#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Root {
class APINode;
class Script;
class Variant;
} // namespace Root

namespace QEN {

class Abstract;
class Engine;
class ScriptContext;
class Scripter;
struct PropertyInterpolation;

// The innermost contexts of an engine's paused chains that wait to go on (a chain going on now is not among them).
class PausedRuns {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ScriptContext*;
        using difference_type = std::ptrdiff_t;
        using pointer = ScriptContext* const*;
        using reference = ScriptContext* const&;
        Iterator(const WaitingRun* run, const Engine* engine);
        reference operator*() const { return m_run->paused; }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return m_run == other.m_run; }

    private:
        void SkipOthers();
        const WaitingRun* m_run;
        const Engine* m_engine;
    };

    explicit PausedRuns(const Engine& engine)
        : m_engine(engine)
    {
    }
    Iterator begin() const;
    Iterator end() const { return Iterator(nullptr, &m_engine); }
    bool empty() const { return begin() == end(); }
    size_t size() const;
    // 1 when the context is the innermost of a waiting chain of the engine, else 0.
    size_t count(const ScriptContext* paused) const;

private:
    const Engine& m_engine;
};

class Engine {
public:
    Engine();
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The scope of that name, made empty when missing.
    InstanceMeta& GetScope(const String& name);
    // The scripter of a Root::Enum_ScriptLanguage value, or null.
    Scripter* FindScripter(int language);
    // The same for the engine's own callers, which only ask for a language they installed: a fatal stop otherwise.
    Scripter& GetScripter(int language);

    void RegisterType(const StrongPtr<Root::APINode>& type);
    void DefineVariable(const String& name, bool global, Root::Variant& value, bool quiet);
    void UndefineVariable(const String& name, bool global, bool copyBack, Root::Variant& value);

    // Runs a script in a context: the outcome is left in the context (Returned, mPause, mFailed).
    void RunScript(const StrongPtr<Root::Script>& script, ScriptContext& context);

    // Registers a wait for the frame tick: the action runs once the condition answers true (at once, and
    // nothing is registered, when it already does).
    void AddWaitCallback(
        const String& file, int32_t line, std::function<bool()> condition, std::function<void()> action);
    // Goes on with a kept chain whose wait has ended, given its innermost context: the chain runs from its outermost
    // context, and goes once it has ended.
    void Resume(ScriptContext* paused);

    // The placeholders whose object resources a script started loading on demand; a placeholder that is gone
    // was replaced by its object.
    void AddResourceLoad(const StrongPtr<Abstract>& placeholder);
    bool IsLoadingResource(const StrongPtr<Abstract>& placeholder);
    void ForgetResourceLoad(const StrongPtr<Abstract>& placeholder);

    // Runs the job on a worker thread; on the frame its result is ready, the success or the failure
    // action runs on this thread. The wait pass of the frame tick drives it through PollJobs.
    void RunJob(std::function<bool()> job, std::function<void()> success, std::function<void()> failure);
    // Completes the jobs that have finished, waiting up to 50 ms for each that has not; returns how
    // many are still running.
    size_t PollJobs();

    std::unordered_map<String, InstanceMeta> mScopes;
    ScriptContext* mContext = nullptr;
    bool mAppStarted = false;
    bool mQuitting = false;
    // Running property interpolations, advanced and ended by the frame tick.
    std::vector<std::unique_ptr<PropertyInterpolation>> mInterpolations;
    PausedRuns mPausedContexts { *this };
    std::unordered_map<int, std::unique_ptr<Scripter>> mScripters;
    // The application node's children as the run step found them; the engine keeps them alive for the run.
    Array<StrongPtr<Root::APINode>> mAppNodeChildren;

private:
    // After a run paused: a chain kept before waits again where it stands; a new one is copied with its callers that
    // no chain keeps yet, once, and waits for what its innermost context waits for.
    void KeepPausedRun(ScriptContext& context);
    // The common resume, a run in the language it is written in that paused on its own while nothing logs the runs,
    // goes as RunScript would take it: false, having done nothing, where RunScript must run.
    bool ResumeAlone(ScriptContext& context);
    // What every run of a script does once its scripter returned: the running context and engine as they were
    // before it, its pause kept, the event timer's reset once the outermost run ends, the log of its end.
    void EndRun(ScriptContext& context, ScriptContext* savedContext, Engine* savedEngine);
    // Frees the chain's contexts that nobody waits for, and its record.
    void ReleaseChain(WaitingRun& run);

    struct Job;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<WeakPtr<Abstract>> m_resourceLoads;
};

// Whether raising the event on the object would run a script: the script itself when valid, else the event's
// override in the object's override type or its base types.
bool HasEventScript(const StrongPtr<Root::APINode>& event, Abstract* object, const StrongPtr<Root::Script>& script);

// The script engine in use; null until one is made.
extern Engine* gEngine;

// Processes the pending window events once; installed by the GUI module, a no-op until then.
extern void (*gPumpEvents)();

} // namespace QEN
