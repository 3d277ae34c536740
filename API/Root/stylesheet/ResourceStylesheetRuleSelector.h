// Root::ResourceStylesheetRuleSelector: one simple selector of a stylesheet rule: a type, an object name or a tag.
#pragma once

#include "API/Root/variant/ObjectArrays.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"
#include "Root/RootEnums.gen.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

struct ResourceStylesheetRuleSelector : ResourceStylesheetRuleSelectorEnums {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    // A Enum_SelectorMode value.
    enum_int Mode = enum_int(Enum_SelectorMode::E_Type);
    // The type a "Type" selector tests; shared, never cloned.
    QEN::StrongPtr<APINode> Type;
    // The object name (or tag) a "Name" (or "Tag") selector tests.
    String Text;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceStylesheetRuleSelector& other) const;
};

// The same node or both null; two different nodes only when their type's comparison finds them equal.
bool NodeHandlesEqual(const QEN::StrongPtr<APINode>& a, const QEN::StrongPtr<APINode>& b);

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceStylesheetRuleSelector, "struct Root::ResourceStylesheetRuleSelector")
