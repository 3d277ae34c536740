// GUI::Spacer: an empty control that only takes room in its parent's layout.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

class Spacer : public Control {
    QEN_OBJECT(Spacer)

public:
    static QEN::StrongPtr<Spacer> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_System; }

    // A spacer shows no text: font and text colour are stored only, the widget is never touched.
    void Set_Font(const Root::FontParameters& font) override { Font = font; }
    void Set_TextColor(const Root::Color& color) override { TextColor = color; }
    // Read as stored, never refreshed from the widget, which shows no text of its own.
    Root::Color& Get_TextColor() { return TextColor; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }

protected:
    Spacer() = default;
    Spacer(const Spacer& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Spacer, "class GUI::Spacer")
