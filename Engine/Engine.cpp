// The script engine: scopes, scripters, running a script in a context, and worker-thread jobs.
#include "Engine/Engine.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/InstanceSerialize.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Lua/LuaGoOn.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/PropertyInterpolation.h"
#include "Engine/ScriptTranscriber.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace QEN {

Engine* gEngine = nullptr;
void (*gPumpEvents)() = nullptr;

namespace {

using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Root::Enum_ScriptLanguage;
using Root::Enum_SystemState;

constexpr int kLua = int(Enum_ScriptLanguage::E_Lua);

// Raised in the script whose call ran this one, or logged when no script call is under way.
void RefuseLanguage(ScriptContext& context, int language)
{
    const String text = "No scripter: " + std::to_string(language);
    context.mFailed = true;
    context.SetError(text);
    // The Lua error unwinds the call that made this context, which frees it: its parent must not keep it as the
    // child to resume.
    if (ScriptContext* parent = context.mParentContext; parent && parent->mChildContext == &context)
        parent->mChildContext = nullptr;
    OfferGuardFailure(text);
    LogError(text);
}

// A native function as the target of a wait's action or condition; the wait holds it strongly.
class NativeCallback : public Root::CCallback {
    template <class QenT, class... QenArgs> friend ::QEN::StrongPtr<QenT>(::QEN::NewPtr)(QenArgs&&...);
    template <class QenT> friend void(::QEN::DeletePtr)(QenT*);

public:
    void CallVoid() override
    {
        if (m_action)
            m_action();
    }
    bool CallBool() override { return m_condition ? m_condition() : true; }

protected:
    explicit NativeCallback(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    explicit NativeCallback(std::function<bool()> condition)
        : m_condition(std::move(condition))
    {
    }

private:
    std::function<void()> m_action;
    std::function<bool()> m_condition;
};

// The callback holds its native target strongly, so the function outlives the wait's removal from the list.
Root::Callback NativeCall(const char* function, const StrongPtr<Abstract>& target)
{
    Root::Callback callback(Root::APINode::FindExisting(function), nullptr, target);
    callback.ThisStrong = target;
    return callback;
}

bool LogScriptExecution()
{
    return Root::gSystemLogOptions.LogScriptExecution;
}

// Runs a script of an event in a copy of the context, from its first line; it chains nothing of its own.
void RunInCopy(Engine& engine, const StrongPtr<Root::Script>& script, ScriptContext& context)
{
    ScriptContext copy(context);
    copy.mScript = script;
    copy.mLine = 0;
    copy.mChained = true;
    copy.mResuming = false;
    copy.mWakeAt = kWakeAtNextPass;
    copy.ClearReady();
    engine.RunScript(script, copy);
    // A copy that paused goes on as a chain of its own, which the engine copied.
    copy.ReleaseParentCopies();
}

// After an event's script: the event node's own script, then the first override of the event in the
// object's override type and each of its base types. The walk reads the nodes through plain pointers while no
// script runs; before a script runs (it may change the tree) the event and the type it stands at are held.
void ChainEvent(Engine& engine, const Root::Script* script, ScriptContext& context)
{
    StrongPtr<Root::APINode> eventHeld;
    const Root::APINode* event = context.mNode.Ptr();
    if (event->Get_Script() && event->Get_Script()->Get_Valid() && event->Get_Script().Ptr() != script) {
        eventHeld = context.mNode;
        RunInCopy(engine, event->Get_Script(), context);
    }
    if (!context.mThis || !context.mThis->mMeta)
        return;
    const WeakPtr<TypeNode>& first = context.mThis->mMeta->GetOverrideType();
    StrongPtr<Root::APINode> typeHeld;
    // The handle the type was reached through; none for the first, reached through the object's meta.
    const WeakPtr<Root::APINode>* via = nullptr;
    const Root::APINode* type = Root::NodeOf(first.PtrIfAlive());
    while (type) {
        for (const StrongPtr<Root::APINode>& child : type->Children) {
            const Root::APINode* node = CheckPointer(child);
            if (!node->Is(Enum_APINodeType::E_event) || !node->Has(Enum_APINodeFlags::E_override)
                || node->Name != event->Name)
                continue;
            if (node->Get_Script() && node->Get_Script()->Get_Valid() && node->Get_Script().Ptr() != script) {
                if (!eventHeld)
                    eventHeld = context.mNode;
                typeHeld = via ? via->lock() : Root::NodeOf(first);
                RunInCopy(engine, node->Get_Script(), context);
            }
            break;
        }
        via = &type->Type;
        type = type->Type.PtrIfAlive();
    }
}

} // namespace

bool HasEventScript(const StrongPtr<Root::APINode>& event, Abstract* object, const StrongPtr<Root::Script>& script)
{
    if (script && script->Get_Valid())
        return true;
    if (!event || !object || !object->mMeta)
        return false;
    // The same walk as the chaining after an event's script: the first override of the event decides.
    // No script runs on the way: the nodes are read through plain pointers.
    for (const Root::APINode* type = Root::NodeOf(object->mMeta->GetOverrideType().PtrIfAlive()); type;
         type = type->Type.PtrIfAlive()) {
        for (const StrongPtr<Root::APINode>& child : type->Children) {
            const Root::APINode* node = CheckPointer(child);
            if (node->Is(Enum_APINodeType::E_event) && node->Has(Enum_APINodeFlags::E_override)
                && node->Name == event->Name)
                return node->Get_Script() && node->Get_Script()->Get_Valid();
        }
    }
    return false;
}

namespace {

// Each declared variable of the script's own API node starts the run as a local with its type and default.
void DeclareTypedLocals(const Root::Script& script, ScriptContext& context)
{
    if (!script.API)
        return;
    for (const StrongPtr<Root::APINode>& child : script.API->Children) {
        Root::APINode* variable = CheckPointer(child);
        StrongPtr<Root::APINode> type = variable->Get_Type().lock();
        if (!type)
            LogWarning("Local variable does not have a type: " + variable->Name);
        context.Local(variable->Name)
            = Root::Variant::VariantOfType(variable->Default, type, uint32_t(variable->Flags));
    }
}

// A placeholder stays out of the scripters' globals: reading its name then reaches the engine's variables,
// whose look-up loads the resource on demand.
bool IsPlaceholder(const Root::Variant& value)
{
    StrongPtr<Root::APINode> type = value.Get_Type();
    StrongPtr<Root::APINode> placeholderType = Root::NodeOf(Root::UnloadedResource::sType);
    return value.IsPointer() && type && placeholderType && type->Func_IsA(placeholderType);
}

// Refreshing an object resource evaluates the scripted values of each instance's metadata.
void EvaluateMetaEntries(const StrongPtr<Abstract>& instance)
{
    if (instance)
        Root::ApplyPropertyScripts(*instance, nullptr);
}

} // namespace

Engine::Engine()
{
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        FailAssertion("Root::SystemInfo::Get_LaunchMode() == Root::Enum_SystemLaunchMode::E_Client");
    mScopes.reserve(8);
    mScripters.reserve(8);
    mScripters[kLua] = std::make_unique<LuaScripter>();
    // A service a run time put in place first (the editor's, a test's) stays.
    auto& services = Root::ObjectResource::GetServices();
    if (!services.EvaluateMetaEntries)
        services.EvaluateMetaEntries = &EvaluateMetaEntries;
}

Engine::~Engine()
{
    // A paused run cannot outlive its engine: its resume would reach a deleted engine (a temporary engine
    // goes right after the run that made it), so its chain goes now. One going on now is left to its resume.
    WaitingRuns& runs = GetWaitingRuns();
    std::vector<WaitingRun*> mine;
    for (WaitingRun* run = runs.First(); run; run = run->later) {
        if (run->engine == this && run->place != WaitingRun::Place::Running)
            mine.push_back(run);
    }
    for (WaitingRun* run : mine)
        ReleaseChain(*run);
    // Jobs still running keep their own state; their completions are dropped with the engine.
    mScripters.erase(kLua);
}

InstanceMeta& Engine::GetScope(const String& name)
{
    return mScopes[name];
}

Scripter* Engine::FindScripter(int language)
{
    // An engine holds a scripter or two: walking them costs less than the hash's division, on every run and resume.
    for (const auto& [held, scripter] : mScripters) {
        if (held == language)
            return scripter.get();
    }
    return nullptr;
}

Scripter& Engine::GetScripter(int language)
{
    Scripter* scripter = FindScripter(language);
    if (!scripter)
        FatalStop("No scripter: " + std::to_string(language));
    return *scripter;
}

void Engine::RegisterType(const StrongPtr<Root::APINode>& type)
{
    for (auto& [language, scripter] : mScripters) {
        if (scripter)
            scripter->RegisterType(type);
    }
}

void Engine::DefineVariable(const String& name, bool global, Root::Variant& value, bool quiet)
{
    const bool placeholder = IsPlaceholder(value);
    for (auto& [language, scripter] : mScripters) {
        if (!scripter)
            continue;
        if (placeholder) {
            // An object published under the name before (a reset resource) goes too.
            Root::Variant unused;
            scripter->UndefineVariable(name, global, false, unused);
        } else {
            scripter->DefineVariable(name, global, value, quiet);
        }
    }
}

void Engine::UndefineVariable(const String& name, bool global, bool copyBack, Root::Variant& value)
{
    for (auto& [language, scripter] : mScripters) {
        if (scripter)
            scripter->UndefineVariable(name, global, copyBack, value);
    }
}

void Engine::RunScript(const StrongPtr<Root::Script>& script, ScriptContext& context)
{
    // The caller's handle may be a member the run changes (an object's event script): the chain compares the script
    // that ran, which the context (or, when it holds another, this run) keeps alive while it runs.
    const Root::Script* ran = script.Ptr();
    const Enum_SystemState state = Root::SystemInfo::State;
    if (state == Enum_SystemState::E_Paused)
        return;
    if (state != Enum_SystemState::E_Running && state != Enum_SystemState::E_Hybrid) {
        LogWarning("Suppressed script due to system state: " + context.Describe());
        return;
    }
    if (script && script->Get_Valid()) {
        int language = script->Language;
        if (language == int(Enum_ScriptLanguage::E_Flow) || language == int(Enum_ScriptLanguage::E_Expression))
            language = kLua;
        if (language != int(Enum_ScriptLanguage::E_None) && language != int(Enum_ScriptLanguage::E_Internal)) {
            Scripter* found = FindScripter(language);
            if (!found) {
                // A script's language is project data: a language without a runner fails this run only.
                RefuseLanguage(context, language);
                return;
            }
            Scripter& scripter = *found;
            Engine* savedEngine = gEngine;
            gEngine = this;
            ScriptContext* savedContext = mContext;
            mContext = &context;
            if (!context.mScript)
                context.mScript = script;
            // Engaged only for a context that holds another script: an empty handle's end is a call of its own.
            std::optional<StrongPtr<Root::Script>> held;
            if (context.mScript != script) [[unlikely]]
                held.emplace(script);
            const Root::Script& running = *script;
            if (LogScriptExecution())
                LogDebug("Lua script: " + context.Describe());
            if (!context.mResuming)
                DeclareTypedLocals(running, context);
            // Flow graphs and expressions reach the scripter as their transcription into Lua.
            context.mPause = false;
            // A script in the scripter's own language is run as it is written.
            if (running.Language == language) {
                scripter.Run(context, running.Code);
            } else if (language == kLua) {
                const Array<String>& lines = TranscribedLines(script, context);
                if (!lines.empty())
                    scripter.Run(context, JoinStrings(lines, "\n"));
            }
            EndRun(context, savedContext, savedEngine);
        }
    }
    // The event's chain runs once the event's script has ended, after its pauses: a paused run chains when its
    // resume ends it.
    if (context.mNode && context.mNode->Is(Enum_APINodeType::E_event) && !context.mPause && !context.mChained)
        ChainEvent(*this, ran, context);
}

// ---- Pausing and resuming ----

PausedRuns::Iterator::Iterator(const WaitingRun* run, const Engine* engine)
    : m_run(run)
    , m_engine(engine)
{
    SkipOthers();
}

PausedRuns::Iterator& PausedRuns::Iterator::operator++()
{
    m_run = m_run->later;
    SkipOthers();
    return *this;
}

void PausedRuns::Iterator::SkipOthers()
{
    while (m_run
        && (m_run->engine != m_engine || m_run->place == WaitingRun::Place::Free
            || m_run->place == WaitingRun::Place::Running || !m_run->paused))
        m_run = m_run->later;
}

PausedRuns::Iterator PausedRuns::begin() const
{
    return Iterator(GetWaitingRuns().First(), &m_engine);
}

size_t PausedRuns::size() const
{
    return size_t(std::distance(begin(), end()));
}

size_t PausedRuns::count(const ScriptContext* paused) const
{
    return size_t(std::count(begin(), end(), paused));
}

void Engine::KeepPausedRun(ScriptContext& context)
{
    if (ScriptContext* child = context.mChildContext) {
        // The chain below is kept already: either in place, or as the copy made when the child first paused, which
        // stands for the child from now on.
        if (child->mKept)
            return;
        ScriptContext* copy = child->mLatestCopy;
        if (!child->mWaited) {
            std::unique_ptr<ScriptContext> original(child);
            if (child->mChildContext)
                child->mChildContext->mParentContext = nullptr;
            child->mParentContext = nullptr;
        }
        // A kept context goes on with the copy below it; a new one was copied with it, before it noted the line it
        // waits at.
        context.mChildContext = context.mKept && copy && copy->mParentContext == &context ? copy : nullptr;
        if (!context.mKept && context.mLatestCopy && context.mLatestCopy->mKept)
            context.mLatestCopy->mLine = context.mLine;
        return;
    }
    if (LogScriptExecution())
        LogDebug("Pausing Lua.");
    ScriptContext* paused = &context;
    if (!context.mKept && context.mPooled && !context.mParentContext) {
        // A pooled context is the run's own: it waits in place, holding what a copy would.
        context.mKept = true;
        context.mLines = nullptr;
        context.ClearReturn();
        context.ClearError();
        context.mWaitsAlone = false;
    } else if (!context.mKept) {
        // The run and those of its callers that no chain keeps yet are copied once; a kept caller takes the copies
        // below it as they are.
        ScriptContext* original = &context;
        ScriptContext* below = nullptr;
        paused = nullptr;
        while (original && !original->mKept) {
            const bool alone = original->mWaitsAlone;
            ScriptContext* copy = original->CopyAlone().release();
            copy->mKept = true;
            // The run's lines belong to the run that ended; the resumed run points its copies at its own.
            copy->mLines = nullptr;
            if (below) {
                below->mParentContext = copy;
                copy->mChildContext = below;
            } else {
                paused = copy;
            }
            below = copy;
            original = alone ? nullptr : original->mParentContext;
        }
        below->mParentContext = original;
    }
    ScriptContext& top = paused->Top();
    WaitingRuns& runs = GetWaitingRuns();
    if (!top.mWaitingRun)
        top.mWaitingRun = &runs.NewRun(*this, top);
    runs.Wait(*top.mWaitingRun, *paused, paused->mWakeAt);
}

void Engine::ReleaseChain(WaitingRun& run)
{
    ScriptContext* top = run.top;
    GetWaitingRuns().Free(run);
    ScriptContext::ReleaseResumedChain(top);
}

// Inlined into Resume, its one caller: every resume of a waiting run passes here.
[[gnu::always_inline]] inline bool Engine::ResumeAlone(ScriptContext& context)
{
    const Root::Script* script = context.mScript.Ptr();
    const Enum_SystemState state = Root::SystemInfo::State;
    // A Lua script is valid while it has text.
    if ((state != Enum_SystemState::E_Running && state != Enum_SystemState::E_Hybrid) || LogScriptExecution() || !script
        || script->Language != kLua || script->Code.empty() || context.mChildContext) [[unlikely]]
        return false;
    Scripter* scripter = FindScripter(kLua);
    if (!scripter) [[unlikely]]
        return false;
    Engine* savedEngine = gEngine;
    gEngine = this;
    ScriptContext* savedContext = mContext;
    mContext = &context;
    context.mPause = false;
    LuaScripter* lua = scripter->AsLuaScripter();
    if (!(lua ? lua->GoOnAloneInline(context) : scripter->GoOnAlone(context))) [[unlikely]] {
        mContext = savedContext;
        gEngine = savedEngine;
        return false;
    }
    // The run may have asked for the log of runs on its way: its end is logged as any run's.
    EndRun(context, savedContext, savedEngine);
    if (context.mNode && context.mNode->Is(Enum_APINodeType::E_event) && !context.mPause && !context.mChained)
        ChainEvent(*this, script, context);
    return true;
}

void Engine::Resume(ScriptContext* paused)
{
    if (LogScriptExecution())
        LogDebug("Resuming Lua.");
    ScriptContext& top = paused->mParentContext ? paused->Top() : *paused;
    WaitingRun* run = top.mWaitingRun;
    if (!run)
        return;
    // A terminated run is not resumed; its copies go now unless a waiter holds them.
    if (paused->mTerminated) {
        ReleaseChain(*run);
        return;
    }
    for (ScriptContext* context = paused; context; context = context->mParentContext)
        context->mResuming = true;
    paused->mWakeAt = kWakeAtNextPass;
    paused->ClearReady();
    if (paused != &top || !ResumeAlone(top))
        RunScript(top.mScript, top);
    // Paused again, the chain waits where it stands; otherwise it has ended (or could not run at all).
    if (run->place == WaitingRun::Place::Running && run->top == &top)
        ReleaseChain(*run);
}

void Engine::EndRun(ScriptContext& context, ScriptContext* savedContext, Engine* savedEngine)
{
    if (mContext != &context)
        LogWarning("Unexpected change of script context.");
    mContext = savedContext;
    if (context.mPause)
        KeepPausedRun(context);
    if (!mContext)
        Root::SystemInfo::ResetEventTimer = false;
    if (LogScriptExecution()) [[unlikely]]
        LogDebug("Lua [" + std::to_string(context.Depth())
            + "] done script: " + (context.mNode ? context.mNode->GetURI() : String()));
    gEngine = savedEngine;
}

void Engine::AddResourceLoad(const StrongPtr<Abstract>& placeholder)
{
    std::erase_if(m_resourceLoads, [](const WeakPtr<Abstract>& load) { return !load; });
    m_resourceLoads.push_back(placeholder);
}

bool Engine::IsLoadingResource(const StrongPtr<Abstract>& placeholder)
{
    return std::any_of(m_resourceLoads.begin(), m_resourceLoads.end(),
        [&](const WeakPtr<Abstract>& load) { return load.lock() == placeholder; });
}

void Engine::ForgetResourceLoad(const StrongPtr<Abstract>& placeholder)
{
    std::erase_if(m_resourceLoads, [&](const WeakPtr<Abstract>& load) { return !load || load.lock() == placeholder; });
}

void Engine::AddWaitCallback(
    const String& file, int32_t line, std::function<bool()> condition, std::function<void()> action)
{
    if (condition()) {
        action();
        return;
    }
    StrongPtr<Abstract> test = NewPtr<NativeCallback>(std::move(condition));
    StrongPtr<Abstract> act = NewPtr<NativeCallback>(std::move(action));
    Root::WaitCallback wait(NativeCall("Root.CCallback.CallVoid", act), NativeCall("Root.CCallback.CallBool", test));
    wait.ActionHold = act;
    wait.ConditionHold = test;
    wait.ResetFile = file;
    wait.ResetLine = line;
    Root::SystemInfo::WaitCallbacks.push_back(wait);
}

// ---- Worker-thread jobs ----

struct Engine::Job {
    std::future<bool> result;
    std::function<void()> success;
    std::function<void()> failure;
};

void Engine::RunJob(std::function<bool()> job, std::function<void()> success, std::function<void()> failure)
{
    auto entry = std::make_unique<Job>();
    std::promise<bool> promise;
    entry->result = promise.get_future();
    entry->success = std::move(success);
    entry->failure = std::move(failure);
    std::promise<void> started;
    std::future<void> running = started.get_future();
    std::thread([job = std::move(job), promise = std::move(promise), started = std::move(started)]() mutable {
        started.set_value();
        promise.set_value(job());
    }).detach();
    running.wait();
    m_jobs.push_back(std::move(entry));
}

size_t Engine::PollJobs()
{
    for (size_t i = 0; i < m_jobs.size();) {
        Job& job = *m_jobs[i];
        if (job.result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            ++i;
            continue;
        }
        std::unique_ptr<Job> done = std::move(m_jobs[i]);
        m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(i));
        LogTrace("Thread done.");
        const bool succeeded = done->result.get();
        LogTrace(succeeded ? "Thread returned true." : "Thread returned false.");
        if (succeeded)
            done->success();
        else
            done->failure();
    }
    return m_jobs.size();
}

} // namespace QEN
