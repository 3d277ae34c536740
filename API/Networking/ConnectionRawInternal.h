// Helpers shared by the raw connection's socket and frame halves: the module's log calls.
#pragma once

#include "API/Root/log/SystemLogOptions.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"

namespace Networking::detail {

// Debug and verbose networking messages are written only with this option.
inline bool Verbose()
{
    return Root::gSystemLogOptions.LogNetworkingVerbose;
}

} // namespace Networking::detail
