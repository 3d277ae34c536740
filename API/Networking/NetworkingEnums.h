// The enumerations of the Networking module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace Networking {

// Enumerations declared inside a class. The class takes them into its own scope by deriving from its
// holder (class ConnectionRaw : ..., public ConnectionRawEnums), so that
// Networking::ConnectionRaw::Enum_ConnectionProtocol names the same type.

struct ConnectionRawEnums {
    enum class Enum_ConnectionProtocol : enum_int {
        E_TCP = 0,
        E_UDP = 1,
        E_TLS = 2,
    };

    static const QEN::StringArray EnumNames_ConnectionProtocol;
};

struct ConnectionRPCEnums {
    enum class Enum_Message : enum_int {
        E_Null = 0,
        E_Client_UDP = 1,
        E_Server_UDP = 2,
        E_Client_UDP_Received = 3,
        E_Server_UDP_Received = 4,
        E_RPC_Plain = 5,
        E_RPC_Counter = 6,
    };

    static const QEN::StringArray EnumNames_Message;
};

} // namespace Networking
