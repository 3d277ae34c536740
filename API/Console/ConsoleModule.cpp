// The Console module's registration: its configuration class is bound by the type rows generated from the
// description. The member registration, with the callback makers of the plug-in functions, is generated as well.
#include "API/Console/ConsoleModule.h"

namespace Console {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

// RegisterMembers is generated from the description (the ConsoleGlue library).

} // namespace Console
