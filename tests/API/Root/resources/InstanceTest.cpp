// Root::Instance: defaults, stored form, cloning, overwrite and equality.
#include "API/Root/resources/Instance.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ObjectResourceFixture.h"

using namespace QENTest;
using Root::Instance;

namespace {

// Make builds an instance with just a name and tags, leaving IDs, owner and metadata at their
// defaults. The tests then set single fields and follow them through Serialize, AbstractClone,
// Overwrite and the comparison operators.
class InstanceFixture : public ObjectResourceFixture {
protected:
    static StrongPtr<Instance> Make(const String& name, QEN::Array<String> tags = {})
    {
        StrongPtr<Instance> instance = Instance::Func__New();
        instance->Name = name;
        instance->Tags = std::move(tags);
        return instance;
    }
};

} // namespace

TEST_F(InstanceFixture, NewInstanceIsUnregisteredAndOwnedByNothing)
{
    // The object is made through the class node's creation function rather than
    // Instance::Func__New, and the cast checks that it really is an Instance. The strong pointer
    // must stay in scope while the raw one is used.
    StrongPtr<QEN::Abstract> made = instanceClass->Func_New();
    auto* instance = dynamic_cast<Instance*>(made.Ptr());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->ID, -1);
    EXPECT_EQ(instance->RemoteID, -1);
    EXPECT_TRUE(instance->Name.empty());
    EXPECT_TRUE(instance->Tags.empty());
    EXPECT_FALSE(instance->Metadata);
    EXPECT_FALSE(instance->OwnerInstance.lock());
    EXPECT_FALSE(instance->Get_OwnerResource());
    EXPECT_EQ(Root::NodeOf(instance->GetType()), instanceClass);
}

TEST_F(InstanceFixture, StoredFormHoldsNameAndTagsOnly)
{
    StrongPtr<Instance> instance = Make("Player", { "hero", "blue" });
    // Both IDs are moved off -1 so that their absence from the text means something. Searching for
    // "ID" also catches "RemoteID", and the name and tags do not contain it. The copy keeps the -1
    // of a new instance.
    instance->ID = 5;
    instance->RemoteID = 9;
    QEN::SerialXMLWrite writer;
    instance->Serialize(&writer);
    String text;
    writer.Print(text);
    EXPECT_EQ(text.find("ID"), String::npos) << text;
    StrongPtr<Instance> copy = Instance::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    copy->Serialize(&reader);
    EXPECT_EQ(copy->Name, "Player");
    EXPECT_EQ(copy->Tags, (QEN::Array<String> { "hero", "blue" }));
    EXPECT_EQ(copy->ID, -1);
    EXPECT_EQ(copy->RemoteID, -1);
}

TEST_F(InstanceFixture, EqualityComparesEveryFieldInOrder)
{
    // The owner is held in a local because OwnerInstance is a weak reference; without a strong
    // pointer it would be empty by the time of the comparison.
    StrongPtr<Instance> owner = Make("Root");
    struct Case {
        const char* what;
        std::function<void(Instance&)> change;
    };
    const Case cases[] = {
        { "name", [](Instance& i) { i.Name = "Other"; } },
        { "id", [](Instance& i) { i.ID = 3; } },
        { "remote id", [](Instance& i) { i.RemoteID = 3; } },
        { "tag order",
            [](Instance& i) {
                i.Tags = { "b", "a" };
            } },
        { "owner", [&](Instance& i) { i.OwnerInstance = owner; } },
        { "metadata", [](Instance& i) { i.Metadata = Instance::Func__New(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair is built for each case, and checked to be equal first, so an inequality can
        // come only from the one field that the case changes.
        StrongPtr<Instance> a = Make("A", { "a", "b" });
        StrongPtr<Instance> b = Make("A", { "a", "b" });
        EXPECT_TRUE(*a == *b);
        c.change(*b);
        EXPECT_FALSE(*a == *b);
        EXPECT_TRUE(*a != *b);
    }
}

TEST_F(InstanceFixture, MetadataComparesByItsTypesEquality)
{
    Root::RegisterResourceTypes();
    StrongPtr<Instance> a = Make("A");
    StrongPtr<Instance> b = Make("A");
    // The metadata objects are separate but have equal contents, so the match shows that contents
    // are compared, not pointers.
    a->Metadata = Make("Data", { "x" });
    b->Metadata = Make("Data", { "x" });
    EXPECT_TRUE(*a == *b);
    b->Metadata = Make("Data", { "y" });
    EXPECT_FALSE(*a == *b);
    // Same fields, different types.
    b->Metadata = TreeNode::Make<TreeNode>("Data");
    // The node needs the tag "x" as well; otherwise the tags alone would make the two differ and
    // the type would go untested.
    static_cast<Instance*>(b->Metadata.Ptr())->Tags = { "x" };
    EXPECT_FALSE(*a == *b);
}

TEST_F(InstanceFixture, OverwriteAndCopiesShareTheMetadata)
{
    StrongPtr<Instance> source = Make("Source", { "t" });
    source->Metadata = Make("Data");
    source->ID = 2;
    source->RemoteID = 7;
    StrongPtr<Instance> owner = Make("Root");
    source->OwnerInstance = owner;
    StrongPtr<Instance> target = Make("Target");
    target->Overwrite(source);
    // The metadata is the same object, not a copy, so a change made through the source is also
    // seen through the target and the clone.
    EXPECT_EQ(target->Metadata, source->Metadata);
    EXPECT_TRUE(*target == *source);
    EXPECT_EQ(target->OwnerInstance.lock(), owner);

    StrongPtr<QEN::Abstract> made = source->AbstractClone();
    auto* clone = dynamic_cast<Instance*>(made.Ptr());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source.Ptr());
    // The clone's reference to itself must point to the clone; carrying over the source's would
    // make GetThis return the wrong object.
    EXPECT_EQ(clone->GetThis().lock().Ptr(), clone);
    EXPECT_EQ(clone->Metadata, source->Metadata);
    EXPECT_TRUE(*clone == *source);
}
