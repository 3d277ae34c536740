// The stored form of a stylesheet rule.
#include "API/Root/stylesheet/ResourceStylesheetRule.h"

#include "Base/Serial.h"

namespace Root {

void ResourceStylesheetRule::Serialize(QEN::Serial* serial)
{
    serial->SerializeConnection("SelectorSets", &SelectorSets);
    serial->SerializeConnection("Declarations", &Declarations);
}

} // namespace Root
