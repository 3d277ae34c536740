// The PhysicsBox2D module's registration: its configuration, its two body records and its world are bound by the
// type rows generated from the description. The member registration is generated as well.
#include "API/PhysicsBox2D/PhysicsBox2DModule.h"

namespace PhysicsBox2D {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

// RegisterMembers is generated from the description (the PhysicsBox2DGlue library).

} // namespace PhysicsBox2D
