// What the generated glue of a network function builds on: the dispatch adaptor of its stream caller and the
// pieces of its generated sender (Func__Send_<F>, defined in the generated glue of the function's class).
#pragma once

#include "API/Networking/ConnectionRPC.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Log.h"

#include <utility>

namespace Networking {

// Whether a received call is being dispatched for a connection that is still connected. Outside a dispatch (a
// script calling the node, or a callback made of it) the function does not run.
inline bool DispatchedConnectionIsConnected()
{
    const QEN::StrongPtr<ConnectionRPC>& connection = ConnectionRPC::ReceivedMessageConnection;
    return connection && connection->Connected;
}

// A sender given no connection logs this and sends nothing. The native's name ("Func__Send_Post") is followed by the
// sender's name in the reference and what it lacked.
inline void LogNoConnectionToSend(const char* sender)
{
    const String name = sender;
    const String reference = name.rfind("Func_", 0) == 0 ? name.substr(5) : name;
    QEN::LogWarning("No connection to send '" + name + "'. (" + reference
        + ": its first argument, the Networking.ConnectionRPC to send on, is null)");
}

} // namespace Networking

// The stream caller's adaptor of a network function: the arguments are read in any case, the static native runs only
// for a dispatched call on a connected connection.
#define QEN_GLUE_NETWORK_FUNCTION(Adaptor, Native)                                                                     \
    struct Adaptor {                                                                                                   \
        template <class C, class... A>                                                                                 \
        static auto Call(C*, A&&... a) -> decltype(void(C::Native(std::forward<A>(a)...)))                             \
        {                                                                                                              \
            if (Networking::DispatchedConnectionIsConnected())                                                         \
                C::Native(std::forward<A>(a)...);                                                                      \
        }                                                                                                              \
    };
