// Labels: the text, and the re-creation that a centred or far-aligned label needs to place a new text.
#include "API/GUI/Label.h"

#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Toolkit/Label.h"

#include <memory>

namespace GUI {

namespace {

// CenterH, CenterV, Right and Bottom: the widget places its text once, when it is built.
constexpr uint32_t kPlacedAlignment = 0xac;

} // namespace

QEN::StrongPtr<Label> Label::Func__New()
{
    QEN::StrongPtr<Label> label = QEN::NewPtr<Label>();
    label->Constructor();
    label->PostInit();
    return label;
}

void Label::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t bits = StyleBits();
    AdoptWidget(std::make_unique<Toolkit::gui_label>(Text, int32_t(bits)).release(), bits);
    CreateBase();
}

String Label::Get_Text()
{
    if (Handle)
        Text = Handle->get_text();
    return Text;
}

void Label::Set_Text(const String& text)
{
    if (text == Text)
        return;
    Text = text;
    if (!Handle)
        return;
    Handle->set_text(text);
    if (uint32_t(Alignment) & kPlacedAlignment) {
        Func_Recreate();
        return;
    }
    Func_UpdateSize();
}

void Label::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    String text = writing ? Get_Text() : Text;
    serial->Serialize("Text", &text, String("Label"));
    if (!writing && text != Text)
        Set_Text(text);
    Control::Serialize(serial);
}

void Label::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Label*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

} // namespace GUI
