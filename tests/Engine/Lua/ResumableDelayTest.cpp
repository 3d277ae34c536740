// Root.Delay on the frame tick: a delay in a loop pauses the script on every pass and the tick resumes it
// once the time has passed.
#include "Engine/ResumableTestSupport.h"

#include "API/Root/system/RunFunctions.h"
#include "API/Root/values/Time.h"
#include "Engine/FrameTick.h"

namespace {

using ResumableTest::kFrame;
using ResumableTest::ManualClock;

class ResumableDelay : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        ResumableTest::InstallHelpers(State());
        m_previousClock = ResumableTest::StartDelayTicks(State(), m_clock);
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        QEN::SetTickClock(m_previousClock);
        QEN::GetFrameTickState() = QEN::FrameTickState();
        LuaFixture::TearDown();
    }

    void Frame(int64_t length = kFrame)
    {
        m_clock.now += length;
        QEN::RunFrameTick();
    }

    ManualClock m_clock;
    QEN::TickClock* m_previousClock = nullptr;
};

TEST_F(ResumableDelay, ADelayInALoopPausesOnEveryPassUntilItsTimeHasPassed)
{
    QEN::ScriptContext& context
        = Run("local n = 0\nwhile n < 3 do\n  n = n + 1\n  report(n)\n  delay(0.1)\nend\nreport('done')");
    ASSERT_FALSE(context.mFailed) << m_log.Text();
    EXPECT_TRUE(context.mPause);
    EXPECT_EQ(context.Line(), 4);
    // Two frames of 50 ms cover each delay of 0.1 s; the wait registered on a frame acts on the next.
    const std::vector<std::vector<String>> expected = {
        { "1" },
        { "1", "2" },
        { "1", "2" },
        { "1", "2", "3" },
        { "1", "2", "3" },
        { "1", "2", "3", "done" },
    };
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        Frame();
        EXPECT_EQ(ResumableTest::Reports(), expected[frame]) << m_log.Text();
    }
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_FALSE(m_log.Contains(Root::Enum_LogLevel::E_Error, "Lua stack error.")) << m_log.Text();
}

// A delay inside a function and a coroutine keeps its own countdown: each waits its whole time, and the wait registered
// for the pause names the line of the delay.
TEST_F(ResumableDelay, ADelayInsideAFunctionOrACoroutineWaitsItsWholeTime)
{
    QEN::ScriptContext& context
        = Run("local function wait(s)\n  delay(s)\nend\nwait(0.1)\nreport('after function')\n"
              "local co = coroutine.wrap(function()\n  delay(0.1)\n  report('in coroutine')\nend)\n"
              "co()\nreport('done')");
    ASSERT_TRUE(context.mPause) << m_log.Text();
    ASSERT_EQ(m_engine->mPausedContexts.size(), 1u);
    const QEN::ScriptContext* paused = *m_engine->mPausedContexts.begin();
    EXPECT_EQ(paused->mChunk->Lines()[size_t(paused->Line())], "  delay(s)");
    const std::vector<std::vector<String>> expected = {
        {},
        { "after function" },
        { "after function" },
        { "after function", "in coroutine", "done" },
    };
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        Frame();
        EXPECT_EQ(ResumableTest::Reports(), expected[frame]) << m_log.Text();
    }
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
}

// A delay goes on in the first frame at which the frame times since its call add up to its length; each delay waits
// its whole length, and one of no length (or below zero) waits for the next frame.
TEST_F(ResumableDelay, ADelayGoesOnOnceTheFrameTimesAddUpToItsLength)
{
    constexpr int64_t kQuarter = 250 * 1000 * 1000;
    struct Case {
        const char* name;
        const char* seconds;
        int64_t frame;
        // The frame after the pause at which each of the two delays has gone on.
        std::vector<int> ends;
    };
    const Case cases[] = {
        { "one second of quarter frames", "1.0", kQuarter, { 4, 8 } },
        { "zero waits one frame", "0", kQuarter, { 1, 2 } },
        { "a frame longer than the wait", "0.1", kQuarter, { 1, 2 } },
        { "below zero waits like zero", "-1", kQuarter, { 1, 2 } },
        { "each delay waits in full", "0.5", kQuarter, { 2, 4 } },
        { "a frame short of the end", "0.3", kQuarter, { 2, 4 } },
        { "frames of 50 ms", "0.12", kFrame, { 3, 6 } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ResumableTest::Reports().clear();
        const String s = item.seconds;
        QEN::ScriptContext& context = Run("delay(" + s + ")\nreport('first')\ndelay(" + s + ")\nreport('second')");
        ASSERT_TRUE(context.mPause) << m_log.Text();
        std::vector<int> ends;
        for (int frame = 1; frame <= 12 && ends.size() < 2; ++frame) {
            Frame(item.frame);
            while (ends.size() < ResumableTest::Reports().size())
                ends.push_back(frame);
        }
        EXPECT_EQ(ends, item.ends);
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
    }
}

// A paused run names the line of the script it waits at, however the delay was reached (a function of the script, a
// protected call, a coroutine), and a run that pauses again at another line names that one.
TEST_F(ResumableDelay, APausedRunNamesTheLineItWaitsAtEachTime)
{
    struct Case {
        const char* name;
        const char* code;
        // The line's text at the first pause and at the second.
        std::vector<String> lines;
    };
    const Case cases[] = {
        { "the chunk itself", "delay(0.1)\ndelay(0.1) -- second", { "delay(0.1)", "delay(0.1) -- second" } },
        { "a function of the script", "local function wait()\n  delay(0.1)\nend\nwait()\ndelay(0.1)",
            { "  delay(0.1)", "delay(0.1)" } },
        { "a protected call", "pcall(delay, 0.1)\nlocal ok = xpcall(delay, print, 0.1)",
            { "pcall(delay, 0.1)", "local ok = xpcall(delay, print, 0.1)" } },
        { "a coroutine", "local co = coroutine.wrap(function()\n  delay(0.1)\n  delay(0.1) -- again\nend)\nco()",
            { "  delay(0.1)", "  delay(0.1) -- again" } },
        { "a loop's two delays",
            "for i = 1, 2 do\n  if i == 1 then\n    delay(0.1)\n  else\n    delay(0.2)\n  end\nend",
            { "    delay(0.1)", "    delay(0.2)" } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::ScriptContext& context = Run(item.code);
        ASSERT_FALSE(context.mFailed) << m_log.Text();
        std::vector<String> lines;
        for (int frame = 0; frame < 12 && m_engine->mPausedContexts.size() == 1; ++frame) {
            const QEN::ScriptContext* paused = *m_engine->mPausedContexts.begin();
            const String& line = paused->mChunk->Lines()[size_t(paused->Line())];
            if (lines.empty() || lines.back() != line)
                lines.push_back(line);
            Frame();
        }
        EXPECT_EQ(lines, item.lines) << m_log.Text();
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
        for (const QEN::LogRecord& record : m_log.Entries())
            EXPECT_NE(record.level, QEN::LogLevel::E_Error) << record.message;
        m_log.Clear();
    }
}

// What a waiting delay was called with is not kept alive by the wait: a collection while the run waits takes a value
// that only the delay's call held, wherever the delay was reached; the run goes on as before, the delay giving nothing.
TEST_F(ResumableDelay, AWaitingDelayKeepsNothingItWasCalledWith)
{
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        { "the chunk itself", "report(select('#', delay(0.1, remember({}))))" },
        { "a function of the script",
            "local function wait(make)\n  local given = select('#', delay(0.1, make()))\n  return given\nend\n"
            "report(wait(function() return remember({}) end))" },
        { "a protected call", "report(select('#', pcall(delay, 0.1, remember({}))))" },
        { "a coroutine",
            "local co = coroutine.wrap(function()\n  return delay(0.1, remember({}))\nend)\n"
            "report(select('#', co()))" },
    };
    const char* const expected[] = { "0", "0", "1", "0" };
    ASSERT_EQ(DoString("rawset(_G, 'seen', setmetatable({}, { __mode = 'v' }))"), "");
    // The value is remembered by a weak table alone.
    const String remember = "local function remember(value) rawget(_G, 'seen')[1] = value return value end\n";
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case& item = cases[index];
        SCOPED_TRACE(item.name);
        ResumableTest::Reports().clear();
        QEN::ScriptContext& context = Run(remember + item.code);
        ASSERT_TRUE(context.mPause) << m_log.Text();
        EXPECT_EQ(DoString("assert(rawget(_G, 'seen')[1] ~= nil, 'not remembered')"), "");
        EXPECT_EQ(DoString("collectgarbage() collectgarbage() assert(rawget(_G, 'seen')[1] == nil, 'kept')"), "");
        for (int frame = 0; frame < 4 && !m_engine->mPausedContexts.empty(); ++frame)
            Frame();
        EXPECT_TRUE(m_engine->mPausedContexts.empty());
        EXPECT_EQ(ResumableTest::Reports(), std::vector<String> { expected[index] }) << m_log.Text();
    }
}

} // namespace
