// Root::EditorToolbarTool: one tool of the editor's toolbars, with the API types, resource folders or objects it
// applies to. The player only holds, copies, compares and stores these.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Root/RootEnums.gen.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

// The window type and its names come from the generated holder.
class EditorToolbarTool : public EditorToolbarToolEnums {
public:
    static inline QEN::WeakPtr<APINode> sType;

    String TooltipText;
    // An Enum_WindowType value: the editor window the tool belongs to.
    enum_int Window = 0;
    QEN::Array<QEN::WeakPtr<APINode>> ReferenceTypes;
    // The URI of each reference when the references were last set, so that a node destroyed and built again is
    // found again; empty for an empty reference.
    QEN::Array<String> ReferenceTypeURIs;
    QEN::Array<String> ReferenceFolders;
    bool SpecificObjects = false;
    QEN::Array<String> SpecificObjectArrayLabels;
    String Icon;

    static EditorToolbarTool _New() { return {}; }

    // References whose node is gone are looked up again by their URI first.
    const QEN::Array<QEN::WeakPtr<APINode>>& Get_ReferenceTypes();
    void Set_ReferenceTypes(const QEN::Array<QEN::WeakPtr<APINode>>& references);

    void Serialize(QEN::Serial* serial);

    // References are equal when they name the same nodes, or else when their URIs are equal.
    bool operator==(const EditorToolbarTool& other) const;

private:
    void SerializeReferenceTypes(QEN::Serial* serial);
};

} // namespace Root
