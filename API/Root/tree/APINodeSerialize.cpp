// Root::APINode serialization: the member sequence, the plug-in description form and the default-object walk.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/script/Script.h"
#include "Base/ExactCast.h"
#include "Base/Serial.h"
#include "Base/SerialXMLRead.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace Root {

using namespace detail;

namespace {

QEN::StrongPtr<QEN::Abstract> NewScript()
{
    return Script::Func__New();
}

// The variant is stored in place under the key, inside its own element, with the enclosing object as parent.
void SerializeEmbeddedVariant(QEN::Serial* serial, const char* key, Variant& value, const Variant& defaultValue)
{
    if (serial->IsSkippingDefaults() && value == defaultValue)
        return;
    int32_t count = 1;
    serial->Begin(key, &count, false, false);
    if (serial->GetSkipDepth() == 0) {
        if (count != 0) {
            QEN::StrongPtr<QEN::Abstract> parent = serial->GetParentObject();
            QEN::StrongPtr<QEN::Abstract> self = serial->GetThis();
            serial->SetParentObject(self);
            value.Serialize(serial);
            serial->SetParentObject(parent);
            serial->SetThis(self);
            serial->Next(key, 0, false);
        } else if (!serial->IsWriting()) {
            // A writer at the nesting limit stores no value but keeps its own.
            value = defaultValue;
        }
    }
    serial->End(key, false);
}

// The serializer's own array reading (a property changer's removal or move request, else a resize to the
// count read), reached from the child array, which walks its elements itself.
struct ChildArrayCount : QEN::Serial {
    static bool Read(
        QEN::Serial* serial, const char* key, QEN::Array<QEN::StrongPtr<APINode>>& children, int32_t& count)
    {
        auto apply = &ChildArrayCount::ApplyArrayChange<QEN::Array<QEN::StrongPtr<APINode>>>;
        return (serial->*apply)(key, children, count, sizeof(APINode));
    }
};

// The child array, read in place so that the children read so far can already be found by the ones after them.
void SerializeChildArray(QEN::Serial* serial, const char* key, QEN::Array<QEN::StrongPtr<APINode>>& children)
{
    if (serial->IsSkippingDefaults() && children.empty())
        return;
    auto count = static_cast<int32_t>(children.size());
    serial->Begin(key, &count, true, false);
    if (serial->GetSkipDepth() != 0) {
        serial->End(key, false);
        return;
    }
    // A property changer's removal or move request is applied here; otherwise the count read sizes the array.
    if (!serial->IsWriting() && !ChildArrayCount::Read(serial, key, children, count)) {
        serial->End(key, false);
        return;
    }
    const QEN::StrongPtr<QEN::Abstract> parent = serial->GetParentObject();
    const QEN::StrongPtr<QEN::Abstract> self = serial->GetThis();
    serial->SetParentObject(self);
    // A writer whose count the nesting limit cut stores the array as empty: no element may follow.
    const size_t walked = serial->IsWriting() ? std::min(children.size(), size_t(std::max(count, 0))) : children.size();
    for (uint32_t i = 0; i < walked; ++i) {
        if (!children[i] && serial->IsParenting())
            children[i] = APINode::Func__New();
        if (!children[i] && !serial->IsProcessor())
            QEN::LogWarning("Missing element index " + std::to_string(i) + " of array with "
                + std::to_string(children.size()) + " element(s).");
        QEN::StrongPtr<QEN::Abstract> element = children[i];
        serial->SerializePointer(key, &element, true);
        if (element.Ptr() != children[i].Ptr())
            children[i] = QEN::ExactOrDynamicCast<APINode>(element.Ptr()) ? QEN::StaticCast<APINode>(element) : nullptr;
        serial->SetParentObject(self);
        serial->Next(key, 0, false);
    }
    serial->SetParentObject(parent);
    serial->SetThis(self);
    serial->End(key, false);
}

// Default objects may depend on those of the properties of their types, so both directions store them
// over the same passes in an order in which every dependency comes first.
class DefaultObjectWalk {
public:
    explicit DefaultObjectWalk(QEN::Serial* serial)
        : m_serial(serial)
    {
    }

    void Run(APINode& top)
    {
        m_mode = 0;
        do {
            m_pending = false;
            m_progress = false;
            Visit(top);
        } while (m_pending && m_progress);
        if (!m_pending)
            return;
        m_mode = 1;
        m_pending = false;
        m_progress = false;
        Visit(top);
    }

private:
    bool IsDone(APINode& node) const { return m_doneNodes.count(&node) != 0 || m_doneURIs.count(node.GetURI()) != 0; }

    void MarkDone(APINode& node)
    {
        m_doneNodes.insert(&node);
        m_doneURIs.insert(node.GetURI());
    }

    // A property stores its default object once the class that types it is done.
    void VisitOwn(APINode& node)
    {
        constexpr int32_t noDefault
            = int32_t(Enum_APINodeGeneratedFlags::E_instance) | int32_t(Enum_APINodeGeneratedFlags::E_local);
        constexpr int32_t awaited
            = int32_t(Enum_APINodeGeneratedFlags::E_user) | int32_t(Enum_APINodeGeneratedFlags::E_primary);
        QEN::StrongPtr<APINode> type;
        if (node.Is(Enum_APINodeType::E_property) && (node.GeneratedFlags & noDefault) == 0)
            type = node.Get_Type().lock();
        if (!type || !(type->Is(Enum_APINodeType::E_class) || type->Is(Enum_APINodeType::E_unresolved))) {
            MarkDone(node);
            return;
        }
        if (type->Is(Enum_APINodeType::E_unresolved))
            return;
        if ((type->GeneratedFlags & awaited) && !IsDone(*type))
            return;
        if (m_mode == 0 && type->Has(Enum_APINodeGeneratedFlags::E_user)) {
            for (const QEN::StrongPtr<APINode>& child : type->Children) {
                if (child && child->Is(Enum_APINodeType::E_property) && !child->Has(Enum_APINodeFlags::E_weak)
                    && child.Ptr() != &node && !IsDone(*child)) {
                    m_pending = true;
                    return;
                }
            }
        }
        node.SerializeDefaultObject(m_serial);
        MarkDone(node);
        m_progress = true;
    }

    void Visit(APINode& node)
    {
        const bool carriesDefault = node.Is(Enum_APINodeType::E_property) || node.Is(Enum_APINodeType::E_enum)
            || node.Is(Enum_APINodeType::E_flags) || node.Is(Enum_APINodeType::E_class);
        if (carriesDefault && !IsDone(node))
            VisitOwn(node);
        const auto childCount = static_cast<int32_t>(node.Children.size());
        int32_t count = childCount;
        m_serial->Begin("Children", &count, true, false);
        if (count == childCount) {
            QEN::StrongPtr<QEN::Abstract> parent = m_serial->GetParentObject();
            QEN::StrongPtr<QEN::Abstract> self = m_serial->GetThis();
            for (const QEN::StrongPtr<APINode>& child : node.Children) {
                m_serial->SetParentObject(m_serial->GetThis());
                Visit(*QEN::CheckPointer(child));
                m_serial->Next("Children", 0, false);
            }
            m_serial->SetParentObject(parent);
            m_serial->SetThis(self);
        } else {
            QEN::LogError("API Default Object serialization children mismatch: " + node.GetURI());
        }
        m_serial->End("Children", false);
    }

    QEN::Serial* m_serial;
    std::unordered_set<const APINode*> m_doneNodes;
    std::unordered_set<String> m_doneURIs;
    bool m_pending = false;
    bool m_progress = false;
    int32_t m_mode = 0;
};

} // namespace

// Stored texts are serialized in place. Where none is stored, the serializer sees an empty text, as the field was
// before, and what it leaves there is kept only when it is not empty.
void APINode::SerializeRareText(
    QEN::Serial* serial, const QEN::SerialXMLRead* xml, const char* key, String APINodeRarities::*field)
{
    if (m_rarities.HasStorage()) {
        serial->Serialize(key, &(m_rarities.Writable().*field), String());
        return;
    }
    // An element without the attribute would leave the empty text as it is.
    if (xml && (!xml->MayHoldAttribute(key) || xml->LacksAttribute(key)))
        return;
    String text;
    serial->Serialize(key, &text, String());
    m_rarities.Set(field, text);
}

// A stored script is serialized in place. Without one, the serializer sees a null handle, as the field was before,
// and what it leaves there is kept only when it is an object.
void APINode::SerializeRareScript(QEN::Serial* serial, const QEN::SerialXMLRead* xml, const char* key,
    QEN::StrongPtr<Root::Script> APINodeRarities::*field)
{
    if (m_rarities.HasStorage()) {
        serial->SerializePointer(key, &(m_rarities.Writable().*field), Root::NodeOf(Script::sType), &NewScript, false);
        return;
    }
    // An absent script of a node read afresh is passed by, not opened and closed.
    if (xml && xml->LacksElement(key))
        return;
    const QEN::StrongPtr<APINode> scriptType = Root::NodeOf(Script::sType);
    QEN::StrongPtr<Root::Script> script;
    serial->SerializePointer(key, &script, scriptType, &NewScript, false);
    m_rarities.Set(field, script);
}

// The default object is serialized in place: its references may be resolved later, into the variant itself. A node
// without one writes and walks an empty variant; reading one makes its storage unless the element is absent.
void APINode::SerializeDefaultObject(QEN::Serial* serial)
{
    // An element without one would leave the empty variant as it is.
    const auto* xml = serial->IsWriting() ? nullptr : QEN::ExactOrDynamicCast<const QEN::SerialXMLRead>(serial);
    if (!m_rarities.HasStorage() && xml && xml->LacksElement("DefaultObject"))
        return;
    if (!m_rarities.HasStorage() && (serial->IsWriting() || serial->IsProcessor())) {
        Variant none;
        SerializeEmbeddedVariant(serial, "DefaultObject", none, Variant());
        m_rarities.Set(&APINodeRarities::DefaultObject, none);
        return;
    }
    SerializeEmbeddedVariant(serial, "DefaultObject", m_rarities.Writable().DefaultObject, Variant());
}

void APINode::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Descriptions hold few scripts and fewer rare texts: what a node read afresh lacks is passed by.
    const auto* xml = serial->IsWriting() ? nullptr : QEN::ExactOrDynamicCast<const QEN::SerialXMLRead>(serial);
    // The plain XML reader sets a member it finds no attribute for to its default: a member already at its
    // default is passed by when the element surely lacks the attribute (most of a description's are absent).
    const QEN::SerialXMLRead* plain = xml && typeid(*serial) == typeid(QEN::SerialXMLRead) ? xml : nullptr;
    const auto read
        = [plain](const char* key, bool atDefault) { return !plain || !atDefault || plain->MayHoldAttribute(key); };
    if (read("NodeType", NodeType == int32_t(Enum_APINodeType::E_root)))
        serial->Serialize("NodeType", EnumNames_APINodeType, &NodeType, int32_t(Enum_APINodeType::E_root));
    if (read("Name", Name.empty()))
        serial->Serialize("Name", &Name, String());
    if (read("Flags", Flags == 0))
        serial->SerializeFlags("Flags", EnumNames_APINodeFlags, &Flags, 0);
    if (read("NetworkFlags", NetworkFlags == 0))
        serial->SerializeFlags("NetworkFlags", EnumNames_APINodeNetworkFlags, &NetworkFlags, 0);
    if (read("GeneratedFlags", GeneratedFlags == 0))
        serial->SerializeFlags("GeneratedFlags", EnumNames_APINodeGeneratedFlags, &GeneratedFlags, 0);
    if (read("EditorFlags", EditorFlags == 0))
        serial->SerializeFlags("EditorFlags", EnumNames_APINodeEditorFlags, &EditorFlags, 0);
    // Type, ReturnType and BaseType are one field; only the walking serializers see the other two names.
    for (const char* key : { "Type", "ReturnType", "BaseType" }) {
        if (key[0] != 'T' && !serial->IsProcessor())
            break;
        // Without a type, an absent attribute leaves the field as it is.
        if (!read(key, !Type.PtrIfAlive()))
            continue;
        QEN::WeakPtr<APINode> reference = serial->IsWriting() ? Get_Type() : Type;
        serial->SerializeAPINode(key, &reference, String(), false);
        if (!serial->IsWriting() && reference.lock() != Type.lock())
            Set_Type(reference);
    }
    if (serial->IsParenting()) {
        const QEN::StrongPtr<QEN::Abstract>& parent = serial->GetParentObject();
        if (QEN::ExactOrDynamicCast<APINode>(parent.Ptr()))
            Parent = QEN::StaticCast<APINode>(parent);
        else
            Parent.reset();
    }
    if (read("Default", Default.empty()))
        serial->Serialize("Default", &Default, String());
    // What the rare members' own checks would pass by, passed by without the calls.
    const auto rareText = [&](const char* key, String APINodeRarities::*member) {
        if (m_rarities.HasStorage() || !xml || xml->MayHoldAttribute(key))
            SerializeRareText(serial, xml, key, member);
    };
    const auto rareScript = [&](const char* key, QEN::StrongPtr<Root::Script> APINodeRarities::*member) {
        if (m_rarities.HasStorage() || !xml || !xml->LacksElement(key))
            SerializeRareScript(serial, xml, key, member);
    };
    rareText("SerialDefault", &APINodeRarities::SerialDefault);
    rareText("Alias", &APINodeRarities::Alias);
    rareText("MAlias", &APINodeRarities::MAlias);
    rareText("Section", &APINodeRarities::Section);
    rareText("Category", &APINodeRarities::Category);
    rareText("Description", &APINodeRarities::Description);
    rareText("MDescription", &APINodeRarities::MDescription);
    if (read("TickCallInterval", TickCallInterval == 0.015f))
        serial->Serialize("TickCallInterval", &TickCallInterval, 0.015f);
    if (read("NetworkFunctionID", NetworkFunctionID == 0))
        serial->Serialize("NetworkFunctionID", &NetworkFunctionID, int16_t(0));
    if (read("Visibility", Visibility == int32_t(Enum_APINodeVisibility::E_normal)))
        serial->Serialize(
            "Visibility", EnumNames_APINodeVisibility, &Visibility, int32_t(Enum_APINodeVisibility::E_normal));
    if (read("Difficulty", Difficulty == int32_t(Enum_Difficulty::E_beginner)))
        serial->Serialize("Difficulty", EnumNames_Difficulty, &Difficulty, int32_t(Enum_Difficulty::E_beginner));
    rareText("Union", &APINodeRarities::Union);
    rareScript("BranchesScript", &APINodeRarities::BranchesScript);
    rareScript("GetterScript", &APINodeRarities::GetterScript);
    rareScript("SetterScript", &APINodeRarities::SetterScript);
    rareScript("EnumScript", &APINodeRarities::EnumScript);
    rareScript("Script", &APINodeRarities::Script);

    if (sReadingDescription) {
        // The tag names the node type and every nested element is a child.
        serial->Serialize(nullptr, EnumNames_APINodeType, &NodeType, int32_t(Enum_APINodeType::E_root));
        SerializeChildArray(serial, nullptr, Children);
        return;
    }
    SerializeChildArray(serial, "Children", Children);
    if (serial->IsProcessor() || (serial->IsWriting() && serial->GetSeek() == -1))
        SerializeDefaultObject(serial);
    else if (Is(Enum_APINodeType::E_root) || Is(Enum_APINodeType::E_node))
        DefaultObjectWalk(serial).Run(*this);
    QEN::Abstract::Serialize(serial);
}

} // namespace Root
