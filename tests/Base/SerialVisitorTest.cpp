// The visitor: which objects and references it reports, in which order, and what it walks into.
#include "Base/SerialVisitor.h"

#include "Base/LogCapture.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

using namespace QENTest;
using QEN::LogLevel;

namespace {

// One callback call, copied out so that it can be checked after the walk. The strong pointers keep
// owner and target alive for as long as the report exists.
struct Report {
    StrongPtr<Abstract> owner;
    String name;
    int32_t index;
    StrongPtr<Abstract> target;
    bool reference;
};

// Builds a callback that appends each call to the caller's vector and changes neither the target
// nor the flag. The vector is captured by reference, so it must outlive the visitor. A null name
// is stored as an empty string, which is what later comparisons look for.
QEN::SerialVisitor::PointerCallback Recorder(std::vector<Report>& reports)
{
    return [&reports](QEN::SerialVisitor*, const StrongPtr<Abstract>& owner, const char* name, int32_t index,
               StrongPtr<Abstract>& target, bool&, bool reference) {
        reports.push_back({ owner, name ? name : "", index, target, reference });
        return true;
    };
}

} // namespace

TEST(SerialVisitor, ReportsOwnedObjectsBeforeTheirMembers)
{
    TestTree tree;
    StrongPtr<Sample> root = MakeFullSample(tree);
    root->child->child = QEN::NewPtr<Sample>();
    // The weak peer points at an object that children also owns. The count of four below shows
    // that the peer adds no report of its own.
    root->peer = root->children[0];
    std::vector<Report> reports;
    QEN::SerialVisitor visitor(tree.sampleType, Recorder(reports));
    root->Serialize(&visitor);

    // Depth first: child, then child's own child, then children[0] and children[1]. The shapes of
    // the full sample do not appear, because the filter is the Sample type.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].target, root->child);
    EXPECT_EQ(reports[0].owner, root);
    EXPECT_EQ(reports[0].name, "Child");
    EXPECT_EQ(reports[1].target, root->child->child);
    EXPECT_EQ(reports[1].owner, root->child);
    EXPECT_EQ(reports[2].target, root->children[0]);
    EXPECT_EQ(reports[2].index, 0);
    EXPECT_EQ(reports[3].target, root->children[1]);
    EXPECT_EQ(reports[3].index, 1);
    for (const Report& report : reports)
        EXPECT_FALSE(report.reference);
}

TEST(SerialVisitor, ReportsNodeReferencesOnlyForTheNodeTypeItself)
{
    TestTree tree;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    struct Case {
        StrongPtr<QENTest::TestNode> filter;
        size_t references;
    };
    // The named reference and, without a name, the types of the three objects of dynamic type.
    const Case cases[] = { { tree.apiNodeType, 4 }, { tree.abstractType, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter->GetURI());
        std::vector<Report> reports;
        QEN::SerialVisitor visitor(c.filter, Recorder(reports));
        sample->Serialize(&visitor);
        // Reports of owned objects are left aside here, so the zero expected for abstractType
        // speaks of references alone.
        std::vector<std::pair<String, StrongPtr<Abstract>>> references;
        for (const Report& report : reports) {
            if (report.reference)
                references.emplace_back(report.name, report.target);
        }
        ASSERT_EQ(references.size(), c.references);
        // With no references there is nothing to index below.
        if (c.references == 0)
            continue;
        // Four references are three nameless ones for the dynamic objects, with the circle first,
        // and then TypeRef at index 3. The empty name is Recorder's form of a null one.
        EXPECT_EQ(references[0], std::make_pair(String(), StrongPtr<Abstract>(tree.circleType)));
        EXPECT_EQ(references[3], std::make_pair(String("TypeRef"), StrongPtr<Abstract>(tree.squareType)));
    }
}

TEST(SerialVisitor, WalksAnObjectThatTheCallbackPutInPlace)
{
    TestTree tree;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->child = QEN::NewPtr<Sample>();
    StrongPtr<Sample> replacement = QEN::NewPtr<Sample>();
    replacement->child = QEN::NewPtr<Sample>();
    std::vector<StrongPtr<Abstract>> seen;
    QEN::SerialVisitor visitor(tree.sampleType,
        [&](QEN::SerialVisitor*, const StrongPtr<Abstract>&, const char*, int32_t, StrongPtr<Abstract>& target, bool&,
            bool) {
            seen.push_back(target);
            // This matches only on the first call. The assignment goes through to the member
            // itself, so on the next call sample->child is already the replacement and its child
            // does not match.
            if (target == sample->child)
                target = replacement;
            return true;
        });
    sample->Serialize(&visitor);
    EXPECT_EQ(sample->child, replacement);
    // The original child owns nothing, so a second report can only come from walking the
    // replacement.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], replacement->child);
}

TEST(SerialVisitor, ReportsEmbeddedObjectsThroughTheObjectCallback)
{
    TestTree tree;
    StrongPtr<Sample> owner = QEN::NewPtr<Sample>();
    StrongPtr<Sample> embedded = QEN::NewPtr<Sample>();
    embedded->child = QEN::NewPtr<Sample>();
    std::vector<Abstract*> objects;
    // Taking a plain Abstract pointer and no reference flag selects the object callback instead of
    // the pointer callback.
    QEN::SerialVisitor visitor(tree.sampleType,
        [&](QEN::SerialVisitor*, const StrongPtr<Abstract>& from, const char* name, int32_t, Abstract* object) {
            EXPECT_EQ(from, owner);
            EXPECT_STREQ(name, "Part");
            objects.push_back(object);
        });
    // SerializeObject is called directly here, so the owner that the callback receives as from has
    // to be set first.
    visitor.SetThis(owner);
    visitor.SerializeObject("Part", embedded.Ptr());
    // The embedded sample has a child of the filtered type too, yet only the embedded object
    // itself is listed.
    EXPECT_EQ(objects, std::vector<Abstract*> { embedded.Ptr() });
}

TEST(SerialVisitor, StopsDescendingAtTheNestingLimit)
{
    TestTree tree;
    QEN::LogCapture log;
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    // A sample that owns itself makes the walk endless unless the visitor bounds it.
    sample->child = sample;
    size_t reports = 0;
    QEN::SerialVisitor visitor(tree.sampleType,
        [&](QEN::SerialVisitor*, const StrongPtr<Abstract>&, const char*, int32_t, StrongPtr<Abstract>&, bool&, bool) {
            return ++reports, true;
        });
    sample->Serialize(&visitor);
    // The walk at the limit must not cut the live cycle open.
    EXPECT_EQ(sample->child, sample);
    // Breaks the cycle of strong pointers, which would otherwise keep the sample alive after the
    // test.
    sample->child.reset();
    EXPECT_EQ(reports, 25u);
    EXPECT_TRUE(visitor.HasError());
    EXPECT_TRUE(log.Contains(
        QEN::LogLevel::E_Error, "Recursive pointer detected during serialization: 'Test.Sample' to 'Test.Sample'"));
}
