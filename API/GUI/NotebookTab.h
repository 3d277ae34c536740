// GUI::NotebookTab: one tab of a notebook, held by value in the notebook's Tabs: its page control, caption, icon,
// attached data and close box.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
class Image;
} // namespace Root

namespace GUI {

class Control;
class Notebook;

struct NotebookTab {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    QEN::WeakPtr<GUI::Notebook> Notebook;
    QEN::StrongPtr<GUI::Control> Control;
    String Text;
    QEN::WeakPtr<Root::Image> Icon;
    QEN::StrongPtr<QEN::Abstract> Data;
    bool CloseButton = false;

    // Renames the tab on screen too when its notebook is created.
    void Set_Text(const String& text);
    void Set_Icon(const QEN::WeakPtr<Root::Image>& icon) { Icon = icon; }

    void Serialize(QEN::Serial* serial);

    bool operator==(const NotebookTab& other) const;
};

// Two objects equal as the notebook compares its tabs' page controls and data: the same object, or of one type that
// calls them equal.
bool SameOrEqualObjects(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b);

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::NotebookTab, "struct GUI::NotebookTab")
