// GUI::Popup: a control in its own borderless top-level window that does not take the activation; it lays its
// children out in its sizer and is shown on demand, optionally owned by another control's window.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

class Popup : public Control {
    QEN_OBJECT(Popup)

public:
    ~Popup() override = default;

    static QEN::StrongPtr<Popup> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_System; }
    // Creates the popup on first use; an owner without a widget shows it unowned.
    void Func_Show(const QEN::StrongPtr<Control>& owner = nullptr);
    void Func_Hide();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    bool operator==(const Popup& other) const { return Control::operator==(other); }

protected:
    Popup() = default;
    Popup(const Popup& other) = default;
    Popup& operator=(const Popup& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Popup, "class GUI::Popup")
