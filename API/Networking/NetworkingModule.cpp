// The Networking module's single registration table: its types, bound to their nodes in the module's order.
#include "API/Networking/NetworkingModule.h"

#include "API/Networking/Connection.h"
#include "API/Networking/ConnectionHTTP.h"
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/PendingResource.h"
#include "API/Networking/ProjectNetworkFunctions.h"
#include "API/Networking/RFNetworkFiles.h"
#include "API/Networking/ResourceNetworkFile.h"
#include "API/Networking/SendingChunk.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace Networking {

void RegisterTypes()
{
    // A project without the Networking plug-in has none of its nodes: nothing to bind, and nothing is missing.
    if (!QEN::gAPI || !QEN::gAPI->Find("Networking"))
        return;
    // The member registration that follows hands out the network ids anew.
    ConnectionRPC::NetworkFunctions.clear();
    ConnectionRPC::LastNetworkFunctionID = 0;
    // The abstract base is never copied, and no two bases compare equal: each class compares its own members.
    QEN::TypeCallbacks base;
    base.serialize = [](void* object, QEN::Serial* serial) { static_cast<Connection*>(object)->Serialize(serial); };
    base.equal = [](const void*, const void*) { return false; };
    QEN::gAPI->BindType("Networking.Connection", Connection::sType, base);
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

// RegisterMembers is generated from the description (the NetworkingGlue library).

void RegisterProjectMembers()
{
    RegisterProjectFunctions();
}

} // namespace Networking
