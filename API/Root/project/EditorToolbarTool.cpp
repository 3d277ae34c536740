// Editor toolbar tools: references kept together with their URIs, the stored form and equality.
#include "API/Root/project/EditorToolbarTool.h"

#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

namespace {

// The result has one text for each reference, in the same order, so positions still match after
// storing. An empty reference and one whose node is gone both give "void".
QEN::Array<String> URIsOf(const QEN::Array<QEN::WeakPtr<APINode>>& references)
{
    QEN::Array<String> uris;
    for (const QEN::WeakPtr<APINode>& reference : references) {
        QEN::StrongPtr<APINode> node = reference.lock();
        uris.push_back(node ? node->GetURI() : String("void"));
    }
    return uris;
}

// Order and length count. Two references whose nodes are both gone lock to null and so compare as
// equal.
bool SameNodes(const QEN::Array<QEN::WeakPtr<APINode>>& a, const QEN::Array<QEN::WeakPtr<APINode>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].lock() != b[i].lock())
            return false;
    }
    return true;
}

} // namespace

// Not const, because a found node is put back into ReferenceTypes. Both sizes bound the loop,
// since the two arrays are public and can differ in length.
const QEN::Array<QEN::WeakPtr<APINode>>& EditorToolbarTool::Get_ReferenceTypes()
{
    for (size_t i = 0; i < ReferenceTypes.size() && i < ReferenceTypeURIs.size(); ++i) {
        // An empty URI marks a reference that was set empty, so it is not looked up.
        if (!ReferenceTypes[i] && !ReferenceTypeURIs[i].empty())
            ReferenceTypes[i] = APINode::Func_FindURI(ReferenceTypeURIs[i]);
    }
    return ReferenceTypes;
}

void EditorToolbarTool::Set_ReferenceTypes(const QEN::Array<QEN::WeakPtr<APINode>>& references)
{
    ReferenceTypes = references;
    // Sized before the loop, so each URI is written at the index of its reference.
    ReferenceTypeURIs.resize(ReferenceTypes.size());
    for (size_t i = 0; i < ReferenceTypes.size(); ++i) {
        if (ReferenceTypes[i])
            ReferenceTypeURIs[i] = QEN::CheckPointer(ReferenceTypes[i].lock())->GetURI();
        else
            ReferenceTypeURIs[i].clear();
    }
}

// Stored as the nodes' URIs, in the form of a text array; "void" marks an empty reference. A read that names the
// nodes already held changes nothing, so the URIs stay as they were.
void EditorToolbarTool::SerializeReferenceTypes(QEN::Serial* serial)
{
    // Writing goes through the getter, so a node that was destroyed and built again is stored
    // under its URI and not as "void".
    if (serial->IsWriting()) {
        QEN::Array<String> uris = URIsOf(Get_ReferenceTypes());
        serial->Serialize("ReferenceTypes", &uris);
        return;
    }
    QEN::Array<String> uris = URIsOf(ReferenceTypes);
    serial->Serialize("ReferenceTypes", &uris);
    QEN::Array<QEN::WeakPtr<APINode>> read;
    // The lookup uses the serializer's domain, while the getter looks up by URI alone.
    for (const String& uri : uris)
        read.push_back(APINode::Func_FindURI(uri, serial->GetDomain()));
    // A null read in the place of a node that is gone counts as the same, so its remembered URI
    // survives for a later lookup.
    if (!SameNodes(read, ReferenceTypes))
        Set_ReferenceTypes(read);
}

// ReferenceTypeURIs is not stored itself; setting the references that were read fills it again.
void EditorToolbarTool::Serialize(QEN::Serial* serial)
{
    serial->Serialize("TooltipText", &TooltipText, String());
    serial->Serialize("Window", EnumNames_WindowType, &Window, 0);
    SerializeReferenceTypes(serial);
    serial->Serialize("ReferenceFolders", &ReferenceFolders);
    serial->Serialize("SpecificObjects", &SpecificObjects, false);
    serial->Serialize("SpecificObjectArrayLabels", &SpecificObjectArrayLabels);
    serial->Serialize("Icon", &Icon, String());
}

bool EditorToolbarTool::operator==(const EditorToolbarTool& other) const
{
    // Being const, this cannot look up lost nodes first. The URI comparison covers that case: a
    // tool whose node is gone still equals one holding the rebuilt node under the same URI.
    return TooltipText == other.TooltipText && Window == other.Window
        && (SameNodes(ReferenceTypes, other.ReferenceTypes) || ReferenceTypeURIs == other.ReferenceTypeURIs)
        && ReferenceFolders == other.ReferenceFolders && SpecificObjects == other.SpecificObjects
        && SpecificObjectArrayLabels == other.SpecificObjectArrayLabels && Icon == other.Icon;
}

} // namespace Root
