// The frame tick on a fake clock: pacing, the frame-time cap, collection, tick-function order and
// removal, and the wait-callback pass.
#include "Engine/FrameTick.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/EngineHooks.h"
#include "Engine/FrameTickPasses.h"
#include "Platform/Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using Root::SystemInfo;

namespace {

constexpr int64_t kMs = 1000000;

class FakeClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    void Sleep(int64_t nanoseconds) override
    {
        sleeps.push_back(nanoseconds);
        now += nanoseconds;
    }

    // A wait on sockets: recorded with the sockets' count; one of them gets ready after readyAfter, when set.
    void SleepUnlessReady(int64_t nanoseconds, const std::vector<Platform::SocketWait>& sockets) override
    {
        waits.push_back({ nanoseconds, sockets.size() });
        now += readyAfter >= 0 ? std::min(readyAfter, nanoseconds) : nanoseconds;
    }

    // A poll of the sockets takes pollCost; the sockets are ready from poll number readyAtPoll on, when set.
    bool SocketsReady(const std::vector<Platform::SocketWait>&) override
    {
        now += pollCost;
        return ++polls >= readyAtPoll && readyAtPoll > 0;
    }

    int64_t now = 1000 * kMs;
    std::vector<int64_t> sleeps;
    std::vector<std::pair<int64_t, size_t>> waits;
    int64_t readyAfter = -1;
    int64_t pollCost = 10000;
    int polls = 0;
    int readyAtPoll = 0;
};

// What the networking hook answers in a test: the sockets it names and whether a message waits already.
size_t g_wakeSockets = 0;
bool g_messageWaiting = false;
int g_wakeQuestions = 0;

bool CollectTestSockets(std::vector<Platform::SocketWait>& sockets)
{
    ++g_wakeQuestions;
    for (size_t i = 0; i < g_wakeSockets; ++i)
        sockets.push_back(Platform::SocketWait { int(10 + i), true, false });
    return g_messageWaiting;
}

bool g_answerAwaited = false;

bool TakeTestAnswerAwaited()
{
    return std::exchange(g_answerAwaited, false);
}

bool g_foreground = true;
int g_collections = 0;
bool g_engineStarted = true;
std::vector<String> g_calls;

class Plain : public QEN::Abstract {
    QEN_OBJECT(Plain)
protected:
    Plain() = default;
};

void RecordCall(Root::Stream&, void*, void*);

class FrameTick : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousClock = QEN::SetTickClock(&m_clock);
        QEN::FrameTickHooks hooks;
        hooks.HasForegroundWindow = [] { return g_foreground; };
        m_previousHooks = QEN::SetFrameTickHooks(hooks);
        QEN::EngineHooks engineHooks;
        engineHooks.CollectGarbage = [](QEN::Engine&) { ++g_collections; };
        engineHooks.IsStarted = [](const QEN::Engine&) { return g_engineStarted; };
        m_previousEngineHooks = QEN::SetEngineHooks(engineHooks);
        Reset();
    }
    void TearDown() override
    {
        SystemInfo::GetTicks().clear();
        SystemInfo::State = Root::Enum_SystemState::E_Editing;
        QEN::gEngine = nullptr;
        QEN::SetEngineHooks(m_previousEngineHooks);
        QEN::SetFrameTickHooks(m_previousHooks);
        QEN::SetTickClock(m_previousClock);
    }

    // A process that has not ticked yet.
    void Reset()
    {
        QEN::GetFrameTickState() = QEN::FrameTickState();
        SystemInfo::TickInterval = 0.0;
        SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        SystemInfo::State = Root::Enum_SystemState::E_Running;
        SystemInfo::GetTicks().clear();
        Root::gSystemLogOptions = Root::SystemLogOptions();
        QEN::gEngine = &m_engine;
        g_foreground = true;
        g_collections = 0;
        g_engineStarted = true;
        g_calls.clear();
        m_clock.sleeps.clear();
    }

    // One tick that starts this many nanoseconds after the previous one ended.
    void TickAfter(int64_t gap)
    {
        m_clock.now += gap;
        SystemInfo::Tick();
    }

    static QEN::StrongPtr<Root::APINode> Function(const String& name)
    {
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        node->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        node->Name = name;
        node->ScripterCaller = &RecordCall;
        // A callback holds its function weakly: the test keeps the nodes alive.
        static std::vector<QEN::StrongPtr<Root::APINode>> kept;
        kept.push_back(node);
        return node;
    }

    static Root::Callback Entry(
        const QEN::StrongPtr<Root::APINode>& function, float interval, const QEN::StrongPtr<QEN::Abstract>& target = {})
    {
        Root::Callback entry(function, nullptr, target);
        // Bound under the current engine, as binding does.
        entry.BoundEngine = QEN::gEngine;
        entry.TickCallInterval = interval;
        return entry;
    }

    FakeClock m_clock;
    QEN::Engine m_engine;
    QEN::TickClock* m_previousClock = nullptr;
    QEN::FrameTickHooks m_previousHooks;
    QEN::EngineHooks m_previousEngineHooks;
};

void RecordCall(Root::Stream&, void*, void*)
{
    g_calls.push_back("call");
}

} // namespace

TEST(FrameInterval, IsOneMillisecondInTheForegroundAndAHundredOtherwise)
{
    EXPECT_EQ(QEN::FrameIntervalNanoseconds(true), 1 * kMs);
    EXPECT_EQ(QEN::FrameIntervalNanoseconds(false), 100 * kMs);
}

TEST_F(FrameTick, PacesUpToTheFrameIntervalAtMostOneMillisecondAtATime)
{
    struct Case {
        const char* name;
        bool foreground;
        Root::Enum_SystemLaunchMode mode;
        bool disableSleep;
        int64_t gap;
        std::vector<int64_t> sleeps;
        int collections;
        double tickInterval;
    };
    const Case cases[] = {
        { "foreground, early", true, Root::Enum_SystemLaunchMode::E_Client, false, kMs / 4, { 3 * kMs / 4 }, 1, 0.001 },
        { "foreground, on time", true, Root::Enum_SystemLaunchMode::E_Client, false, kMs, {}, 0, 0.001 },
        { "foreground, late", true, Root::Enum_SystemLaunchMode::E_Client, false, 7 * kMs, {}, 0, 0.007 },
        { "background, early", false, Root::Enum_SystemLaunchMode::E_Client, false, 30 * kMs, { kMs }, 1, 0.031 },
        { "background, late", false, Root::Enum_SystemLaunchMode::E_Client, false, 100 * kMs, {}, 0, 0.1 },
        { "server counts as background", true, Root::Enum_SystemLaunchMode::E_Server, false, 30 * kMs, { kMs }, 1,
            0.031 },
        { "sleep disabled still collects", true, Root::Enum_SystemLaunchMode::E_Client, true, kMs / 4, {}, 1, 0.00025 },
        { "a stall is capped", true, Root::Enum_SystemLaunchMode::E_Client, false, 3000 * kMs, {}, 0, 0.25 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        g_foreground = item.foreground;
        SystemInfo::LaunchMode = item.mode;
        Root::gSystemLogOptions.DisableSleep = item.disableSleep;
        SystemInfo::Tick(); // the first tick starts the clock
        m_clock.sleeps.clear();
        g_collections = 0;
        SystemInfo::TickInterval = 0.0; // no forced collection from the first frame
        TickAfter(item.gap);
        EXPECT_EQ(m_clock.sleeps, item.sleeps);
        EXPECT_EQ(g_collections, item.collections);
        EXPECT_NEAR(SystemInfo::TickInterval, item.tickInterval, 1e-9);
    }
}

TEST_F(FrameTick, ANetworkWakeEndsTheSleepEarlyAndAWaitingMessageSkipsIt)
{
    struct Case {
        const char* name;
        size_t sockets;
        bool messageWaiting;
        int64_t readyAfter;
        bool disableSleep;
        int64_t gap;
        int questions;
        std::vector<std::pair<int64_t, size_t>> waits;
        double tickInterval;
    };
    const Case cases[] = {
        { "nothing ready: the whole sleep", 2, false, -1, false, kMs / 4, 1, { { 3 * kMs / 4, 2 } }, 0.001 },
        { "a socket gets ready", 2, false, kMs / 10, false, kMs / 4, 1, { { 3 * kMs / 4, 2 } }, 0.00035 },
        { "no sockets: the clock just sleeps", 0, false, -1, false, kMs / 4, 1, { { 3 * kMs / 4, 0 } }, 0.001 },
        { "a message waits: no sleep", 2, true, -1, false, kMs / 4, 1, {}, 0.00025 },
        { "sleep disabled: nothing is asked", 2, false, -1, true, kMs / 4, 0, {}, 0.00025 },
        { "on time: nothing is asked", 2, false, -1, false, kMs, 0, {}, 0.001 },
    };
    QEN::FrameTickHooks hooks = QEN::GetFrameTickHooks();
    hooks.CollectWakeSockets = &CollectTestSockets;
    QEN::SetFrameTickHooks(hooks);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        g_wakeSockets = item.sockets;
        g_messageWaiting = item.messageWaiting;
        m_clock.readyAfter = item.readyAfter;
        Root::gSystemLogOptions.DisableSleep = item.disableSleep;
        SystemInfo::Tick();
        m_clock.waits.clear();
        g_wakeQuestions = 0;
        g_collections = 0;
        SystemInfo::TickInterval = 0.0;
        TickAfter(item.gap);
        EXPECT_EQ(g_wakeQuestions, item.questions);
        EXPECT_EQ(m_clock.waits, item.waits);
        // The plain sleep is never taken while the hook is there.
        EXPECT_TRUE(m_clock.sleeps.empty());
        // Collection in spare time comes first, whatever the wait does.
        EXPECT_EQ(g_collections, item.gap < kMs ? 1 : 0);
        EXPECT_NEAR(SystemInfo::TickInterval, item.tickInterval, 1e-12);
    }
}

// Once a connection sent bytes, the wait polls the sockets for up to 100 us before it sleeps the rest; without a send
// it sleeps at once.
TEST_F(FrameTick, AfterASendTheWaitPollsBeforeItSleeps)
{
    struct Case {
        const char* name;
        bool answerAwaited;
        int readyAtPoll;
        int64_t pollCost;
        int64_t gap;
        int polls;
        std::vector<std::pair<int64_t, size_t>> waits;
        double tickInterval;
    };
    const int64_t us = kMs / 1000;
    const Case cases[] = {
        { "the answer comes while polling", true, 3, 10 * us, kMs / 4, 3, {}, 0.00028 },
        { "no answer: polls, then sleeps the rest", true, 0, 10 * us, kMs / 4, 10, { { 650 * us, 2 } }, 0.001 },
        { "little time left: polls only", true, 0, 10 * us, 19 * kMs / 20, 5, {}, 0.001 },
        { "nothing sent: sleeps at once", false, 3, 10 * us, kMs / 4, 0, { { 750 * us, 2 } }, 0.001 },
        // A clock whose time stands still while it polls is polled once, then slept on.
        { "a clock that stands still", true, 0, 0, kMs / 4, 1, { { 750 * us, 2 } }, 0.001 },
    };
    QEN::FrameTickHooks hooks = QEN::GetFrameTickHooks();
    hooks.CollectWakeSockets = &CollectTestSockets;
    hooks.TakeAnswerAwaited = &TakeTestAnswerAwaited;
    QEN::SetFrameTickHooks(hooks);
    g_wakeSockets = 2;
    g_messageWaiting = false;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        SystemInfo::Tick();
        m_clock.waits.clear();
        m_clock.polls = 0;
        m_clock.readyAtPoll = item.readyAtPoll;
        m_clock.pollCost = item.pollCost;
        g_answerAwaited = item.answerAwaited;
        TickAfter(item.gap);
        EXPECT_EQ(m_clock.polls, item.polls);
        EXPECT_EQ(m_clock.waits, item.waits);
        EXPECT_NEAR(SystemInfo::TickInterval, item.tickInterval, 1e-9);
        // Asking took the mark: the next wait sleeps at once.
        EXPECT_FALSE(g_answerAwaited);
    }
}

// A poll that lost the process's core (the clock jumped between two polls) ends the polling, and for a while the wait
// after a send sleeps at once; then it polls again. A poll that loses its core again right after doubles the pause;
// one that keeps it makes the next pause short again.
TEST_F(FrameTick, APollThatLostItsCorePausesThePollingForAWhile)
{
    QEN::FrameTickHooks hooks = QEN::GetFrameTickHooks();
    hooks.CollectWakeSockets = &CollectTestSockets;
    hooks.TakeAnswerAwaited = &TakeTestAnswerAwaited;
    QEN::SetFrameTickHooks(hooks);
    g_wakeSockets = 1;
    g_messageWaiting = false;
    const int64_t us = kMs / 1000;
    const int64_t pause = QEN::kAnswerPollPauseNanoseconds;
    // A late frame (no wait) that ends three quarters of a first pause later.
    const int64_t late = pause * 3 / 4;
    ASSERT_GT(late, kMs);
    SystemInfo::Tick();
    struct Frame {
        const char* name;
        int64_t pollCost;
        int64_t gap;
        int polls;
        std::vector<std::pair<int64_t, size_t>> waits;
    };
    const Frame frames[] = {
        { "polls at their usual cost", 10 * us, kMs / 4, 10, { { 650 * us, 1 } } },
        { "a poll loses the core", 60 * us, kMs / 4, 1, { { 690 * us, 1 } } },
        { "within the pause: sleeps at once", 10 * us, kMs / 4, 0, { { 750 * us, 1 } } },
        // A late frame has no wait.
        { "a late frame", 10 * us, late, 0, {} },
        { "after the pause it polls, and loses the core again", 60 * us, kMs / 4, 1, { { 690 * us, 1 } } },
        { "within the doubled pause", 10 * us, kMs / 4, 0, { { 750 * us, 1 } } },
        { "another late frame", 10 * us, late, 0, {} },
        { "past a first pause, still within the doubled one", 10 * us, kMs / 4, 0, { { 750 * us, 1 } } },
        { "after the doubled pause: polls at their usual cost", 10 * us, kMs / 4, 10, { { 650 * us, 1 } } },
        { "the core lost once more", 60 * us, kMs / 4, 1, { { 690 * us, 1 } } },
        { "a third late frame", 10 * us, late, 0, {} },
        { "the pause was short again: polls", 10 * us, kMs / 4, 10, { { 650 * us, 1 } } },
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        m_clock.waits.clear();
        m_clock.polls = 0;
        m_clock.readyAtPoll = 0;
        m_clock.pollCost = frame.pollCost;
        g_answerAwaited = true;
        TickAfter(frame.gap);
        EXPECT_EQ(m_clock.polls, frame.polls);
        EXPECT_EQ(m_clock.waits, frame.waits);
    }
}

TEST_F(FrameTick, FirstTickStartsTheClockWithANearZeroFrame)
{
    g_foreground = false;
    m_clock.now = 5000 * kMs;
    SystemInfo::Tick();
    // The first frame is only the pacing sleep.
    EXPECT_EQ(m_clock.sleeps, std::vector<int64_t> { kMs });
    EXPECT_NEAR(SystemInfo::TickInterval, 0.001, 1e-9);
}

TEST_F(FrameTick, ForcesACollectionOncePerSecondOfFrames)
{
    g_foreground = true;
    SystemInfo::Tick();
    g_collections = 0;
    // Late frames leave no spare time; 0.25 s frames add up to one second at the fifth.
    std::vector<int> collections;
    for (int frame = 0; frame < 9; ++frame) {
        const int before = g_collections;
        TickAfter(400 * kMs);
        collections.push_back(g_collections - before);
    }
    // The sum counts the previous frame's time: 0.25 s from the first late frame on.
    EXPECT_EQ(collections, (std::vector<int> { 0, 0, 0, 0, 1, 0, 0, 0, 1 }));
}

// With the spare-time step in place, a late frame still steps the collector, without pacing; the step of each second
// is the forced one.
TEST_F(FrameTick, LateFramesStepTheCollectorEachFrameAndForceItOncePerSecond)
{
    static std::vector<bool> steps;
    steps.clear();
    QEN::EngineHooks engineHooks = QEN::GetEngineHooks();
    engineHooks.CollectInSpareTime = [](QEN::Engine&, int64_t, bool forced) { steps.push_back(forced); };
    QEN::SetEngineHooks(engineHooks);
    g_foreground = true;
    SystemInfo::Tick();
    steps.clear();
    m_clock.sleeps.clear();
    for (int frame = 0; frame < 9; ++frame)
        TickAfter(400 * kMs);
    EXPECT_EQ(steps, (std::vector<bool> { false, false, false, false, true, false, false, false, true }));
    EXPECT_EQ(g_collections, 0);
    EXPECT_TRUE(m_clock.sleeps.empty());
}

TEST_F(FrameTick, DueEntriesRunNewestRegistrationFirst)
{
    QEN::StrongPtr<QEN::Abstract> a = QEN::NewPtr<Plain>();
    QEN::StrongPtr<QEN::Abstract> b = QEN::NewPtr<Plain>();
    QEN::StrongPtr<Root::APINode> function = Function("Update");
    function->ScripterCaller = [](Root::Stream&, void* self, void*) {
        g_calls.push_back(std::to_string(reinterpret_cast<uintptr_t>(self)));
    };
    SystemInfo::Func_RegisterTick(Entry(function, 0.015f, a));
    SystemInfo::Func_RegisterTick(Entry(function, 0.015f, b));
    SystemInfo::Tick();
    TickAfter(20 * kMs);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], std::to_string(reinterpret_cast<uintptr_t>(b.Ptr())));
    EXPECT_EQ(g_calls[1], std::to_string(reinterpret_cast<uintptr_t>(a.Ptr())));
}

// The answer an entry's module set on it stands in for the call; a copy given another function or object asks
// nothing, since the answer knew only the entry it was set on.
TEST_F(FrameTick, AnEntrysQuietAnswerSparesItsCallUntilItsFunctionOrObjectIsReplaced)
{
    static int questions = 0;
    static bool quiet = false;
    const auto answer = [](const Root::Callback&) {
        ++questions;
        return quiet;
    };
    struct Case {
        const char* name;
        bool answered;
        bool quiet;
        // 0: as set; 1: a new object; 2: a new function; 3: a new strong object.
        int replaced;
        int questions;
        size_t calls;
    };
    const Case cases[] = {
        { "no answer set: called", false, false, 0, 0, 1 },
        { "quiet: not called", true, true, 0, 1, 0 },
        { "not quiet: called", true, false, 0, 1, 1 },
        { "a new object drops the answer", true, true, 1, 0, 1 },
        { "a new function drops the answer", true, true, 2, 0, 1 },
        { "a new strong object drops the answer", true, true, 3, 0, 1 },
    };
    QEN::StrongPtr<Root::APINode> function = Function("Update");
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<Plain>();
    QEN::StrongPtr<QEN::Abstract> other = QEN::NewPtr<Plain>();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        questions = 0;
        quiet = item.quiet;
        Root::Callback entry = Entry(function, 0.015f, object);
        if (item.answered)
            entry.Quiet = answer;
        if (item.replaced == 1)
            entry.Set_This(other);
        else if (item.replaced == 2)
            entry.Set_Function(Function("Other"));
        else if (item.replaced == 3)
            entry.Set_ThisStrong(other);
        SystemInfo::Func_RegisterTick(entry);
        SystemInfo::Tick();
        TickAfter(20 * kMs);
        EXPECT_EQ(questions, item.questions);
        EXPECT_EQ(g_calls.size(), item.calls);
    }
}

// A quiet answer reads the entry's step as its call would; one that did the entry's work itself is followed as a call
// is: an entry whose function went during that work is dropped at once, neither asked again nor reported lost.
TEST_F(FrameTick, AQuietAnswerThatRanTheEntrysWorkIsFollowedAsACall)
{
    static std::vector<double> s_steps;
    static QEN::StrongPtr<Root::APINode> s_function;
    static bool s_ran = false;
    static bool s_release = false;
    struct Case {
        const char* name;
        bool ran;
        bool release;
        size_t listedAfter;
        size_t questions;
    };
    const Case cases[] = {
        { "answered quietly", false, false, 1, 2 },
        { "ran in place", true, false, 1, 2 },
        { "ran in place and released its function", true, true, 0, 1 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        s_steps.clear();
        s_ran = item.ran;
        s_release = item.release;
        s_function = Root::APINode::Func__New();
        s_function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        s_function->Name = "Update";
        s_function->ScripterCaller = &RecordCall;
        Root::Callback entry = Entry(s_function, 0.015f);
        entry.Quiet = [](const Root::Callback&) {
            s_steps.push_back(SystemInfo::TickInterval);
            if (s_ran)
                QEN::TickEntryRanInPlace();
            if (s_release)
                s_function.reset();
            return true;
        };
        SystemInfo::Func_RegisterTick(entry);
        QEN::LogCapture log;
        SystemInfo::Tick();
        TickAfter(20 * kMs);
        EXPECT_NEAR(SystemInfo::TickInterval, 0.02, 1e-9);
        EXPECT_EQ(SystemInfo::GetTicks().size(), item.listedAfter);
        TickAfter(20 * kMs);
        // The first step holds the paced first frame's millisecond too.
        const std::vector<double> steps = { 0.021, 0.02 };
        ASSERT_EQ(s_steps.size(), item.questions);
        for (size_t index = 0; index < s_steps.size(); ++index)
            EXPECT_NEAR(s_steps[index], steps[index], 1e-6) << index;
        EXPECT_TRUE(g_calls.empty());
        EXPECT_FALSE(log.Contains(Root::Enum_LogLevel::E_Warning, "Lost callback")) << log.Text();
        s_function.reset();
    }
}

// Quiet answers that follow one another share a reading of the clock, up to a limit; a call that runs between them, or
// a new frame, makes the next answer read the clock again.
TEST_F(FrameTick, QuietAnswersShareAReadingOnlyWhileNothingElseRuns)
{
    class CountingClock : public FakeClock {
    public:
        int64_t Now() override { return now += 1; }
    };
    static std::vector<int64_t> s_readings;
    struct Case {
        const char* name;
        // One entry a letter, registered in order (so called from the last): q answers quietly, c is called.
        const char* entries;
        int frames;
        // Distinct readings the quiet answers saw.
        size_t readings;
        size_t calls;
    };
    const int limit = QEN::kQuietAnswersAReading;
    const std::string many(size_t(limit) + 1, 'q');
    const Case cases[] = {
        { "three answers share one reading", "qqq", 1, 1, 0 },
        { "a call between them reads again", "qqcqq", 1, 2, 1 },
        { "each frame reads again", "qq", 3, 3, 0 },
        { "past the limit the clock is read again", many.c_str(), 1, 2, 0 },
    };
    QEN::StrongPtr<Root::APINode> function = Function("Update");
    const auto answer = [](const Root::Callback&) {
        s_readings.push_back(QEN::QuietAnswerNow());
        return true;
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        CountingClock clock;
        QEN::SetTickClock(&clock);
        for (const char* letter = item.entries; *letter; ++letter) {
            Root::Callback entry = Entry(function, 0.0f);
            if (*letter == 'q')
                entry.Quiet = answer;
            SystemInfo::Func_RegisterTick(entry);
        }
        s_readings.clear();
        for (int frame = 0; frame < item.frames; ++frame)
            SystemInfo::Tick();
        QEN::SetTickClock(&m_clock);
        EXPECT_EQ(s_readings.size(),
            size_t(item.frames) * std::count(item.entries, item.entries + std::strlen(item.entries), 'q'));
        std::vector<int64_t> distinct = s_readings;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct.size(), item.readings);
        EXPECT_EQ(g_calls.size(), size_t(item.frames) * item.calls);
    }
}

TEST_F(FrameTick, EntriesRunWhenTheirIntervalHasPassedWithoutCarryingTheRest)
{
    struct Case {
        const char* name;
        float interval;
        std::vector<int64_t> frames; // in milliseconds
        std::vector<int> calls; // per frame
    };
    const Case cases[] = {
        { "every frame", 0.0f, { 1, 1, 5 }, { 1, 1, 1 } },
        { "15 ms in 10 ms frames", 0.015f, { 10, 10, 10, 10 }, { 0, 1, 0, 1 } },
        { "a long frame runs once", 0.015f, { 100, 10 }, { 1, 0 } },
        { "50 ms in 20 ms frames", 0.05f, { 20, 20, 20, 20, 20, 20 }, { 0, 0, 1, 0, 0, 1 } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        SystemInfo::GetTicks().clear();
        SystemInfo::Tick();
        SystemInfo::Func_RegisterTick(Entry(Function("Update"), item.interval));
        std::vector<int> calls;
        for (int64_t frame : item.frames) {
            const size_t before = g_calls.size();
            TickAfter(frame * kMs);
            calls.push_back(static_cast<int>(g_calls.size() - before));
        }
        EXPECT_EQ(calls, item.calls);
    }
}

// A due entry reads, as its step, the time gathered since it last ran; whatever runs after the entries reads the
// frame's own time again.
TEST_F(FrameTick, DueEntriesStepByTheTimeGatheredSinceTheyLastRan)
{
    static std::vector<double> s_steps;
    struct Case {
        const char* name;
        float interval;
        std::vector<int64_t> frames; // in milliseconds
        std::vector<double> steps; // seconds, one per call
    };
    const Case cases[] = {
        { "every frame steps by the frame", 0.0f, { 1, 3, 5 }, { 0.001, 0.003, 0.005 } },
        { "15 ms in 4 ms frames", 0.015f, std::vector<int64_t>(8, 4), { 0.016, 0.016 } },
        { "15 ms in 10 ms frames", 0.015f, { 10, 10, 10, 10 }, { 0.020, 0.020 } },
        { "a long frame is one step", 0.015f, { 2, 100, 4 }, { 0.102 } },
        { "a stalled frame counts as the cap", 0.015f, { 3000 }, { 0.25 } },
        { "50 ms in 20 ms frames", 0.05f, { 20, 20, 20, 20, 20, 20 }, { 0.060, 0.060 } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        SystemInfo::Tick();
        QEN::StrongPtr<Root::APINode> function = Function("Step");
        function->ScripterCaller = [](Root::Stream&, void*, void*) { s_steps.push_back(SystemInfo::TickInterval); };
        SystemInfo::Func_RegisterTick(Entry(function, item.interval));
        s_steps.clear();
        for (int64_t frame : item.frames) {
            TickAfter(frame * kMs);
            EXPECT_NEAR(SystemInfo::TickInterval, std::min(double(frame) / 1000, 0.25), 1e-9);
        }
        ASSERT_EQ(s_steps.size(), item.steps.size());
        for (size_t i = 0; i < s_steps.size(); ++i)
            EXPECT_NEAR(s_steps[i], item.steps[i], 1e-5) << i;
    }
}

// Over many short frames the steps of an interval entry add up to the time that passed, less what is still
// gathering: nothing is lost to the interval.
TEST_F(FrameTick, StepsOfAnIntervalEntryAddUpToTheTimePassed)
{
    static double s_sum = 0;
    SystemInfo::Tick();
    QEN::StrongPtr<Root::APINode> function = Function("Step");
    function->ScripterCaller = [](Root::Stream&, void*, void*) { s_sum += SystemInfo::TickInterval; };
    SystemInfo::Func_RegisterTick(Entry(function, 0.015f));
    s_sum = 0;
    const int64_t frames[] = { 1, 2, 1, 7, 1, 1, 3 };
    int64_t total = 0;
    for (int i = 0; i < 300; ++i) {
        TickAfter(frames[i % 7] * kMs);
        total += frames[i % 7];
    }
    const double pending = SystemInfo::GetTicks()[0].TickCallTime;
    EXPECT_NEAR(s_sum + pending, double(total) / 1000, 1e-3);
    EXPECT_GT(s_sum, double(total) / 1000 - 0.015);
}

// Entries registered in different frames, with the same interval and with others, some given up on the way: each frame
// calls what the entries' own times make due, newest first, each with its own step, and every entry's TickCallTime
// reads as the frame tick's algorithm sums it (an oracle that keeps each entry's float sum).
TEST_F(FrameTick, EntriesRegisteredOverManyFramesFallDueByTheirOwnGatheredTime)
{
    struct Listed {
        int id;
        float interval;
        float time;
    };
    static std::vector<Listed> s_oracle;
    static std::vector<std::pair<int, float>> s_called;
    static std::vector<QEN::StrongPtr<QEN::Abstract>> s_objects;
    static QEN::WeakPtr<Root::APINode> s_function;
    static int s_next;
    s_oracle.clear();
    s_called.clear();
    s_objects.clear();
    s_next = 0;
    const auto idOf = [](const void* self) {
        for (size_t index = 0; index < s_objects.size(); ++index) {
            if (s_objects[index].Ptr() == self)
                return int(index);
        }
        return -1;
    };
    static int (*s_idOf)(const void*) = nullptr;
    s_idOf = idOf;
    QEN::StrongPtr<Root::APINode> function = Function("Step");
    s_function = function;
    function->ScripterCaller = [](Root::Stream&, void* self, void*) {
        s_called.push_back({ s_idOf(self), float(SystemInfo::TickInterval) });
    };
    const auto add = [&](float interval) {
        s_objects.push_back(QEN::NewPtr<Plain>());
        SystemInfo::Func_RegisterTick(Entry(function, interval, s_objects.back()));
        s_oracle.push_back({ s_next++, interval, 0.0f });
    };
    const auto drop = [&](int id) {
        SystemInfo::Func_UnregisterTicks(s_objects[size_t(id)].Ptr());
        std::erase_if(s_oracle, [id](const Listed& listed) { return listed.id == id; });
    };
    struct Frame {
        int64_t gap; // nanoseconds
        std::vector<float> added; // intervals registered before the frame
        std::vector<int> dropped; // ids given up before the frame
    };
    const std::vector<Frame> frames = {
        { kMs, { 0.015f, 0.015f, 0.015f }, {} },
        { 4 * kMs, { 0.015f, 0.0f }, {} },
        { 3 * kMs, {}, {} },
        { 7 * kMs, { 0.015f, 0.05f }, { 1 } },
        { 2 * kMs, {}, {} },
        { 9 * kMs, { 0.015f }, {} },
        { 1 * kMs, {}, { 4 } },
        { 13 * kMs, { 0.01f, 0.01f }, {} },
        { 300 * kMs, {}, {} },
        { 5 * kMs, { 0.015f }, { 0 } },
        { 6 * kMs, {}, {} },
        { 11 * kMs, {}, { 9 } },
    };
    SystemInfo::Tick();
    for (size_t index = 0; index < frames.size() * 3; ++index) {
        SCOPED_TRACE(index);
        const Frame& frame = frames[index % frames.size()];
        if (index < frames.size()) {
            for (float interval : frame.added)
                add(interval);
            for (int id : frame.dropped)
                drop(id);
        }
        s_called.clear();
        TickAfter(frame.gap);
        const float dt = float(SystemInfo::TickInterval);
        std::vector<std::pair<int, float>> due;
        for (Listed& listed : s_oracle) {
            listed.time += dt;
            if (listed.time >= listed.interval) {
                due.insert(due.begin(), { listed.id, listed.time });
                listed.time = 0.0f;
            }
        }
        EXPECT_EQ(s_called, due);
        if (index % 4 == 3) {
            const QEN::Array<Root::Callback>& ticks = SystemInfo::GetTicks();
            ASSERT_EQ(ticks.size(), s_oracle.size());
            for (size_t at = 0; at < ticks.size(); ++at) {
                EXPECT_EQ(idOf(ticks[at].ThisPointer), s_oracle[at].id) << at;
                EXPECT_EQ(ticks[at].TickCallTime, s_oracle[at].time) << at;
            }
        }
    }
    s_objects.clear();
}

namespace {

// What an entry's call does to the list in one frame of the table below.
struct PassChange {
    enum Kind { kAdd, kUnregister, kInterval } kind;
    int caller; // the entry whose call makes the change
    int target; // kUnregister, kInterval: the entry changed
    float interval; // kAdd, kInterval
};

struct PassFrame {
    int64_t gap; // nanoseconds
    std::vector<PassChange> changes;
};

struct PassCase {
    const char* name;
    std::vector<float> intervals; // entries listed before the first frame, ids 0 on
    std::vector<PassFrame> frames;
};

std::vector<QEN::StrongPtr<QEN::Abstract>> g_passObjects;
std::vector<std::pair<int, float>> g_passCalls;
const PassFrame* g_passFrame = nullptr;
QEN::WeakPtr<Root::APINode> g_passFunction;

int PassIdOf(const void* self)
{
    for (size_t index = 0; index < g_passObjects.size(); ++index) {
        if (g_passObjects[index].Ptr() == self)
            return int(index);
    }
    return -1;
}

void RegisterPassEntry(float interval)
{
    g_passObjects.push_back(QEN::NewPtr<Plain>());
    Root::Callback entry(g_passFunction.lock(), nullptr, g_passObjects.back());
    entry.BoundEngine = QEN::gEngine;
    entry.TickCallInterval = interval;
    SystemInfo::Func_RegisterTick(entry);
}

// The call of entry caller makes the frame's changes that the table gives it.
void MakePassChanges(int caller)
{
    if (!g_passFrame)
        return;
    for (const PassChange& change : g_passFrame->changes) {
        if (change.caller != caller)
            continue;
        if (change.kind == PassChange::kAdd) {
            RegisterPassEntry(change.interval);
        } else if (change.kind == PassChange::kUnregister) {
            SystemInfo::Func_UnregisterTicks(g_passObjects[size_t(change.target)].Ptr());
        } else {
            for (Root::Callback& listed : SystemInfo::GetTicks()) {
                if (listed.ThisPointer == g_passObjects[size_t(change.target)].Ptr())
                    listed.TickCallInterval = change.interval;
            }
        }
    }
}

} // namespace

// Entries whose calls register, unregister and change the interval of others within the pass, against an oracle of
// the pass's rule: the entries due are those the frame's time makes due as the pass starts, called newest first with
// the time each gathered; once an entry was unregistered in the pass, a due entry is called only while the list still
// holds it as it was when it fell due (the same interval); entries registered in the pass wait for the next frame; an
// interval changed counts from the next frame on.
TEST_F(FrameTick, ChangesMadeByCallsDuringThePassLeaveTheDueEntriesAsThePassRuleSays)
{
    using C = PassChange;
    const PassCase cases[] = {
        { "an entry given up before its turn is not called", { 0.0f, 0.0f, 0.0f, 0.0f },
            { { kMs, { { C::kUnregister, 3, 1, 0 } } }, { kMs, {} } } },
        { "an entry given up after its turn was called", { 0.0f, 0.0f, 0.0f },
            { { kMs, { { C::kUnregister, 0, 2, 0 } } }, { kMs, {} } } },
        { "an entry giving itself up is called once", { 0.0f, 0.0f, 0.0f },
            { { kMs, { { C::kUnregister, 1, 1, 0 } } }, { kMs, {} } } },
        { "entries registered in the pass wait for the next frame", { 0.0f, 0.015f },
            { { 2 * kMs, { { C::kAdd, 0, 0, 0.0f }, { C::kAdd, 0, 0, 0.004f } } }, { 3 * kMs, {} }, { 3 * kMs, {} },
                { 20 * kMs, {} } } },
        { "a registration and a removal in one pass", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
            { { kMs, { { C::kAdd, 4, 0, 0.0f }, { C::kUnregister, 3, 0, 0 }, { C::kUnregister, 3, 2, 0 } } },
                { kMs, { { C::kUnregister, 5, 4, 0 } } }, { kMs, {} } } },
        { "an interval changed in the pass counts from the next frame", { 0.0f, 0.0f, 0.01f },
            { { 11 * kMs, { { C::kInterval, 2, 0, 0.005f }, { C::kInterval, 1, 2, 0.0f } } }, { 3 * kMs, {} },
                { 3 * kMs, {} }, { 3 * kMs, {} } } },
        { "an interval changed after a removal leaves the changed entry not due", { 0.0f, 0.0f, 0.0f, 0.0f },
            { { kMs, { { C::kUnregister, 3, 0, 0 }, { C::kInterval, 2, 1, 0.5f } } }, { kMs, {} }, { kMs, {} } } },
        { "an entry changed after a removal is called before its change", { 0.0f, 0.0f, 0.0f, 0.0f },
            { { kMs, { { C::kUnregister, 3, 0, 0 }, { C::kInterval, 1, 2, 0.5f } } }, { kMs, {} } } },
        { "an interval changed between frames", { 0.01f, 0.01f },
            { { 6 * kMs, { { C::kInterval, -1, 0, 0.002f } } }, { 6 * kMs, {} }, { 3 * kMs, {} } } },
    };
    for (const PassCase& item : cases) {
        SCOPED_TRACE(item.name);
        Reset();
        QEN::StrongPtr<Root::APINode> function = Function("Step");
        g_passFunction = function;
        function->ScripterCaller = [](Root::Stream&, void* self, void*) {
            const int id = PassIdOf(self);
            g_passCalls.push_back({ id, float(SystemInfo::TickInterval) });
            MakePassChanges(id);
        };
        g_passObjects.clear();
        struct Listed {
            int id;
            float interval;
            float time;
        };
        g_passFrame = nullptr;
        SystemInfo::Tick();
        std::vector<Listed> oracle;
        for (float interval : item.intervals) {
            oracle.push_back({ int(g_passObjects.size()), interval, 0.0f });
            RegisterPassEntry(interval);
        }
        for (size_t index = 0; index < item.frames.size(); ++index) {
            SCOPED_TRACE(index);
            const PassFrame& frame = item.frames[index];
            g_passFrame = &frame;
            // Changes by no entry are made between the frames, as anything outside the pass that takes the list.
            MakePassChanges(-1);
            for (const PassChange& change : frame.changes) {
                for (Listed& listed : oracle) {
                    if (change.caller == -1 && listed.id == change.target)
                        listed.interval = change.interval;
                }
            }
            g_passCalls.clear();
            int added = int(g_passObjects.size());
            TickAfter(frame.gap);
            const float dt = float(SystemInfo::TickInterval);
            struct Due {
                int id;
                float interval;
                float step;
            };
            std::vector<Due> due;
            for (Listed& listed : oracle) {
                listed.time += dt;
                if (listed.time >= listed.interval) {
                    due.push_back({ listed.id, listed.interval, listed.time });
                    listed.time = 0.0f;
                }
            }
            std::vector<std::pair<int, float>> expected;
            bool changed = false;
            for (auto at = due.rbegin(); at != due.rend(); ++at) {
                const auto same
                    = [&](const Listed& listed) { return listed.id == at->id && listed.interval == at->interval; };
                if (changed && std::none_of(oracle.begin(), oracle.end(), same))
                    continue;
                expected.push_back({ at->id, at->step });
                for (const PassChange& change : frame.changes) {
                    if (change.caller != at->id)
                        continue;
                    if (change.kind == PassChange::kAdd) {
                        oracle.push_back({ added++, change.interval, 0.0f });
                    } else if (change.kind == PassChange::kUnregister) {
                        const size_t erased
                            = std::erase_if(oracle, [&](const Listed& listed) { return listed.id == change.target; });
                        changed = changed || erased > 0;
                    } else {
                        for (Listed& listed : oracle) {
                            if (listed.id == change.target)
                                listed.interval = change.interval;
                        }
                    }
                }
            }
            EXPECT_EQ(g_passCalls, expected);
            // Taking the list has the pass's times written back into it: every other frame runs on the times the pass
            // kept apart.
            if (index % 2 == 0 && index + 1 < item.frames.size())
                continue;
            const QEN::Array<Root::Callback>& ticks = SystemInfo::GetTicks();
            ASSERT_EQ(ticks.size(), oracle.size());
            for (size_t at = 0; at < ticks.size(); ++at) {
                EXPECT_EQ(PassIdOf(ticks[at].ThisPointer), oracle[at].id) << at;
                EXPECT_EQ(ticks[at].TickCallInterval, oracle[at].interval) << at;
                EXPECT_EQ(ticks[at].TickCallTime, oracle[at].time) << at;
            }
        }
        g_passFrame = nullptr;
        g_passObjects.clear();
    }
}

TEST_F(FrameTick, EntryUnregisteredEarlierInThePassIsNotCalled)
{
    QEN::StrongPtr<Root::APINode> victim = Function("Victim");
    static QEN::WeakPtr<Root::APINode> s_victim;
    s_victim = victim;
    QEN::StrongPtr<Root::APINode> killer = Function("Killer");
    killer->ScripterCaller = [](Root::Stream&, void*, void*) {
        g_calls.push_back("killer");
        SystemInfo::Func_UnregisterTick(s_victim, nullptr);
    };
    victim->ScripterCaller = [](Root::Stream&, void*, void*) { g_calls.push_back("victim"); };
    SystemInfo::Func_RegisterTick(Entry(victim, 0.0f));
    SystemInfo::Func_RegisterTick(Entry(killer, 0.0f)); // newer, so it runs first
    SystemInfo::Tick();
    EXPECT_EQ(g_calls, std::vector<String> { "killer" });
    EXPECT_EQ(SystemInfo::GetTicks().size(), 1u);
    EXPECT_TRUE(SystemInfo::TickFunctionsChanged);
}

TEST_F(FrameTick, EntryRegisteredDuringThePassRunsNextFrame)
{
    QEN::StrongPtr<Root::APINode> adder = Function("Adder");
    static QEN::StrongPtr<Root::APINode> s_added;
    s_added = Function("Added");
    s_added->ScripterCaller = [](Root::Stream&, void*, void*) { g_calls.push_back("added"); };
    adder->ScripterCaller = [](Root::Stream&, void*, void*) {
        g_calls.push_back("adder");
        if (SystemInfo::GetTicks().size() == 1)
            SystemInfo::Func_RegisterTick(Entry(s_added, 0.0f));
    };
    SystemInfo::Func_RegisterTick(Entry(adder, 0.0f));
    SystemInfo::Tick();
    EXPECT_EQ(g_calls, std::vector<String> { "adder" });
    TickAfter(kMs);
    EXPECT_EQ(g_calls, (std::vector<String> { "adder", "added", "adder" }));
    s_added.reset();
}

TEST_F(FrameTick, EntryOfAnExpiredObjectIsDropped)
{
    QEN::StrongPtr<QEN::Abstract> target = QEN::NewPtr<Plain>();
    Root::Callback entry = Entry(Function("Update"), 0.0f, target);
    target.reset();
    // Registered by copy after the object is gone, as a list that outlived it would hold it.
    SystemInfo::GetTicks().push_back(entry);
    QEN::LogCapture log;
    SystemInfo::Tick();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(SystemInfo::GetTicks().empty());
    // The last call reports the lost callback itself.
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Lost callback function: Update")) << log.Text();
}

namespace {

QEN::WeakPtr<Root::APINode> g_ownTick;

// Gives up its own tick when it goes, as the renderer does.
class Ticking : public QEN::Abstract {
    QEN_OBJECT(Ticking)
public:
    ~Ticking() override { SystemInfo::Func_UnregisterTick(g_ownTick, this); }

protected:
    Ticking() = default;
};

QEN::StrongPtr<QEN::Abstract> g_released;

} // namespace

// An object made before the engine existed ticks under no engine; when a later-registered entry of the same pass
// releases it while the engine is current (a quit from a game tick ending the plug-ins), its entry goes with it and
// is neither called nor reported lost.
TEST_F(FrameTick, AnObjectReleasedEarlierInThePassTakesItsEntryAlong)
{
    QEN::StrongPtr<Root::APINode> own = Function("Own");
    g_ownTick = own;
    own->ScripterCaller = [](Root::Stream&, void*, void*) { g_calls.push_back("own"); };
    g_released = QEN::NewPtr<Ticking>();
    Root::Callback early = Entry(own, 0.0f, g_released);
    early.BoundEngine = nullptr;
    SystemInfo::Func_RegisterTick(early);
    QEN::StrongPtr<Root::APINode> quit = Function("Quit");
    quit->ScripterCaller = [](Root::Stream&, void*, void*) {
        g_calls.push_back("quit");
        g_released.reset();
    };
    SystemInfo::Func_RegisterTick(Entry(quit, 0.0f));
    QEN::LogCapture log;
    SystemInfo::Tick();
    EXPECT_EQ(g_calls, std::vector<String> { "quit" });
    ASSERT_EQ(SystemInfo::GetTicks().size(), 1u);
    EXPECT_EQ(SystemInfo::GetTicks()[0].Function.lock(), quit);
    EXPECT_FALSE(log.Contains(Root::Enum_LogLevel::E_Warning, "Lost callback function: Own")) << log.Text();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

namespace {

std::vector<QEN::StrongPtr<QEN::Abstract>> g_crowd;

} // namespace

// Thousands of objects whose entries are due in the same pass, every other one released by an entry that runs first:
// the released ones are not called, the others are called once each, newest first, and stay listed in their order.
TEST_F(FrameTick, ThousandsOfObjectsReleasedDuringThePassLeaveTheOthersCalledOnceEach)
{
    constexpr int kCrowd = 6000;
    QEN::StrongPtr<Root::APINode> own = Function("Own");
    g_ownTick = own;
    own->ScripterCaller
        = [](Root::Stream& parameters, void*, void*) { g_calls.push_back(parameters.Func_ReadString()); };
    g_crowd.clear();
    for (int i = 0; i < kCrowd; ++i) {
        g_crowd.push_back(QEN::NewPtr<Ticking>());
        Root::Callback entry = Entry(own, 0.0f, g_crowd.back());
        entry.Parameters.Func_WriteString(std::to_string(i));
        SystemInfo::Func_RegisterTick(entry);
    }
    QEN::StrongPtr<Root::APINode> release = Function("Release");
    release->ScripterCaller = [](Root::Stream&, void*, void*) {
        g_calls.push_back("release");
        for (size_t i = 1; i < g_crowd.size(); i += 2)
            g_crowd[i].reset();
    };
    SystemInfo::Func_RegisterTick(Entry(release, 0.0f));
    QEN::LogCapture log;
    SystemInfo::Tick();
    std::vector<String> expected { "release" };
    for (int i = kCrowd - 2; i >= 0; i -= 2)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(g_calls, expected);
    const QEN::Array<Root::Callback>& ticks = SystemInfo::GetTicks();
    ASSERT_EQ(ticks.size(), size_t(kCrowd / 2 + 1));
    for (int i = 0; i < kCrowd / 2; ++i)
        EXPECT_EQ(ticks[size_t(i)].This.lock(), g_crowd[size_t(2 * i)]);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // The rest go outside a pass, oldest first.
    for (QEN::StrongPtr<QEN::Abstract>& object : g_crowd)
        object.reset();
    ASSERT_EQ(SystemInfo::GetTicks().size(), 1u);
    EXPECT_EQ(SystemInfo::GetTicks()[0].Function.lock(), release);
}

namespace {

QEN::StrongPtr<QEN::Abstract> g_selfEnding;
QEN::WeakPtr<Root::APINode> g_selfEndingTick;

// Gives up its tick when it goes, like Ticking, under its own function.
class SelfEnding : public QEN::Abstract {
    QEN_OBJECT(SelfEnding)
public:
    ~SelfEnding() override { SystemInfo::Func_UnregisterTick(g_selfEndingTick, this); }

protected:
    SelfEnding() = default;
};

} // namespace

// Due entries are called where they are listed until entries leave the list. An entry whose call ends its own
// object (and with it its entry) reads its arguments from its own copy to the end; an entry removed by an inner frame
// tick run from a call is skipped by the outer pass; an entry dropped as expired shifts the later ones, which still
// run once each.
TEST_F(FrameTick, EntriesLeavingThePassDuringCallsLeaveTheRestCalledOnceEach)
{
    QEN::StrongPtr<Root::APINode> ending = Function("Ending");
    g_selfEndingTick = ending;
    ending->ScripterCaller = [](Root::Stream& parameters, void*, void*) {
        g_selfEnding.reset();
        g_calls.push_back("ending " + parameters.Func_ReadString());
    };
    QEN::StrongPtr<Root::APINode> plain = Function("Plain");
    plain->ScripterCaller = [](Root::Stream&, void*, void*) { g_calls.push_back("plain"); };
    static QEN::WeakPtr<Root::APINode> s_nested;
    QEN::StrongPtr<Root::APINode> nested = Function("Nested");
    s_nested = nested;
    static QEN::WeakPtr<Root::APINode> s_victim;
    QEN::StrongPtr<Root::APINode> victim = Function("Victim");
    s_victim = victim;
    victim->ScripterCaller = [](Root::Stream&, void*, void*) { g_calls.push_back("victim"); };
    // Runs a frame inside its call, as a modal loop does; that frame's own call of it gives up the victim.
    nested->ScripterCaller = [](Root::Stream&, void*, void*) {
        static int depth = 0;
        g_calls.push_back("nested " + std::to_string(depth));
        if (depth > 0) {
            SystemInfo::Func_UnregisterTick(s_victim, nullptr);
            return;
        }
        ++depth;
        SystemInfo::Tick();
        --depth;
    };

    g_selfEnding = QEN::NewPtr<SelfEnding>();
    QEN::StrongPtr<QEN::Abstract> a = QEN::NewPtr<Plain>();
    QEN::StrongPtr<QEN::Abstract> gone = QEN::NewPtr<Plain>();
    SystemInfo::Func_RegisterTick(Entry(plain, 0.0f, a));
    SystemInfo::Func_RegisterTick(Entry(victim, 0.0f));
    Root::Callback dropped = Entry(plain, 0.0f, gone);
    gone.reset();
    SystemInfo::GetTicks().push_back(dropped);
    Root::Callback withArgument = Entry(ending, 0.0f, g_selfEnding);
    withArgument.Parameters.Func_WriteString(String(200, 'x'));
    SystemInfo::Func_RegisterTick(withArgument);
    SystemInfo::Func_RegisterTick(Entry(nested, 0.0f));

    QEN::LogCapture log;
    SystemInfo::Tick();
    // Newest first. The nested frame's call of the nested entry gives up the victim, so neither frame calls it; the
    // ending entry and the expired one leave in the nested frame, which the outer pass then skips; the plain entry
    // runs in each frame.
    const std::vector<String> expected { "nested 0", "nested 1", "ending " + String(200, 'x'), "plain", "plain" };
    EXPECT_EQ(g_calls, expected) << log.Text();
    ASSERT_EQ(SystemInfo::GetTicks().size(), 2u);
    EXPECT_EQ(SystemInfo::GetTicks()[0].This.lock(), a);
    EXPECT_EQ(SystemInfo::GetTicks()[1].Function.lock(), nested);
    EXPECT_FALSE(g_selfEnding);
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Lost callback function: Plain")) << log.Text();
}

// A list cleared in place during a call, without the unregistration that tells the pass, calls nothing more in that
// pass: the places of the entries still due are gone.
TEST_F(FrameTick, AListClearedInPlaceDuringThePassCallsNothingMore)
{
    QEN::StrongPtr<Root::APINode> clearing = Function("Clearing");
    clearing->ScripterCaller = [](Root::Stream&, void*, void*) {
        g_calls.push_back("clearing");
        SystemInfo::GetTicks().clear();
    };
    QEN::StrongPtr<Root::APINode> older = Function("Older");
    older->ScripterCaller = [](Root::Stream&, void*, void*) { g_calls.push_back("older"); };
    SystemInfo::Func_RegisterTick(Entry(older, 0.0f));
    SystemInfo::Func_RegisterTick(Entry(older, 0.0f));
    SystemInfo::Func_RegisterTick(Entry(clearing, 0.0f));
    SystemInfo::Tick();
    EXPECT_EQ(g_calls, std::vector<String> { "clearing" });
    EXPECT_TRUE(SystemInfo::GetTicks().empty());
}

TEST_F(FrameTick, EntriesOfAnEngineThatHasNotStartedWait)
{
    Root::Callback entry = Entry(Function("Update"), 0.0f);
    entry.BoundEngine = &m_engine;
    SystemInfo::Func_RegisterTick(entry);
    g_engineStarted = false;
    SystemInfo::Tick();
    EXPECT_TRUE(g_calls.empty());
    g_engineStarted = true;
    TickAfter(kMs);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(FrameTick, RegisteringWhileHybridDoesNothing)
{
    SystemInfo::State = Root::Enum_SystemState::E_Hybrid;
    SystemInfo::Func_RegisterTick(Entry(Function("Update"), 0.0f));
    EXPECT_TRUE(SystemInfo::GetTicks().empty());
}

TEST_F(FrameTick, UnregisteringNullsIsReported)
{
    QEN::LogCapture capture;
    SystemInfo::Func_UnregisterTick(QEN::WeakPtr<Root::APINode>(), nullptr);
    SystemInfo::Func_UnregisterTicks(nullptr);
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Could not unregister null tick function."));
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Could not unregister ticks of a null object."));
}

TEST_F(FrameTick, UnregisterTickTakesOnlyTheObjectsEntriesOfThatFunctionUnderTheCurrentEngine)
{
    QEN::StrongPtr<QEN::Abstract> mine = QEN::NewPtr<Plain>();
    QEN::StrongPtr<QEN::Abstract> other = QEN::NewPtr<Plain>();
    QEN::StrongPtr<Root::APINode> update = Function("Update");
    QEN::StrongPtr<Root::APINode> draw = Function("Draw");
    Root::Callback underEngine = Entry(update, 0.0f, mine);
    underEngine.BoundEngine = &m_engine;
    SystemInfo::Func_RegisterTick(underEngine);
    SystemInfo::Func_RegisterTick(underEngine);
    // Bound before any engine existed: no engine owns it, so the current one gives it up.
    Root::Callback withoutEngine = Entry(update, 0.0f, mine);
    withoutEngine.BoundEngine = nullptr;
    SystemInfo::Func_RegisterTick(withoutEngine);
    QEN::Engine otherEngine;
    Root::Callback underOtherEngine = Entry(update, 0.0f, mine);
    underOtherEngine.BoundEngine = &otherEngine;
    SystemInfo::Func_RegisterTick(underOtherEngine);
    SystemInfo::Func_RegisterTick(Entry(update, 0.0f, other));
    Root::Callback drawing = Entry(draw, 0.0f, mine);
    drawing.BoundEngine = &m_engine;
    SystemInfo::Func_RegisterTick(drawing);
    SystemInfo::Func_UnregisterTick(update, mine.Ptr());
    EXPECT_EQ(SystemInfo::GetTicks().size(), 3u);
    EXPECT_TRUE(SystemInfo::TickFunctionsChanged);
    for (const Root::Callback& entry : SystemInfo::GetTicks())
        EXPECT_TRUE(entry.BoundEngine != nullptr || entry.This.lock() == other);
    EXPECT_NE(std::find(SystemInfo::GetTicks().begin(), SystemInfo::GetTicks().end(), underOtherEngine),
        SystemInfo::GetTicks().end());
    SystemInfo::Func_UnregisterTicks(mine.Ptr());
    ASSERT_EQ(SystemInfo::GetTicks().size(), 1u);
    EXPECT_EQ(SystemInfo::GetTicks()[0].This.lock(), other);
}

// ---- Wait-callback pass ----------------------------------------------------------------------------

namespace {

struct FakeWait {
    double Delay = 0.0;
    String Action;
    std::function<bool()> condition;
};

struct FakeWaitOps {
    std::vector<String> fired;
    std::function<void(const String&)> onAction;

    bool ConditionMet(FakeWait& wait) { return !wait.condition || wait.condition(); }
    void CallAction(FakeWait& wait)
    {
        fired.push_back(wait.Action);
        if (onAction)
            onAction(wait.Action);
    }
};

} // namespace

TEST(WaitCallbacks, FireOnceWhenTheSummedFramesReachTheDelay)
{
    struct Case {
        const char* name;
        double delay;
        std::vector<double> frames;
        int firesAtFrame; // -1 for never
    };
    const Case cases[] = {
        { "exactly reached", 0.5, { 0.25, 0.25, 0.25 }, 1 },
        { "passed", 0.5, { 0.2, 0.2, 0.2, 0.2 }, 2 },
        { "no delay", 0.0, { 0.016, 0.016 }, 0 },
        { "not yet", 1.5, { 0.25, 0.25, 0.25 }, -1 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::Array<FakeWait> waits { FakeWait { item.delay, "done", {} } };
        FakeWaitOps ops;
        bool removed = false;
        int firedAt = -1;
        for (size_t frame = 0; frame < item.frames.size(); ++frame) {
            QEN::RunWaitCallbacks(waits, item.frames[frame], removed, ops);
            if (!ops.fired.empty() && firedAt < 0)
                firedAt = static_cast<int>(frame);
        }
        EXPECT_EQ(firedAt, item.firesAtFrame);
        EXPECT_LE(ops.fired.size(), 1u);
        EXPECT_EQ(waits.empty(), item.firesAtFrame >= 0);
    }
}

TEST(WaitCallbacks, ConditionThatAnswersFalseKeepsTheWaitWhateverItsDelay)
{
    bool ready = false;
    QEN::Array<FakeWait> waits { FakeWait { 0.0, "a", [&] { return ready; } }, FakeWait { 0.0, "b", {} } };
    FakeWaitOps ops;
    bool removed = false;
    QEN::RunWaitCallbacks(waits, 0.1, removed, ops);
    QEN::RunWaitCallbacks(waits, 0.1, removed, ops);
    EXPECT_EQ(ops.fired, std::vector<String> { "b" });
    ready = true;
    QEN::RunWaitCallbacks(waits, 0.1, removed, ops);
    EXPECT_EQ(ops.fired, (std::vector<String> { "b", "a" }));
    EXPECT_TRUE(waits.empty());
}

TEST(WaitCallbacks, ActionsRunInCreationOrderAndNewWaitsWaitForTheNextFrame)
{
    QEN::Array<FakeWait> waits { FakeWait { 0.0, "first", {} }, FakeWait { 0.0, "second", {} } };
    FakeWaitOps ops;
    ops.onAction = [&](const String& action) {
        if (action == "first")
            waits.push_back(FakeWait { 0.0, "queued", {} });
    };
    bool removed = false;
    QEN::RunWaitCallbacks(waits, 0.016, removed, ops);
    EXPECT_EQ(ops.fired, (std::vector<String> { "first", "second" }));
    QEN::RunWaitCallbacks(waits, 0.016, removed, ops);
    EXPECT_EQ(ops.fired, (std::vector<String> { "first", "second", "queued" }));
}

TEST(WaitCallbacks, PumpingEventsEndsThePass)
{
    bool removed = false;
    QEN::Array<FakeWait> waits {
        FakeWait { 0.0, "pumps in its condition",
            [&] {
                removed = true;
                return true;
            } },
        FakeWait { 0.0, "later", {} },
    };
    FakeWaitOps ops;
    QEN::RunWaitCallbacks(waits, 0.016, removed, ops);
    EXPECT_TRUE(ops.fired.empty());
    EXPECT_EQ(waits.size(), 2u);

    // An action that pumps stops the pass after itself.
    QEN::Array<FakeWait> more { FakeWait { 0.0, "pumps", {} }, FakeWait { 0.0, "next frame", {} } };
    FakeWaitOps pumping;
    pumping.onAction = [&](const String&) { removed = true; };
    QEN::RunWaitCallbacks(more, 0.016, removed, pumping);
    EXPECT_EQ(pumping.fired, std::vector<String> { "pumps" });
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].Action, "next frame");
}
