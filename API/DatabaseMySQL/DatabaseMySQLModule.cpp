// The DatabaseMySQL module's registration: its two classes are bound to their nodes with their creators by the type
// rows generated from the description.
#include "API/DatabaseMySQL/DatabaseMySQLModule.h"

namespace DatabaseMySQL {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

void Func_PluginInit() { }

// RegisterMembers is generated from the description (the DatabaseMySQLGlue library).

} // namespace DatabaseMySQL
