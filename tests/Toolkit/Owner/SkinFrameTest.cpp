// The owner-drawn frame: etched border below the caption's middle and the content placed inside.
#include "Toolkit/Owner/SkinFrame.h"

#include "Toolkit/Frame.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/TestWidgets.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

using SkinFrame = SkinTest;

} // namespace

// Follows a frame from creation to its first paint, where the caption height becomes known and
// enters the margins, the natural size and the place of the child.
TEST_F(SkinFrame, BorderCaptionAndContentPlacement)
{
    QEN_RECORDING_BACKEND_ONLY();
    gui_frame front("Options");
    front.set_current_size({ 150, 100 });
    auto* impl = new gui_skin_frame;
    std::unique_ptr<gui_skin_frame> owned(impl);
    impl->create(&front, "Options");
    // Before a paint the caption adds nothing to the height; afterwards the same call gives its
    // height on top.
    EXPECT_EQ(impl->get_natural_size(), gui_size(20, 20));

    Testing::TestWidget child(backend, "content");
    front.add_child(&child, gui_align_left, 0, false);
    Paint(impl->get_surface(), { 150, 100 });
    int32_t th = gui_painter::measure(nullptr, "Options", 0).height;
    EXPECT_EQ(impl->get_caption_height(), th);
    int32_t a = 0, b = 0;
    impl->get_margins(a, b);
    EXPECT_EQ(a, th + 5);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(impl->get_natural_size(), gui_size(20, th + 20));

    // The dark rectangle from (5, th / 2) to (145, 95), the light etch one pixel inside and outside it.
    EXPECT_EQ(Pixel(5, 60), System(16));
    EXPECT_EQ(Pixel(6, 60), System(20));
    // The dark rectangle ends before x 145, so 144 is its last column and the light line lies just
    // outside.
    EXPECT_EQ(Pixel(145, 60), System(20));
    EXPECT_EQ(Pixel(144, 60), System(16));
    EXPECT_EQ(Pixel(10, th / 2), System(16));
    EXPECT_EQ(Pixel(10, th / 2 + 1), System(20));
    EXPECT_EQ(Pixel(2, 60), System(15));
    // The frame line runs up to x 24 and the caption starts at 25.
    EXPECT_EQ(Pixel(24, th / 2), System(16));
    EXPECT_TRUE(Any({ 25, 0, 80, th }, System(18)));

    EXPECT_EQ(child.get_inner_position(), gui_point(10, th + 5));
    // The child keeps 5 pixels from the frame line at the left, right and bottom. With a caption
    // 16 high it starts at y 21 and is 69 high, ending at 90, where the line is at 95.
    EXPECT_EQ(child.get_current_size(), gui_size(130, 100 - th - 15));
}

TEST_F(SkinFrame, CaptionCoversTheFrameLine)
{
    gui_frame front("");
    gui_skin_frame impl;
    // Blanks, so that no glyph edge blends into the colours looked for.
    impl.create(&front, "      ");
    Paint(impl.get_surface(), { 150, 100 });
    gui_size caption = gui_painter::measure(nullptr, "      ", 0);
    EXPECT_EQ(Pixel(24, caption.height / 2), System(16));
    // The whole strip behind the caption has the background colour, so the line is interrupted
    // there. A caption 24 wide clears x 25 to 48, and the line goes on at 49.
    EXPECT_EQ(Count({ 25, caption.height / 2, caption.width, 1 }, System(15)), caption.width);
    EXPECT_EQ(Pixel(25 + caption.width, caption.height / 2), System(16));
}

TEST_F(SkinFrame, NewCaptionShowsAtTheNextPaint)
{
    QEN_RECORDING_BACKEND_ONLY();
    gui_frame front("");
    gui_skin_frame impl;
    impl.create(&front, "Old");
    auto* window = Testing::Fake(impl.get_surface()->get_native_widget());
    int before = window->refreshes;
    impl.set_text("New");
    // set_text stores the caption at once but asks for no repaint, so a caller that wants to see
    // it has to cause one.
    EXPECT_EQ(window->refreshes, before);
    EXPECT_EQ(impl.get_text(), "New");
}
