// Helpers shared by the raw connection's socket and frame halves: the module's log calls.
#pragma once

#include "API/Root/SystemLogOptions.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"

namespace Networking::detail {

inline void LogNet(Root::Enum_LogLevel level, const String& text)
{
    QEN::Log(Root::Enum_LogProcess::E_Engine, level, text);
}

// A check that a script, a project file or a peer can fail: "Failed assertion: " and the expression as the running
// script's error, or logged at Error outside a script; the caller then gives up the operation.
inline void FailCheck(const String& expression)
{
    const String text = "Failed assertion: " + expression;
    QEN::OfferGuardFailure(text);
    LogNet(Root::Enum_LogLevel::E_Error, text);
}

// Debug and verbose networking messages are written only with this option.
inline bool Verbose()
{
    return Root::gSystemLogOptions.LogNetworkingVerbose;
}

} // namespace Networking::detail
