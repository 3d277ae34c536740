// CSS declaration values as engine values: numbers, strings, identifiers, colours, fonts, variables and URLs.
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/Image.h"
#include "API/Root/stylesheet/RFStylesheetInternal.h"
#include "StylesheetFixture.h"
#include "Support/css/Parser.h"
#include "tests/API/Root/resources/ResourceFilesFixture.h"

namespace {

using namespace QENTest;
using Root::Variant;
using Root::detail::StylesheetValue;

// Feeds single CSS values through the parser and the engine's conversion, then checks the result's
// value, API type node, text and editor flags. Convert is the path the tests share: it wraps the
// text in a rule, parses it and converts the first value found. Numbers, colours and fonts need
// nothing more, while var() takes a map of variables and url() looks for files, for which a
// derived fixture prepares a scratch directory.
constexpr int32_t kAlpha = int32_t(Root::Enum_APINodeEditorFlags::E_Property_Color_Alpha);

class StylesheetValues : public StylesheetFixture {
protected:
    // A gtest ASSERT cannot stand in a function that returns a value, so a text with parse errors
    // is reported by EXPECT and the guard then returns an empty result instead of indexing an
    // empty list. Values after the first one of the declaration are ignored.
    static StylesheetValue Convert(const String& value, const Root::MapStringVariant& variables = {})
    {
        const Support::Css::Stylesheet sheet = Support::Css::Parser::Parse("a { p: " + value + " }");
        EXPECT_TRUE(sheet.errors.empty()) << value;
        if (sheet.rules.empty() || sheet.rules[0].declarations.empty() || sheet.rules[0].declarations[0].values.empty())
            return {};
        return Root::detail::ConvertStylesheetValue(sheet.rules[0].declarations[0].values[0], variables);
    }
};

// The value kinds and function argument counts these cases rely on agree with Python tinycss2's component values
// (number, dimension with its unit, percentage, string, ident, hash, url, function arguments with their commas).
TEST_F(StylesheetValues, NumbersStringsAndIdentifiers)
{
    // A null type expects no type node. A known unit is cut off, so 12px becomes 12.0. An unknown
    // one keeps the whole text, so 3furlongs is a String value although its type stays double.
    struct Case {
        const char* css;
        Variant value;
        const char* type;
        const char* text;
    } cases[] = {
        { "10", Variant(10.0), "double", "10.000000" },
        { "12px", Variant(12.0), "double", "12.000000" },
        { "50%", Variant(50.0), "double", "50.000000" },
        { "-1.5em", Variant(-1.5), "double", "-1.500000" },
        { "2s", Variant(2.0), "double", "2.000000" },
        { "3furlongs", Variant(String("3furlongs")), "double", "3furlongs" },
        { "\"OK\"", Variant(String("OK")), "String", "\"OK\"" },
        { "red", Variant(String("red")), nullptr, "" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.css);
        const StylesheetValue result = Convert(item.css);
        EXPECT_EQ(result.Value, item.value);
        EXPECT_EQ(result.Type, item.type ? Node(item.type) : nullptr);
        EXPECT_EQ(result.Text, item.text);
        EXPECT_EQ(result.EditorFlags, 0);
    }
}

TEST_F(StylesheetValues, ColoursInHexAndRgbForms)
{
    // Colours are packed as ARGB, eight bits a channel. In rgb(300, 0, 0) the low byte of 300,
    // 0x12C, is 0x2C or 44. -1e30 stops at the lowest int, whose low byte is 0, and 4294967296 at
    // the highest, whose low byte is 255. The alpha 0.5 gives 127.5, cut to 127 or 0x7F. #fff is
    // the number 0xFFF: red 0, green 15, blue 255.
    struct Case {
        const char* css;
        // Wider than a colour, because opaque white in a signed 32-bit integer would itself be -1.
        int64_t argb; // -1: no value
        const char* text;
        int32_t flags;
    } cases[] = {
        { "#ff8000", 0xFFFF8000, "{255,128,0,255}", 0 },
        { "#80ff8000", 0x80FF8000, "{255,128,0,128}", kAlpha },
        // Short forms are read as the number they spell.
        { "#fff", 0xFF000FFF, "{0,15,255,255}", 0 },
        { "rgb(255, 0, 0)", 0xFFFF0000, "{255,0,0}", 0 },
        { "rgb(300, 0, 0)", 0xFF2C0000, "{44,0,0}", 0 },
        // The integer part's low bits: -1 is 255; numbers past the int range stop at its limits.
        { "rgb(-1, 255.9, 1e30)", 0xFFFFFFFF, "{255,255,255}", 0 },
        { "rgb(-1e30, 4294967296, 2)", 0xFF00FF02, "{0,255,2}", 0 },
        { "rgb(255 0 0)", -1, "{255,255,255}", 0 },
        { "rgba(0, 0, 255, 0.5)", 0x7F0000FF, "{0,0,255,127}", kAlpha },
        { "rgba(0, 0, 255)", -1, "{255,255,255,255}", kAlpha },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.css);
        const StylesheetValue result = Convert(item.css);
        // Arguments without commas, or too few of them, leave the value empty, yet the type, a
        // white text and the alpha flag of rgba are still set.
        if (item.argb < 0)
            EXPECT_TRUE(result.Value.IsEmpty());
        else
            EXPECT_EQ(result.Value, Variant(int32_t(uint32_t(item.argb))));
        EXPECT_EQ(result.Type, Node("Root.Color"));
        EXPECT_EQ(result.Text, item.text);
        EXPECT_EQ(result.EditorFlags, item.flags);
    }
}

// The first text has no hex digits and the second has nine, more than 32 bits hold. Unlike a
// malformed rgb(), such a value loses its type as well.
TEST_F(StylesheetValues, HexTextThatIsNoNumberGivesNothing)
{
    for (const char* css : { "#zz", "#123456789" }) {
        SCOPED_TRACE(css);
        const StylesheetValue result = Convert(css);
        EXPECT_TRUE(result.Value.IsEmpty());
        EXPECT_FALSE(result.Type);
    }
}

TEST_F(StylesheetValues, FontsAreFoundForTheirParameters)
{
    const StylesheetValue font = Convert("font(Arial, 14, bold)");
    EXPECT_EQ(font.Type, Node("Root.FontParameters"));
    // The cast gives null for an empty value or another class, and the ASSERT then ends the test
    // before the font is read.
    auto* made = dynamic_cast<Root::Font*>(font.Value.Get_Pointer().Ptr());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parameters, Root::FontParameters::_New2("arial", 14, 0.0f, true, false));
    // Compares pointers, not contents: quotes, the px unit and the case of the words must lead to
    // the very same font object.
    EXPECT_EQ(Convert("font(\"Arial\", 14px, BOLD)").Value.Get_Pointer(), font.Value.Get_Pointer());
    // The style word may come before the size, and the expected parameters are built without any
    // trace of underline.
    const StylesheetValue italic = Convert("font(Sans, Italics, 9, underline)");
    auto* second = dynamic_cast<Root::Font*>(italic.Value.Get_Pointer().Ptr());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Parameters, Root::FontParameters::_New2("sans", 9, 0.0f, false, true));

    // Sizes past the int range stop at its limits.
    for (const auto& [css, size] : { std::pair { "font(Arial, 1e30, bold)", INT32_MAX },
             std::pair { "font(Arial, -1e30px, bold)", INT32_MIN }, std::pair { "font(Arial, 12.9, bold)", 12 } }) {
        SCOPED_TRACE(css);
        auto* sized = dynamic_cast<Root::Font*>(Convert(css).Value.Get_Pointer().Ptr());
        ASSERT_TRUE(sized);
        // The fraction is cut, not rounded: 12.9 gives 12.
        EXPECT_EQ(sized->Parameters.Size, size);
    }

    // A family without a size makes no font, but the type still tells that one was meant.
    const StylesheetValue alone = Convert("font(Arial)");
    EXPECT_TRUE(alone.Value.IsEmpty());
    EXPECT_EQ(alone.Type, Node("Root.FontParameters"));
}

TEST_F(StylesheetValues, VariablesListsAndOtherFunctions)
{
    Root::MapStringVariant variables;
    variables.Set("Size", Variant(4.0));
    // A variable's value is handed over as stored, without a type node, and an unknown name gives
    // an empty value.
    EXPECT_EQ(Convert("var(Size)", variables).Value, Variant(4.0));
    EXPECT_TRUE(Convert("var(Other)", variables).Value.IsEmpty());
    EXPECT_FALSE(Convert("var(Size)", variables).Type);
    // Sums are not worked out: calc() gives neither value nor type.
    EXPECT_TRUE(Convert("calc(1 + 2)").Value.IsEmpty());
    EXPECT_FALSE(Convert("calc(1 + 2)").Type);
    EXPECT_TRUE(Convert("[a b]").Value.IsEmpty());
}

// Pictures and sounds are looked for below the scratch app root of the whole run.
class StylesheetURLValues : public StylesheetValues {
protected:
    // The returned path is dropped here; the call is made so that the scratch root is set up
    // before a url() is looked for.
    void SetUp() override
    {
        StylesheetValues::SetUp();
        QENTest::ScratchRoot();
    }
    // The parent directories come first because an ofstream does not create them. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    static void Write(const std::string& relative)
    {
        const std::filesystem::path path = QENTest::ScratchRoot() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "data";
    }
};

TEST_F(StylesheetURLValues, AMissingPictureFallsBackToItsOtherFormAndIsCached)
{
    // Just the svg exists, so the png asked for below can be met by the other form alone. The
    // second conversion must return the same image object.
    Write("Res/logo.svg");
    const StylesheetValue first = Convert("url(Res/logo.png)");
    EXPECT_EQ(first.Type, Node("Root.Image"));
    auto* image = dynamic_cast<Root::Image*>(first.Value.Get_Pointer().Ptr());
    ASSERT_TRUE(image);
    ASSERT_FALSE(image->Formats.empty());
    EXPECT_EQ(Convert("url(Res/logo.png)").Value.Get_Pointer(), first.Value.Get_Pointer());
    EXPECT_TRUE(first.Text.empty());
}

TEST_F(StylesheetURLValues, SoundsAndUnknownKinds)
{
    // This test writes no files: the wav still gives an Audio object, the mp3 gives neither value
    // nor type, and the missing bmp keeps its type without a value.
    const StylesheetValue sound = Convert("url(Sounds/click.wav)");
    EXPECT_EQ(sound.Type, Node("Root.Audio"));
    EXPECT_TRUE(dynamic_cast<Root::Audio*>(sound.Value.Get_Pointer().Ptr()));
    const StylesheetValue other = Convert("url(Sounds/click.mp3)");
    EXPECT_TRUE(other.Value.IsEmpty());
    EXPECT_FALSE(other.Type);
    const StylesheetValue missing = Convert("url(Res/none.bmp)");
    EXPECT_EQ(missing.Type, Node("Root.Image"));
    EXPECT_TRUE(missing.Value.IsEmpty());
}

} // namespace
