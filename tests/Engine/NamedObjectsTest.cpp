#include "Engine/NamedObjects.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using QEN::StrongPtr;

// An object resource whose tree is a list in walk order (the owner first) with a parent for each object.
class TreeResource : public Root::ObjectResource {
    QEN_OBJECT(TreeResource)
public:
    QEN::Array<StrongPtr<Root::Instance>> objects;
    std::map<const Root::Instance*, StrongPtr<Root::Instance>> parents;
    // Where the walk goes after the last object: nowhere, or back to that one, for ever.
    std::optional<size_t> loopTo;

    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override
    {
        if (!current)
            return QEN::StaticCast<Root::Instance>(root);
        size_t next = 0;
        if (current.Ptr() != root.Ptr()) {
            while (next < objects.size() && objects[next].Ptr() != current.Ptr())
                ++next;
            ++next;
        }
        if (next == objects.size() && loopTo)
            next = *loopTo;
        return next < objects.size() ? objects[next] : nullptr;
    }
    InstanceHandle Func_GetInstanceParent(const ObjectHandle&, const InstanceHandle& instance) override
    {
        const auto found = parents.find(instance.Ptr());
        return found != parents.end() ? found->second : nullptr;
    }
    void Add(const StrongPtr<Root::Instance>& object, const StrongPtr<Root::Instance>& parent)
    {
        objects.push_back(object);
        parents[object.Ptr()] = parent;
    }
    void Remove(const StrongPtr<Root::Instance>& object)
    {
        std::erase_if(objects, [&](const auto& listed) { return listed.Ptr() == object.Ptr(); });
        parents.erase(object.Ptr());
    }
};

StrongPtr<Root::Instance> Named(const String& name)
{
    StrongPtr<Root::Instance> instance = Root::Instance::Func__New();
    instance->Name = name;
    return instance;
}

QEN::Abstract* Found(QEN::NamedObjects& named, const String& name)
{
    Root::Variant value;
    return named.Find(name, value) ? value.Get_Pointer().Ptr() : nullptr;
}

struct Scene {
    StrongPtr<TreeResource> resource = QEN::NewPtr<TreeResource>();
    StrongPtr<Root::Instance> owner = Named("Main");
    StrongPtr<Root::Instance> ok = Named("OK");
    StrongPtr<Root::Instance> inner = Named("Inner");
    std::shared_ptr<QEN::NamedObjects> named;
    Scene()
    {
        resource->Name = "Forms";
        resource->Add(ok, owner);
        resource->Add(inner, ok);
        named = QEN::NamedObjects::For(resource, StrongPtr<QEN::Abstract>(owner));
    }
};

// What the index made at the frame's start says is checked against the tree: a change made since is seen at once.
TEST(NamedObjects, ChangesToTheTreeWithinAFrameAreSeenByTheNextLookUp)
{
    struct Case {
        const char* what;
        void (*change)(Scene&);
        const char* name;
        bool found;
    };
    const Case cases[] = {
        { "unchanged", [](Scene&) {}, "Inner", true },
        { "renamed: the old name", [](Scene& s) { s.inner->Name = "Renamed"; }, "Inner", false },
        { "renamed: the new name", [](Scene& s) { s.inner->Name = "Renamed"; }, "Renamed", true },
        { "removed", [](Scene& s) { s.resource->Remove(s.inner); }, "Inner", false },
        { "added", [](Scene& s) { s.resource->Add(Named("Late"), s.owner); }, "Late", true },
        { "empty name", [](Scene&) {}, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_NE(Found(*scene.named, "Inner"), nullptr);
        c.change(scene);
        EXPECT_EQ(Found(*scene.named, c.name) != nullptr, c.found);
    }
}

// A look-up that does not walk for a missing name answers from the index: an object added since is found only by a
// look-up that walks or by the next frame's index, while an entry gone stale still has the tree walked at once.
TEST(NamedObjects, ALookUpWithoutTheWalkForAMissingNameAnswersFromTheIndex)
{
    struct Case {
        const char* what;
        void (*change)(Scene&);
        const char* name;
        bool withoutWalk;
        bool afterWalk;
    };
    const Case cases[] = {
        { "unchanged", [](Scene&) {}, "Inner", true, true },
        { "missing", [](Scene&) {}, "Nowhere", false, false },
        { "added", [](Scene& s) { s.resource->Add(Named("Late"), s.owner); }, "Late", false, true },
        { "removed", [](Scene& s) { s.resource->Remove(s.inner); }, "Inner", false, false },
        { "renamed: the old name", [](Scene& s) { s.inner->Name = "Renamed"; }, "Inner", false, false },
        { "renamed: the new name", [](Scene& s) { s.inner->Name = "Renamed"; }, "Renamed", false, true },
        { "replaced by one of the same name",
            [](Scene& s) {
                s.resource->Remove(s.inner);
                s.resource->Add(Named("Inner"), s.ok);
            },
            "Inner", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_NE(Found(*scene.named, "Inner"), nullptr);
        c.change(scene);
        Root::Variant value;
        EXPECT_EQ(scene.named->Find(c.name, value, false), c.withoutWalk);
        if (c.withoutWalk)
            EXPECT_EQ(value.Get_Pointer().Ptr(), scene.resource->objects.back().Ptr());
        EXPECT_EQ(Found(*scene.named, c.name) != nullptr, c.afterWalk);
        // The next frame's index holds what the tree holds then.
        Scene next;
        c.change(next);
        QEN::NamedObjects::NewFrame();
        EXPECT_EQ(next.named->Find(c.name, value, false), c.afterWalk);
    }
}

// The owner is held weakly as the root; a later object of a name wins; with the owner gone the index stays.
TEST(NamedObjects, TheIndexHoldsTheRootWeaklyTheLastOfANameAndOutlivesItsOwner)
{
    Scene scene;
    StrongPtr<Root::Instance> second = Named("OK");
    scene.resource->Add(second, scene.owner);
    QEN::NamedObjects::NewFrame();
    EXPECT_EQ(Found(*scene.named, "OK"), second.Ptr());
    Root::Variant root;
    ASSERT_TRUE(scene.named->Find("Main", root));
    EXPECT_EQ(root.Get_Flags(), uint32_t(Root::Enum_APINodeFlags::E_weak));
    // Named like the resource's own variable, the root is left out.
    scene.owner->Name = "Forms";
    QEN::NamedObjects::NewFrame();
    EXPECT_EQ(Found(*scene.named, "Forms"), nullptr);
    // The index is shared by every run under the owner.
    EXPECT_EQ(QEN::NamedObjects::For(scene.resource, StrongPtr<QEN::Abstract>(scene.owner)), scene.named);
    scene.owner.reset();
    QEN::NamedObjects::NewFrame();
    EXPECT_EQ(Found(*scene.named, "Inner"), scene.inner.Ptr());
}

// Each frame makes the index again; its names stay in walk order, and its build number changes when they do, so that
// what is worked out from the names alone is worked out again only then.
TEST(NamedObjects, TheBuildChangesWhenTheNamesDo)
{
    struct Case {
        const char* what;
        void (*change)(Scene&);
        QEN::Array<String> names;
        bool changed;
    };
    const Case cases[] = {
        { "unchanged", [](Scene&) {}, { "Main", "OK", "Inner" }, false },
        { "renamed", [](Scene& s) { s.inner->Name = "Renamed"; }, { "Main", "OK", "Renamed" }, true },
        { "removed", [](Scene& s) { s.resource->Remove(s.inner); }, { "Main", "OK" }, true },
        { "added", [](Scene& s) { s.resource->Add(Named("Late"), s.owner); }, { "Main", "OK", "Inner", "Late" }, true },
        { "replaced by one of the same name",
            [](Scene& s) {
                s.resource->Remove(s.inner);
                s.resource->Add(Named("Inner"), s.ok);
            },
            { "Main", "OK", "Inner" }, false },
        { "reordered",
            [](Scene& s) {
                s.resource->Remove(s.ok);
                s.resource->Add(s.ok, s.owner);
            },
            { "Main", "Inner", "OK" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        QEN::NamedObjects::NewFrame();
        const uint64_t before = scene.named->Build();
        c.change(scene);
        QEN::NamedObjects::NewFrame();
        EXPECT_EQ(scene.named->Names(), c.names);
        EXPECT_EQ(scene.named->Build() != before, c.changed);
        EXPECT_EQ(Found(*scene.named, c.names.back()), scene.resource->objects.back().Ptr());
    }
}

// A walk that hands out an object a second time goes round for ever: the index holds what the walk met up to the
// first object met again, as one pass over the objects gives it (the last object of a name wins), and says so once.
TEST(NamedObjects, AWalkThatGoesRoundStopsAtTheFirstObjectMetAgain)
{
    struct Case {
        const char* what;
        size_t count;
        size_t loopTo;
    };
    // Loops of every length around the powers of two, back to the first object and to one further on.
    const Case cases[] = {
        { "one object back to itself", 1, 0 },
        { "two back to the first", 2, 0 },
        { "three back to the second", 3, 1 },
        { "seven back to the first", 7, 0 },
        { "nine back to the fifth", 9, 4 },
        { "33 back to the 31st", 33, 30 },
        { "64 back to the first", 64, 0 },
        { "100 back to the 2nd", 100, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrongPtr<TreeResource> resource = QEN::NewPtr<TreeResource>();
        resource->Name = "Forms";
        StrongPtr<Root::Instance> owner = Named("Main");
        // Three names over the objects, so that which object of a name is the last before the stop shows; every
        // fifth object is unnamed.
        for (size_t i = 0; i < c.count; ++i)
            resource->Add(Named(i % 5 == 4 ? "" : "N" + std::to_string(i % 3)), owner);
        resource->loopTo = c.loopTo;
        std::map<String, const Root::Instance*> expected;
        QEN::Array<String> names { "Main" };
        for (const StrongPtr<Root::Instance>& object : resource->objects) {
            if (object->Name.empty())
                continue;
            if (!expected.count(object->Name))
                names.push_back(object->Name);
            expected[object->Name] = object.Ptr();
        }
        QEN::LogCapture log;
        QEN::NamedObjects::NewFrame();
        std::shared_ptr<QEN::NamedObjects> named = QEN::NamedObjects::For(resource, StrongPtr<QEN::Abstract>(owner));
        EXPECT_EQ(named->Names(), names);
        for (const auto& [name, object] : expected)
            EXPECT_EQ(Found(*named, name), object) << name;
        const String first = resource->objects[c.loopTo]->Name;
        EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error,
            "The walk over the objects of 'Forms' met '" + first + "' a second time: it stops there."))
            << log.Text();
        EXPECT_EQ(log.Count(), 1u) << log.Text();
    }
}

} // namespace
