// Strong and weak handles: counts, release order, locking and comparisons.
#include "Base/Abstract.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using QEN::NewPtr;
using QEN::StrongPtr;
using QEN::WeakPtr;
using QENTest::Probe;

TEST(StrongPtr, NewPtrStartsWithUseOneAndWeakTwo)
{
    StrongPtr<Probe> probe = NewPtr<Probe>();
    EXPECT_EQ(probe.UseCount(), 1);
    EXPECT_EQ(probe.WeakCount(), 2); // the owners' share plus the object's own weak self pointer
    EXPECT_EQ(probe->GetThis().lock(), probe);
}

TEST(StrongPtr, CopiesAndMovesChangeTheUseCountOnly)
{
    StrongPtr<Probe> probe = NewPtr<Probe>();
    StrongPtr<Probe> copy = probe;
    EXPECT_EQ(probe.UseCount(), 2);
    StrongPtr<QEN::Abstract> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(probe.UseCount(), 2);
    moved = probe; // same object: still two owners
    EXPECT_EQ(probe.UseCount(), 2);
    moved.reset();
    EXPECT_EQ(probe.UseCount(), 1);
    EXPECT_EQ(probe.WeakCount(), 2);
}

TEST(StrongPtr, LastReleaseDestroysAtOnceAndKeepsTheBlockForWeakObservers)
{
    bool destroyed = false;
    StrongPtr<Probe> probe = NewPtr<Probe>(&destroyed);
    WeakPtr<Probe> weak = probe;
    EXPECT_EQ(weak.WeakCount(), 3);
    probe.reset();
    EXPECT_TRUE(destroyed);
    // The destructor released the self pointer and the owners' share went after it.
    EXPECT_EQ(weak.WeakCount(), 1);
    EXPECT_EQ(weak.UseCount(), 0);
}

TEST(StrongPtr, StaticCastSharesTheObjectAndBlock)
{
    StrongPtr<Probe> probe = NewPtr<Probe>();
    StrongPtr<QEN::Abstract> base = probe;
    StrongPtr<Probe> back = QEN::StaticCast<Probe>(base);
    EXPECT_EQ(back.Ptr(), probe.Ptr());
    EXPECT_EQ(probe.UseCount(), 3);
}

TEST(StrongPtr, AssignmentOverAnotherObjectReleasesIt)
{
    bool firstDestroyed = false;
    StrongPtr<Probe> handle = NewPtr<Probe>(&firstDestroyed);
    StrongPtr<Probe> second = NewPtr<Probe>();
    handle = second;
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(second.UseCount(), 2);
}

TEST(WeakPtr, ExpiredHandleLocksEmptyConvertsEmptyAndEqualsNull)
{
    WeakPtr<Probe> weak;
    {
        StrongPtr<Probe> probe = NewPtr<Probe>();
        weak = probe;
        EXPECT_TRUE(weak);
        EXPECT_EQ(weak, probe);
        EXPECT_EQ(probe, weak);
    }
    EXPECT_FALSE(weak);
    EXPECT_FALSE(weak.lock());
    WeakPtr<QEN::Abstract> converted = weak;
    EXPECT_EQ(converted.WeakCount(), 0); // an empty handle, not a second observer of the dead block
    EXPECT_TRUE(weak == nullptr);
    EXPECT_TRUE(weak == StrongPtr<Probe>());
    EXPECT_TRUE(weak == WeakPtr<Probe>());
}

TEST(WeakPtr, ComparesByObject)
{
    StrongPtr<Probe> a = NewPtr<Probe>();
    StrongPtr<Probe> b = NewPtr<Probe>();
    WeakPtr<Probe> weakA = a;
    WeakPtr<QEN::Abstract> otherWeakA = a;
    EXPECT_TRUE(weakA == otherWeakA);
    EXPECT_TRUE(weakA != b);
    EXPECT_TRUE(b != weakA);
    EXPECT_FALSE(weakA == nullptr);
}

TEST(WeakPtr, LastWeakReleaseFreesTheBlock)
{
    // Under AddressSanitizer a block freed too early or never freed shows up here.
    WeakPtr<Probe> weak;
    {
        StrongPtr<Probe> probe = NewPtr<Probe>();
        weak = probe;
    }
    WeakPtr<Probe> copy = weak;
    EXPECT_EQ(weak.WeakCount(), 2);
    copy.reset();
    weak.reset();
    EXPECT_EQ(weak.WeakCount(), 0);
}

// A lock that races the last release gets either a live object or nothing, never a dead one.
TEST(WeakPtr, LockRacingTheLastReleaseNeverYieldsADeadObject)
{
    constexpr int kRounds = 1000;
    int locked = 0;
    for (int round = 0; round < kRounds; ++round) {
        StrongPtr<Probe> owner = NewPtr<Probe>();
        owner->value = 42;
        WeakPtr<Probe> weak = owner;
        std::atomic<bool> go { false };
        bool sawLiveObject = true;
        bool gotOne = false;
        std::thread locker([&] {
            while (!go.load()) { }
            StrongPtr<Probe> got = weak.lock();
            if (got) {
                gotOne = true;
                sawLiveObject = got->value == 42 && Probe::s_alive.load() > 0;
            }
        });
        go.store(true);
        owner.reset();
        locker.join();
        EXPECT_TRUE(sawLiveObject);
        locked += gotOne ? 1 : 0;
        EXPECT_FALSE(weak.lock());
    }
    EXPECT_EQ(Probe::s_alive.load(), 0);
    RecordProperty("LocksThatWon", locked);
}
