// The native controls' style maps: bits on add and remove their styles, bits off restore them.
#include "Toolkit/StyleMap.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::gui_native_style;

namespace {

// Runs gui_apply_style_map over the text box, list box, checked list box and combo box maps. Each
// call takes a starting style and a set of property bits and answers the new style, so a result
// can be fed into the next call to watch bits go off as well as on. Styles that a map does not
// mention must pass through unchanged.
constexpr uint32_t TextboxBase = WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER;
constexpr uint32_t Multiline = WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE;

} // namespace

TEST(StyleMap, MapsTheTextboxBitsToNativeStyles)
{
    struct Case {
        const char* what;
        uint32_t start;
        // Property bits joined together; 2 | 4 asks for multi-line and word wrap. Word wrap works
        // the other way round from the rest: bit 4 removes ES_AUTOHSCROLL, and its absence sets
        // it.
        uint32_t bits;
        uint32_t expected;
    } cases[] = {
        { "no bit: horizontal scrolling, nothing else", TextboxBase, 0, TextboxBase | ES_AUTOHSCROLL },
        { "no bit clears what the bits add", TextboxBase | ES_READONLY | Multiline | ES_PASSWORD, 0,
            TextboxBase | ES_AUTOHSCROLL },
        { "read-only", TextboxBase, 1, TextboxBase | ES_READONLY | ES_AUTOHSCROLL },
        { "multi-line with word wrap", TextboxBase, 2 | 4, TextboxBase | Multiline },
        { "word wrap removes horizontal scrolling", TextboxBase | ES_AUTOHSCROLL, 4, TextboxBase },
        { "password", TextboxBase, 8, TextboxBase | ES_AUTOHSCROLL | ES_PASSWORD },
        { "every bit", TextboxBase, 15, TextboxBase | ES_READONLY | Multiline | ES_PASSWORD },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gui_apply_style_map(gui_textbox_styles, c.start, c.bits), c.expected);
    }
    EXPECT_EQ(Multiline, 0x201044u);
}

TEST(StyleMap, ClearingWordWrapBringsHorizontalScrollingBack)
{
    const uint32_t wrapped = gui_apply_style_map(gui_textbox_styles, TextboxBase, 2 | 4);
    EXPECT_EQ(wrapped & ES_AUTOHSCROLL, 0u);
    EXPECT_EQ(wrapped & WS_VSCROLL, WS_VSCROLL);
    // Feeds the wrapped style back in with bit 4 off, so only ES_AUTOHSCROLL changes.
    const uint32_t unwrapped = gui_apply_style_map(gui_textbox_styles, wrapped, 2);
    EXPECT_EQ(unwrapped, TextboxBase | Multiline | ES_AUTOHSCROLL);
}

TEST(StyleMap, ListboxMultipleSelectionSetsAndClearsBothStyles)
{
    const uint32_t multiple = gui_apply_style_map(gui_listbox_styles, 0, 1);
    EXPECT_EQ(multiple, LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    EXPECT_EQ(multiple, 0x808u);
    EXPECT_EQ(gui_apply_style_map(gui_listbox_styles, multiple, 0), 0u);
    EXPECT_EQ(gui_apply_style_map(gui_listbox_styles, 0, 1 | 4), 0x808u | 0x1000u);
}

TEST(StyleMap, ScrollBarBitKeepsDisabledBarsOfListsAndComboBoxes)
{
    EXPECT_EQ(gui_apply_style_map(gui_check_listbox_styles, 0, 4), 0x1000u);
    // 0x1 is not touched by this map and survives, while 0x1000 is cleared because bit 4 is off.
    EXPECT_EQ(gui_apply_style_map(gui_check_listbox_styles, 0x1000u | 0x1u, 0), 0x1u);
    EXPECT_EQ(gui_apply_style_map(gui_combobox_styles, 0, 4), 0x800u);
    // Bit 1 adds nothing to a combo box, and 0x800 goes because bit 4 is off.
    EXPECT_EQ(gui_apply_style_map(gui_combobox_styles, 0x800u, 1), 0u);
}

TEST(StyleMap, DefaultsStandForNoSizeAndOpaqueBlack)
{
    EXPECT_TRUE(gui_default_size.is_default());
    EXPECT_EQ(gui_default_size, gui_size(-1, -1));
    EXPECT_EQ(gui_default_mark_color, gui_color(0, 0, 0, 255));
}
