// GUI::Button: the push button, native or, under the Custom theme, owner-drawn with two border colours.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

class Button : public Control {
    QEN_OBJECT(Button)

public:
    static QEN::StrongPtr<Button> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override;

    // Not const, because the widget's caption is written back into Text.
    String Get_Text();
    void Set_Text(const String& text);
    // Writing through this reference changes the field alone. Restyle and the theme rule run only
    // in the setter.
    Root::Color& Get_BorderLightColor() { return BorderLightColor; }
    void Set_BorderLightColor(const Root::Color& color);
    Root::Color& Get_BorderDarkColor() { return BorderDarkColor; }
    void Set_BorderDarkColor(const Root::Color& color);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Button& other) const;

    String Text;
    // Alpha 0 stands for a colour that is not set and leaves a default-themed button as it is.
    Root::Color BorderLightColor { 0, 0, 0, 0 };
    // Handed to SerializeStyleMember along with the colour; Set_BorderLightColor does not change
    // it.
    bool m__Override_BorderLightColor = false;
    Root::Color BorderDarkColor { 0, 0, 0, 0 };
    bool m__Override_BorderDarkColor = false;

protected:
    // Protected, so outside code gets its buttons from Func__New or from a clone.
    Button() = default;
    Button(const Button& other) = default;
    Button& operator=(const Button& other) = default;
    void ApplyStyle() override;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Button, "class GUI::Button")
