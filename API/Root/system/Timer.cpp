// Timers: time on the steady clock, ticks per interval boundary, the finish, and the tick entry.
#include "API/Root/system/Timer.h"

#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Callback.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/system/TimerInternal.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/ScriptContext.h"

#include <cstdlib>
#include <string_view>

namespace Root {

namespace {

constexpr const char* kTickFunction = "Root.Timer.Tick";

Time SteadyNow()
{
    return Time(QEN::GetTickClock().Now());
}

QEN::StrongPtr<APINode> TickFunctionNode()
{
    return QEN::gAPI ? QEN::gAPI->Find(kTickFunction) : nullptr;
}

QEN::StrongPtr<QEN::Abstract> NewScript()
{
    return Script::Func__New();
}

// Types a timer's type stands on, looked through for its event: far more than a class tree has.
constexpr int kMostTypeLevels = 64;

// The event itself, not an override of it: the first event of the name in the timer's type or one of its base types.
// A resolved base type is read without a reference, as the caller holds the type and the tree owns its chain; a missing
// or unresolved one is looked up as Get_Type looks it up.
QEN::StrongPtr<APINode> EventNode(const QEN::StrongPtr<APINode>& type, std::string_view eventName)
{
    QEN::StrongPtr<APINode> held;
    APINode* level = type.Ptr();
    for (int depth = 0; level && depth < kMostTypeLevels; ++depth) {
        for (const QEN::StrongPtr<APINode>& child : level->Children) {
            if (child && child->Is(Enum_APINodeType::E_event) && !child->Has(Enum_APINodeFlags::E_override)
                && std::string_view(child->Name) == eventName)
                return child;
        }
        APINode* next = level->Type.PtrIfAlive();
        if (!next || next->Is(Enum_APINodeType::E_unresolved)) {
            held = level->Get_Type().lock();
            next = held.Ptr();
        }
        level = next;
    }
    return nullptr;
}

// Whether raising the event runs anything: the timer's own script (asked first: it is the one a handler sets), the
// event's, or an override of the type's.
bool RaisesScript(Timer& timer, const QEN::StrongPtr<APINode>& event, const QEN::StrongPtr<Script>& script)
{
    if (script && script->Get_Valid())
        return true;
    if (event && event->Get_Script() && event->Get_Script()->Get_Valid())
        return true;
    return QEN::HasEventScript(event, &timer, script);
}

// self holds the timer through the run (null while it is being destroyed); its own handle is the run's this.
void RunEventScript(Timer& timer, const QEN::StrongPtr<QEN::Abstract>& self, const QEN::StrongPtr<Script>& script,
    const char* eventName)
{
    QEN::StrongPtr<APINode> type = Root::NodeOf(timer.GetType());
    QEN::StrongPtr<APINode> event = EventNode(type, eventName);
    if (!RaisesScript(timer, event, script))
        return;
    static const QEN::WeakPtr<QEN::Abstract> s_none;
    // Ticks run only while the run-time engine exists, so the context never makes an engine of its own
    // and there is none to release afterwards.
    QEN::EventRunContext context(QEN::gEngine, type, self ? timer.ThisHandle() : s_none, event, script, self);
    context->mEngine->RunScript(script, *context);
}

TimerEventSink g_eventSink = nullptr;

// Whether the call of the tick function would run it on the object: an object of another class than the function's
// is refused (and the call reports it).
bool OfTheFunctionsClass(const APINode& function, const QEN::Abstract& self)
{
    const APINode* owner = function.Parent.PtrIfAlive();
    if (!owner || owner->Get_IsStructure())
        return true;
    const APINode* type = Root::NodeOf(self.GetType().PtrIfAlive());
    if (!type)
        return false;
    // Asked at every tick of every timer: the class itself, or a type whose base is the class and that is none of the
    // cases IsA answers otherwise before its walk would reach the base, answers without the walk.
    if (type == owner)
        return true;
    if (type->Type.PtrIfAlive() == owner && owner != type->CloneSource.PtrIfAlive()
        && owner != type->CloneDestination.PtrIfAlive() && !type->Is(Enum_APINodeType::E_unresolved)
        && !owner->Is(Enum_APINodeType::E_unresolved) && owner != Root::NodeOf(QEN::Abstract::sType.PtrIfAlive()))
        return true;
    return type->IsA(owner);
}

// A timer's own tick in place of the call through the tick function's native caller, which would run Func_Tick on the
// timer: the tick runs here at the reading quiet answers share, without the call. Set only on timers' entries.
bool QuietTick(const Callback& entry)
{
    const APINode* function = entry.Function.PtrIfAlive();
    if (!function || !function->ScripterCaller || function->Is(Enum_APINodeType::E_unresolved))
        return false;
    QEN::Abstract* self = entry.This.PtrIfAlive();
    if (!self || !OfTheFunctionsClass(*function, *self))
        return false;
    // The entry was made for the timer, and a new object clears the answer.
    Timer& timer = static_cast<Timer&>(*self);
    EngineSwitch engine(entry.BoundEngine);
    if (timer.TickAt(QEN::QuietAnswerNow()))
        QEN::TickEntryRanInPlace();
    return true;
}

constexpr uintptr_t kCacheLine = 64;
// Lines of the event's script asked for ahead of a tick: what an event's run reads first of it.
constexpr uintptr_t kScriptLinesAhead = 2;

void PrefetchLines(const void* start, size_t lines)
{
    const auto address = reinterpret_cast<uintptr_t>(start);
    for (size_t line = 0; line < lines; ++line)
        __builtin_prefetch(reinterpret_cast<const void*>(address + line * kCacheLine));
}

// What a tick that raises reads past the timer, asked for by the frame tick ahead of the tick: each timer's Ticked
// script is its own copy, and with thousands of timers it is not in the caches when its turn comes. Its text would
// take a stage of its own, which every quiet tick would pay for.
// Only for a tick the last clock reading says surely raises, which takes no division: a quiet tick does not read it.
// The entry is the timer's (its quiet answer is QuietTick), which holds its script.
bool PrefetchTickReads(const QEN::Abstract& object, size_t)
{
    const Timer& timer = static_cast<const Timer&>(object);
    const Script* script = timer.Event_Ticked.Ptr();
    if (!script || !timer.RaisesSurelyAt(QEN::QuietAnswerLastReading()))
        return false;
    __builtin_prefetch(timer.Event_Ticked.Block());
    PrefetchLines(script, kScriptLinesAhead);
    return false;
}

} // namespace

TimerEventSink SetTimerEventSink(TimerEventSink sink)
{
    TimerEventSink previous = g_eventSink;
    g_eventSink = sink;
    return previous;
}

Timer::~Timer()
{
    if (QEN::gAPI)
        SystemInfo::Func_UnregisterTick(TickFunctionNode(), this);
}

QEN::StrongPtr<Timer> Timer::Func__New()
{
    QEN::StrongPtr<Timer> timer = QEN::NewPtr<Timer>();
    timer->Constructor();
    timer->PostInit();
    return timer;
}

QEN::StrongPtr<Timer> Timer::Func__Clone() const
{
    return QEN::StaticCast<Timer>(AbstractClone());
}

// ---- Time -----------------------------------------------------------------------------------------

Time Timer::Get_Time()
{
    if (!Started)
        return mTime;
    const Time now = SteadyNow();
    const int64_t elapsed = now.Value - LastTime.Value;
    mTime.Value = Countdown ? mTime.Value - elapsed : mTime.Value + elapsed;
    LastTime = now;
    if (Countdown && mTime.Value <= 0)
        mTime.Value = 0;
    return mTime;
}

void Timer::Set_Started(bool started)
{
    if (started == Started)
        return;
    Started = started;
    if (started)
        LastTime = SteadyNow();
}

void Timer::Func_Reset()
{
    mTime = Time();
    Ticks = 0;
    if (Started) {
        Set_Started(false);
        Set_Started(true);
    }
}

// The timer an object resource stores is the template its live copies are made from: only the copies tick, so a
// stored timer's events run once per tick, on the object scripts see.
bool Timer::IsResourceTemplate() const
{
    const QEN::Abstract* parent = Parent.PtrIfAlive();
    if (!parent)
        return false;
    if (Parent.Block() != mCheckedParent.Block()) {
        mCheckedParent = Parent;
        mCheckedResource = dynamic_cast<const ObjectResource*>(parent);
    }
    return mCheckedResource && (mCheckedResource->Object.Ptr() == this || mCheckedResource->MutedObject.Ptr() == this);
}

bool Timer::MayTick() const
{
    return QEN::gEngine && SystemInfo::State == Enum_SystemState::E_Running && Started && !IsResourceTemplate();
}

Timer::TickPlan Timer::PlanTick(int64_t now) const
{
    const int64_t old = mTime.Value;
    // As Get_Time brings it.
    const int64_t elapsed = now - LastTime.Value;
    int64_t current = Countdown ? old - elapsed : old + elapsed;
    if (Countdown && current <= 0)
        current = 0;
    TickPlan plan { current, 0, Countdown && old > 0 && current <= 0 };
    if (Interval.Value > 0) {
        int64_t count = std::llabs(current / Interval.Value - old / Interval.Value);
        if (CatchUp > 0 && count > CatchUp)
            count = CatchUp;
        if (Limit > 0 && Ticks + count >= Limit) {
            count = Limit - Ticks;
            // Below zero when Limit was lowered under Ticks: no tick, but the finish again.
            if (count != 0)
                plan.finished = true;
        }
        plan.ticks = count;
    }
    return plan;
}

void Timer::Func_Tick()
{
    if (!MayTick())
        return;
    const int64_t now = SteadyNow().Value;
    Raise(now, PlanTick(now));
}

bool Timer::TickAt(int64_t now)
{
    if (!MayTick())
        return false;
    const TickPlan plan = PlanTick(now);
    // Zero or fewer ticks: the loop of Raise raises none.
    if (plan.ticks > 0 || plan.finished) {
        Raise(now, plan);
        return true;
    }
    mTime.Value = plan.time;
    LastTime.Value = now;
    return false;
}

bool Timer::RaisesSurelyAt(int64_t now) const
{
    int64_t elapsed = 0;
    if (!Started || Interval.Value <= 0 || __builtin_sub_overflow(now, LastTime.Value, &elapsed)
        || elapsed < Interval.Value || (Limit > 0 && Ticks >= Limit))
        return false;
    // Quotients truncate: a time going up from below zero may stay within the one quotient either side of it.
    return Countdown ? mTime.Value > 0 : mTime.Value >= 0;
}

void Timer::Raise(int64_t now, const TickPlan& plan)
{
    // Raising events may drop the last outside handle to the timer.
    const QEN::StrongPtr<QEN::Abstract> self = ThisHandle().lock();
    mTime.Value = plan.time;
    LastTime.Value = now;
    for (int64_t i = 0; i < plan.ticks; ++i) {
        ++Ticks;
        RaiseEvent(self, Event_Ticked, "Ticked");
    }
    if (plan.finished)
        RaiseEvent(self, Event_Finished, "Finished");
}

void Timer::RaiseEvent(
    const QEN::StrongPtr<QEN::Abstract>& self, const QEN::StrongPtr<Script>& script, const char* eventName)
{
    if (g_eventSink)
        g_eventSink(*this, script, eventName);
    else if (QEN::gEngine)
        RunEventScript(*this, self, script, eventName);
}

// ---- Object operations ----------------------------------------------------------------------------

void Timer::PostInit()
{
    QEN::Abstract::PostInit();
    // Without an API tree there is no function to bind: nothing ticks the timer then.
    QEN::StrongPtr<APINode> function = TickFunctionNode();
    if (!function)
        return;
    Callback tick(function, nullptr, GetThis().lock());
    tick.BoundEngine = QEN::gEngine;
    tick.TickCallInterval = function->TickCallInterval;
    tick.Quiet = &QuietTick;
    QEN::SetQuietAnswerReads({ &QuietTick, &PrefetchTickReads });
    SystemInfo::Func_RegisterTick(tick);
}

void Timer::Serialize(QEN::Serial* serial)
{
    bool started = Started;
    serial->Serialize("Started", &started, false);
    if (!serial->IsWriting() && started != Started)
        Set_Started(started);
    serial->Serialize("Countdown", &Countdown, false);
    const Time zero;
    Time time = serial->IsWriting() ? Get_Time() : mTime;
    serial->SerializeMember("Time", &time, &zero);
    if (!serial->IsWriting() && time != mTime)
        Set_Time(time);
    serial->Serialize("Limit", &Limit, 0);
    serial->SerializeMember("Interval", &Interval, &zero);
    serial->Serialize("CatchUp", &CatchUp, 1);
    if (serial->IsParenting())
        Parent = serial->GetParentObject();
    const QEN::StrongPtr<APINode> scriptType = Root::NodeOf(Script::sType);
    serial->SerializePointer("Event_Ticked", &Event_Ticked, scriptType, &NewScript, false);
    serial->SerializePointer("Event_Finished", &Event_Finished, scriptType, &NewScript, false);
    QEN::Abstract::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Timer::AbstractClone() const
{
    return CloneAs<Timer>(*this);
}

void Timer::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs<Timer>(*this, other);
}

void Timer::CopyEvents()
{
    QEN::Abstract::CopyEvents();
    if (Event_Ticked)
        Event_Ticked = QEN::StaticCast<Script>(Event_Ticked->AbstractClone());
    if (Event_Finished)
        Event_Finished = QEN::StaticCast<Script>(Event_Finished->AbstractClone());
}

bool Timer::operator==(const Timer& other) const
{
    return Started == other.Started && Countdown == other.Countdown && mTime == other.mTime
        && LastTime == other.LastTime && Limit == other.Limit && Ticks == other.Ticks && Interval == other.Interval
        && CatchUp == other.CatchUp && MatchEntries(other);
}

} // namespace Root
