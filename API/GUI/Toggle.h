// GUI::Toggle: the two-state control, a check box or a push button that stays down, by its style.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

// Declares a control that keeps its style, text and checked flag as plain members, starting as an
// unchecked check box with empty text. Get_Style answers straight from its member and is const,
// while Get_Text and Get_Checked are neither inline nor const. Serialize, cloning, Overwrite and
// CopyEvents plug into the base control's machinery.
class Toggle : public Control, public ToggleEnums {
    QEN_OBJECT(Toggle)

public:
    ~Toggle() override = default;

    static QEN::StrongPtr<Toggle> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override;

    Enum_ToggleStyle Get_Style() const { return Style; }
    void Set_Style(Enum_ToggleStyle style);
    String Get_Text();
    void Set_Text(const String& text);
    bool Get_Checked();
    void Set_Checked(bool checked);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Toggle& other) const;

    Enum_ToggleStyle Style = Enum_ToggleStyle::E_Checkbox;
    String Text;
    bool Checked = false;
    QEN::StrongPtr<Root::Script> evt_Changed;

protected:
    // Protected together with the copy operations, so outside code gets an instance from Func__New
    // or AbstractClone.
    Toggle() = default;
    Toggle(const Toggle& other) = default;
    Toggle& operator=(const Toggle& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Toggle, "class GUI::Toggle")
