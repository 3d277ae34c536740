// Notebook tabs: equality, the stored form and the caption that follows a created notebook.
#include "API/GUI/NotebookTab.h"

#include "API/GUI/Notebook.h"
#include "API/Root/resources/Image.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"
#include "Toolkit/Notebook.h"

namespace GUI {

bool SameOrEqualObjects(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(a->GetType());
    if (type.Ptr() != Root::NodeOf(b->GetType()).Ptr())
        return false;
    return type && type->Get_EqualFunction() && type->Get_EqualFunction()(a.Ptr(), b.Ptr());
}

bool NotebookTab::operator==(const NotebookTab& other) const
{
    return SameOrEqualObjects(Control, other.Control) && Text == other.Text
        && Icon.lock().Ptr() == other.Icon.lock().Ptr() && SameOrEqualObjects(Data, other.Data)
        && CloseButton == other.CloseButton;
}

void NotebookTab::Set_Text(const String& text)
{
    QEN::StrongPtr<GUI::Notebook> notebook = Notebook.lock();
    if (notebook && notebook->Handle) {
        int32_t index = -1;
        for (size_t i = 0; i < notebook->Tabs.size(); ++i) {
            if (notebook->Tabs[i] == *this) {
                index = int32_t(i);
                break;
            }
        }
        auto* widget = static_cast<Toolkit::gui_notebook*>(notebook->Handle);
        // The widget reports an index it does not have; a tab outside its notebook renames nothing.
        if (index >= 0 && index < widget->get_count())
            widget->set_tab_text(index, text);
        widget->refresh();
    }
    Text = text;
}

void NotebookTab::Serialize(QEN::Serial* serial)
{
    // The parent by its class, not by its type node: a reader may run before the GUI types are registered.
    if (serial->IsParenting() && dynamic_cast<GUI::Notebook*>(serial->GetParentObject().Ptr()))
        Notebook = QEN::StaticCast<GUI::Notebook>(serial->GetParentObject());
    const bool writing = serial->IsWriting();
    String text = Text;
    serial->Serialize("Text", &text, String());
    if (!writing && text != Text)
        Set_Text(text);
    QEN::WeakPtr<QEN::Abstract> icon = Icon.lock();
    bool changed = false;
    serial->SerializeResource("Icon", &icon, Root::NodeOf(Root::Image::sType), String(), &changed, false);
    if (!writing) {
        QEN::StrongPtr<QEN::Abstract> read = icon.lock();
        if (read.Ptr() != Icon.lock().Ptr() || changed)
            Icon = dynamic_cast<Root::Image*>(read.Ptr()) ? QEN::StaticCast<Root::Image>(read) : nullptr;
    }
    serial->Serialize("CloseButton", &CloseButton, false);
}

} // namespace GUI
