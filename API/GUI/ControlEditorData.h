// GUI::ControlEditorData: the editor's record of a control (its grip style and selection).
#pragma once

#include "Base/Ptr.h"
#include "Base/TypeName.h"
#include "GUI/GUIEnums.gen.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace GUI {

struct ControlEditorData : public ControlEditorDataEnums {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    Enum_ControlEditorStyle Style = Enum_ControlEditorStyle::E_User;
    bool Selected = false;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ControlEditorData& other) const { return Style == other.Style && Selected == other.Selected; }
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::ControlEditorData, "struct GUI::ControlEditorData")
