// Buttons: the caption, the border colours that switch a default-themed button to the owner-drawn look.
#include "API/GUI/Button.h"

#include "API/GUI/ControlInternal.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/Button.h"
#include "Toolkit/Style.h"

#include <memory>

namespace GUI {

// Objects come to life in three steps, and PostInit runs last, on an object that Constructor has
// already set up.
QEN::StrongPtr<Button> Button::Func__New()
{
    QEN::StrongPtr<Button> button = QEN::NewPtr<Button>();
    button->Constructor();
    button->PostInit();
    return button;
}

namespace {

Toolkit::gui_style ButtonStyleMap(const Button& button)
{
    return StyleMapOf(
        { { "light-border-color", button.BorderLightColor }, { "dark-border-color", button.BorderDarkColor } });
}

} // namespace

void Button::Func_Create()
{
    if (ReplaceWidget())
        return;
    // The same bits go to the widget's constructor and to AdoptWidget. release() gives up the
    // unique_ptr's ownership, so from here the widget is AdoptWidget's to keep.
    const uint32_t bits = StyleBits();
    AdoptWidget(std::make_unique<Toolkit::gui_button>(Text, int32_t(bits)).release(), bits);
    Handle->set_style(ButtonStyleMap(*this));
    CreateBase();
}

// Needs a widget, since Handle is used without a test.
void Button::ApplyStyle()
{
    Handle->set_style(ButtonStyleMap(*this));
}

// Either colour may make a default-themed button owner-drawn: the theme rule runs after the widget took it.
void Button::Set_BorderLightColor(const Root::Color& color)
{
    BorderLightColor = color;
    Restyle();
    // The theme passed is the one already stored. What may differ now is the answer of
    // Get_ConcreteTheme, which looks at the alpha of the colour just set.
    Set_Theme(Theme);
}

void Button::Set_BorderDarkColor(const Root::Color& color)
{
    BorderDarkColor = color;
    Restyle();
    Set_Theme(Theme);
}

// A colour counts as set once its alpha is not 0. Under E_Default, a light border of 200, 200, 200
// with alpha 255 gives E_Custom, while four colours with alpha 0 fall through to Control's rule.
// An explicitly chosen theme is not overridden here.
Control::Enum_ControlTheme Button::Get_ConcreteTheme() const
{
    if (Theme == Enum_ControlTheme::E_Default
        && (BackgroundColor.Alpha != 0 || TextColor.Alpha != 0 || BorderDarkColor.Alpha != 0
            || BorderLightColor.Alpha != 0))
        return Enum_ControlTheme::E_Custom;
    return Control::Get_ConcreteTheme();
}

String Button::Get_Text()
{
    if (Handle)
        Text = Handle->get_text();
    return Text;
}

void Button::Set_Text(const String& text)
{
    if (text == Text)
        return;
    // Stored even without a widget: Func_Create hands Text to the widget it builds.
    Text = text;
    if (!Handle)
        return;
    Handle->set_text(text);
    Func_UpdateSize();
}

void Button::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // Reading and writing share this path through local copies, so a value read in goes through
    // its setter and reaches the widget too.
    String text = writing ? Get_Text() : Text;
    serial->Serialize("Text", &text, String());
    if (!writing && text != Text)
        Set_Text(text);
    Root::Color light = BorderLightColor;
    if (SerializeStyleMember(*serial, "BorderLightColor", light, m__Override_BorderLightColor))
        Set_BorderLightColor(light);
    Root::Color dark = BorderDarkColor;
    if (SerializeStyleMember(*serial, "BorderDarkColor", dark, m__Override_BorderDarkColor))
        Set_BorderDarkColor(dark);
    Control::Serialize(serial);
}

void Button::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Button*>(QEN::CheckPointer(other));
    // Another button is taken over whole, Control's part included. Any other kind of object, and
    // the button itself, goes to Control::Overwrite.
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

// Compares the stored Text without asking the widget. Equal colours with different override flags
// make the buttons unequal.
bool Button::operator==(const Button& other) const
{
    return Control::operator==(other) && Text == other.Text && BorderLightColor == other.BorderLightColor
        && m__Override_BorderLightColor == other.m__Override_BorderLightColor
        && BorderDarkColor == other.BorderDarkColor && m__Override_BorderDarkColor == other.m__Override_BorderDarkColor;
}

} // namespace GUI
