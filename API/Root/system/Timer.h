// Root::Timer: a stopwatch or countdown on the steady clock that raises its events from the frame tick.
#pragma once

#include "API/Root/values/Time.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"

#include <cstdint>

namespace Root {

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
    void RaiseEvent(const QEN::StrongPtr<Script>& script, const char* eventName);

    Time mTime;
};

} // namespace Root
