// Instances of script-defined classes: cloning with parent links, post-init ticks and overrides,
// equality, getters and the node cache reset.
#include "API/Root/script/InstanceModel.h"

#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "ObjectModelFixture.h"

using namespace QENTest;
using QEN::LogCapture;
using Root::Enum_LogLevel;

namespace {

// A container class whose Item member points to an element class with a parent link back.
class CloneFixture : public ObjectModelFixture {
protected:
    // A native element class with a parent link is in NativeSetterTest.cpp, on the bound setters.
    void MakeClasses(uint32_t parentFlags)
    {
        // Builds the pair of classes the clone tests share: a Box with a strong pointer to an
        // Item, and an Item whose Owner is flagged as the link back to its parent. It has to run
        // before Instance, which needs the class nodes.
        element = UserClass("Item", abstractClass);
        container = UserClass("Box", abstractClass);
        Add(container, "Item", Enum_APINodeType::E_property, Bits({ Enum_APINodeFlags::E_pointer }), kUser, element);
        // E_parent is set in each case; the caller's flags decide the strength of the link. E_weak
        // makes it weak, 0 leaves it strong.
        parentLink = Add(element, "Owner", Enum_APINodeType::E_property,
            Bits({ Enum_APINodeFlags::E_parent }) | parentFlags, kUser, abstractClass);
    }

    StrongPtr<APINode> element, container, parentLink;
};

} // namespace

// Cloning copies the child as well and aims the copy's parent link at the new container, while the
// source pair keeps its own links.
TEST_F(CloneFixture, CloneGivesTheClonedChildAWeakLinkToTheClone)
{
    MakeClasses(Bits({ Enum_APINodeFlags::E_weak }));
    StrongPtr<QEN::Abstract> box = Instance(container);
    StrongPtr<QEN::Abstract> item = Instance(element);
    Value(box, "Item") = Variant::VariantFromStrongPtr(item);
    // The box holds the item strongly, so a weak link back avoids a cycle that would keep both
    // alive.
    Value(item, "Owner").Set_Weak(box);

    StrongPtr<QEN::Abstract> clone = box->AbstractClone();
    StrongPtr<QEN::Abstract> clonedItem = Value(clone, "Item").Get_Pointer();
    ASSERT_TRUE(clonedItem);
    EXPECT_NE(clonedItem, item);
    EXPECT_TRUE(HasFlag(Value(clonedItem, "Owner").Get_Flags(), Enum_APINodeFlags::E_weak));
    // A link copied as it stood would still name box here.
    EXPECT_EQ(Value(clonedItem, "Owner").Get_Pointer(), clone);
    EXPECT_EQ(Value(item, "Owner").Get_Pointer(), box);
    EXPECT_EQ(clone->GetType(), container);
}

// Without E_weak the clone's link is a plain strong pointer. The test sets no Owner on the source
// item, so the link found on the cloned child is made by the cloning and not copied.
TEST_F(CloneFixture, StrongParentPropertyGetsAStrongLink)
{
    MakeClasses(0);
    StrongPtr<QEN::Abstract> box = Instance(container);
    Value(box, "Item") = Variant::VariantFromStrongPtr(Instance(element));
    StrongPtr<QEN::Abstract> clone = box->AbstractClone();
    StrongPtr<QEN::Abstract> clonedItem = Value(clone, "Item").Get_Pointer();
    // The whole flag word is compared, so an additional E_weak bit would fail the test.
    EXPECT_EQ(Value(clonedItem, "Owner").Get_Flags(), Bits({ Enum_APINodeFlags::E_pointer }));
    EXPECT_EQ(Value(clonedItem, "Owner").Get_Pointer(), clone);
    Value(clonedItem, "Owner") = Variant(); // break the strong cycle
}

// Watched and Count are declared in neither class, yet both values reach the clone. The weak one
// is taken over as a reference: its target is shared, not cloned.
TEST_F(CloneFixture, WeakValuesStillNameTheSourcesTargets)
{
    MakeClasses(0);
    StrongPtr<QEN::Abstract> box = Instance(container);
    StrongPtr<QEN::Abstract> target = Instance(element);
    Value(box, "Watched").Set_Weak(target);
    Value(box, "Count") = Variant(int32_t(4));
    StrongPtr<QEN::Abstract> clone = box->AbstractClone();
    EXPECT_EQ(Value(clone, "Watched").Get_Pointer(), target);
    EXPECT_EQ(Value(clone, "Count").Get_Int(), 4);
}

// Each strong pointer to a script instance is followed by the clone, so a and b, which name each
// other through Next, would recurse without end. A depth limit ends it with one warning that names
// the class by its URI.
TEST_F(CloneFixture, CycleOfScriptInstancesStopsAtTheDepthLimit)
{
    MakeClasses(0);
    StrongPtr<QEN::Abstract> a = Instance(element);
    StrongPtr<QEN::Abstract> b = Instance(element);
    Value(a, "Next") = Variant::VariantFromStrongPtr(b);
    Value(b, "Next") = Variant::VariantFromStrongPtr(a);
    LogCapture capture;
    StrongPtr<QEN::Abstract> clone = a->AbstractClone();
    EXPECT_EQ(capture.Count(), 1u) << capture.Text();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, "Recursive pointer detected during cloning: Game.Item"));
    // Break the cycles: eleven clones and the two originals.
    for (StrongPtr<QEN::Abstract> object = clone; object && object != a && object != b;) {
        // The next object is held in its own handle before the link is cut, because that link may
        // be the last strong reference to it. The walk ends at null or at one of the originals.
        StrongPtr<QEN::Abstract> next = Value(object, "Next").Get_Pointer();
        Value(object, "Next") = Variant();
        object = next;
    }
    // Cutting one of the two links is enough: b still names a, but a no longer names b.
    Value(a, "Next") = Variant();
}

// A bare native object gets its script type by being bound to a resource. Its clone has to carry
// the same resource, since its type is the resource's class node.
TEST_F(CloneFixture, CloneAttachesToTheObjectResourceOfItsSource)
{
    MakeClasses(0);
    StrongPtr<Root::ObjectResource> resource = QEN::NewPtr<Root::ObjectResource>();
    resource->Set_Type(element);
    StrongPtr<QEN::Abstract> item = QEN::NewPtr<QEN::Abstract>();
    resource->BindObject(item);
    StrongPtr<QEN::Abstract> clone = item->AbstractClone();
    EXPECT_EQ(clone->mMeta->mObjectResource, resource);
    EXPECT_EQ(clone->GetType(), resource->Get_ClassNode());
}

using ObjectResourceDeathTest = CloneFixture;

// An object stays with the first resource it is bound to, and binding it to a second one is a
// fatal assertion that ends the process.
TEST_F(ObjectResourceDeathTest, AnInstanceOfAnotherResourceStopsTheProcess)
{
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on in a fork, so the set-up below runs again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeClasses(0);
    StrongPtr<Root::ObjectResource> first = QEN::NewPtr<Root::ObjectResource>();
    StrongPtr<Root::ObjectResource> second = QEN::NewPtr<Root::ObjectResource>();
    first->Set_Type(element);
    // Both resources share one class node, so only the resource itself differs.
    second->API = first->API = Root::APINode::Func__New();
    StrongPtr<QEN::Abstract> item = QEN::NewPtr<QEN::Abstract>();
    // This first binding succeeds and records first in the metadata; the assertion compares that
    // record with second.
    first->BindObject(item);
    // The message is a regular expression matched against the child's error output, hence the
    // escaped brackets and parentheses.
    EXPECT_EXIT(second->BindObject(item), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Failed assertion: Object->mMeta->mObjectResource == GetThis\\(\\)\n");
}

using CheckPointerDeathTest = ObjectModelFixture;

TEST_F(CheckPointerDeathTest, NullNodeHandleNamesTheNodeType)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StrongPtr<APINode> nodeClass = Add(root, "APINode", Enum_APINodeType::E_class);
    // The message takes the name of the type from this static node, so it must be set before the
    // check fails.
    APINode::sType = nodeClass;
    QEN::WeakPtr<APINode> empty;
    EXPECT_EXIT(CheckPointer(empty), ::testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Unexpected null pointer of type: APINode\n");
    // The child has exited, but this process goes on to other tests, and the static handle would
    // keep the node beyond this one.
    APINode::sType.reset();
}

// Gives the post-init tests a script class on top of a native one, with one tick function per
// instance and one static tick function. The two differ in the E_static flag alone, which is what
// the tick count is about.
class PostInitFixture : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        // The nodes below hang from those of the base fixture, so its set-up comes first.
        ObjectModelFixture::SetUp();
        native = Add(game, "Actor", Enum_APINodeType::E_class, 0, 0, abstractClass);
        enemy = UserClass("Enemy", native);
        Add(enemy, "Think", Enum_APINodeType::E_function, Bits({ Enum_APINodeFlags::E_tick }), kUser);
        Add(enemy, "Shared", Enum_APINodeType::E_function,
            Bits({ Enum_APINodeFlags::E_tick, Enum_APINodeFlags::E_static }), kUser);
    }

    // Counts the entries of the global tick list that belong to one object. Handles are compared
    // by their control blocks, so no entry has to be locked and ticks of other objects do not
    // count.
    size_t TicksOf(const StrongPtr<QEN::Abstract>& object)
    {
        size_t count = 0;
        for (const Root::Callback& tick : Root::SystemInfo::GetTicks())
            count += tick.This.Block() == object->GetThis().Block() ? 1 : 0;
        return count;
    }

    StrongPtr<APINode> native, enemy;
};

TEST_F(PostInitFixture, RunningStateRegistersTicksThatGoWithTheObject)
{
    // PostInit looks at the system state when it is called, so the state is set before it.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    StrongPtr<QEN::Abstract> object = Instance(enemy);
    object->PostInit();
    EXPECT_EQ(TicksOf(object), 1u); // the static tick function is not per instance
    // The list is global, so the test compares it with its size beforehand and not with zero.
    const size_t before = Root::SystemInfo::GetTicks().size();
    // This is the last strong handle. Were the object kept alive by its tick entry, the list would
    // not shrink.
    object.reset();
    EXPECT_EQ(Root::SystemInfo::GetTicks().size(), before - 1);
}

// Read-only overrides of native members go through the bound setters: NativeSetterTest.cpp.
TEST_F(PostInitFixture, EditingStateRegistersNoTicks)
{
    // No state is assigned here, so the test rests on the one the fixture starts with, unlike its
    // neighbours, which set E_Running first.
    StrongPtr<QEN::Abstract> object = Instance(enemy);
    object->PostInit();
    EXPECT_EQ(TicksOf(object), 0u);
}

TEST_F(PostInitFixture, PlainNativeObjectsNeedNothing)
{
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    object->PostInit();
    EXPECT_EQ(TicksOf(object), 0u);
}

// Runs once for each excluded flag. Skip differs (1 and 2) and must be ignored, then Health
// differs (5 and 6) and must be noticed, so a comparison that ignored both would fail.
TEST_F(ObjectModelFixture, MatchEntriesLeavesOutStaticParentAndNonEqualMembers)
{
    StrongPtr<APINode> enemy = UserClass("Enemy", abstractClass);
    const Enum_APINodeFlags excluded[]
        = { Enum_APINodeFlags::E_nonequal, Enum_APINodeFlags::E_static, Enum_APINodeFlags::E_parent };
    for (Enum_APINodeFlags flag : excluded) {
        SCOPED_TRACE(static_cast<uint32_t>(flag));
        // Each pass declares the same two names again. The name cache goes along with the
        // children, or a lookup could still give the node of the pass before.
        enemy->Children.clear();
        enemy->ChildNameCache.Clear();
        Add(enemy, "Health", Enum_APINodeType::E_property, 0, kUser, intType);
        Add(enemy, "Skip", Enum_APINodeType::E_property, static_cast<uint32_t>(flag), kUser, intType);
        StrongPtr<QEN::Abstract> a = Instance(enemy);
        StrongPtr<QEN::Abstract> b = Instance(enemy);
        Value(a, "Health") = Variant(int32_t(5));
        Value(b, "Health") = Variant(int32_t(5));
        Value(a, "Skip") = Variant(int32_t(1));
        Value(b, "Skip") = Variant(int32_t(2));
        EXPECT_TRUE(a->MatchEntries(*b));
        Value(b, "Health") = Variant(int32_t(6));
        EXPECT_FALSE(a->MatchEntries(*b));
    }
}

// The receiver's values are the ones looked up in the other object. With A=1 against A=1, B=2 the
// result is true, as the surplus B is not asked for; once the receiver has B=3, it differs from 2
// and the result is false.
TEST_F(ObjectModelFixture, MatchEntriesIsNotSymmetric)
{
    StrongPtr<APINode> enemy = UserClass("Enemy", abstractClass);
    StrongPtr<QEN::Abstract> few = Instance(enemy);
    StrongPtr<QEN::Abstract> more = Instance(enemy);
    Value(few, "A") = Variant(int32_t(1));
    Value(more, "A") = Variant(int32_t(1));
    Value(more, "B") = Variant(int32_t(2));
    EXPECT_TRUE(few->MatchEntries(*more));
    Value(few, "B") = Variant(int32_t(3));
    Value(more, "C") = Variant(int32_t(4));
    EXPECT_FALSE(few->MatchEntries(*more));
    // An object without values of its own has nothing to compare, so it matches whatever it is
    // given.
    EXPECT_TRUE(QEN::NewPtr<QEN::Abstract>()->MatchEntries(*more));
}

TEST_F(ObjectModelFixture, GetterRunningOnItsOwnMemberReadsTheStoredValue)
{
    StrongPtr<APINode> enemy = UserClass("Enemy", abstractClass);
    StrongPtr<APINode> health = Add(enemy, "Health", Enum_APINodeType::E_property, 0, kUser, intType);
    StrongPtr<QEN::Abstract> object = Instance(enemy);
    Value(object, "Health") = Variant(int32_t(12));
    EXPECT_EQ(Root::GetMemberValue(*object->mMeta, object.Ptr(), health).Get_Int(), 12);

    health->Set_GetterScript(QEN::NewPtr<Root::Script>());
    health->Get_GetterScript()->Code = "return 1";
    // Set by hand to stand for a getter in progress. The script would return 1, so reading 12
    // shows that it was not started again.
    object->mMeta->mScriptGuard[health] = true; // the getter is already running on this instance
    EXPECT_EQ(Root::GetMemberValue(*object->mMeta, object.Ptr(), health).Get_Int(), 12);
    // A read during the getter must leave the mark to the run that owns it.
    EXPECT_EQ(object->mMeta->mScriptGuard.size(), 1u);

    object->mMeta->mScriptGuard.clear();
    // The result is not looked at; this call is about what the getter leaves behind.
    Root::GetMemberValue(*object->mMeta, object.Ptr(), health);
    EXPECT_TRUE(object->mMeta->mScriptGuard.empty()); // the mark goes when the getter ends
    EXPECT_EQ(QEN::gEngine, nullptr); // the engine the getter made is released
}

TEST_F(ObjectModelFixture, ClearChildNameCachesEmptiesTheSubtreeOnly)
{
    StrongPtr<APINode> enemy = UserClass("Enemy", abstractClass);
    StrongPtr<APINode> health = Add(enemy, "Health", Enum_APINodeType::E_property, 0, kUser, intType);
    Add(health, "Part", Enum_APINodeType::E_node);
    // The lookup fills the name caches along the path, which the clearing below needs to have any
    // effect.
    EXPECT_EQ(APINode::Func_FindURI("Game.Enemy.Health.Part")->GetURI(), "Game.Enemy.Health.Part");
    EXPECT_FALSE(root->ChildNameCache.Get_Size() == 0);
    // Clearing starts at the given node and goes down, so the cache of its parent Enemy stays
    // filled.
    Root::ClearChildNameCaches(health);
    EXPECT_TRUE(health->ChildNameCache.Get_Size() == 0);
    EXPECT_FALSE(enemy->ChildNameCache.Get_Size() == 0);
    Root::ClearChildNameCaches(root);
    EXPECT_TRUE(enemy->ChildNameCache.Get_Size() == 0);
    EXPECT_TRUE(root->ChildNameCache.Get_Size() == 0);
}

TEST_F(ObjectModelFixture, HandleTypeTestsAreFalseForEmptyHandles)
{
    StrongPtr<APINode> colour = Add(game, "Colour", Enum_APINodeType::E_enum);
    EXPECT_FALSE(Root::IsEnumIntHandle(nullptr));
    EXPECT_FALSE(Root::IsIntrinsicHandle(nullptr));
    EXPECT_FALSE(Root::IsStringHandle(nullptr));
    EXPECT_TRUE(Root::IsEnumIntHandle(colour));
    EXPECT_FALSE(Root::IsEnumIntHandle(intType));
    EXPECT_TRUE(Root::IsIntrinsicHandle(intType));
    EXPECT_FALSE(Root::IsIntrinsicHandle(colour));
    EXPECT_TRUE(Root::IsStringHandle(stringType));
    // A class derived from the string type counts as a string as well, so the test follows base
    // classes.
    EXPECT_TRUE(Root::IsStringHandle(Add(game, "Name", Enum_APINodeType::E_class, 0, 0, stringType)));
    EXPECT_FALSE(Root::IsStringHandle(intType));
}
