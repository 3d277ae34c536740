// The failed check of something a script, a project file or a peer can get wrong: never a reason to stop.
#pragma once

#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/String.h"

namespace QEN {

// "Failed assertion: " and the expression become the running script's Lua error, or an Error entry outside a
// script; the caller then gives up the operation and the run goes on.
inline void FailCheck(const String& expression)
{
    const String text = "Failed assertion: " + expression;
    OfferGuardFailure(text);
    LogError(text);
}

} // namespace QEN
