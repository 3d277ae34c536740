// The composite values of streams: objects with their type, resources by ID, URIs and arrays of them.
#include "Base/Stream.h"

#include "Base/StreamHooks.h"
#include "Base/StreamMemory.h"
#include "SerialTestObjects.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

using QEN::Array;
using QEN::LogCapture;
using QEN::LogLevel;
using QEN::NewPtr;
using QEN::StreamMemory;
using QEN::StrongPtr;
using QENTest::Circle;
using QENTest::Sample;
using QENTest::TestTree;
using StreamTest::Logged;

TEST(StreamObjects, AnObjectIsItsTypeUriFollowedByItsMembers)
{
    TestTree tree;
    StrongPtr<Sample> sample = QENTest::MakeFullSample(tree);
    StreamMemory stream;
    stream.Func_WriteObject(sample);
    stream.Set_Seek(0);
    // The type comes first as an ordinary length-prefixed string, so a reader knows which class to
    // create before it reaches the members.
    EXPECT_EQ(stream.Func_ReadString(), "Test.Sample");

    stream.Set_Seek(0);
    LogCapture capture;
    StrongPtr<QEN::Abstract> read = stream.Func_ReadObject();
    ASSERT_TRUE(read);
    // The type has to be confirmed before the static_cast below, which does no check of its own.
    ASSERT_EQ(read->GetType().lock().Ptr(), tree.sampleType.Ptr());
    QENTest::ExpectSameSample(*sample, *static_cast<Sample*>(read.Ptr()));
    // Reading has to consume the members exactly; bytes left over or missing would shift whatever
    // follows the object in a stream.
    EXPECT_EQ(stream.Get_Seek(), stream.Get_Size());
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_TRUE(stream.Get_Error().empty());
}

TEST(StreamObjects, ANullObjectIsAnEmptyString)
{
    StreamMemory stream;
    stream.Func_WriteObject(nullptr);
    // Null is written as an empty type name: a length of zero in four bytes, with no members
    // behind it. Reading takes those four bytes and returns null.
    EXPECT_EQ(stream.Get_Data(), String(4, '\0'));
    stream.Set_Seek(0);
    EXPECT_FALSE(stream.Func_ReadObject());
    EXPECT_EQ(stream.Get_Seek(), 4);
}

TEST(StreamObjects, AnObjectOfAnUnknownTypeReadsAsNull)
{
    TestTree tree;
    for (const char* uri : { "Test.Missing", "void" }) {
        SCOPED_TRACE(uri);
        StreamMemory stream;
        stream.Func_WriteString(uri);
        stream.Set_Seek(0);
        LogCapture capture;
        EXPECT_FALSE(stream.Func_ReadObject());
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Warning, String("Cannot create instance of class: ") + uri));
    }
}

TEST(StreamObjects, ArraysOfObjectsAndPointersKeepOrderAndNulls)
{
    TestTree tree;
    StrongPtr<Circle> circle = NewPtr<Circle>();
    circle->radius = 4.5f;
    StrongPtr<Sample> sample = NewPtr<Sample>();
    sample->number = 17;
    const Array<StrongPtr<QEN::Abstract>> objects { circle, nullptr, sample };

    StreamMemory stream;
    // The same array is written twice in different forms. Objects are stored by value and come
    // back as new ones, so their members are compared. Pointers are stored as indices into this
    // stream's table and come back as the original objects, so the arrays can be compared
    // directly.
    stream.Func_WriteArrayObject(objects);
    stream.Func_WriteArrayPointer(objects);
    stream.Set_Seek(0);
    Array<StrongPtr<QEN::Abstract>> read = stream.Func_ReadArrayObject();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(static_cast<Circle*>(read[0].Ptr())->radius, 4.5f);
    EXPECT_FALSE(read[1]);
    EXPECT_EQ(static_cast<Sample*>(read[2].Ptr())->number, 17);
    EXPECT_EQ(stream.Func_ReadArrayPointer(), objects);
}

TEST(StreamObjects, ACorruptObjectCountEndsAtTheEndOfTheData)
{
    StreamMemory stream;
    // The count promises far more than the single null object that follows. Count and null take 8
    // bytes, and the second element needs a length ending at 12, which gives the "8 of 12"
    // overrun; reading must end there.
    stream.Func_WriteInt(0x4000000);
    stream.Func_WriteObject(nullptr);
    stream.Set_Seek(0);
    LogCapture capture;
    Array<StrongPtr<QEN::Abstract>> read = stream.Func_ReadArrayObject();
    EXPECT_LE(read.size(), 2u);
    EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Stream buffer read overrun 8 of 12"));
}

// ===== Resources and URIs, against a stand-in project holding two resources =====

namespace {

// Holds the resources that the ProjectResources hook returns when this object is the domain of a
// stream.
class Project : public QEN::Abstract {
    QEN_OBJECT(Project)

public:
    Array<StrongPtr<QEN::Abstract>> resources;

protected:
    Project() = default;
};

// Installs hooks for resource identifiers and project contents, and restores the previous ones
// after each test. The project holds two circles, so index 0 has ID 3 and index 1 has ID 8.
class Resource : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::StreamHooks hooks;
        // The stand-in resources are circles whose radius is their ID.
        hooks.ResourceID = [](const StrongPtr<QEN::Abstract>& resource) {
            return static_cast<int32_t>(static_cast<Circle*>(resource.Ptr())->radius);
        };
        hooks.ProjectResources
            = [](const StrongPtr<QEN::Abstract>& project) { return static_cast<Project*>(project.Ptr())->resources; };
        m_previous = QEN::SetStreamHooks(hooks);
        m_project = NewPtr<Project>();
        for (float id : { 3.0f, 8.0f }) {
            StrongPtr<Circle> resource = NewPtr<Circle>();
            resource->radius = id;
            m_project->resources.push_back(resource);
        }
    }
    void TearDown() override { QEN::SetStreamHooks(m_previous); }

    QEN::StreamHooks m_previous;
    StrongPtr<Project> m_project;
};

} // namespace

TEST_F(Resource, AResourceIsItsIdAndBecomesTheLastResource)
{
    StreamMemory stream;
    const StrongPtr<QEN::Abstract>& second = m_project->resources[1];
    // Writing needs no domain, since the identifier comes from the resource itself. Reading does
    // need one, because the number 8 must be looked up among the resources of a project.
    stream.Func_WriteResource(second);
    EXPECT_EQ(stream.Get_Data(), String("\x08\0\0\0", 4));
    EXPECT_EQ(stream.Get_LastResource().Ptr(), second.Ptr());

    StreamMemory reader(stream.Get_Data());
    reader.Set_Domain(m_project);
    EXPECT_EQ(reader.Func_ReadResource().Ptr(), second.Ptr());
    EXPECT_EQ(reader.Get_LastResource().Ptr(), second.Ptr());
}

TEST_F(Resource, AnUnknownIdOrAMissingDomainWarnsAndClearsTheLastResource)
{
    struct Case {
        const char* name;
        int32_t id;
        bool withDomain;
        String message;
    };
    const Case cases[] = {
        { "unknown id", -9, true, "Could not locate received resource identifier: -9" },
        { "no domain", 3, false, "Could not locate resource without stream domain." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamMemory stream;
        stream.Func_WriteInt(c.id);
        stream.Set_Seek(0);
        // A resource is set beforehand so that the test can see it being cleared. Pointers
        // streamed later must not be resolved against a resource that was not the one last read.
        stream.Set_LastResource(m_project->resources[0]);
        if (c.withDomain)
            stream.Set_Domain(m_project);
        LogCapture capture;
        EXPECT_FALSE(stream.Func_ReadResource());
        EXPECT_FALSE(stream.Get_LastResource());
        // The identifier is consumed even when the lookup fails, so the next value is read from
        // the right place.
        EXPECT_EQ(stream.Get_Seek(), 4);
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Warning, c.message));
    }
}

TEST_F(Resource, ResourceArraysUpdateTheLastResourcePerElement)
{
    StreamMemory stream;
    stream.Func_WriteArrayResource(m_project->resources);
    // Each element replaces the one before as last resource, so after the array it is the second.
    EXPECT_EQ(stream.Get_LastResource().Ptr(), m_project->resources[1].Ptr());
    stream.Set_Seek(0);
    stream.Set_Domain(m_project);
    EXPECT_EQ(stream.Func_ReadArrayResource(), m_project->resources);
}

TEST(StreamObjects, UrisAreLookedUpThroughTheTypeNode)
{
    TestTree tree;
    StreamMemory stream;
    stream.Func_WriteURI(tree.circleType);
    EXPECT_EQ(stream.Get_LastResource().Ptr(), tree.circleType.Ptr());
    stream.Func_WriteArrayURI({ tree.squareType, tree.sampleType });

    stream.Set_Seek(0);
    // Writing has already set the last resource. It is cleared so that the check after reading
    // shows what the read itself did.
    stream.Set_LastResource(nullptr);
    // The node passed in is where the lookup goes through, not the expected result: the abstract
    // type leads to the circle type named in the data.
    EXPECT_EQ(stream.Func_ReadURI(tree.abstractType).Ptr(), tree.circleType.Ptr());
    EXPECT_EQ(stream.Get_LastResource().Ptr(), tree.circleType.Ptr());
    const Array<StrongPtr<QEN::Abstract>> expected { tree.squareType, tree.sampleType };
    EXPECT_EQ(stream.Func_ReadArrayURI(tree.abstractType), expected);

    StrongPtr<QENTest::TestNode> unresolved = tree.Find("Test.Nowhere");
    // A null node and one found under a name without a type are both refused with the same error.
    for (const StrongPtr<QENTest::TestNode>& type : { StrongPtr<QENTest::TestNode>(), unresolved }) {
        stream.Set_Seek(0);
        LogCapture capture;
        EXPECT_FALSE(stream.Func_ReadURI(type));
        EXPECT_TRUE(Logged(capture, QEN::LogLevel::E_Error, "Invalid type to read URI."));
        // The last resource is still the sample type, the final element of the array read above. A
        // refused type leaves it alone, unlike a failed resource lookup, which clears it.
        EXPECT_EQ(stream.Get_LastResource().Ptr(), tree.sampleType.Ptr());
    }
}
