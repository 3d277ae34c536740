// The font format (a toolkit font from the font's parameters, its measured line height) and the image list's stored
// form against bytes Python's struct packs.
#include "ImageTestSupport.h"

#include "API/GUI/RFFont.h"
#include "API/GUI/RFImageList.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/ImageList.h"
#include "Base/LogCapture.h"
#include "Toolkit/Font.h"
#include "Toolkit/Painter.h"

#include <fstream>

using namespace ImageTests;
using GUI::RFFont;
using GUI::RFImageList;

namespace {

// The bytes of a Python expression, through its hex text.
String PythonBytes(const String& expression)
{
    const String hex
        = RunCommand(String(kPython) + " -c \"import struct, sys; sys.stdout.write((" + expression + ").hex())\"");
    String bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

class FontFormat : public ImageFixture { };

TEST_F(FontFormat, AFontIsMadeFromItsParametersWithItsStyleFlags)
{
    QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
    font->Parameters.Family = "Verdana";
    font->Parameters.Bold = true;
    font->Parameters.Italics = true;
    font->Parameters.Size = 12;
    QEN::StrongPtr<Root::ResourceFormat> converted = font->Get_RFFont().lock();
    auto* format = dynamic_cast<RFFont*>(converted.Ptr());
    ASSERT_TRUE(format);
    ASSERT_TRUE(format->NativeFont);
    EXPECT_EQ(format->NativeFont->get_style(), 6);
    EXPECT_EQ(format->NativeFont->get_face_name(), "Verdana");
    EXPECT_EQ(format->NativeFont->get_size(), 12);
    EXPECT_GT(font->LineHeight, 0);
    const int32_t lineHeight = font->LineHeight;

    // An empty family or no size: nothing changes.
    const auto before = format->NativeFont;
    font->Parameters.Family.clear();
    EXPECT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatFailed);
    font->Parameters.Family = "Verdana";
    font->Parameters.Size = 0;
    EXPECT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatFailed);
    EXPECT_EQ(format->NativeFont, before);
    EXPECT_EQ(font->LineHeight, lineHeight);

    // Larger type measures taller.
    font->Parameters.Size = 40;
    ASSERT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatSuccess);
    EXPECT_GT(font->LineHeight, lineHeight);
    EXPECT_EQ(format->NativeFont->get_style(), 6);

    EXPECT_FALSE(format->Func_CanImport(Root::NodeOf(Root::RFFilenames::sType)));
    EXPECT_TRUE(format->Func_CanImport(Root::NodeOf(Root::RFNull::sType)));
    EXPECT_EQ(format->Get_FileFilters(), "");
    EXPECT_EQ(format->Func_Export(Root::RFMemoryFiles::Func__New()), Root::FormatFailed);
    EXPECT_EQ(format->Func_Import(Root::RFMemoryFiles::Func__New()), Root::FormatFailed);

    // A clone shares the native font; it goes when the last holder lets go.
    auto clone = QEN::StaticCast<RFFont>(format->AbstractClone());
    EXPECT_EQ(clone->NativeFont, format->NativeFont);
    format->Func_Terminate();
    EXPECT_TRUE(clone->NativeFont);
}

namespace {

QEN::StrongPtr<Root::Font> NewFont(const char* family, int32_t size, bool bold, bool italics)
{
    QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
    font->Parameters.Family = family;
    font->Parameters.Size = size;
    font->Parameters.Bold = bold;
    font->Parameters.Italics = italics;
    return font;
}

RFFont* FormatOf(const QEN::StrongPtr<Root::Font>& font)
{
    return dynamic_cast<RFFont*>(font->Get_RFFont().lock().Ptr());
}

// Whether the process maps a font file: a face is loaded.
bool MapsAFontFile()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with(".ttf") || line.ends_with(".otf"))
            return true;
    }
    return false;
}

} // namespace

// The line height is the toolkit's measure of the font's one line, taken at its first read, whatever read it first.
TEST_F(FontFormat, TheLineHeightIsTheMeasureOfTheFontsLineAtItsFirstRead)
{
    struct Case {
        const char* family;
        int32_t size;
        bool bold;
        bool italics;
    };
    const Case cases[] = {
        { "Verdana", 8, false, false },
        { "Verdana", 12, true, true },
        { "DejaVu Serif", 30, false, true },
        { "Monospace", 17, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size));
        QEN::StrongPtr<Root::Font> font = NewFont(c.family, c.size, c.bold, c.italics);
        RFFont* format = FormatOf(font);
        ASSERT_TRUE(format && format->NativeFont);
        const int32_t measured = Toolkit::gui_painter::measure(format->NativeFont.get(), " ", 0).height;
        EXPECT_GT(measured, 0);
        // A copy made before the first read, its stored form and the Lua getter's native give the same figure.
        auto copy = QEN::StaticCast<Root::Font>(font->AbstractClone());
        EXPECT_EQ(font->Get_LineHeight(), measured);
        EXPECT_EQ(int32_t(copy->LineHeight), measured);
        EXPECT_TRUE(*copy == *font);
    }
}

TEST_F(FontFormat, AWrittenLineHeightReplacesTheMeasureNotYetTaken)
{
    QEN::StrongPtr<Root::Font> font = NewFont("Verdana", 12, false, false);
    RFFont* format = FormatOf(font);
    ASSERT_TRUE(format);
    font->Set_LineHeight(3);
    EXPECT_EQ(font->Get_LineHeight(), 3);
    // Imported again: measured again at the next read.
    ASSERT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatSuccess);
    EXPECT_GT(font->Get_LineHeight(), 3);
    font->LineHeight.MeasureWhenRead([] { return 41; });
    font->LineHeight = 5; // as another format writes it
    EXPECT_EQ(font->Get_LineHeight(), 5);
}

// Importing the font loads no face: a window whose control takes the font but draws no text never does.
TEST_F(FontFormat, ImportingAFontLoadsNoFaceUntilTheLineHeightIsRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QEN::StrongPtr<Root::Font> font = NewFont("Verdana", 12, false, false);
            RFFont* format = FormatOf(font);
            const bool before = MapsAFontFile();
            const bool measured = format && font->Get_LineHeight() > 0;
            std::_Exit(!before && measured && MapsAFontFile() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

class ImageListFormat : public ImageFixture {
protected:
    void SetUp() override
    {
        ImageFixture::SetUp();
        m_list = Root::ImageList::Func__New();
        m_format = RFImageList::Func__New();
        m_list->AddFormat(m_format);
    }

    static QEN::StrongPtr<Root::Image> ImageOfBytes(const String& bytes)
    {
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        image->AddFormat(MemoryOf(bytes));
        return image;
    }

    String Exported()
    {
        QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
        EXPECT_EQ(m_format->Func_Export(target), Root::FormatSuccess);
        EXPECT_EQ(target->Files.size(), 1u);
        if (target->Files.empty())
            return String();
        EXPECT_EQ(target->Files[0].ContentType, "binary");
        return target->Files[0].Stream.Get_Data();
    }

    QEN::StrongPtr<Root::ImageList> m_list;
    QEN::StrongPtr<RFImageList> m_format;
};

TEST_F(ImageListFormat, TheStoredFormIsACountThenLengthPrefixedFiles)
{
    m_format->Images.push_back(ImageOfBytes("ABC"));
    const String one = Exported();
    EXPECT_EQ(one, String("\x01\0\0\0\x03\0\0\0ABC", 11));
    EXPECT_EQ(one, PythonBytes("struct.pack('<ii', 1, 3) + b'ABC'"));

    const String png = ReadFile(Corpus() + "/rgb.png");
    m_format->Images.push_back(ImageOfBytes(png));
    const String two = Exported();
    EXPECT_EQ(two,
        PythonBytes("struct.pack('<ii', 2, 3) + b'ABC' + struct.pack('<i', " + std::to_string(png.size()) + ") + open('"
            + Corpus() + "/rgb.png', 'rb').read()"));
    EXPECT_EQ(two.size(), 4 + (4 + 3) + (4 + png.size()));

    // Read back: two images named by index, under the list, holding the same bytes; the PNG decodes.
    QEN::StrongPtr<RFImageList> read = RFImageList::Func__New();
    m_list->AddFormat(read);
    ASSERT_EQ(read->Func_Import(MemoryOf(two)), Root::FormatSuccess);
    ASSERT_EQ(read->Images.size(), 2u);
    EXPECT_EQ(read->Images[0]->Name, "Images[0]");
    EXPECT_EQ(read->Images[1]->Name, "Images[1]");
    EXPECT_EQ(read->Images[1]->ParentResource.lock(), m_list);
    auto* files = dynamic_cast<Root::RFMemoryFiles*>(read->Images[0]->Formats[0].Ptr());
    ASSERT_TRUE(files);
    EXPECT_EQ(files->Files[0].Stream.Get_Data(), "ABC");
    QEN::StrongPtr<Root::ResourceFormat> decoded
        = read->Images[1]->Func_ConvertFormat(Root::NodeOf(GUI::RFImage::sType));
    ASSERT_TRUE(dynamic_cast<GUI::RFImage*>(decoded.Ptr()));
    EXPECT_EQ(read->Images[1]->Width, 7);
}

TEST_F(ImageListFormat, CountsOutsideTheLimitEmptyTheList)
{
    for (int32_t count : { 2000, 1025, -1 }) {
        m_format->Images.push_back(ImageOfBytes("old"));
        QEN::LogCapture capture;
        EXPECT_EQ(m_format->Func_Import(MemoryOf(PythonBytes("struct.pack('<i', " + std::to_string(count) + ")"))),
            Root::FormatSuccess)
            << count;
        EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Invalid imagelist data.")) << count;
        EXPECT_TRUE(m_format->Images.empty()) << count;
    }
    // The limit itself is accepted; entries the data lacks read as empty.
    ASSERT_EQ(m_format->Func_Import(MemoryOf(PythonBytes("struct.pack('<i', 1024)"))), Root::FormatSuccess);
    EXPECT_EQ(m_format->Images.size(), 1024u);
    // No data is an empty list; two files are no stored form.
    ASSERT_EQ(m_format->Func_Import(MemoryOf(String())), Root::FormatSuccess);
    EXPECT_TRUE(m_format->Images.empty());
    QEN::StrongPtr<Root::RFMemoryFiles> two = MemoryOf("x");
    two->Files.push_back(two->Files[0]);
    m_format->Images.push_back(ImageOfBytes("kept"));
    EXPECT_EQ(m_format->Func_Import(two), Root::FormatFailed);
    EXPECT_EQ(m_format->Images.size(), 1u);
    EXPECT_EQ(m_format->Func_Import(Root::RFFilenames::Func__New()), Root::FormatFailed);
}

TEST_F(ImageListFormat, AnEmptyImageIsAZeroLengthEntrySoCountAndEntriesAgree)
{
    m_format->Images.push_back(ImageOfBytes("AB"));
    m_format->Images.push_back(nullptr);
    m_format->Images.push_back(ImageOfBytes(String()));
    m_format->Images.push_back(ImageOfBytes("C"));
    const String bytes = Exported();
    EXPECT_EQ(bytes, PythonBytes("struct.pack('<ii', 4, 2) + b'AB' + struct.pack('<iii', 0, 0, 1) + b'C'"));
    QEN::StrongPtr<RFImageList> read = RFImageList::Func__New();
    m_list->AddFormat(read);
    QEN::LogCapture capture;
    ASSERT_EQ(read->Func_Import(MemoryOf(bytes)), Root::FormatSuccess);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    ASSERT_EQ(read->Images.size(), 4u);
    auto* last = dynamic_cast<Root::RFMemoryFiles*>(read->Images[3]->Formats[0].Ptr());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Files[0].Stream.Get_Data(), "C");
    // An empty list is the four bytes of count 0.
    m_format->Images.clear();
    EXPECT_EQ(Exported(), String(4, '\0'));
}
