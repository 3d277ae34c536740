// What the engine keeps of a paused run between frames: a terminated run is dropped with its copy, and a run that
// someone waits for stays theirs when it pauses again.
#include "Engine/ResumableTestSupport.h"

#include "Engine/Lua/ScriptContext.h"

namespace ResumableTest {

namespace {

using QEN::StrongPtr;

class ResumeChain : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        InstallHelpers(State());
        Root::SystemInfo::WaitCallbacks.clear();
    }
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        LuaFixture::TearDown();
    }
};

} // namespace

TEST_F(ResumeChain, ATerminatedPausedRunIsNotResumedAndItsCopyIsFreed)
{
    QEN::ScriptContext& context = Run("report(1)\nhold()\nreport(2)");
    ASSERT_TRUE(context.mPause);
    QEN::ScriptContext* paused = context.mLatestCopy;
    ASSERT_NE(paused, nullptr);
    ASSERT_EQ(m_engine->mPausedContexts.count(paused), 1u);
    // An object only the paused copy holds shows when the copy goes.
    StrongPtr<QEN::Abstract> held = LuaTest::Widget::Create();
    QEN::WeakPtr<QEN::Abstract> watch = held;
    paused->Local("Held") = Root::Variant::VariantFromStrongPtr(held);
    held.reset();
    context.mLatestCopy = nullptr;
    paused->mTerminated = true;
    ResumeAll();
    EXPECT_EQ(Reports(), std::vector<String> { "1" });
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_FALSE(watch) << "the terminated copy was kept";
}

TEST_F(ResumeChain, AWaitedRunThatPausesAgainStaysItsWaiters)
{
    // Two waits: the resume goes on from the first, then pauses at the second, in the same kept context.
    QEN::ScriptContext& context = Run("hold()\nreport(1)\nhold()\nreport(2)");
    ASSERT_TRUE(context.mPause);
    QEN::ScriptContext* kept = context.mLatestCopy;
    ASSERT_NE(kept, nullptr);
    kept->mWaited = true;
    ResumeAll(1);
    EXPECT_EQ(Reports(), std::vector<String> { "1" });
    // No copy is made again: the waiter's context is the one that waits.
    EXPECT_EQ(kept->mLatestCopy, nullptr);
    ASSERT_EQ(m_engine->mPausedContexts.count(kept), 1u);
    EXPECT_TRUE(kept->mWaited);
    ResumeAll();
    EXPECT_EQ(Reports(), (std::vector<String> { "1", "2" }));
    // Still the waiter's after its end: it frees it.
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_FALSE(kept->mPause);
    std::unique_ptr<QEN::ScriptContext> finished(kept);
}

TEST_F(ResumeChain, AnUnwaitedRunThatPausesAgainIsFreedByTheEngine)
{
    QEN::ScriptContext& context = Run("hold()\nreport(1)\nhold()\nreport(2)");
    ASSERT_TRUE(context.mPause);
    context.mLatestCopy = nullptr;
    EXPECT_EQ(ResumeAll(), 2);
    EXPECT_EQ(Reports(), (std::vector<String> { "1", "2" }));
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

} // namespace ResumableTest
