// Toggles on real GTK widgets: both styles, a click flips the state and raises Changed, Checked reads the widget,
// the style makes the widget anew, and the owner-drawn theme for coloured toggles.
#include "ValueControlsFixture.h"

#include "API/GUI/Scrollbar.h"
#include "API/GUI/Slider.h"
#include "API/GUI/Textbox.h"
#include "API/GUI/Toggle.h"
#include "Base/SerialXMLWrite.h"

using GUI::Control;
using GUI::Toggle;
using QENTest::NativeScript;

namespace {

// A global, because the handler is passed as a plain function pointer and cannot capture anything.
// It outlives a single test, so SetUp empties it.
std::vector<std::string> g_seen;

// NativeScript casts this function to void (*)(), so the compiler no longer checks the signature.
// The two parameters must match what an event handler is called with.
void RecordChanged(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control)
{
    // The static cast is unchecked, so attach this handler to toggles alone. The state is read
    // while Changed is being raised and printed as a number: a box that was just ticked gives "box
    // 1".
    g_seen.push_back(control->Name + " " + std::to_string(QEN::StaticCast<Toggle>(control)->Get_Checked()));
}

} // namespace

class ToggleFixture : public QENTest::ValueControlsFixture {
protected:
    void SetUp() override
    {
        g_seen.clear();
        ValueControlsFixture::SetUp();
    }

    // Needs a control that Show has already given a widget, as the screen position comes from its
    // Handle. MoveTo and Xdo both settle the toolkit, so the handlers of the click have run by the
    // time this returns.
    void Click(Control& control)
    {
        MoveTo(control, 8, 8);
        Xdo("click 1");
    }
};

TEST_F(ToggleFixture, AClickFlipsEitherStyleAndRaisesChanged)
{
    QEN::StrongPtr<Toggle> box = Toggle::Func__New();
    box->Name = "box";
    box->Text = "Check";
    box->evt_Changed = NativeScript(&RecordChanged);
    QEN::StrongPtr<Toggle> button = Toggle::Func__New();
    button->Name = "button";
    button->Style = Toggle::Enum_ToggleStyle::E_Button;
    button->Text = "Toggle";
    // Starts checked, so its click goes from 1 to 0 while the box goes from 0 to 1; both
    // directions are covered.
    button->Checked = true;
    button->evt_Changed = NativeScript(&RecordChanged);
    // A style with no widget kind of its own is shown as a check box.
    QEN::StrongPtr<Toggle> odd = Toggle::Func__New();
    odd->Style = Toggle::Enum_ToggleStyle(7);
    Show({ box, button, odd });
    EXPECT_TRUE(GTK_IS_CHECK_BUTTON(Gtk(*box)));
    // A GTK check button is also a toggle button, so the next check alone would pass for either
    // style.
    EXPECT_FALSE(GTK_IS_CHECK_BUTTON(Gtk(*button)));
    EXPECT_TRUE(GTK_IS_TOGGLE_BUTTON(Gtk(*button)));
    EXPECT_TRUE(GTK_IS_CHECK_BUTTON(Gtk(*odd)));
    EXPECT_TRUE(button->Get_Checked());

    Click(*box);
    Click(*button);
    EXPECT_EQ(g_seen, (std::vector<std::string> { "box 1", "button 0" }));
    // Writes the field and not the setter, so the widget stays ticked. The getter still answering
    // true shows that it asks the widget.
    box->Checked = false;
    EXPECT_TRUE(box->Get_Checked());
    EXPECT_FALSE(button->Get_Checked());
    Click(*box);
    EXPECT_FALSE(box->Get_Checked());
    // A program change raises nothing.
    g_seen.clear();
    // The setter, unlike the field write above, must reach the widget; GTK itself is asked two
    // lines down.
    box->Set_Checked(true);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Gtk(*box))));
    EXPECT_EQ(box->Get_Text(), "Check");
}

TEST_F(ToggleFixture, StyleMakesTheWidgetAnew)
{
    QEN::StrongPtr<Toggle> toggle = Toggle::Func__New();
    toggle->Text = "Flip";
    toggle->Checked = true;
    Show({ toggle });
    // Kept for comparing addresses only. Do not dereference it after Set_Style, which replaces the
    // widget.
    Toolkit::gui_widget* old = toggle->Handle;
    toggle->Set_Style(Toggle::Enum_ToggleStyle::E_Button);
    // Fatal on failure, because the Gtk call below dereferences the handle.
    ASSERT_NE(toggle->Handle, nullptr);
    EXPECT_NE(toggle->Handle, old);
    EXPECT_FALSE(GTK_IS_CHECK_BUTTON(Gtk(*toggle)));
    EXPECT_TRUE(toggle->Get_Checked());
    EXPECT_EQ(toggle->Get_Text(), "Flip");
}

// A colour with alpha on a default theme asks for the owner-drawn widget.
TEST_F(ToggleFixture, ColouredTogglesAreOwnerDrawn)
{
    struct Case {
        Control::Enum_ControlTheme theme;
        uint8_t backgroundAlpha, textAlpha;
        Control::Enum_ControlTheme expected;
    };
    // One alpha above zero is enough, even 1 on the text alone, but only on the default theme: an
    // explicit system theme stays as it is with both colours opaque.
    const Case cases[] = {
        { Control::Enum_ControlTheme::E_Default, 0, 0, Control::Enum_ControlTheme::E_System },
        { Control::Enum_ControlTheme::E_Default, 255, 0, Control::Enum_ControlTheme::E_Custom },
        { Control::Enum_ControlTheme::E_Default, 0, 1, Control::Enum_ControlTheme::E_Custom },
        { Control::Enum_ControlTheme::E_System, 255, 255, Control::Enum_ControlTheme::E_System },
    };
    for (const Case& item : cases) {
        QEN::StrongPtr<Toggle> toggle = Toggle::Func__New();
        toggle->Theme = item.theme;
        // Red, green and blue are the same in each row, so only the alphas and the theme can
        // change the answer. No widget is created here.
        toggle->BackgroundColor = Root::Color(10, 20, 30, item.backgroundAlpha);
        toggle->TextColor = Root::Color(10, 20, 30, item.textAlpha);
        EXPECT_EQ(toggle->Get_ConcreteTheme(), item.expected);
    }
    QEN::StrongPtr<Toggle> custom = Toggle::Func__New();
    custom->BackgroundColor = Root::Color(60, 90, 160, 255);
    // Stored before Show, so that the theme is already in place when the widget is created.
    custom->CurrentTheme = custom->Get_ConcreteTheme();
    Show({ custom });
    EXPECT_NE(custom->Handle->get_style_flags() & 0x80000000u, 0u);
}

TEST_F(ToggleFixture, ANewToggleStoresOnlyItsStyleName)
{
    QEN::StrongPtr<Toggle> toggle = Toggle::Func__New();
    toggle->Style = Toggle::Enum_ToggleStyle::E_Button;
    QEN::SerialXMLWrite writer;
    // Works on a toggle that was never shown. Style is written by name, and Checked, still at its
    // initial value, is left out.
    toggle->Serialize(&writer);
    String xml;
    writer.Print(xml);
    EXPECT_NE(xml.find("Style=\"Button\""), String::npos) << xml;
    EXPECT_EQ(xml.find("Checked"), String::npos) << xml;
}

// A picture for a person to look at: every value control of the module in one window ("gui-value-controls.png").
TEST_F(ToggleFixture, PictureOfTheValueControls)
{
    QEN::StrongPtr<GUI::Textbox> text = GUI::Textbox::Func__New();
    text->Text = "Plain text";
    QEN::StrongPtr<GUI::Textbox> secret = GUI::Textbox::Func__New();
    secret->Text = "secret";
    secret->PasswordCharacter = "\xE2\x97\x8F";
    QEN::StrongPtr<Toggle> box = Toggle::Func__New();
    box->Text = "Check box";
    box->Checked = true;
    QEN::StrongPtr<Toggle> button = Toggle::Func__New();
    button->Style = Toggle::Enum_ToggleStyle::E_Button;
    button->Text = "Toggle button";
    button->Checked = true;
    QEN::StrongPtr<GUI::Slider> slider = GUI::Slider::Func__New();
    slider->Value = 30;
    slider->Size = Root::Vector2(300, 40);
    QEN::StrongPtr<GUI::Scrollbar> bar = GUI::Scrollbar::Func__New();
    bar->Value = 60;
    bar->PageSize = 20;
    bar->Size = Root::Vector2(300, 16);
    Show({ text, secret, box, button, slider, bar });
    GdkWindow* top = gtk_widget_get_window(static_cast<Toolkit::gui_gtk_window*>(window->get_native_widget())->outer());
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(top, 0, 0, gdk_window_get_width(top), gdk_window_get_height(top));
    // The grab can answer null, and saving needs a picture.
    ASSERT_NE(shot, nullptr);
    // Goes to the working directory and replaces an earlier picture. Only the saving is checked,
    // not how the controls look.
    EXPECT_TRUE(gdk_pixbuf_save(shot, "gui-value-controls.png", "png", nullptr, nullptr));
    g_object_unref(shot);
}
