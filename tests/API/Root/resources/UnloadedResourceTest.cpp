// The placeholder of an object resource that is not started, and the projection record of the renderer.
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/values/MatrixProjectionInfo.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "ResourceFixture.h"

#include <cmath>
#include <limits>

using namespace QENTest;
using Root::UnloadedResource;

namespace {

// Takes the object itself and not a pointer, so it serves plain records on the stack as well as
// dereferenced placeholders.
template <class T> String WriteXML(T& object)
{
    QEN::SerialXMLWrite writer;
    object.Serialize(&writer);
    String text;
    writer.Print(text);
    return text;
}

StrongPtr<Root::ObjectResource> NewObjectResource()
{
    return QEN::NewPtr<Root::ObjectResource>();
}

} // namespace

TEST_F(ResourceFixture, UnloadedPlaceholdersCompareByTheirResource)
{
    StrongPtr<Root::ObjectResource> scene = NewObjectResource();
    StrongPtr<Root::ObjectResource> other = NewObjectResource();
    StrongPtr<UnloadedResource> a = UnloadedResource::Func__New();
    StrongPtr<UnloadedResource> b = UnloadedResource::Func__New();
    // Two placeholders that name nothing are equal.
    EXPECT_TRUE(*a == *b);
    a->Resource = scene;
    EXPECT_FALSE(*a == *b);
    b->Resource = scene;
    EXPECT_TRUE(*a == *b);
    // Another object of the same class is still a different resource: what counts is which object
    // is named, not its contents.
    b->Resource = other;
    EXPECT_TRUE(*a != *b);
}

TEST_F(ResourceFixture, UnloadedCloneNamesTheSameResourceWithoutCopyingIt)
{
    StrongPtr<Root::ObjectResource> scene = NewObjectResource();
    StrongPtr<UnloadedResource> placeholder = UnloadedResource::Func__New();
    placeholder->Resource = scene;
    StrongPtr<QEN::Abstract> clone = placeholder->AbstractClone();
    // The raw pointer is kept alive by the clone variable, which must outlast it. The cast also
    // proves that the clone has the placeholder's own class.
    auto* copy = dynamic_cast<UnloadedResource*>(clone.Ptr());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, placeholder.Ptr());
    EXPECT_EQ(copy->Resource.lock(), scene);
    // The scene variable is the only strong owner, so neither the placeholder nor its clone keeps
    // the resource alive.
    EXPECT_EQ(scene.UseCount(), 1);
}

TEST_F(ResourceFixture, UnloadedPlaceholderOfAGoneResourceIsEmpty)
{
    StrongPtr<UnloadedResource> placeholder = UnloadedResource::Func__New();
    // The only strong pointer is a temporary that ends with this statement, so the resource is
    // gone by the next line.
    placeholder->Resource = NewObjectResource();
    EXPECT_FALSE(placeholder->Resource.lock());
    // A reference to a gone resource compares equal to one that was never set, and like it is not
    // written.
    EXPECT_TRUE(*placeholder == *UnloadedResource::Func__New());
    EXPECT_EQ(WriteXML(*placeholder).find("Resource"), String::npos) << WriteXML(*placeholder);
}

TEST_F(ResourceFixture, ProjectionRecordWritesOnlyWhatDiffersFromItsDefaults)
{
    Root::MatrixProjectionInfo info;
    const String empty = WriteXML(info);
    for (const char* member : { "Matrix", "Viewport", "ViewportMinZ", "ViewportMaxZ" })
        EXPECT_EQ(empty.find(member), String::npos) << empty;
    info.ViewportMaxZ = 1.0f;
    const String one = WriteXML(info);
    EXPECT_NE(one.find("ViewportMaxZ"), String::npos) << one;
    // The equals sign is needed in "Viewport=": plain "Viewport" would also match inside
    // ViewportMaxZ, which is rightly present.
    for (const char* member : { "Matrix", "Viewport=", "ViewportMinZ" })
        EXPECT_EQ(one.find(member), String::npos) << one;
    // Changes one element inside each nested value, so the round trip covers these as well as the
    // plain float.
    info.Matrix.M42 = 3.0f;
    info.Viewport.Width = 640.0f;
    Root::MatrixProjectionInfo read;
    QEN::SerialXMLRead reader;
    reader.Parse(WriteXML(info));
    read.Serialize(&reader);
    EXPECT_TRUE(read == info) << WriteXML(info);
}

TEST_F(ResourceFixture, ProjectionRecordsDifferInAnyElement)
{
    Root::MatrixProjectionInfo a;
    Root::MatrixProjectionInfo b;
    EXPECT_TRUE(a == b);
    b.Matrix.M34 = 0.5f;
    EXPECT_TRUE(a != b);
    // Makes the records equal again, so the next difference stands alone.
    b = a;
    b.ViewportMinZ = std::numeric_limits<float>::quiet_NaN();
    // Both records now hold the same NaN. Elements are compared as floats, and NaN is unequal to
    // itself, so even these records differ; a comparison of raw bytes would call them equal.
    a.ViewportMinZ = b.ViewportMinZ;
    EXPECT_FALSE(a == b);
    EXPECT_EQ(Root::MatrixProjectionInfo::GetType(true).lock(), Node("Root.MatrixProjectionInfo"));
}
