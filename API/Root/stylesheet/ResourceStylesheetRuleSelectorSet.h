// Root::ResourceStylesheetRuleSelectorSet: one alternative of a rule's selector list; all its selectors must pass.
#pragma once

#include "API/Root/stylesheet/ResourceStylesheetRuleSelector.h"

namespace Root {

struct ResourceStylesheetRuleSelectorSet {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    // Combinators are not kept: every compound of the alternative adds its selectors here.
    QEN::Array<ResourceStylesheetRuleSelector> Selectors;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceStylesheetRuleSelectorSet& other) const
    {
        return ArrayEquals(Selectors, other.Selectors, -1);
    }
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceStylesheetRuleSelectorSet, "struct Root::ResourceStylesheetRuleSelectorSet")
