// Root::Timer: a stopwatch or countdown on the steady clock that raises its events from the frame tick.
#pragma once

#include "API/Root/values/Time.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"

#include <cstdint>

namespace Root {

class ObjectResource;
class Script;

class Timer : public QEN::Abstract {
    QEN_OBJECT(Timer)

public:
    ~Timer() override;

    static QEN::StrongPtr<Timer> Func__New();
    // The type node's creator: a project reads a stored timer through it.
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    QEN::StrongPtr<Timer> Func__Clone() const;

    // Brings Time up to date first while the timer runs.
    Time Get_Time();
    // LastTime is not touched.
    void Set_Time(const Time& time) { mTime = time; }
    bool Get_Started() const { return Started; }
    // Starting takes LastTime from the clock; setting the current value changes nothing.
    void Set_Started(bool started);
    // Back to 0 ticks and time 0; a running timer restarts from now.
    void Func_Reset();
    // Raises one tick per Interval boundary crossed (up to CatchUp) and the finish; run by the frame tick.
    void Func_Tick();
    // Run by the timer's tick entry in place of the call, with the steady clock's reading: Func_Tick at that moment.
    // Answers whether it raised an event.
    bool TickAt(int64_t now);
    // Whether a tick at the steady-clock moment now surely raises an event, found without dividing: a started timer
    // with an interval, brought up to date a whole interval or more before now, under its limit, counting up from zero
    // or above or down from above zero. A tick it does not foretell may raise as well.
    bool RaisesSurelyAt(int64_t now) const;

    void Constructor() { }
    // Registers the timer's tick entry.
    void PostInit();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;

    bool operator==(const Timer& other) const;

    bool Started = false;
    bool Countdown = false;
    // Steady-clock moment up to which Time has been brought.
    Time LastTime;
    // Ticks after which the timer finishes; 0 or less is no limit.
    int32_t Limit = 0;
    int32_t Ticks = 0;
    // Length of one tick; 0 or less raises no ticks.
    Time Interval;
    // Most ticks one Tick raises; 0 or less is no cap.
    int32_t CatchUp = 1;
    QEN::WeakPtr<QEN::Abstract> Parent;
    QEN::StrongPtr<Script> Event_Ticked;
    QEN::StrongPtr<Script> Event_Finished;

protected:
    Timer() = default;
    Timer(const Timer& other) = default;

private:
    // What a tick at the steady-clock moment now does: the time it brings the timer to, the ticks it raises and
    // whether it raises the finish.
    struct TickPlan {
        int64_t time;
        int64_t ticks;
        bool finished;
    };
    TickPlan PlanTick(int64_t now) const;
    // The tick runs while a script engine exists and the system runs, on a started timer that is not a resource's
    // template.
    bool MayTick() const;
    bool IsResourceTemplate() const;
    // Brings the time to the plan's and raises what it plans.
    void Raise(int64_t now, const TickPlan& plan);
    // self: the timer, held through the event's run.
    void RaiseEvent(
        const QEN::StrongPtr<QEN::Abstract>& self, const QEN::StrongPtr<Script>& script, const char* eventName);

    Time mTime;
    // The parent IsResourceTemplate last looked at and that parent as a resource (null when it is none): asked at
    // every tick, and a parent's type does not change.
    mutable QEN::WeakPtr<QEN::Abstract> mCheckedParent;
    mutable const ObjectResource* mCheckedResource = nullptr;
};

} // namespace Root
