// The typed resources: defaults and stored forms, remembered formats refreshed through conversion, placeholders
// looked up again, the audio length, models sharing their images, and equality.
#include "API/Root/project/Project.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/Raw.h"
#include "tests/API/Root/stylesheet/StylesheetFixture.h"
#include "tests/API/Root/values/ValueTestSupport.h"

namespace {

using namespace QENTest;
using Root::Enum_ResourceFormatStatus;

// Serializes through the base pointer and returns the printed text. The tests below either search
// that text for a member's name or parse it into a second object.
template <class T> String StoredXML(const StrongPtr<T>& resource)
{
    QEN::SerialXMLWrite writer;
    resource->Serialize(&writer);
    String xml;
    writer.Print(xml);
    return xml;
}

// Adds an image format class to the node tree and ties it to Fake<1>, so that a test can attach a
// format to a resource and then ask the resource for it. Fake<1>::sType and the audio length hook
// are static, which is why TearDown has to undo them.
class TypedResource : public StylesheetFixture {
protected:
    void SetUp() override
    {
        StylesheetFixture::SetUp();
        imageFormat = Add(gui, "RFImage", Enum_APINodeType::E_class, 0, formatClass);
        // The conversion needs both halves: the fake class has to know its node, and the node has
        // to know how to make an object of that class.
        Fake<1>::sType = imageFormat;
        imageFormat->Set_NewFunction(&Fake<1>::NewAbstract);
    }
    void TearDown() override
    {
        // Statics outlive the test object, so a node left here would reach into the next test.
        // Both are cleared before the base takes down its own state.
        Fake<1>::sType.reset();
        // Cleared here and not in the one test that sets it, so every test in this fixture starts
        // without a length hook.
        Root::Audio::sDecodedLength = nullptr;
        StylesheetFixture::TearDown();
    }

    // Makes a format of the image class and adds it to the owner's own formats, where a conversion
    // can find it. The pointer handed back is the one that was added, so tests can compare by
    // identity.
    StrongPtr<Root::ResourceFormat> ImageFormat(const StrongPtr<Root::Resource>& owner)
    {
        StrongPtr<Root::ResourceFormat> format = Prototype(imageFormat);
        owner->AddFormat(format);
        return format;
    }

    StrongPtr<APINode> imageFormat;
};

TEST_F(TypedResource, DefaultsAreStoredAsNothing)
{
    // A new list already has Padding 1 and MaximumDimension 2048, so neither name may show up in
    // its stored form. Reading such a form into a new object leaves the defaults in place.
    StrongPtr<Root::ImageList> list = Root::ImageList::Func__New();
    EXPECT_EQ(list->Padding, 1);
    EXPECT_EQ(list->MaximumDimension, 2048);
    const String listXML = StoredXML(list);
    EXPECT_EQ(listXML.find("Padding"), String::npos) << listXML;
    EXPECT_EQ(listXML.find("MaximumDimension"), String::npos) << listXML;
    const String imageXML = StoredXML(Root::Image::Func__New());
    EXPECT_EQ(imageXML.find("Width"), String::npos) << imageXML;

    // 3 differs from the default of 1, so Padding now has to be written. Name is set as well, to
    // give the order check below a member of the resource to compare with.
    list->Padding = 3;
    list->Name = "Icons";
    const String changed = StoredXML(list);
    // The class's own members come before the resource's.
    ASSERT_NE(changed.find("Padding=\"3\""), String::npos) << changed;
    // Both values are offsets into the text, so the smaller one was written first.
    EXPECT_LT(changed.find("Padding"), changed.find("Name")) << changed;
}

TEST_F(TypedResource, StoredFormsReadBack)
{
    StrongPtr<Root::Model> model = Root::Model::Func__New();
    model->AuxPaths = { "a.png", "b.png" };
    // Reading goes into a fresh object whose AuxPaths were not filled by the test, so equal lists
    // can only come from the stored text.
    StrongPtr<Root::Model> readModel = Root::Model::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(StoredXML(model));
    readModel->Serialize(&reader);
    EXPECT_EQ(readModel->AuxPaths, model->AuxPaths);

    StrongPtr<Root::Raw> raw = Root::Raw::Func__New();
    raw->Data.Set_Data("payload");
    StrongPtr<Root::Raw> readRaw = Root::Raw::Func__New();
    // Starts with other data, so the test also shows that reading replaces what was there. If the
    // stored value were skipped, "old" would remain and the comparison below would fail.
    readRaw->Data.Set_Data("old");
    QEN::SerialXMLRead rawReader;
    rawReader.Parse(StoredXML(raw));
    readRaw->Serialize(&rawReader);
    EXPECT_EQ(readRaw->Data.Get_Data(), raw->Data.Get_Data()) << StoredXML(raw);
    EXPECT_TRUE(*readRaw == *raw);
}

TEST_F(TypedResource, ImageSizeIsItsWidthAndHeight)
{
    StrongPtr<Root::Image> image = Root::Image::Func__New();
    // Two different numbers, so a swapped width and height would show: the expected vector is
    // (640, 480), not (480, 640).
    image->Width = 640;
    image->Height = 480;
    EXPECT_EQ(image->Get_Size(), Root::Vector2(640.0f, 480.0f));
}

TEST_F(TypedResource, ARememberedFormatIsHandedOutWhileItSucceeds)
{
    StrongPtr<Root::Image> image = Root::Image::Func__New();
    StrongPtr<Root::ResourceFormat> format = ImageFormat(image);
    // This format is not added to the image. Only Set_RFImage links the two, so the getter's
    // result tells whether it came from memory or from the image's own formats.
    StrongPtr<Root::ResourceFormat> elsewhere = Prototype(imageFormat);
    image->Set_RFImage(elsewhere);
    // Success: handed out as remembered, no conversion.
    EXPECT_EQ(image->Get_RFImage().lock(), elsewhere);
    // Changing the status is enough to make the remembered format unusable; nobody tells the image
    // about it. The getter has to look at the status on each call.
    elsewhere->Status = Enum_ResourceFormatStatus::E_Expired;
    // Not Success: the conversion finds the resource's own format.
    EXPECT_EQ(image->Get_RFImage().lock(), format);
    // The getter also stores what the conversion found, so the member now names the image's own
    // format and no longer the expired one.
    EXPECT_EQ(image->RFImage.lock(), format);
    // With the remembered format failed, the getter converts again and meets the same attached
    // format. It is handed out although its status is not Success, so callers can't take a
    // non-empty result as a finished one.
    format->Status = Enum_ResourceFormatStatus::E_Failed;
    EXPECT_EQ(image->Get_RFImage().lock(), format);
    // No chain and no module format type: empty.
    EXPECT_FALSE(image->Get_RFTexture().lock());
    EXPECT_FALSE(Root::ImageList::Func__New()->Get_RFImageList().lock());
}

TEST_F(TypedResource, APlaceholderHandsOutTheFormatOfTheResourceFoundForIt)
{
    StrongPtr<Root::Project> project = Root::Project::Func__New();
    StrongPtr<Root::Image> real = Root::Image::Func__New();
    real->Name = "Logo";
    StrongPtr<Root::ResourceFormat> format = ImageFormat(real);
    // The project's resource list is what the placeholder's name is looked up in. The format hangs
    // on this image and not on the placeholder.
    project->Resources.push_back(real);
    StrongPtr<Root::Image> placeholder = Root::Image::Func__New();
    placeholder->Name = "Logo";
    // With the domain set, the getter searches the project for a resource named "Logo" and answers
    // with that one's format.
    placeholder->UnresolvedDomain = project;
    EXPECT_EQ(placeholder->Get_RFImage().lock(), format);

    StrongPtr<Root::Image> unknown = Root::Image::Func__New();
    unknown->Name = "Missing";
    unknown->UnresolvedDomain = project;
    // A name that the project doesn't hold gives an empty result, not a stop.
    EXPECT_FALSE(unknown->Get_RFImage().lock());
}

TEST_F(TypedResource, AudioLengthComesFromTheDecodedSound)
{
    StrongPtr<APINode> audioFormat
        = Add(Add(root, "Audio", Enum_APINodeType::E_namespace), "RFAudio", Enum_APINodeType::E_class, 0, formatClass);
    // Audio formats get their own fake slot, so the image format in Fake<1> stays as SetUp left
    // it.
    Fake<2>::sType = audioFormat;
    StrongPtr<Root::Audio> audio = Root::Audio::Func__New();
    Root::Audio::sDecodedLength = [](const Root::ResourceFormat&) -> int64_t { return 1500000; };
    // The hook is already set, but the audio has no format to pass to it, so the length is zero.
    EXPECT_EQ(audio->Get_Length().Value, 0);
    audio->AddFormat(QEN::StaticCast<Root::ResourceFormat>(Fake<2>::NewAbstract()));
    // The hook's count is multiplied by 1000 to get the stored value: 1500000 becomes 1500000000.
    EXPECT_EQ(audio->Get_Length().Value, 1500000000);
    // A negative count from the hook gives length zero and is not scaled to -1000.
    Root::Audio::sDecodedLength = [](const Root::ResourceFormat&) -> int64_t { return -1; };
    EXPECT_EQ(audio->Get_Length().Value, 0);
    // TearDown clears only Fake<1>, so this test clears the slot it filled. The checks above are
    // all EXPECT, which lets the test run on to this line after a failed one.
    Fake<2>::sType.reset();
}

TEST_F(TypedResource, AModelCloneSharesItsImagesAndCopiesItsPaths)
{
    StrongPtr<Root::Model> model = Root::Model::Func__New();
    StrongPtr<Root::Image> image = Root::Image::Func__New();
    model->Func__Add_AuxImages(image);
    // Adding an image also makes the model its parent resource.
    EXPECT_EQ(image->ParentResource.lock(), model);
    model->AuxPaths = { "tex.png" };
    StrongPtr<Root::Model> copy = QEN::StaticCast<Root::Model>(model->AbstractClone());
    ASSERT_EQ(copy->AuxImages.size(), 1u);
    // Compares pointers: the clone's array holds the very same image object, so a change to that
    // image shows in both models.
    EXPECT_EQ(copy->AuxImages[0], image);
    EXPECT_EQ(copy->AuxPaths, model->AuxPaths);
    // The paths are values, so writing to the clone's first entry must leave the original at
    // "tex.png".
    copy->AuxPaths[0] = "other.png";
    EXPECT_EQ(model->AuxPaths[0], "tex.png");
}

// Each array operation adopts the image that ends up in the array and no other: a bad set index is reported and
// stores nothing, a bad insert index is reported and appends.
TEST_F(TypedResource, AModelAdoptsOnlyTheImagesItsArrayHolds)
{
    enum class Operation { Add, InsertAt, SetAt };
    // The size is the one expected after the operation. The placed value is the slot where the
    // image must end up, or -1 when it must not be stored. Add ignores the index. For example,
    // inserting at 5 into two images logs the error, then appends: size 3, slot 2.
    const struct Case {
        const char* name;
        Operation operation;
        int32_t index;
        size_t size;
        int32_t placed;
        const char* logged;
    } cases[] = {
        { "add", Operation::Add, 0, 3, 2, "" },
        { "insert at the front", Operation::InsertAt, 0, 3, 0, "" },
        { "insert at the end", Operation::InsertAt, 2, 3, 2, "" },
        { "insert past the end", Operation::InsertAt, 5, 3, 2, "Invalid 'Root.Image' array insert index: 5, size: 2" },
        { "insert at -1", Operation::InsertAt, -1, 3, 2, "Invalid 'Root.Image' array insert index: -1, size: 2" },
        { "set the second", Operation::SetAt, 1, 2, 1, "" },
        { "set past the end", Operation::SetAt, 2, 2, -1, "Invalid 'Root.Image' array index: 2, size: 2" },
        { "set at -1", Operation::SetAt, -1, 2, -1, "Invalid 'Root.Image' array index: -1, size: 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrongPtr<Root::Model> model = Root::Model::Func__New();
        StrongPtr<Root::Model> other = Root::Model::Func__New();
        // Two images to start with, which is the "size: 2" in the expected messages: they give the
        // size before the operation.
        model->Func__Add_AuxImages(Root::Image::Func__New());
        model->Func__Add_AuxImages(Root::Image::Func__New());
        // The image belongs to another model until this one holds it.
        StrongPtr<Root::Image> image = Root::Image::Func__New();
        other->Func__Add_AuxImages(image);
        // Opened after the set-up, so only messages from the operation under test are counted.
        QEN::LogCapture log;
        switch (c.operation) {
        case Operation::Add:
            model->Func__Add_AuxImages(image);
            break;
        case Operation::InsertAt:
            model->Func__InsertAt_AuxImages(c.index, image);
            break;
        case Operation::SetAt:
            model->Func__SetAt_AuxImages(c.index, image);
            break;
        }
        // Has to be an ASSERT, because the next block indexes the array by the expected slot. A
        // failure here ends the remaining cases too.
        ASSERT_EQ(model->AuxImages.size(), c.size);
        if (c.placed >= 0) {
            EXPECT_EQ(model->AuxImages[size_t(c.placed)], image);
            EXPECT_EQ(image->ParentResource.lock(), model);
        } else {
            // A refused image keeps its former parent, so the index must be checked before the
            // parent is changed.
            EXPECT_EQ(image->ParentResource.lock(), other);
        }
        for (const StrongPtr<Root::Image>& held : model->AuxImages)
            EXPECT_EQ(held->ParentResource.lock(), model);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, c.logged)) << log.Text();
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
    }
}

TEST_F(TypedResource, EqualityComparesOwnMembersAndRememberedFormats)
{
    StrongPtr<Root::Image> a = Root::Image::Func__New();
    StrongPtr<Root::Image> b = QEN::StaticCast<Root::Image>(a->AbstractClone());
    EXPECT_TRUE(*a == *b);
    // Its class doesn't matter for this check; what counts is that one image remembers a format
    // and its clone does not.
    StrongPtr<Root::ResourceFormat> texture = Prototype(imageFormat);
    b->Set_RFTexture(texture);
    EXPECT_FALSE(*a == *b);
    // Clears the remembered format again, so that Width is the only difference left for the next
    // comparison.
    b->Set_RFTexture({});
    b->Width = 2;
    EXPECT_FALSE(*a == *b);

    StrongPtr<Root::Audio> loud = Root::Audio::Func__New();
    StrongPtr<Root::Audio> quiet = QEN::StaticCast<Root::Audio>(loud->AbstractClone());
    quiet->Streaming = true;
    EXPECT_FALSE(*loud == *quiet);
    // Overwrite takes over the Streaming flag from its argument, which makes the two equal again.
    loud->Overwrite(quiet);
    EXPECT_TRUE(*loud == *quiet);
}

using TypedResourceDeathTest = TypedResource;

TEST_F(TypedResourceDeathTest, ANullImageInAModelIsAFatalStop)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // death statement, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StrongPtr<Root::Model> model = Root::Model::Func__New();
    EXPECT_DEATH(model->Func__Add_AuxImages(nullptr), "Unexpected null pointer of type: .*Image");
    // The null is the second element, so the setter must check each entry and not just the first.
    EXPECT_DEATH(model->Set_AuxImages({ Root::Image::Func__New(), nullptr }), "Unexpected null pointer of type");
}

TEST_F(TypedResourceDeathTest, ANullManagedFontIsAFatalStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the body from its start, so it has this null entry in its list as well when
    // it reaches the lookup.
    Root::FontParameters::ManagedFonts.push_back(nullptr);
    EXPECT_DEATH(Root::FontParameters().Get_Font(), "Unexpected null pointer of type: .*Font");
}

} // namespace
