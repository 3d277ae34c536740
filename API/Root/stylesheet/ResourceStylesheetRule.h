// Root::ResourceStylesheetRule: a parsed stylesheet rule: its selector alternatives and its declarations.
#pragma once

#include "API/Root/stylesheet/ResourceStylesheetRuleDeclaration.h"
#include "API/Root/stylesheet/ResourceStylesheetRuleSelectorSet.h"

namespace Root {

struct ResourceStylesheetRule {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    // One set per comma-separated selector, in source order; a rule without sets never applies.
    QEN::Array<ResourceStylesheetRuleSelectorSet> SelectorSets;
    QEN::Array<ResourceStylesheetRuleDeclaration> Declarations;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceStylesheetRule& other) const
    {
        return SelectorSets == other.SelectorSets && Declarations == other.Declarations;
    }
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceStylesheetRule, "struct Root::ResourceStylesheetRule")
