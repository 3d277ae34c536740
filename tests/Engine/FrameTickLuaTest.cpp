// The frame tick on the real script engine: garbage collection of the Lua state, the started flag,
// wait callbacks of the system list and property interpolations.
#include "LuaTestApi.h"

#include "API/Root/script/Callback.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/FrameTick.h"
#include "Engine/PropertyInterpolation.h"

#include <lua.h>

#include <vector>

namespace LuaTest {

namespace {

using Root::APINode;
using Root::SystemInfo;
using Root::Variant;

// One millisecond in nanoseconds, the unit of the tick clock.
constexpr int64_t kMs = 1000000;

// Time moves only when a test or a Sleep moves it. Sleep returns at once, so a tick that waits
// costs no real time and frame lengths are exact.
class FakeClock : public QEN::TickClock {
public:
    int64_t Now() override { return now; }
    void Sleep(int64_t nanoseconds) override { now += nanoseconds; }
    int64_t now = 1000 * kMs;
};

// The native functions below are plain function pointers without access to the fixture, so they
// report through globals, which SetUp resets for each test.
std::vector<String> g_calls;

void Record(Root::Stream&, void*, void* result)
{
    g_calls.push_back("action");
    (void)result;
}

bool g_ready = false;

// Answers through the result pointer, which must point to a bool.
void Ready(Root::Stream&, void*, void* result)
{
    g_calls.push_back("condition");
    *static_cast<bool*>(result) = g_ready;
}

class FrameTickLua : public LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        // The previous clock is kept for TearDown: m_clock dies with the fixture and must not stay
        // installed.
        m_previousClock = QEN::SetTickClock(&m_clock);
        // Forgets the ticks of earlier tests, so the first tick here has no previous one to
        // measure from.
        QEN::GetFrameTickState() = QEN::FrameTickState();
        SystemInfo::TickInterval = 0.0;
        SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        g_calls.clear();
        g_ready = false;
    }
    // The tick and wait lists are static and would carry entries into the next test.
    // Interpolations hold contexts built on the engine pointer, so they are cleared before the
    // base class tears down.
    void TearDown() override
    {
        SystemInfo::GetTicks().clear();
        SystemInfo::WaitCallbacks.clear();
        m_engine->mInterpolations.clear();
        QEN::SetTickClock(m_previousClock);
        LuaFixture::TearDown();
    }

    // A tick that starts this many nanoseconds after the previous one.
    void TickAfter(int64_t gap)
    {
        m_clock.now += gap;
        SystemInfo::Tick();
    }

    // Makes a function node that runs native code and hangs it under the Test node.
    StrongPtr<APINode> Function(const String& name, APINode::ScripterCallerType caller)
    {
        StrongPtr<APINode> node = APINode::Func__New();
        node->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        node->Name = name;
        node->ScripterCaller = caller;
        Node("Test")->AddChild(node);
        return node;
    }

    // An interpolation whose script assigns the value to the Scale of the target widget.
    void Interpolate(const Variant& start, const Variant& end, double duration, const StrongPtr<QEN::Abstract>& target)
    {
        auto record = std::make_unique<QEN::PropertyInterpolation>();
        record->Start = start;
        record->End = end;
        record->Duration = duration;
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = "target.Scale = __setvalue";
        record->Context = std::make_unique<QEN::ScriptContext>(m_engine.get(), nullptr, nullptr, script, nullptr);
        // The script finds its widget under this name. The other name it uses, __setvalue, is not
        // bound here; its value has to come from the tick.
        record->Context->Local("target") = Variant(target);
        m_engine->mInterpolations.push_back(std::move(record));
    }

    FakeClock m_clock;
    QEN::TickClock* m_previousClock = nullptr;
};

} // namespace

TEST_F(FrameTickLua, SpareTimeCollectsTheLuaState)
{
    // The table is local to the chunk, so it and its 20000 inner tables are garbage once DoString
    // returns.
    ASSERT_EQ(DoString("local junk = {} for i = 1, 20000 do junk[i] = { i } end"), "");
    const int before = lua_gc(State(), LUA_GCCOUNT, 0);
    // Less than the frame interval after the previous tick: there is time to spare.
    SystemInfo::Tick();
    EXPECT_LT(lua_gc(State(), LUA_GCCOUNT, 0), before / 2);
}

TEST_F(FrameTickLua, EntriesOfTheEngineWaitForTheApplicationToStart)
{
    Root::Callback entry(Function("Update", &Record), nullptr, nullptr);
    entry.TickCallInterval = 0.0f;
    SystemInfo::Func_RegisterTick(entry);
    m_engine->mAppStarted = false;
    TickAfter(kMs);
    // The entry is held back but not dropped, as the tick after the start runs it.
    EXPECT_TRUE(g_calls.empty());
    m_engine->mAppStarted = true;
    TickAfter(kMs);
    EXPECT_EQ(g_calls, std::vector<String> { "action" });
}

// Traces a delay of 50 ms: after 20 ms 30 remain and nothing is asked. The next 40 ms use it up,
// and the condition is asked but says no. From then on it is asked each frame until it says yes;
// the action follows in that same tick and the entry leaves the list.
TEST_F(FrameTickLua, WaitCallbacksRunOnceTheirDelayAndConditionAreMet)
{
    StrongPtr<APINode> action = Function("Act", &Record);
    StrongPtr<APINode> condition = Function("IsReady", &Ready);
    SystemInfo::WaitCallbacks.push_back(
        Root::WaitCallback(Root::Callback(action, nullptr, nullptr), Root::Callback(condition, nullptr, nullptr)));
    SystemInfo::WaitCallbacks[0].Delay = 0.05;
    // The first tick starts the clock: its frame is empty.
    SystemInfo::Tick();
    TickAfter(20 * kMs);
    EXPECT_TRUE(g_calls.empty()) << "the delay is counted down before the condition is asked";
    TickAfter(40 * kMs);
    EXPECT_EQ(g_calls, std::vector<String> { "condition" });
    g_ready = true;
    TickAfter(20 * kMs);
    EXPECT_EQ(g_calls, (std::vector<String> { "condition", "condition", "action" }));
    EXPECT_TRUE(SystemInfo::WaitCallbacks.empty());
    TickAfter(20 * kMs);
    EXPECT_EQ(g_calls.size(), 3u) << "a wait ends exactly once";
}

TEST_F(FrameTickLua, InterpolationsApplyTheirFractionEachFrameAndEndExactlyAtTheEnd)
{
    StrongPtr<QEN::Abstract> target = Widget::Create();
    auto& widget = static_cast<Widget&>(*target);
    // Uses up the empty first frame, so the interpolation gets a full 0.25 s from its first tick.
    SystemInfo::Tick();
    Interpolate(Variant(0.0), Variant(8.0), 2.0, target);
    // Frames of 0.25 s: fractions 0.125, 0.25, ... and the end value at the eighth.
    for (int frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE(frame);
        TickAfter(250 * kMs);
        // The value equals the frame number: at frame 3, 0.75 s of 2 s is 0.375, and 0.375 * 8 is
        // 3.
        EXPECT_DOUBLE_EQ(widget.Scale, frame) << m_log.Text();
        // The record goes in the same tick that applies the end value, not one later.
        EXPECT_EQ(m_engine->mInterpolations.size(), frame < 8 ? 1u : 0u);
    }
    // A value outside the range 0 to 8, so any further write by the interpolation would show.
    widget.Scale = -1.0;
    TickAfter(250 * kMs);
    EXPECT_EQ(widget.Scale, -1.0) << "the interpolation has ended";
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Each element moves by its own distance: halfway, 0 to 10 gives 5 and 10 to 30 gives 20. A plain
// number follows the same rule, 2 + 0.25 * 2 = 2.5.
TEST(PropertyInterpolation, NumberArraysInterpolateElementByElement)
{
    const Variant start(QEN::Array<double> { 0.0, 10.0 });
    const Variant end(QEN::Array<double> { 10.0, 30.0 });
    const Variant half = QEN::InterpolatedValue(start, end, 0.5);
    ASSERT_TRUE(half.Get_IsArray());
    EXPECT_DOUBLE_EQ(half.ElementAt(0).ToDouble(), 5.0);
    EXPECT_DOUBLE_EQ(half.ElementAt(1).ToDouble(), 20.0);
    EXPECT_DOUBLE_EQ(QEN::InterpolatedValue(Variant(2.0), Variant(4.0), 0.25).ToDouble(), 2.5);
}

} // namespace LuaTest
