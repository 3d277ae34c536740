// The owner-drawn separator, static image and menus.
#include "Toolkit/Owner/SkinMenu.h"
#include "Toolkit/Owner/SkinSeparator.h"
#include "Toolkit/Owner/SkinStaticImage.h"

#include "Toolkit/Image.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/ReportCapture.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

using SkinSeparator = SkinTest;
using SkinStaticImage = SkinTest;
using SkinMenu = SkinTest;

} // namespace

TEST_F(SkinSeparator, TakesNoRoomAndReportsNoEvents)
{
    gui_widget front;
    EventCounter counter;
    // The counter listens on the front while the mouse events are raised on the separator's
    // surface, so a zero count means that the surface does not pass them on.
    front.connect(&counter, nullptr);
    gui_skin_separator separator;
    EXPECT_NE(separator.create(&front), nullptr);
    EXPECT_EQ(separator.get_best_size(), gui_size(0, 0));
    Mouse(separator.get_surface(), gui_slot::on_mouse_down);
    Mouse(separator.get_surface(), gui_slot::on_click);
    EXPECT_EQ(counter.downs + counter.clicks, 0);
    Paint(separator.get_surface(), { 10, 10 });
    EXPECT_EQ(Pixel(5, 5).a, 0) << "nothing drawn";
}

TEST_F(SkinStaticImage, DrawsItsImageAtTheTopLeftUnscaled)
{
    gui_widget front;
    gui_skin_staticimage still;
    // With no image the widget has size 0 x 0 and painting leaves the transparent surface
    // untouched.
    still.create(&front, nullptr);
    EXPECT_EQ(still.get_best_size(), gui_size(0, 0));
    Paint(still.get_surface(), { 20, 20 });
    EXPECT_EQ(Pixel(1, 1).a, 0);

    gui_image image(3, 2, 3);
    uint8_t* pixels = image.get_data();
    // 3 x 2 gives six pixels of four bytes each, in the order red, green, blue, alpha, as the
    // colours read back below confirm.
    for (int i = 0; i < 6; ++i) {
        pixels[i * 4] = 200;
        pixels[i * 4 + 1] = 10;
        pixels[i * 4 + 2] = 20;
        pixels[i * 4 + 3] = 255;
    }
    still.set_image(&image);
    EXPECT_EQ(still.get_best_size(), gui_size(3, 2));
    Paint(still.get_surface(), { 20, 20 });
    EXPECT_EQ(Pixel(0, 0), gui_color(200, 10, 20, 255));
    EXPECT_EQ(Pixel(2, 1), gui_color(200, 10, 20, 255));
    // Column 3 is the first one right of the image. It stays transparent although the surface is
    // 20 pixels wide, so the image is not stretched.
    EXPECT_EQ(Pixel(3, 1).a, 0);
    // The image is declared after the widget and is therefore destroyed first. By then the widget
    // no longer refers to it.
    still.clear_image();
    EXPECT_EQ(still.get_image(), nullptr);
}

TEST_F(SkinMenu, OwnerDrawnFrontsAnswerFixedValues)
{
    constexpr auto kOwnerDrawn = int32_t(gui_style_owner_drawn);
    gui_menubar bar(kOwnerDrawn);
    // ASSERT rather than EXPECT, because the lines below dereference the implementation and a
    // wrong one has to end the test here.
    ASSERT_NE(dynamic_cast<gui_skin_menubar*>(bar.get_impl()), nullptr);
    EXPECT_EQ(bar.get_menu_handle(), nullptr);
    EXPECT_EQ(bar.get_impl()->measure(), gui_size(-1, -1));

    gui_menu entry(gui_menu_check, "Check", 0, kOwnerDrawn);
    ASSERT_NE(dynamic_cast<gui_skin_menu*>(entry.get_impl()), nullptr);
    EXPECT_FALSE(entry.get_impl()->is_visible());
    // Of the three setters tried on the entry only set_visible takes effect. Checked and enabled
    // stay false whatever is set.
    entry.get_impl()->set_checked(true);
    entry.get_impl()->set_enabled(true);
    EXPECT_FALSE(entry.get_impl()->is_checked());
    EXPECT_FALSE(entry.get_impl()->is_enabled());
    entry.get_impl()->set_visible(true);
    EXPECT_TRUE(entry.get_impl()->is_visible());
    EXPECT_EQ(entry.get_impl()->measure(), gui_size(-1, -1));
    // Adding entries to an owner-drawn bar does nothing and reports nothing.
    auto reported = ReportedLines([&] { bar.add_entry(&entry, nullptr); });
    EXPECT_TRUE(reported.empty());
}
