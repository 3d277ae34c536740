// The stored form of the list controls and the notebook: the XML element of a list box, a graphic list box (its
// items and their parent references), a dataless list box or a notebook (its tabs), read into a control that the
// first byte chooses; the selection views walk what was read and the control is written again.
#include "FuzzSupport.h"

#include "API/GUI/DatalessListbox.h"
#include "API/GUI/GraphicListbox.h"
#include "API/GUI/Listbox.h"
#include "API/GUI/Notebook.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

namespace {

template <class T> void ReadAndWrite(QEN::StrongPtr<T> control, const String& text)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    if (reader.HasError())
        return;
    control->Serialize(&reader);
    if constexpr (std::is_same_v<T, GUI::GraphicListbox>) {
        // Parent references may form cycles: the recursive views still end.
        control->Get_SelectedRecursiveIndices();
        control->Get_SelectedKeys();
        control->SelectionText();
        for (const GUI::GraphicListboxItem& item : control->Items)
            control->ParentOf(item);
        control->Set_SelectedKeys(control->Get_SelectedRecursiveKeys());
    } else if constexpr (std::is_same_v<T, GUI::Listbox>) {
        control->Get_SelectedIDs();
        control->Get_SelectedText();
        control->Set_SelectedIDs(control->IDs);
    } else if constexpr (std::is_same_v<T, GUI::Notebook>) {
        control->Get_SelectedTabText();
        control->Get_SelectedTabData();
    }
    QEN::SerialXMLWrite writer;
    control->Serialize(&writer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    QENFuzz::UseRootTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    const String text = QENFuzz::Text(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        ReadAndWrite(GUI::Listbox::Func__New(), text);
        break;
    case 1:
        ReadAndWrite(GUI::GraphicListbox::Func__New(), text);
        break;
    case 2:
        ReadAndWrite(GUI::DatalessListbox::Func__New(), text);
        break;
    default:
        ReadAndWrite(GUI::Notebook::Func__New(), text);
        break;
    }
    return 0;
}
