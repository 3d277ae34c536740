// Root.Delay on the frame tick: a delay in a loop pauses the script on every pass and the tick resumes it
// once the time has passed.
#include "ResumableTestSupport.h"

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

    void Frame()
    {
        m_clock.now += kFrame;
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
    EXPECT_EQ(context.mLine, 4);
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
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks.back().Info, "  delay(s)");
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

} // namespace
