// Popups: the pop-up window at the control's position and size, its children in its sizer, show and hide.
#include "API/GUI/Popup.h"

#include "Base/Serial.h"
#include "Toolkit/Popup.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Window.h"

#include <memory>

namespace GUI {

namespace {

// The toolkit window a control's widget sits in, the widget itself for a window.
Toolkit::gui_window* OwnerWindow(const QEN::StrongPtr<Control>& owner)
{
    for (Toolkit::gui_widget* widget = owner ? owner->Handle : nullptr; widget; widget = widget->get_parent()) {
        if (widget->get_kind() == Toolkit::gui_kind_window)
            return static_cast<Toolkit::gui_window*>(widget);
    }
    return nullptr;
}

} // namespace

QEN::StrongPtr<Popup> Popup::Func__New()
{
    QEN::StrongPtr<Popup> popup = QEN::NewPtr<Popup>();
    popup->Constructor();
    popup->PostInit();
    return popup;
}

void Popup::Func_Create()
{
    if (ReplaceWidget())
        return;
    auto* popup = std::make_unique<Toolkit::gui_popup>(
        String(), ScaleToDevice(Position.X), ScaleToDevice(Position.Y), ScaleToDevice(Size.X), ScaleToDevice(Size.Y))
                      .release();
    Handle = popup;
    // The window holds one widget: the children share an inner column.
    popup->make_sizer(Toolkit::gui_sizer_column);
    // A null element a script put into the array is skipped.
    for (const QEN::StrongPtr<Control>& child : QEN::Array<QEN::StrongPtr<Control>>(Children)) {
        if (!child)
            continue;
        if (!child->Handle)
            CreateChildWidget(*child);
        if (child->Handle)
            popup->add_child(child->Handle, ControlAlignmentToVuka(child->Alignment), child->Weight, false);
    }
    popup->layout();
    CreateBase();
}

void Popup::Func_Show(const QEN::StrongPtr<Control>& owner)
{
    if (!Handle)
        Func_Create();
    if (Handle)
        static_cast<Toolkit::gui_popup*>(Handle)->show_popup(true, OwnerWindow(owner));
}

void Popup::Func_Hide()
{
    if (Handle)
        static_cast<Toolkit::gui_popup*>(Handle)->show_popup(false, nullptr);
}

void Popup::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Control::Serialize(serial);
}

} // namespace GUI
