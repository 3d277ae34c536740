// The engine object base: type, copies, cloning with its depth limit, overwrite and URI defaults.
#include "Base/Abstract.h"

#include "Base/InstanceMeta.h"
#include "Base/LogCapture.h"
#include "Base/ObjectModelHooks.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using QEN::Abstract;
using QEN::InstanceMeta;
using QEN::LogCapture;
using QEN::LogLevel;
using QEN::NewPtr;
using QEN::StrongPtr;
using QEN::WeakPtr;
using QENTest::Probe;

namespace {

// Two distinct addresses to serve as type nodes; no node is ever built in them.
int g_nodeStorage[2];
int g_unregistered = 0;

// The deleter does nothing because the storage is static. The handle may be compared and passed
// on, but its target must not be read as a node.
StrongPtr<QEN::TypeNode> FakeNode(int which)
{
    return StrongPtr<QEN::TypeNode>(reinterpret_cast<QEN::TypeNode*>(&g_nodeStorage[which]), [](void*) {});
}

// Stands in for the variant clone of instance values: strong handles are cloned, the rest copied.
void CloneHandles(Abstract& copy, const Abstract&, const StrongPtr<QEN::TypeNode>&)
{
    // The copy already holds the source's values, so its handles still point at the source's
    // objects until this loop replaces them.
    for (auto& [name, value] : copy.mMeta->mValues) {
        // The pointer form of any_cast gives null for another type instead of throwing, so numbers
        // are passed over. The type must match exactly: a stored StrongPtr of Probe would not be
        // found. Empty handles stay as they are.
        if (auto* handle = std::any_cast<StrongPtr<Abstract>>(&value); handle && *handle)
            value = (*handle)->AbstractClone();
    }
}

// Installs hooks for one scope and puts the former ones back. Declare it before the objects of a
// test: locals go in reverse order, so those objects are then destroyed while the hooks still
// stand.
class HookScope {
public:
    explicit HookScope(QEN::ObjectModelHooks hooks) { m_previous = QEN::SetObjectModelHooks(hooks); }
    ~HookScope() { QEN::SetObjectModelHooks(m_previous); }

private:
    QEN::ObjectModelHooks m_previous;
};

QEN::ObjectModelHooks TestHooks()
{
    QEN::ObjectModelHooks hooks;
    hooks.TypeURI = [](const StrongPtr<QEN::TypeNode>& node) -> String {
        return node.Ptr() == reinterpret_cast<QEN::TypeNode*>(&g_nodeStorage[0]) ? "Abstract" : "Game.Enemy";
    };
    hooks.CloneInstanceState = CloneHandles;
    hooks.UnregisterTicks = [](Abstract&) { ++g_unregistered; };
    return hooks;
}

// Throws if the object has no "next" value or it is of another type; the object must have
// metadata.
StrongPtr<Abstract> NextOf(const StrongPtr<Abstract>& object)
{
    return std::any_cast<StrongPtr<Abstract>>(object->mMeta->mValues.at("next"));
}

} // namespace

TEST(Abstract, GetTypeGivesTheOverrideTypeUnlessTheBaseTypeIsAsked)
{
    HookScope scope(TestHooks());
    StrongPtr<QEN::TypeNode> classNode = FakeNode(0);
    StrongPtr<QEN::TypeNode> scriptClass = FakeNode(1);
    // The type is static and outlives the probe, so the test resets it at its end to keep the fake
    // node from later tests.
    Probe::sType = classNode;
    StrongPtr<Probe> probe = NewPtr<Probe>();
    EXPECT_EQ(probe->GetType(), classNode);

    probe->mMeta = std::make_unique<InstanceMeta>();
    probe->mMeta->SetOverrideType(scriptClass);
    EXPECT_EQ(probe->GetType(), scriptClass);
    EXPECT_EQ(probe->GetType(true), classNode);
    Probe::sType.reset();
}

TEST(Abstract, CopyGetsItsOwnMetadataAndItsOwnSelfPointer)
{
    StrongPtr<Probe> source = NewPtr<Probe>();
    source->mMeta = std::make_unique<InstanceMeta>();
    source->mMeta->mValues["Health"] = 5;
    StrongPtr<Probe> copy = NewPtr<Probe>(*source);
    ASSERT_TRUE(copy->mMeta);
    EXPECT_NE(copy->mMeta.get(), source->mMeta.get());
    EXPECT_EQ(std::any_cast<int>(copy->mMeta->mValues.at("Health")), 5);
    // A self pointer copied along with the other members would lock to source here.
    EXPECT_EQ(copy->GetThis().lock(), copy);

    StrongPtr<Probe> plain = NewPtr<Probe>();
    *source = *plain; // assigning an object without metadata leaves none
    EXPECT_FALSE(source->mMeta);
    EXPECT_EQ(source->GetThis().lock(), source);
}

TEST(Abstract, CloneOfAPlainObjectCopiesEventsAndPostInitsOnce)
{
    StrongPtr<Probe> source = NewPtr<Probe>();
    source->value = 9;
    StrongPtr<Probe> clone = QEN::StaticCast<Probe>(source->AbstractClone());
    EXPECT_NE(clone, source);
    EXPECT_EQ(clone->value, 9);
    EXPECT_EQ(clone->copyEvents, 1);
    EXPECT_EQ(clone->postInits, 1);
    // One owner means that cloning left no handle to the new object behind.
    EXPECT_EQ(clone.UseCount(), 1);
    EXPECT_FALSE(clone->mMeta);
}

TEST(Abstract, CloneOfANestedGraphClonesOwnedObjects)
{
    HookScope scope(TestHooks());
    StrongPtr<Probe> child = NewPtr<Probe>();
    StrongPtr<Probe> parent = NewPtr<Probe>();
    parent->mMeta = std::make_unique<InstanceMeta>();
    // The conversion to a handle of Abstract is needed, as CloneHandles and NextOf look for
    // exactly that type.
    parent->mMeta->mValues["next"] = StrongPtr<Abstract>(child);
    parent->mMeta->mValues["count"] = 3;
    LogCapture capture;
    StrongPtr<Abstract> clone = parent->AbstractClone();
    StrongPtr<Abstract> clonedChild = NextOf(clone);
    EXPECT_NE(clonedChild, child);
    EXPECT_EQ(QEN::StaticCast<Probe>(clonedChild)->copyEvents, 1);
    EXPECT_EQ(std::any_cast<int>(clone->mMeta->mValues.at("count")), 3);
    // One nested level is far from the depth limit, so nothing is logged.
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(Abstract, CloneOfACycleStopsAtTheDepthLimit)
{
    HookScope scope(TestHooks());
    StrongPtr<Probe> a = NewPtr<Probe>();
    StrongPtr<Probe> b = NewPtr<Probe>();
    a->mMeta = std::make_unique<InstanceMeta>();
    b->mMeta = std::make_unique<InstanceMeta>();
    a->mMeta->mValues["next"] = StrongPtr<Abstract>(b);
    // The two objects now own each other, so following the handles from either would not end by
    // itself.
    b->mMeta->mValues["next"] = StrongPtr<Abstract>(a);

    LogCapture capture;
    StrongPtr<Abstract> clone = a->AbstractClone();
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Warning, "Recursive pointer detected during cloning: void"));

    // Ten levels are deep clones; the eleventh keeps its copy constructor's link to an original.
    int depth = 1;
    // Follows the clones until a handle leads back to an original. Odd levels are copies of a and
    // even ones of b, so the eleventh is a copy of a that still holds b.
    StrongPtr<Abstract> level = clone;
    while (true) {
        StrongPtr<Abstract> next = NextOf(level);
        if (next == a || next == b)
            break;
        level = next;
        ++depth;
    }
    EXPECT_EQ(depth, 11);

    // Break the cycles so that every object is released.
    for (StrongPtr<Abstract> object = clone; object && object != a && object != b;) {
        // The next handle is taken before the values are cleared, since clearing may drop the last
        // other owner of that object.
        StrongPtr<Abstract> next = NextOf(object);
        object->mMeta->mValues.clear();
        object = next;
    }
    // Emptying one side is enough: b loses the handle that a held, and b's own handle to a goes
    // when b does.
    a->mMeta->mValues.clear();
}

TEST(Abstract, OverwriteAndGetURIDefaultsReportAtError)
{
    HookScope scope(TestHooks());
    StrongPtr<QEN::TypeNode> abstractType = FakeNode(0);
    // With a type set, the TypeURI hook can supply the name "Abstract" that the GetURI message is
    // expected to carry.
    Abstract::sType = abstractType;
    StrongPtr<Abstract> object = NewPtr<Abstract>();
    LogCapture capture;
    object->Overwrite(NewPtr<Abstract>());
    EXPECT_EQ(object->GetURI(), "");
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Overwrite() not implemented for this type."));
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "GetURI() not implemented for: Abstract"));
    EXPECT_EQ(capture.Count(), 2u);
    Abstract::sType.reset();
}

TEST(Abstract, DestroyingAScriptInstanceRemovesItsTicks)
{
    HookScope scope(TestHooks());
    StrongPtr<QEN::TypeNode> scriptClass = FakeNode(1);
    // The counter is shared by the tests that install these hooks, and objects destroyed in
    // another test may have raised it.
    g_unregistered = 0;
    {
        StrongPtr<Probe> plain = NewPtr<Probe>();
        StrongPtr<Probe> withMeta = NewPtr<Probe>();
        withMeta->mMeta = std::make_unique<InstanceMeta>();
    }
    // Neither a bare object nor one whose metadata has no override type calls the hook.
    EXPECT_EQ(g_unregistered, 0);
    {
        StrongPtr<Probe> instance = NewPtr<Probe>();
        instance->mMeta = std::make_unique<InstanceMeta>();
        // The override type is what sets this object apart from withMeta above.
        instance->mMeta->SetOverrideType(scriptClass);
    }
    EXPECT_EQ(g_unregistered, 1);
}

TEST(Abstract, ObjectWithoutMetadataMatchesAnyOther)
{
    StrongPtr<Probe> plain = NewPtr<Probe>();
    StrongPtr<Probe> other = NewPtr<Probe>();
    other->mMeta = std::make_unique<InstanceMeta>();
    other->mMeta->mValues["x"] = 1;
    // Asked from the side without metadata; the opposite direction is not covered here.
    EXPECT_TRUE(plain->MatchEntries(*other));
}
