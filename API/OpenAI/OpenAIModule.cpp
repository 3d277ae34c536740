// The OpenAI module's registration: its records and result classes are bound by the type rows generated from the
// description, each record before the types that hold it. The member registration is generated as well.
#include "API/OpenAI/OpenAIModule.h"

namespace OpenAI {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

// RegisterMembers is generated from the description (the OpenAIGlue library).

} // namespace OpenAI
