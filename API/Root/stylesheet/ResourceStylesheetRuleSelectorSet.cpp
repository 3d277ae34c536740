// The stored form of a selector set.
#include "API/Root/stylesheet/ResourceStylesheetRuleSelectorSet.h"

#include "Base/Serial.h"

namespace Root {

void ResourceStylesheetRuleSelectorSet::Serialize(QEN::Serial* serial)
{
    serial->SerializeConnection("Selectors", &Selectors);
}

} // namespace Root
