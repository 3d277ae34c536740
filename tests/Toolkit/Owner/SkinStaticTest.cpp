// The owner-drawn separator, static image and menus.
#include "Toolkit/Owner/SkinMenu.h"
#include "Toolkit/Owner/SkinSeparator.h"
#include "Toolkit/Owner/SkinStaticImage.h"

#include "Toolkit/Image.h"
#include "Toolkit/Owner/SkinTesting.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

using SkinSeparatorTest = SkinTest;
using SkinStaticImageTest = SkinTest;
using SkinMenuTest = SkinTest;

} // namespace

TEST_F(SkinSeparatorTest, TakesNoRoomAndReportsNoEvents)
{
    gui_widget front;
    EventCounter counter;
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

TEST_F(SkinStaticImageTest, DrawsItsImageAtTheTopLeftUnscaled)
{
    gui_widget front;
    gui_skin_staticimage still;
    still.create(&front, nullptr);
    EXPECT_EQ(still.get_best_size(), gui_size(0, 0));
    Paint(still.get_surface(), { 20, 20 });
    EXPECT_EQ(Pixel(1, 1).a, 0);

    gui_image image(3, 2, 3);
    uint8_t* pixels = image.get_data();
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
    EXPECT_EQ(Pixel(3, 1).a, 0);
    still.clear_image();
    EXPECT_EQ(still.get_image(), nullptr);
}

TEST_F(SkinMenuTest, AnswersFixedValues)
{
    gui_skin_menubar bar;
    EXPECT_EQ(bar.create(nullptr), nullptr);
    EXPECT_EQ(bar.get_best_size(), gui_size(-1, -1));
    bar.add_menu(nullptr, 0);
    EXPECT_FALSE(bar.is_native());

    gui_widget front;
    gui_skin_menu menu;
    EXPECT_NE(menu.create(&front, 3, "Check", nullptr), nullptr);
    EXPECT_FALSE(menu.is_visible());
    menu.set_checked(true);
    menu.set_enabled(true);
    EXPECT_FALSE(menu.is_checked());
    EXPECT_FALSE(menu.is_enabled());
    menu.set_visible(true);
    EXPECT_TRUE(menu.is_visible());
    EXPECT_EQ(menu.get_best_size(), gui_size(-1, -1));
}
