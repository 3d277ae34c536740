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

namespace {

// An owner of further links, which notes its name in a shared list when its destructor begins.
class Link : public QEN::Abstract {
    QEN_OBJECT(Link)

public:
    ~Link() override
    {
        if (m_order)
            m_order->push_back(m_name);
        s_alive.fetch_sub(1);
    }

    std::vector<StrongPtr<Link>> owned;
    static inline std::atomic<int> s_alive { 0 };

protected:
    explicit Link(std::vector<int>* order = nullptr, int name = 0)
        : m_order(order)
        , m_name(name)
    {
        s_alive.fetch_add(1);
    }

private:
    std::vector<int>* m_order;
    int m_name;
};

// A chain of `length` links, each owning the next; the last one is returned through `tail`.
StrongPtr<Link> MakeChain(int length, std::vector<int>* order, WeakPtr<Link>* tail = nullptr)
{
    StrongPtr<Link> head = NewPtr<Link>(order, 0);
    Link* at = head.Ptr();
    for (int i = 1; i < length; ++i) {
        at->owned.push_back(NewPtr<Link>(order, i));
        at = at->owned.back().Ptr();
    }
    if (tail)
        *tail = at->GetThis();
    return head;
}

} // namespace

QEN_READABLE_TYPE_NAME(Link, "class Link")

// An owner chain of any length is freed by the release of its head: every object dies once, head first, before the
// release returns, and the stack holds only a bounded number of destructors inside each other.
TEST(StrongPtr, ReleasingAnOwnerChainOfAnyLengthFreesEveryObjectOnceHeadFirst)
{
    for (const int length : { 10, 64, 65, 1000, 100000 }) {
        SCOPED_TRACE(length);
        std::vector<int> order;
        WeakPtr<Link> tail;
        StrongPtr<Link> head = MakeChain(length, &order, &tail);
        ASSERT_EQ(Link::s_alive.load(), length);
        ASSERT_TRUE(tail);
        head.reset();
        EXPECT_EQ(Link::s_alive.load(), 0);
        EXPECT_FALSE(tail);
        ASSERT_EQ(order.size(), size_t(length));
        bool inOrder = true;
        for (int i = 0; i < length; ++i)
            inOrder = inOrder && order[size_t(i)] == i;
        EXPECT_TRUE(inOrder);
    }
}

// A tree shallower than the bound dies depth first, each owner before what it owns, as the destructors nest; past the
// bound the objects an owner held die after it, in the order it released them.
TEST(StrongPtr, ReleaseOrderIsDepthFirstWithinTheBoundAndInReleaseOrderPastIt)
{
    std::vector<int> order;
    StrongPtr<Link> a = NewPtr<Link>(&order, 1);
    a->owned = { NewPtr<Link>(&order, 2), NewPtr<Link>(&order, 5) };
    a->owned[0]->owned = { NewPtr<Link>(&order, 3), NewPtr<Link>(&order, 4) };
    a.reset();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3, 4, 5 }));

    // The bottom of a chain as deep as the bound owns two branches of two links each.
    order.clear();
    WeakPtr<Link> bottom;
    StrongPtr<Link> head = MakeChain(QEN::PtrBlock::kNestedDestructions, nullptr, &bottom);
    StrongPtr<Link> deepest = bottom.lock();
    deepest->owned = { NewPtr<Link>(&order, 10), NewPtr<Link>(&order, 20) };
    deepest->owned[0]->owned = { NewPtr<Link>(&order, 11) };
    deepest->owned[1]->owned = { NewPtr<Link>(&order, 21) };
    deepest.reset();
    head.reset();
    EXPECT_EQ(order, (std::vector<int> { 10, 20, 11, 21 }));
    EXPECT_EQ(Link::s_alive.load(), 0);
}

// A wide tree with long chains below the bound, released on another thread: each thread keeps its own queue.
TEST(StrongPtr, DeepTreesReleasedOnSeveralThreadsAllDie)
{
    std::vector<StrongPtr<Link>> tops;
    for (int t = 0; t < 4; ++t) {
        StrongPtr<Link> top = NewPtr<Link>();
        for (int branch = 0; branch < 8; ++branch)
            top->owned.push_back(MakeChain(5000, nullptr));
        tops.push_back(top);
    }
    std::vector<std::thread> threads;
    for (StrongPtr<Link>& top : tops)
        threads.emplace_back([moved = std::move(top)]() mutable { moved.reset(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Link::s_alive.load(), 0);
}
