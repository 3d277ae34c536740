// QEN::Engine: the script engine that every script run shares, with its variable scopes and scripters.
#pragma once

#include "Base/Array.h"
#include "Base/InstanceMeta.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Root {
class APINode;
class Script;
class Variant;
} // namespace Root

namespace QEN {

class Abstract;
class ScriptContext;
class Scripter;
struct PropertyInterpolation;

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

    // Runs a script in a context: the outcome is left in the context (mReturn, mPause, mFailed).
    void RunScript(StrongPtr<Root::Script> script, ScriptContext& context);

    // Registers a wait for the frame tick: the action runs once the condition answers true (at once, and
    // nothing is registered, when it already does).
    void AddWaitCallback(
        const String& file, int32_t line, std::function<bool()> condition, std::function<void()> action);
    // Registers an action without condition: it runs on the next frame, unless this engine is gone by then.
    void AddResumeCallback(const String& file, int32_t line, const String& info, std::function<void()> action);
    // The action of a paused run's wait: resumes the chain from its outermost copy, then frees it.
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
    std::unordered_set<ScriptContext*> mPausedContexts;
    std::unordered_map<int, std::unique_ptr<Scripter>> mScripters;
    // The application node's children as the run step found them; the engine keeps them alive for the run.
    Array<StrongPtr<Root::APINode>> mAppNodeChildren;

private:
    // After a run paused: the innermost context is copied with its callers and resumed on the next frame.
    void KeepPausedRun(ScriptContext& context);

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
