// The name tables of the Networking module's enumerations, in the module's declaration order.
#include "API/Networking/NetworkingEnums.h"

namespace Networking {

const QEN::StringArray ConnectionRawEnums::EnumNames_ConnectionProtocol { "TCP", "UDP", "TLS" };
const QEN::StringArray ConnectionRPCEnums::EnumNames_Message { "Null", "Client_UDP", "Server_UDP",
    "Client_UDP_Received", "Server_UDP_Received", "RPC_Plain", "RPC_Counter" };

} // namespace Networking
