// Root::ResourceStylesheetRuleDeclaration: one property assignment of a stylesheet rule.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Array.h"
#include "Base/TypeName.h"

namespace Root {

struct ResourceStylesheetRuleDeclaration {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    // The property path, first name first.
    QEN::Array<String> Property;
    Variant Value;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceStylesheetRuleDeclaration& other) const
    {
        return Property == other.Property && Value == other.Value;
    }
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceStylesheetRuleDeclaration, "struct Root::ResourceStylesheetRuleDeclaration")
