// The PhysicsJolt module's registration: the link record and the world are bound by the type rows generated from
// the description. The member registration, with the plug-in callbacks, is generated as well.
#include "API/PhysicsJolt/PhysicsJoltModule.h"

namespace PhysicsJolt {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

// RegisterMembers is generated from the description (the PhysicsJoltGlue library).

} // namespace PhysicsJolt
