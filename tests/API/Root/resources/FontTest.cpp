// Fonts and font parameters: instant fonts shared by equal parameters, their names, the remembered formats, the
// DPI-scaled size and the stored forms.
#include "API/Root/system/SystemInfo.h"
#include "tests/API/Root/stylesheet/StylesheetFixture.h"
#include "tests/API/Root/values/ValueTestSupport.h"

namespace {

using namespace QENTest;
using Root::Font;
using Root::FontParameters;

// The tests ask FontParameters records for fonts and check which Font object comes back, then
// cover DPI scaling, remembered formats and storage. SystemInfo::Dpi is static and some tests
// write to it, so SetUp saves the value and TearDown puts it back before the base fixture is torn
// down.
class Fonts : public StylesheetFixture {
protected:
    void SetUp() override
    {
        StylesheetFixture::SetUp();
        m_dpi = Root::SystemInfo::Dpi;
    }
    void TearDown() override
    {
        Root::SystemInfo::Dpi = m_dpi;
        StylesheetFixture::TearDown();
    }

private:
    decltype(Root::SystemInfo::Dpi) m_dpi {};
};

TEST_F(Fonts, EqualParametersShareOneInstantFont)
{
    FontParameters first = FontParameters::_New2("Arial", 14, 0.0f, true, false);
    FontParameters second = FontParameters::_New2("Arial", 14, 0.0f, true, false);
    StrongPtr<Font> font = first.Get_Font();
    ASSERT_TRUE(font);
    EXPECT_EQ(second.Get_Font(), font);
    EXPECT_EQ(first.Get_Font(), font);
    // Three Get_Font calls on two records leave one entry. The count also relies on ManagedFonts
    // being empty when the test starts.
    EXPECT_EQ(FontParameters::ManagedFonts.size(), 1u);
    EXPECT_EQ(font->Name, "_InstantFont_Arial14b");
    EXPECT_EQ(font->Parameters, first);
}

TEST_F(Fonts, EmptyFamilyAndZeroSizeReadAsTheDefaults)
{
    // An empty family is looked up as Verdana and a size of 0 as 12, so this record and a default
    // one reach the same font. The replacement shows in the font's own parameters.
    FontParameters empty = FontParameters::_New2("", 0, 0.0f, false, false);
    StrongPtr<Font> font = empty.Get_Font();
    EXPECT_EQ(font->Name, "_InstantFont_Verdana12");
    EXPECT_EQ(font->Parameters, FontParameters());
    EXPECT_EQ(FontParameters().Get_Font(), font);
    // The record keeps its own values.
    EXPECT_EQ(empty.Family, "");
    EXPECT_EQ(empty.Size, 0);
}

TEST_F(Fonts, InstantFontNamesCarryTheirParameters)
{
    // A name is the prefix, family and size, then "b" if the fourth argument is true, "i" if the
    // fifth is, and "o" with six decimals if the third is not zero. So Arial, 14, 1.5, true, true
    // ends in "Arial14bio1.500000". A negative size such as -3 is kept; only 0 is replaced.
    struct Case {
        FontParameters parameters;
        const char* name;
    } cases[] = {
        { FontParameters::_New2("Arial", 14, 1.5f, true, true), "_InstantFont_Arial14bio1.500000" },
        { FontParameters::_New2("Sans", 9, 0.25f, false, false), "_InstantFont_Sans9o0.250000" },
        { FontParameters::_New2("Sans", -3, 0.0f, false, true), "_InstantFont_Sans-3i" },
    };
    for (Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.parameters.Get_Font()->Name, item.name);
    }
}

TEST_F(Fonts, AChangedRecordFindsAnotherFont)
{
    FontParameters parameters;
    StrongPtr<Font> twelve = parameters.Get_Font();
    // The record already remembers the size 12 font, so Get_Font has to notice that the parameters
    // have changed and not return the remembered one.
    parameters.Size = 20;
    StrongPtr<Font> twenty = parameters.Get_Font();
    EXPECT_NE(twenty, twelve);
    EXPECT_EQ(parameters.CachedFont.lock(), twenty);
    parameters.Size = 12;
    // Going back to 12 finds the first font again instead of making a third, so the map still
    // holds two.
    EXPECT_EQ(parameters.Get_Font(), twelve);
    EXPECT_EQ(FontParameters::ManagedFonts.size(), 2u);
}

TEST_F(Fonts, SizeIsScaledToTheScreen)
{
    StrongPtr<Font> font = Font::Func__New();
    // A new font has size 12 and the scale is dpi / 96: 12 * 144 / 96 = 18 and 12 * 120 / 96 = 15.
    for (auto [dpi, expected] : { std::pair { 144, 18 }, std::pair { 120, 15 }, std::pair { 96, 12 } }) {
        Root::SystemInfo::Dpi = dpi;
        EXPECT_EQ(font->Get_SizeDpi(), expected) << dpi;
    }
    // A size a script or file sets near the int limits scales past them: the result stops at the limit.
    const struct {
        int32_t size;
        int32_t dpi;
        int32_t expected;
    } limits[] = {
        { INT32_MAX, 96, INT32_MAX },
        { INT32_MAX, 144, INT32_MAX },
        { INT32_MIN, 96, INT32_MIN },
        { INT32_MIN, 192, INT32_MIN },
        { 1500000000, 192, INT32_MAX },
        { 1 << 24, 96, 1 << 24 },
    };
    // 1500000000 at 192 dpi would be 3000000000, above INT32_MAX, so it stops there. At 96 dpi the
    // scale is one and the size must come back exactly; a float could not hold INT32_MAX without
    // rounding it up to 2147483648.
    for (const auto& row : limits) {
        SCOPED_TRACE(std::to_string(row.size) + " at " + std::to_string(row.dpi));
        font->Parameters.Size = row.size;
        Root::SystemInfo::Dpi = row.dpi;
        EXPECT_EQ(font->Get_SizeDpi(), row.expected);
    }
    Root::SystemInfo::Dpi = 96;
}

TEST_F(Fonts, ARememberedFormatIsKeptOnlyWhileItSucceeds)
{
    StrongPtr<APINode> guiFormat = Add(gui, "RFFont", Enum_APINodeType::E_class, 0, formatClass);
    // The node and its creation function are set before Prototype is called on it. sType is
    // static, so the end of the test resets it; otherwise it would go on referring to this test's
    // node.
    Fake<1>::sType = guiFormat;
    guiFormat->Set_NewFunction(&Fake<1>::NewAbstract);
    StrongPtr<Font> font = Font::Func__New();
    StrongPtr<Root::ResourceFormat> remembered = Prototype(guiFormat);
    font->Set_RFFont(remembered);
    EXPECT_EQ(font->Get_RFFont().lock(), remembered);
    remembered->Status = Root::Enum_ResourceFormatStatus::E_Expired;
    // No chain leads to the format, so the conversion gives nothing, and is asked again next time.
    EXPECT_FALSE(font->Get_RFFont().lock());
    // Reading the field directly shows that the failed conversion also cleared the remembered
    // reference, not just the returned one.
    EXPECT_FALSE(font->RFFont.lock());
    // A module that is not loaded has no format type: nothing to convert to.
    EXPECT_FALSE(font->Get_RFOpenGLFont().lock());
    Fake<1>::sType.reset();
}

TEST_F(Fonts, DefaultParametersAreStoredAsNothing)
{
    const String empty = WrittenXML(FontParameters());
    EXPECT_EQ(empty.find("Family"), String::npos) << empty;
    EXPECT_EQ(empty.find("Size"), String::npos) << empty;
    FontParameters changed = FontParameters::_New2("Mono", 10, 2.0f, true, true);
    EXPECT_EQ(ReadXML<FontParameters>(WrittenXML(changed)), changed);

    StrongPtr<Font> font = Font::Func__New();
    font->Name = "Body";
    font->Characters = "abc";
    font->LineHeight = 17;
    String xml;
    {
        QEN::SerialXMLWrite writer;
        font->Serialize(&writer);
        writer.Print(xml);
    }
    // The font's parameters are still the defaults here, so the whole entry is left out, while
    // Characters, which was set, is written.
    EXPECT_EQ(xml.find("Parameters"), String::npos) << xml;
    EXPECT_NE(xml.find("Characters"), String::npos) << xml;
    font->Parameters = changed;
    StrongPtr<Font> copy = QEN::StaticCast<Font>(font->AbstractClone());
    EXPECT_TRUE(*copy == *font);
    // One differing field is enough to break equality, and Overwrite then brings the copy back in
    // line with its source.
    copy->LineHeight = 18;
    EXPECT_FALSE(*copy == *font);
    copy->Overwrite(font);
    EXPECT_TRUE(*copy == *font);
}

} // namespace
