// GUI::Label: static text.
#pragma once

#include "API/GUI/Control.h"

namespace GUI {

// Keeps a label's text beside its widget: Set_Text stores it and passes it on when a widget
// exists, and Get_Text refreshes the stored copy from there. Comparison looks at the stored copy
// alone. Protected constructors send outside code through Func__New.
class Label : public Control {
    QEN_OBJECT(Label)

public:
    static QEN::StrongPtr<Label> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;

    String Get_Text();
    void Set_Text(const String& text);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Label& other) const { return Control::operator==(other) && Text == other.Text; }

    String Text = "Label";

protected:
    Label() = default;
    Label(const Label& other) = default;
    Label& operator=(const Label& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Label, "class GUI::Label")
