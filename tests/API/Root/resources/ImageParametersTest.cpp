// Image parameters: defaults, construction with some arguments, the stored form and equality.
#include "API/Root/resources/ImageParameters.h"
#include "API/Root/resources/Image.h"
#include "Root/RootEnums.gen.h"
#include "tests/API/Root/values/ValueTestSupport.h"

namespace {

using Root::Color;
using Root::ImageParameters;
using Root::Rect;
using Root::Vector2;

// This is the exact text of a record whose members are all at their defaults. The tests use it
// both as expected output and as input, so a change in the writer's header or layout shows up
// here.
const String EmptyDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n";

TEST(ImageParameters, DefaultsAreWrittenAsNothing)
{
    const ImageParameters defaults = ImageParameters::_New();
    EXPECT_EQ(defaults.Crop, Rect(0, 0, 1, 1));
    EXPECT_EQ(defaults.TintColor, Color(255, 255, 255, 255));
    EXPECT_EQ(defaults.Scale, Vector2(1, 1));
    EXPECT_EQ(defaults.BlendingImageMode, 0);
    EXPECT_EQ(WrittenXML(defaults), EmptyDocument);
}

TEST(ImageParameters, MissingArgumentsTakeTheirDefaults)
{
    const int32_t overlay = int32_t(Root::Enum_BlendingMode::E_Overlay);
    // The arguments are the image, the mode and the crop; scale and tint are left off and must
    // come out as (1, 1) and opaque white. A null image is accepted.
    ImageParameters some = ImageParameters::_New2(nullptr, overlay, Rect(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(some.BlendingImageMode, overlay);
    EXPECT_EQ(some.Crop, Rect(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(some.Scale, Vector2(1, 1));
    EXPECT_EQ(some.TintColor, Color(255, 255, 255, 255));
    EXPECT_TRUE(ImageParameters::_New2() == ImageParameters::_New());
}

TEST(ImageParameters, StoredFormRoundTripsWithTheModeByName)
{
    ImageParameters parameters = ImageParameters::_New2(nullptr, int32_t(Root::Enum_BlendingMode::E_MaskAbsolute),
        Rect(0.1f, 0.2f, 0.3f, 0.4f), Vector2(2, -1), Color(10, 20, 30, 40));
    const String xml = WrittenXML(parameters);
    EXPECT_NE(xml.find("BlendingImageMode=\"MaskAbsolute\""), String::npos) << xml;
    ImageParameters start;
    // The record read into already has a mode, so the stored name has to replace an existing value
    // rather than fill an untouched one.
    start.BlendingImageMode = 3;
    EXPECT_EQ(ReadXML(xml, start), parameters);
    EXPECT_EQ(ReadBinary<ImageParameters>(WrittenBinary(parameters)), parameters);
    // Absent members read back as the defaults, whatever the record held.
    EXPECT_EQ(ReadXML(EmptyDocument, parameters), ImageParameters());
}

TEST(ImageParameters, TheCachedFormatTakesPartInEqualityButIsNeverStored)
{
    QEN::StrongPtr<QEN::Abstract> format = QEN::NewPtr<QEN::Abstract>();
    ImageParameters cached;
    // Two records with the same stored form can therefore be unequal: filling the cache alone
    // makes a record differ from a default one, though the XML and binary output stay identical.
    cached.CachedBlendingResourceFormat = format;
    EXPECT_TRUE(cached != ImageParameters());
    EXPECT_EQ(WrittenXML(cached), EmptyDocument);
    EXPECT_EQ(WrittenBinary(cached), WrittenBinary(ImageParameters()));
}

TEST(ImageParameters, BlendingImagesCompareByObject)
{
    // The two images are created alike, so only their identity tells them apart. The records do
    // not keep them alive: once the local pointers are reset, a and b, which referred to different
    // images, both refer to nothing.
    QEN::StrongPtr<Root::Image> first = Root::Image::Func__New();
    QEN::StrongPtr<Root::Image> second = Root::Image::Func__New();
    ImageParameters a = ImageParameters::_New2(first);
    ImageParameters b = ImageParameters::_New2(first);
    EXPECT_TRUE(a == b);
    b.BlendingImage = second;
    EXPECT_TRUE(a != b);
    // Once both images are gone, both references are empty alike.
    first.reset();
    second.reset();
    EXPECT_TRUE(a == b);
}

} // namespace
