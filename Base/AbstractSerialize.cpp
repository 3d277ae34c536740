// The default Serialize of every engine object: the state of script-defined classes and the property scripts.
#include "Base/Abstract.h"

#include "Base/InstanceMeta.h"
#include "Base/Serial.h"
#include "Base/SerialHooks.h"

namespace QEN {

void Abstract::Serialize(Serial* serial)
{
    // The declared members live as variants walked by their API type nodes, which the API tree provides.
    if (auto serializeMembers = GetSerialHooks().SerializeInstanceMembers)
        serializeMembers(*this, serial);
    if (mMeta) {
        serial->SerializeScripts("_PropertyScripts", &mMeta->mPropertyScripts);
        return;
    }
    // Writing never creates the metadata; reading creates it only when scripts come back.
    Serial::ScriptTable scripts;
    serial->SerializeScripts("_PropertyScripts", &scripts);
    if (!scripts.empty()) {
        mMeta = std::make_unique<InstanceMeta>();
        mMeta->mPropertyScripts = std::move(scripts);
    }
}

} // namespace QEN
