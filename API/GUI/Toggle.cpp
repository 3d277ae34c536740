// Toggles: a check box or a toggle button by style, the checked state read back from the widget, the Changed event.
#include "API/GUI/Toggle.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/Checkbox.h"
#include "Toolkit/Togglebutton.h"

#include <memory>

namespace GUI {

namespace {

// Both widgets that Func_Create can make are gui_checkable, so the cast holds for either style.
Toolkit::gui_checkable* Checkable(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_checkable*>(widget);
}

} // namespace

QEN::StrongPtr<Toggle> Toggle::Func__New()
{
    QEN::StrongPtr<Toggle> toggle = QEN::NewPtr<Toggle>();
    toggle->Constructor();
    toggle->PostInit();
    return toggle;
}

void Toggle::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t bits = StyleBits();
    // A style outside the two known ones has no widget of its own: it is shown as a check box.
    Toolkit::gui_checkable* widget = nullptr;
    if (Style == Enum_ToggleStyle::E_Button)
        widget = std::make_unique<Toolkit::gui_togglebutton>(Text, int32_t(bits)).release();
    else
        widget = std::make_unique<Toolkit::gui_checkbox>(Text, int32_t(bits)).release();
    // Set before the handler is connected, so giving the widget its initial state does not reach
    // the handler as a change.
    widget->set_checked(Checked);
    AdoptWidget(widget, bits);
    mEventSelf = GetThis();
    Handle->connect(&ToggleEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

// A default theme with a visible colour counts as custom: a TextColor with Alpha 255 is enough. A
// theme chosen explicitly, or two colours with Alpha 0, goes to Control's rule.
Control::Enum_ControlTheme Toggle::Get_ConcreteTheme() const
{
    if (Theme == Enum_ControlTheme::E_Default && (BackgroundColor.Alpha != 0 || TextColor.Alpha != 0))
        return Enum_ControlTheme::E_Custom;
    return Control::Get_ConcreteTheme();
}

// The style selects the widget's class, which cannot change on a live widget, so it is rebuilt.
void Toggle::Set_Style(Enum_ToggleStyle style)
{
    Style = style;
    if (Handle)
        Func_Recreate();
}

// Overwrites the stored text with the widget's, so the field stays current for a later rebuild.
String Toggle::Get_Text()
{
    if (Handle)
        Text = Handle->get_text();
    return Text;
}

void Toggle::Set_Text(const String& text)
{
    Text = text;
    if (!Handle)
        return;
    Handle->set_text(text);
    // A new text can need a different amount of room, so the size is updated after the widget has
    // it.
    Func_UpdateSize();
}

// The user can change the state in the widget, so the field is refreshed here before it is
// returned.
bool Toggle::Get_Checked()
{
    if (Handle)
        Checked = Checkable(Handle)->is_checked();
    return Checked;
}

void Toggle::Set_Checked(bool checked)
{
    Checked = checked;
    if (Handle)
        Checkable(Handle)->set_checked(checked);
}

void Toggle::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    int32_t style = int32_t(Style);
    serial->Serialize("Style", EnumNames_ToggleStyle, &style, 0);
    // The style is read first: if it changes, a live widget is rebuilt here, and the text and
    // state read below then go to the new one.
    if (!writing && Enum_ToggleStyle(style) != Style)
        Set_Style(Enum_ToggleStyle(style));
    String text = writing ? Get_Text() : Text;
    serial->Serialize("Text", &text, String());
    if (!writing && text != Text)
        Set_Text(text);
    // Writing takes the state from the widget; reading compares with the stored field and calls
    // the setter only on a difference.
    bool checked = writing ? Get_Checked() : Checked;
    serial->Serialize("Checked", &checked, false);
    if (!writing && checked != Checked)
        Set_Checked(checked);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
}

void Toggle::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Toggle*>(QEN::CheckPointer(other));
    // The cast gives null for an object that is no toggle, and Control then handles the overwrite,
    // as it does for the toggle itself.
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

// Replaces the script pointer shared with the source by a clone, so a later change to one toggle's
// script does not show in the other.
void Toggle::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
}

// Looks at the stored fields only; call the getters first if the widget's present state should
// count. The Changed script is not compared here.
bool Toggle::operator==(const Toggle& other) const
{
    return Control::operator==(other) && Style == other.Style && Text == other.Text && Checked == other.Checked;
}

} // namespace GUI
