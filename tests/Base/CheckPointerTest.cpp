// The null-pointer guard: a live handle passes, a null one logs the type and stops with exit code 1.
#include "Base/CheckPointer.h"

#include "Base/ObjectModelHooks.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using QEN::CheckPointer;
using QEN::NewPtr;
using QEN::StrongPtr;
using QEN::WeakPtr;
using QENTest::Probe;

namespace {

// A stand-in type node: the hooks below never look inside it.
int g_checkedNodeStorage;

// The deleter does nothing because the storage is a static int that must not be freed; the handle
// still counts owners like a real one.
StrongPtr<QEN::TypeNode> FakeNode()
{
    return StrongPtr<QEN::TypeNode>(reinterpret_cast<QEN::TypeNode*>(&g_checkedNodeStorage), [](void*) {});
}

// Sets up what the guard needs to name Abstract: a TypeURI hook and the type node in sType. This
// changes process-wide state, so it is called only inside death test statements, which run in a
// child process.
void NameAbstractType(const StrongPtr<QEN::TypeNode>& node)
{
    QEN::ObjectModelHooks hooks;
    hooks.TypeURI = [](const StrongPtr<QEN::TypeNode>&) -> String { return "Abstract"; };
    QEN::SetObjectModelHooks(hooks);
    QEN::Abstract::sType = node;
}

} // namespace

TEST(CheckPointer, LiveHandlesPassWithoutChangingCounts)
{
    StrongPtr<Probe> probe = NewPtr<Probe>();
    WeakPtr<Probe> weak = probe;
    EXPECT_EQ(CheckPointer(probe), probe.Ptr());
    EXPECT_EQ(CheckPointer(weak), probe.Ptr());
    // Read after both checks, so a reference kept by either overload would show here.
    EXPECT_EQ(probe.UseCount(), 1);
    EXPECT_EQ(probe.WeakCount(), 3);
}

using CheckPointerDeathTest = ::testing::Test;

TEST_F(CheckPointerDeathTest, NullHandleOfUnregisteredTypeStopsTheProcess)
{
    // The threadsafe style runs the test binary anew for the child instead of going on from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StrongPtr<Probe> empty;
    // The member access itself has to trigger the guard, before anything is written through the
    // null pointer.
    EXPECT_EXIT(empty->value = 1, ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Unexpected null pointer of unknown type\\.");
}

TEST_F(CheckPointerDeathTest, ExpiredWeakHandleCountsAsNull)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The temporary strong handle is the only owner and dies with this statement, so weak has
    // expired by the time it is checked.
    WeakPtr<Probe> weak = NewPtr<Probe>();
    EXPECT_EXIT(CheckPointer(weak), ::testing::ExitedWithCode(1), "Unexpected null pointer of unknown type\\.");
}

TEST_F(CheckPointerDeathTest, NullAbstractHandleNamesTheTypeNode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The local node keeps its owner alive until the dereference, which is why the message can
    // give the type's name.
    EXPECT_EXIT(
        {
            StrongPtr<QEN::TypeNode> node = FakeNode();
            NameAbstractType(node);
            StrongPtr<QEN::Abstract> empty;
            *empty;
        },
        ::testing::ExitedWithCode(1), "Engine \\[Fatal\\] Unexpected null pointer of type: Abstract\n");
}

TEST_F(CheckPointerDeathTest, TypeNodeThatDiedCountsAsUnknown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The hooks are the same as in the test above; only the node's lifetime differs, and the name
    // must then be left out.
    EXPECT_EXIT(
        {
            NameAbstractType(FakeNode()); // the only owner goes at the end of this statement
            StrongPtr<QEN::Abstract> empty;
            CheckPointer(empty);
        },
        ::testing::ExitedWithCode(1), "Unexpected null pointer of unknown type\\.");
}
