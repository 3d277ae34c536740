// Timers on a fake steady clock: counting up and down, ticks per interval boundary, catch-up and
// limits, the finish, reset, and the tick entry a timer registers.
#include "API/Root/system/Timer.h"

#include "API/Root/resources/ObjectResource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/system/TimerInternal.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

using Root::SystemInfo;
using Root::Timer;

namespace {

// Runs timers on a clock the tests move by hand, so each expected tick follows from exact
// nanoseconds. The fixture swaps in that clock, an event sink that counts, an engine and a running
// system state, and puts other values back afterwards. A test sets up a timer, moves the clock,
// then calls Func_Tick or TickAt and compares the counted events, the time and the fields. The
// TimerTick tests at the end do without the fixture and look at the list of tick entries that
// timers join when made and leave when destroyed.
constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

// Sleeping just moves the reading, so no test waits. The start at 100 seconds keeps a clock
// reading apart from a time of 0.
class FakeClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    void Sleep(int64_t nanoseconds) override { now += nanoseconds; }
    int64_t now = 100 * kSecond;
};

// The sink is a plain function, so its counts live outside the fixture; SetUp clears them for each
// test.
int g_ticked = 0;
int g_finished = 0;

void CountEvent(Timer&, const QEN::StrongPtr<Root::Script>&, const char* eventName)
{
    // An event with any name but Ticked is counted as a finish.
    ++(String(eventName) == "Ticked" ? g_ticked : g_finished);
}

class RootTimer : public testing::Test {
protected:
    // The previous clock and sink are kept for TearDown. An engine and the running state are both
    // needed, since a tick does nothing without them.
    void SetUp() override
    {
        m_previousClock = QEN::SetTickClock(&m_clock);
        m_previousSink = Root::SetTimerEventSink(&CountEvent);
        QEN::gEngine = &m_engine;
        SystemInfo::State = Root::Enum_SystemState::E_Running;
        g_ticked = 0;
        g_finished = 0;
    }
    // The globals point at members of this fixture, so they must be turned away before the clock
    // and the engine are destroyed.
    void TearDown() override
    {
        SystemInfo::State = Root::Enum_SystemState::E_Editing;
        QEN::gEngine = nullptr;
        Root::SetTimerEventSink(m_previousSink);
        QEN::SetTickClock(m_previousClock);
    }

    FakeClock m_clock;
    QEN::Engine m_engine;
    QEN::TickClock* m_previousClock = nullptr;
    Root::TimerEventSink m_previousSink = nullptr;
};

} // namespace

TEST_F(RootTimer, RaisesTicksPerBoundaryWithinCatchUpAndLimit)
{
    struct Step {
        int64_t advance; // nanoseconds on the clock before the Tick
        int ticked;
        int finished;
    };
    struct Case {
        const char* name;
        bool countdown;
        int64_t start;
        int64_t interval;
        int32_t catchUp;
        int32_t limit;
        int32_t ticks;
        std::vector<Step> steps;
    };
    // The ticks follow from whole intervals crossed. From 0 to 3.5 s there are three boundaries:
    // catch-up 1 raises one, 2 raises two and 0 all three. Boundaries left out are not made up
    // later: the next 600 ms reach 4.1 s and raise one. With limit 5 and four ticks done, 3.2 s
    // raises one tick and the finish. The countdown from 2.5 s passes 1.9 and 0.9 s with a tick
    // each, then ends at 0 without one.
    const Case cases[] = {
        { "a stall raises one tick with catch-up 1", false, 0, kSecond, 1, 0, 0, { { 3500 * kMs, 1, 0 } } },
        { "catch-up 0 raises every boundary", false, 0, kSecond, 0, 0, 0, { { 3500 * kMs, 3, 0 } } },
        { "catch-up 2 caps at two", false, 0, kSecond, 2, 0, 0, { { 3500 * kMs, 2, 0 }, { 600 * kMs, 1, 0 } } },
        { "boundaries between frames", false, 0, kSecond, 1, 0, 0,
            { { 400 * kMs, 0, 0 }, { 400 * kMs, 0, 0 }, { 400 * kMs, 1, 0 }, { 900 * kMs, 1, 0 } } },
        { "the limit cuts the ticks and finishes once", false, 0, kSecond, 0, 5, 4,
            { { 3200 * kMs, 1, 1 }, { 2000 * kMs, 0, 0 } } },
        { "a limit below the ticks finishes every time", false, 0, kSecond, 0, 2, 3,
            { { 1000 * kMs, 0, 1 }, { 10 * kMs, 0, 1 } } },
        { "countdown crosses 2 s and 1 s, then finishes without a tick", true, 2500 * kMs, kSecond, 1, 0, 0,
            { { 600 * kMs, 1, 0 }, { 1000 * kMs, 1, 0 }, { 900 * kMs, 0, 1 }, { 900 * kMs, 0, 0 } } },
        { "no interval, no ticks", false, 0, 0, 1, 0, 0, { { 5 * kSecond, 0, 0 } } },
    };
    // The tick entry runs the tick at the reading it was given: Func_Tick at the same moment raises the same events
    // and leaves the same timer; a tick RaisesSurelyAt foretells raises.
    const auto make = [](const Case& item) {
        QEN::StrongPtr<Timer> timer = Timer::Func__New();
        timer->Countdown = item.countdown;
        timer->Set_Time(Root::Time(item.start));
        timer->Interval = Root::Time(item.interval);
        timer->CatchUp = item.catchUp;
        timer->Limit = item.limit;
        timer->Ticks = item.ticks;
        // Started last, when the time and the other fields are in place. Both timers of a case
        // start at the same clock reading, which lets them be compared field by field.
        timer->Set_Started(true);
        return timer;
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::StrongPtr<Timer> timer = make(item);
        QEN::StrongPtr<Timer> asked = make(item);
        int32_t raised = 0;
        for (size_t index = 0; index < item.steps.size(); ++index) {
            SCOPED_TRACE(index);
            const Step& step = item.steps[index];
            g_ticked = 0;
            g_finished = 0;
            m_clock.now += step.advance;
            timer->Func_Tick();
            EXPECT_EQ(g_ticked, step.ticked);
            EXPECT_EQ(g_finished, step.finished);
            raised += g_ticked;
            // Both timers report to the same counters, so these are cleared between the two ticks
            // of a step.
            g_ticked = 0;
            g_finished = 0;
            // Asked before the tick, which changes the state the answer is about. The promise goes
            // one way: true means an event must follow, while false says nothing.
            if (asked->RaisesSurelyAt(m_clock.now))
                EXPECT_TRUE(step.ticked != 0 || step.finished != 0);
            EXPECT_EQ(asked->TickAt(m_clock.now), step.ticked != 0 || step.finished != 0);
            EXPECT_EQ(g_ticked, step.ticked);
            EXPECT_EQ(g_finished, step.finished);
            EXPECT_TRUE(*asked == *timer);
            EXPECT_EQ(asked->LastTime.Value, m_clock.now);
        }
        // Ticks goes on from the value it was given and counts just what was raised: four plus one
        // in the case cut by the limit, and still three where the limit was already passed.
        EXPECT_EQ(timer->Ticks, item.ticks + raised);
    }
}

// Each tick raises one Ticked per boundary crossed, the boundaries counted as the truncating quotients of the times
// by the interval differ: times on both sides of zero and at the ends of the type, intervals that change and times
// set between ticks, against the quotients worked out here for every tick.
TEST_F(RootTimer, TicksCountTheQuotientsCrossedWhateverTheTimesAndIntervals)
{
    struct Case {
        const char* name;
        bool countdown;
        int64_t start;
        std::vector<int64_t> intervals;
        // Set before a tick now and then (0 leaves the time).
        int64_t setTime;
    };
    // One case starts 700 s below this. Its 600 steps move the clock by less than a second each,
    // so the sum stays under 600 s and does not overflow.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const Case cases[] = {
        { "up through zero", false, -5 * kSecond, { kSecond, 3, 7 * kMs }, 0 },
        { "down to zero", true, 9 * kSecond, { kSecond, 250 * kMs, 1 }, 0 },
        { "near the top of the type", false, kMax - 700 * kSecond, { kSecond, kMax / 3 }, 0 },
        { "times set between ticks", false, 0, { kSecond, 300 * kMs }, -2 * kSecond - 5 },
        { "a countdown set anew", true, 4 * kSecond, { 700 * kMs }, 3 * kSecond + 1 },
    };
    uint64_t seed = 12345;
    // A fixed seed makes each run take the same steps. The unsigned product wraps by rule, and the
    // upper bits are taken because the low bits of such a generator repeat soon. The 31 bits left
    // reach beyond the largest bound used, one second in nanoseconds.
    const auto next = [&seed](uint64_t bound) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return (seed >> 33) % bound;
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::StrongPtr<Timer> timer = Timer::Func__New();
        timer->Countdown = item.countdown;
        // Without a catch-up cap each boundary is raised, so the running count can be held against
        // the sum worked out below.
        timer->CatchUp = 0;
        timer->Set_Time(Root::Time(item.start));
        timer->Set_Started(true);
        int64_t time = item.start;
        int expected = 0;
        g_ticked = 0;
        for (int step = 0; step < 600; ++step) {
            // The interval changes every 50 steps and starts over after the last one. A change by
            // itself must raise nothing: both quotients of a step use the interval of that step.
            const int64_t interval = item.intervals[(step / 50) % item.intervals.size()];
            timer->Interval = Root::Time(interval);
            // Happens at step 96 and every 97 steps after it. The jump itself is not counted,
            // because the old time of this step is already the new one.
            if (item.setTime != 0 && step % 97 == 96) {
                time = item.setTime;
                timer->Set_Time(Root::Time(time));
            }
            // A short interval gets steps of up to almost three intervals, so one tick can cross
            // several boundaries; a long one gets steps below a second.
            const int64_t advance = int64_t(next(uint64_t(interval < kSecond ? 3 * interval : kSecond)));
            m_clock.now += advance;
            const int64_t old = time;
            time = item.countdown ? std::max<int64_t>(old - advance, 0) : old + advance;
            // Division truncates towards zero, so with an interval of 1 s the times from just
            // above -1 s to just below 1 s share the quotient 0 and passing zero raises nothing.
            // The absolute value lets a countdown use the same sum.
            expected += int(std::llabs(time / interval - old / interval));
            // Taken before the tick, together with the counts, so the promise can be checked
            // against what this one tick raised.
            const bool sure = timer->RaisesSurelyAt(m_clock.now);
            const int finished = g_finished;
            const int ticked = g_ticked;
            timer->TickAt(m_clock.now);
            ASSERT_EQ(g_ticked, expected) << "step " << step;
            if (sure)
                ASSERT_TRUE(g_ticked > ticked || g_finished > finished) << "step " << step;
            ASSERT_EQ(timer->Get_Time().Value, time) << "step " << step;
        }
    }
    // Times set to the last one of a quotient or its boundary, next to times of the quotient ticked just before.
    struct Jump {
        int64_t before;
        int64_t set;
        int64_t advance;
        int ticked;
    };
    // With one second as the interval, 2 s less 1 ns has the quotient 1 and the next nanosecond
    // makes it 2, one tick; from 2 s less 2 ns the quotient stays 1. Below zero, -2 s has the
    // quotient -2 and a nanosecond later it is -1, one tick, while a start 1 ns above -2 s is
    // already at -1.
    const Jump jumps[] = {
        { 1500 * kMs, 2 * kSecond - 1, 1, 1 },
        { 1500 * kMs, 2 * kSecond - 2, 1, 0 },
        { -1500 * kMs, -2 * kSecond, 1, 1 },
        { -1500 * kMs, -2 * kSecond + 1, 1, 0 },
        { -500 * kMs, -kSecond, kSecond, 1 },
    };
    for (const Jump& jump : jumps) {
        SCOPED_TRACE(jump.set);
        QEN::StrongPtr<Timer> timer = Timer::Func__New();
        timer->Interval = Root::Time(kSecond);
        timer->Set_Time(Root::Time(jump.before));
        timer->Set_Started(true);
        // A first tick in the middle of a quotient raises nothing but lets the timer settle there.
        // Setting the time afterwards shows whether anything kept from that tick is wrongly used
        // for the new time.
        m_clock.now += 1;
        g_ticked = 0;
        timer->TickAt(m_clock.now);
        ASSERT_EQ(g_ticked, 0);
        timer->Set_Time(Root::Time(jump.set));
        m_clock.now += jump.advance;
        timer->TickAt(m_clock.now);
        EXPECT_EQ(g_ticked, jump.ticked);
    }
}

TEST_F(RootTimer, CountdownStopsAtZeroAndKeepsRunning)
{
    QEN::StrongPtr<Timer> timer = Timer::Func__New();
    timer->Countdown = true;
    timer->Set_Time(Root::Time(kSecond));
    timer->Set_Started(true);
    // Three seconds pass on a countdown of one. The time stops at 0 instead of going to -2 s, and
    // reaching the end does not clear Started.
    m_clock.now += 3 * kSecond;
    EXPECT_EQ(timer->Get_Time().Value, 0);
    EXPECT_TRUE(timer->Started);
}

TEST_F(RootTimer, TimeFollowsTheClockOnlyWhileStarted)
{
    QEN::StrongPtr<Timer> timer = Timer::Func__New();
    m_clock.now += kSecond;
    // A stopped timer ignores the second that has passed. Starting takes the clock reading from
    // which time counts.
    EXPECT_EQ(timer->Get_Time().Value, 0);
    timer->Set_Started(true);
    m_clock.now += 250 * kMs;
    // Reading brings the timer up to date, which is why these 250 ms survive the stop below while
    // the 100 ms after them are lost.
    EXPECT_EQ(timer->Get_Time().Value, 250 * kMs);
    // Stopping drops the time since the last update.
    m_clock.now += 100 * kMs;
    timer->Set_Started(false);
    EXPECT_EQ(timer->Get_Time().Value, 250 * kMs);
}

TEST_F(RootTimer, StartingAgainLeavesLastTimeAlone)
{
    QEN::StrongPtr<Timer> timer = Timer::Func__New();
    timer->Set_Started(true);
    const int64_t started = timer->LastTime.Value;
    m_clock.now += kSecond;
    // Starting a running timer must change nothing: a new LastTime would lose the second that has
    // passed since the first start.
    timer->Set_Started(true);
    EXPECT_EQ(timer->LastTime.Value, started);
}

TEST_F(RootTimer, ResetRestartsARunningTimerAndLeavesAStoppedOneStopped)
{
    QEN::StrongPtr<Timer> running = Timer::Func__New();
    running->Set_Started(true);
    running->Ticks = 4;
    m_clock.now += 2 * kSecond;
    // Clears the ticks and counts from the present reading, so the two seconds before it are gone
    // and 300 ms later the time is 300 ms.
    running->Func_Reset();
    EXPECT_TRUE(running->Started);
    EXPECT_EQ(running->Ticks, 0);
    EXPECT_EQ(running->LastTime.Value, m_clock.now);
    m_clock.now += 300 * kMs;
    EXPECT_EQ(running->Get_Time().Value, 300 * kMs);

    QEN::StrongPtr<Timer> stopped = Timer::Func__New();
    stopped->Set_Time(Root::Time(kSecond));
    // The time goes back to 0, but a reset does not start a timer that was stopped.
    stopped->Func_Reset();
    EXPECT_FALSE(stopped->Started);
    EXPECT_EQ(stopped->Get_Time().Value, 0);
}

TEST_F(RootTimer, TickWaitsForARunningSystemWithAnEngine)
{
    QEN::StrongPtr<Timer> timer = Timer::Func__New();
    timer->Interval = Root::Time(kSecond);
    timer->Set_Started(true);
    m_clock.now += 2 * kSecond;
    // First the state is wrong while the engine is there, then the engine is gone while the system
    // runs. Either one alone must hold back both ways of ticking.
    SystemInfo::State = Root::Enum_SystemState::E_Paused;
    timer->Func_Tick();
    EXPECT_FALSE(timer->TickAt(m_clock.now));
    QEN::gEngine = nullptr;
    SystemInfo::State = Root::Enum_SystemState::E_Running;
    timer->Func_Tick();
    EXPECT_FALSE(timer->TickAt(m_clock.now));
    EXPECT_EQ(g_ticked, 0);
    EXPECT_EQ(timer->LastTime.Value, 100 * kSecond) << "time is not brought up to date";
    // The backlog is raised on resume within the catch-up cap.
    QEN::gEngine = &m_engine;
    timer->Func_Tick();
    // Two boundaries lie in the two seconds missed, but the CatchUp a new timer has lets just one
    // through.
    EXPECT_EQ(g_ticked, 1);
}

TEST_F(RootTimer, EqualityComparesTheStateFields)
{
    QEN::StrongPtr<Timer> a = Timer::Func__New();
    QEN::StrongPtr<Timer> b = Timer::Func__New();
    EXPECT_TRUE(*a == *b);
    // Both timers agree in all else, so this one field has to be part of the comparison.
    b->CatchUp = 3;
    EXPECT_FALSE(*a == *b);
    QEN::StrongPtr<Timer> copy = a->Func__Clone();
    EXPECT_TRUE(*copy == *a);
}

// The object an object resource stores is the template of the live copies scripts get: the copy raises the events,
// the template none, also while it is muted.
TEST_F(RootTimer, AnObjectResourcesStoredTimerLeavesTheTickingToItsCopy)
{
    QEN::StrongPtr<Root::ObjectResource> resource = Root::ObjectResource::Func__New();
    QEN::StrongPtr<Timer> stored = Timer::Func__New();
    stored->Interval.Value = kSecond;
    stored->Parent = resource;
    stored->Set_Started(true);
    // Being the template takes both links: the timer names the resource as its parent and the
    // resource holds this very timer as its object.
    resource->Object = stored;
    // The clone keeps the parent link but is not the object the resource holds, so it counts as
    // live.
    QEN::StrongPtr<Timer> live = stored->Func__Clone();
    EXPECT_EQ(live->Parent.lock(), resource);
    m_clock.now += 2 * kSecond;
    stored->Func_Tick();
    EXPECT_EQ(g_ticked, 0);
    EXPECT_EQ(stored->Ticks, 0);
    // Run by the tick entry, the template's tick raises nothing and leaves its time as it was.
    const int64_t storedSince = stored->LastTime.Value;
    // Had the time moved on here, these two seconds would be missing when the timer becomes live
    // at the end of the test.
    EXPECT_FALSE(stored->TickAt(m_clock.now));
    EXPECT_EQ(stored->LastTime.Value, storedSince);
    EXPECT_TRUE(live->TickAt(m_clock.now));
    EXPECT_EQ(g_ticked, 1);
    resource->Func_MuteObject(true);
    m_clock.now += 2 * kSecond;
    stored->Func_Tick();
    EXPECT_EQ(g_ticked, 1);
    resource->Func_MuteObject(false);
    // A timer that only names the resource as its parent is live.
    resource->Object.reset();
    // Four seconds have gathered since the start, as the template's ticks did not use them up. The
    // catch-up turns them into one tick, which makes two with the live copy's.
    stored->Func_Tick();
    EXPECT_EQ(g_ticked, 2);
}

TEST(TimerTick, RegistersItsTickFunctionAndRemovesItWhenDestroyed)
{
    // The tree with the tick function must be there before a timer is made, since its entry refers
    // to the node found in it.
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(R"(<?xml version="1.0"?>
<namespace Name="Root">
    <class Name="Timer">
        <function Name="Tick" Flags="tick" TickCallInterval="0.05"/>
    </class>
</namespace>
)");
    QEN::StrongPtr<Root::APINode> tick = QEN::gAPI->Find("Root.Timer.Tick");
    ASSERT_TRUE(tick);
    // The list belongs to the whole process, so entries left from earlier are removed before
    // counting.
    SystemInfo::GetTicks().clear();
    QEN::StrongPtr<Timer> timer = Timer::Func__New();
    ASSERT_EQ(SystemInfo::GetTicks().size(), 1u);
    EXPECT_EQ(SystemInfo::GetTicks()[0].Function, tick);
    EXPECT_EQ(SystemInfo::GetTicks()[0].This.lock(), timer);
    EXPECT_FLOAT_EQ(SystemInfo::GetTicks()[0].TickCallInterval, 0.05f);
    QEN::StrongPtr<Timer> copy = timer->Func__Clone();
    EXPECT_EQ(SystemInfo::GetTicks().size(), 2u) << "a clone ticks on its own";
    // Each pointer is the last one to its timer, so the destructor runs here and takes the timer's
    // entry out of the list.
    timer.reset();
    copy.reset();
    EXPECT_TRUE(SystemInfo::GetTicks().empty());
    QEN::gAPI.reset();
}

// Timers made and destroyed by the thousand, in the orders a game drops them, beside entries of other functions: each
// destroyed timer's entry leaves, and every other entry stays in its order.
TEST(TimerTick, ThousandsOfTimersDestroyedTogetherLeaveTheOtherEntriesInOrder)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(R"(<?xml version="1.0"?>
<namespace Name="Root">
    <class Name="Timer">
        <function Name="Tick" Flags="tick"/>
    </class>
    <function Name="Other" Flags="tick"/>
</namespace>
)");
    QEN::StrongPtr<Root::APINode> tick = QEN::gAPI->Find("Root.Timer.Tick");
    QEN::StrongPtr<Root::APINode> other = QEN::gAPI->Find("Root.Other");
    ASSERT_TRUE(tick && other);
    // With one other entry ahead of every three timers, from index 0 to 19998, there are 6667
    // others and 26667 entries in all.
    constexpr int kTimers = 20000;
    // Every fourth entry is another function's: the first and the last ones of the list among them.
    struct Case {
        const char* name;
        // The order the timers go in: their indices.
        std::vector<int> order;
    };
    std::vector<int> forward(kTimers);
    for (int i = 0; i < kTimers; ++i)
        forward[i] = i;
    std::vector<int> backward(forward.rbegin(), forward.rend());
    // Takes the even indices upwards, then the odd ones downwards, so each timer goes exactly once
    // and the gaps are spread over the whole list.
    std::vector<int> interleaved;
    for (int i = 0; i < kTimers; i += 2)
        interleaved.push_back(i);
    for (int i = kTimers - 1; i > 0; i -= 2)
        interleaved.push_back(i);
    const Case cases[] = {
        { "oldest first", forward },
        { "newest first", backward },
        { "every other one, then the rest from the end", interleaved },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        SystemInfo::GetTicks().clear();
        std::vector<QEN::StrongPtr<Timer>> timers;
        std::vector<int> others;
        for (int i = 0; i < kTimers; ++i) {
            if (i % 3 == 0) {
                Root::Callback entry(other, nullptr, nullptr);
                // The interval serves as a mark to check the order by. A float holds whole numbers
                // of this size exactly, so the comparison at the end needs no tolerance.
                entry.TickCallInterval = float(i);
                SystemInfo::Func_RegisterTick(entry);
                others.push_back(i);
            }
            timers.push_back(Timer::Func__New());
        }
        ASSERT_EQ(SystemInfo::GetTicks().size(), kTimers + others.size());
        // Half go, the list is looked at (as the frame tick does each frame), the rest go.
        for (size_t at = 0; at < item.order.size(); ++at) {
            timers[item.order[at]].reset();
            // Looked at right after timer number 10000 in the order is gone: 10001 are destroyed
            // and 9999 must be left. The list has to be right in the middle of the removals too,
            // not just after the last one.
            if (at == item.order.size() / 2) {
                size_t left = 0;
                for (const Root::Callback& entry : SystemInfo::GetTicks())
                    left += entry.Function.lock() == tick;
                EXPECT_EQ(left, kTimers - at - 1);
            }
        }
        const QEN::Array<Root::Callback>& ticks = SystemInfo::GetTicks();
        ASSERT_EQ(ticks.size(), others.size());
        // With no timers left, the other entries must stand in the order they were registered in.
        for (size_t at = 0; at < others.size(); ++at) {
            EXPECT_EQ(ticks[at].Function.lock(), other);
            EXPECT_EQ(ticks[at].TickCallInterval, float(others[at]));
        }
    }
    SystemInfo::GetTicks().clear();
    QEN::gAPI.reset();
}
