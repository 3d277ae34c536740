// GUI::GraphicListboxItem: one item of a graphic list box by value: key, tag, data, size, parent reference and flags.
// Through its list and IndexHandle it also reads and changes the widget entry's selected, expanded and visible
// state; a copy acts on the same entry.
#pragma once

#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace Toolkit {
class gui_graphic_listbox;
} // namespace Toolkit

namespace GUI {

class GraphicListbox;

struct GraphicListboxItem {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    GraphicListboxItem() = default;
    GraphicListboxItem(const String& key, const QEN::StrongPtr<QEN::Abstract>& data, const String& parentKey = String(),
        const QEN::StrongPtr<QEN::Abstract>& parentData = nullptr, const Root::Vector2& size = Root::Vector2(),
        const String& tag = String());

    QEN::WeakPtr<GUI::GraphicListbox> GraphicListbox;
    String Key;
    QEN::StrongPtr<QEN::Abstract> Data;
    String Tag;
    Root::Vector2 Size;
    String ParentKey;
    QEN::StrongPtr<QEN::Abstract> ParentData;
    int32_t IndexHandle = -1;
    bool Ellipsis = false;
    bool Selected = false;
    bool Expanded = false;
    bool Visible = true;
    bool LineBreak = false;

    bool Get_Selected();
    void Set_Selected(bool selected);
    bool Get_Expanded();
    void Set_Expanded(bool expanded);
    bool Get_Visible();
    void Set_Visible(bool visible);
    bool Get_Hovered() const;
    Root::Rect Get_Area() const;
    int32_t Get_ParentIndex() const;
    void Set_LineBreak(bool lineBreak) { LineBreak = lineBreak; }

    void Serialize(QEN::Serial* serial);

    bool operator==(const GraphicListboxItem& other) const;

private:
    // The list's widget when IndexHandle names one of its entries; a handle outside them counts as none.
    Toolkit::gui_graphic_listbox* Entry() const;
    bool Silent() const;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::GraphicListboxItem, "struct GUI::GraphicListboxItem")
