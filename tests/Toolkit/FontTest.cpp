// Font objects and their owners: the painter measures a font from its fields, and a back-end's font object
// is released by that back-end only.
#include "Toolkit/Font.h"

#include "Toolkit/FakeBackend.h"
#include "Toolkit/Painter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

// The recording back-end's font objects are not Pango's, so text sizes show whether the painter borrowed them.
TEST(Font, PainterMeasuresTheFontsOwnFieldsWhateverTheBackEndMakes)
{
    FakeBackend backend;
    gui_font small("DejaVu Sans", 10, 0);
    gui_font large("DejaVu Sans", 30, 0);
    gui_font bold("DejaVu Sans", 10, gui_font::bold);
    // Native objects exist before painting, as a native widget would have asked for them.
    ASSERT_NE(small.get_native_handle(), nullptr);
    ASSERT_NE(large.get_native_handle(), nullptr);
    const gui_size smallSize = gui_painter::measure(&small, "Wide text", 0);
    EXPECT_GT(smallSize.height, 5);
    EXPECT_LT(smallSize.height, 20);
    EXPECT_GT(gui_painter::measure(&large, "Wide text", 0).height, 2 * smallSize.height);
    EXPECT_GT(gui_painter::measure(&bold, "Wide text", 0).width, smallSize.width);
    // A painter follows a change of the font it was given.
    gui_paint_event event;
    gui_painter painter(event);
    painter.set_font(&small);
    EXPECT_EQ(painter.measure_text("Wide text", 0), smallSize);
    small.set_size(30);
    painter.set_font(&small);
    EXPECT_EQ(painter.measure_text("Wide text", 0).height, gui_painter::measure(&large, "Wide text", 0).height);
}

TEST(Font, NativeObjectIsReleasedOnlyByTheBackEndThatMadeIt)
{
    gui_font font("DejaVu Sans", 12, 0);
    auto first = std::make_unique<FakeBackend>();
    void* made = font.get_native_handle();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(font.get_native_handle(), made);
    EXPECT_EQ(first->fonts_made, 1);
    first.reset();
    FakeBackend second;
    second.fonts.push_back(std::make_unique<std::string>("unrelated"));
    // The first back-end is gone: its object is neither handed out nor given to the second one.
    void* remade = font.get_native_handle();
    EXPECT_EQ(second.fonts_made, 1);
    ASSERT_EQ(second.fonts.size(), 2u);
    EXPECT_EQ(remade, second.fonts.back().get());
    font.set_size(14);
    font.get_native_handle();
    // The second back-end's own object was released when the change remade it.
    EXPECT_EQ(second.fonts_made, 2);
    EXPECT_EQ(second.fonts.size(), 2u);
}
