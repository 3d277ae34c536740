// The stored form of a stylesheet declaration.
#include "API/Root/stylesheet/ResourceStylesheetRuleDeclaration.h"

#include "Base/Serial.h"

namespace Root {

void ResourceStylesheetRuleDeclaration::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Property", &Property);
    static const Variant empty;
    serial->SerializeMember("Value", &Value, &empty);
}

} // namespace Root
