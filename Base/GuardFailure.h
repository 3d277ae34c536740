// While a script's call into the engine runs, a failed null guard or assertion on its road is the script's error,
// not a stop of the process. The script engine installs the handler.
#pragma once

#include "Base/String.h"

namespace QEN {

// Raises the text as the running script's error and does not return; returns when no script call is active, and
// the fatal stop follows.
using GuardFailureHandler = void (*)(const String& text);
GuardFailureHandler SetGuardFailureHandler(GuardFailureHandler handler);
void OfferGuardFailure(const String& text);

} // namespace QEN
