// The script engine: scopes, scripters, running a script in a context, and worker-thread jobs.
#include "Engine/Engine.h"

#include "API/Root/APINode.h"
#include "API/Root/CCallback.h"
#include "API/Root/Script.h"
#include "API/Root/SystemInfo.h"
#include "API/Root/SystemLogOptions.h"
#include "API/Root/WaitCallback.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/LuaScripter.h"
#include "Engine/PropertyInterpolation.h"
#include "Engine/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"

#include <algorithm>
#include <chrono>
#include <future>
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

void EngineLog(Root::Enum_LogLevel level, const String& text)
{
    Log(Root::Enum_LogProcess::E_Engine, level, text);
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

public:
    // The engine whose paused run this action resumes; null for other waits.
    Engine* m_resumes = nullptr;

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

// Runs a script of an event in a copy of the context, from its first line.
void RunInCopy(Engine& engine, const StrongPtr<Root::Script>& script, ScriptContext& context)
{
    ScriptContext copy(context);
    copy.mScript = script;
    copy.mLine = 0;
    engine.RunScript(script, copy);
    // A copy that paused stays with the paused chain; a finished one takes its parent copies along.
    if (!copy.mPause)
        copy.ReleaseParentCopies();
}

// After an event's script: the event node's own script, then the first override of the event in the
// object's override type and each of its base types.
void ChainEvent(Engine& engine, const StrongPtr<Root::Script>& script, ScriptContext& context)
{
    StrongPtr<Root::APINode> event = context.mNode;
    if (event->Script && event->Script->Get_Valid() && event->Script != script)
        RunInCopy(engine, event->Script, context);
    if (!context.mThis || !context.mThis->mMeta)
        return;
    StrongPtr<Root::APINode> type = context.mThis->mMeta->GetOverrideType().lock();
    while (type) {
        for (const StrongPtr<Root::APINode>& child : type->Children) {
            const Root::APINode* node = CheckPointer(child);
            if (!node->Is(Enum_APINodeType::E_event) || !node->Has(Enum_APINodeFlags::E_override)
                || node->Name != event->Name)
                continue;
            if (node->Script && node->Script->Get_Valid() && node->Script != script)
                RunInCopy(engine, node->Script, context);
            break;
        }
        type = type->Type.lock();
    }
}

} // namespace

Engine::Engine()
{
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        FailAssertion("Root::SystemInfo::Get_LaunchMode() == Root::Enum_SystemLaunchMode::E_Client");
    mScopes.reserve(8);
    mPausedContexts.reserve(8);
    mScripters.reserve(8);
    mScripters[kLua] = std::make_unique<LuaScripter>();
}

Engine::~Engine()
{
    // A paused run cannot outlive its engine: its resume would reach a deleted engine (a temporary engine
    // goes right after the run that made it), so its wait and its copies go now.
    auto& waits = Root::SystemInfo::WaitCallbacks;
    waits.erase(std::remove_if(waits.begin(), waits.end(),
                    [this](const Root::WaitCallback& wait) {
                        const auto* action = dynamic_cast<const NativeCallback*>(wait.ActionHold.Ptr());
                        return action && action->m_resumes == this;
                    }),
        waits.end());
    for (ScriptContext* paused : mPausedContexts) {
        ScriptContext* top = paused;
        while (top->mParentContext)
            top = top->mParentContext;
        ScriptContext::ReleaseResumedChain(top);
    }
    mPausedContexts.clear();
    // Jobs still running keep their own state; their completions are dropped with the engine.
    mScripters.erase(kLua);
}

InstanceMeta& Engine::GetScope(const String& name)
{
    return mScopes[name];
}

Scripter& Engine::GetScripter(int language)
{
    std::unique_ptr<Scripter>& scripter = mScripters[language];
    if (!scripter) {
        EngineLog(Root::Enum_LogLevel::E_Fatal, "No scripter: " + std::to_string(language));
        FatalExit();
    }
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
    for (auto& [language, scripter] : mScripters) {
        if (scripter)
            scripter->DefineVariable(name, global, value, quiet);
    }
}

void Engine::UndefineVariable(const String& name, bool global, bool copyBack, Root::Variant& value)
{
    for (auto& [language, scripter] : mScripters) {
        if (scripter)
            scripter->UndefineVariable(name, global, copyBack, value);
    }
}

void Engine::RunScript(StrongPtr<Root::Script> script, ScriptContext& context)
{
    const Enum_SystemState state = Root::SystemInfo::State;
    if (state == Enum_SystemState::E_Paused)
        return;
    if (state != Enum_SystemState::E_Running && state != Enum_SystemState::E_Hybrid) {
        EngineLog(Root::Enum_LogLevel::E_Warning, "Suppressed script due to system state: " + context.Describe());
        return;
    }
    if (script && script->Get_Valid()) {
        int language = script->Language;
        if (language == int(Enum_ScriptLanguage::E_Flow) || language == int(Enum_ScriptLanguage::E_Expression))
            language = kLua;
        if (language != int(Enum_ScriptLanguage::E_None) && language != int(Enum_ScriptLanguage::E_Internal)) {
            Scripter& scripter = GetScripter(language);
            Engine* savedEngine = gEngine;
            gEngine = this;
            ScriptContext* savedContext = mContext;
            mContext = &context;
            if (!context.mScript)
                context.mScript = script;
            if (LogScriptExecution())
                EngineLog(Root::Enum_LogLevel::E_Debug, "Lua script: " + context.Describe());
            // Flow graphs and expressions reach the scripter as their transcription into Lua.
            Array<String> lines;
            if (script->Language == kLua)
                lines = SplitString(script->Code, "\n");
            else if (language == kLua)
                lines = TranscribedLines(script, context);
            context.mPause = false;
            if (!lines.empty())
                scripter.Run(context, lines);
            if (mContext != &context)
                EngineLog(Root::Enum_LogLevel::E_Warning, "Unexpected change of script context.");
            mContext = savedContext;
            if (context.mPause)
                KeepPausedRun(context);
            if (!mContext)
                Root::SystemInfo::ResetEventTimer = false;
            if (LogScriptExecution())
                EngineLog(Root::Enum_LogLevel::E_Debug,
                    "Lua [" + std::to_string(context.Depth())
                        + "] done script: " + (context.mNode ? context.mNode->GetURI() : String()));
            gEngine = savedEngine;
        }
    }
    if (context.mNode && context.mNode->Is(Enum_APINodeType::E_event))
        ChainEvent(*this, script, context);
}

// ---- Pausing and resuming ----

void Engine::KeepPausedRun(ScriptContext& context)
{
    if (context.mChildContext) {
        // The copies made when the innermost run paused stand for this chain now; a child nobody
        // waits for is not needed any more.
        if (!context.mChildContext->mWaited) {
            std::unique_ptr<ScriptContext> child(context.mChildContext);
            context.mChildContext = nullptr;
            child->mParentContext = nullptr;
        }
        return;
    }
    if (LogScriptExecution())
        EngineLog(Root::Enum_LogLevel::E_Debug, "Pausing Lua.");
    auto* copy = std::make_unique<ScriptContext>(context).release();
    mPausedContexts.insert(copy);
    String text;
    if (context.mLines && context.mLine >= 0 && size_t(context.mLine) < context.mLines->size())
        text = (*context.mLines)[size_t(context.mLine)];
    // The run's lines belong to the run that ended; the resumed run points its copies at its own.
    for (ScriptContext* kept = copy; kept; kept = kept->mParentContext)
        kept->mLines = nullptr;
    const String file = context.mNode ? context.mNode->GetURI() : String("(Script)");
    AddResumeCallback(file, context.mLine, text, [this, copy] { Resume(copy); });
}

void Engine::Resume(ScriptContext* paused)
{
    if (LogScriptExecution())
        EngineLog(Root::Enum_LogLevel::E_Debug, "Resuming Lua.");
    mPausedContexts.erase(paused);
    if (paused->mTerminated)
        return;
    ScriptContext* top = paused;
    for (ScriptContext* context = paused; context; context = context->mParentContext) {
        context->mResuming = true;
        top = context;
    }
    RunScript(top->mScript, *top);
    ScriptContext::ReleaseResumedChain(top);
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

void Engine::AddResumeCallback(const String& file, int32_t line, const String& info, std::function<void()> action)
{
    StrongPtr<NativeCallback> act = NewPtr<NativeCallback>(std::move(action));
    act->m_resumes = this;
    Root::WaitCallback wait(NativeCall("Root.CCallback.CallVoid", act));
    wait.ActionHold = act;
    wait.ResetFile = file;
    wait.ResetLine = line;
    wait.Info = info;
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
        EngineLog(Root::Enum_LogLevel::E_Trace, "Thread done.");
        const bool succeeded = done->result.get();
        EngineLog(Root::Enum_LogLevel::E_Trace, succeeded ? "Thread returned true." : "Thread returned false.");
        if (succeeded)
            done->success();
        else
            done->failure();
    }
    return m_jobs.size();
}

} // namespace QEN
