// The stored form and equality of a stylesheet selector.
#include "API/Root/stylesheet/ResourceStylesheetRuleSelector.h"

#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"

namespace Root {

namespace {

// Handed to the serializer below as the way to create a node for the Type member.
QEN::StrongPtr<QEN::Abstract> NewNode()
{
    return APINode::Func__New();
}

} // namespace

bool NodeHandlesEqual(const QEN::StrongPtr<APINode>& a, const QEN::StrongPtr<APINode>& b)
{
    // Identity settles the common case, including two nulls, without a structural comparison; past
    // the next test both handles are set.
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<APINode> type = Root::NodeOf(a->GetType());
    return type && type == Root::NodeOf(b->GetType()) && type->CompareStructure(a.Ptr(), b.Ptr());
}

void ResourceStylesheetRuleSelector::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Mode", EnumNames_SelectorMode, &Mode, enum_int(Enum_SelectorMode::E_Type));
    serial->SerializePointer("Type", &Type, Root::NodeOf(APINode::sType), &NewNode, false);
    serial->Serialize("Text", &Text, String());
}

bool ResourceStylesheetRuleSelector::operator==(const ResourceStylesheetRuleSelector& other) const
{
    // All three members count whatever the Mode is, so a Text left in a type selector still makes
    // it unequal to one without.
    return Mode == other.Mode && NodeHandlesEqual(Type, other.Type) && Text == other.Text;
}

} // namespace Root
