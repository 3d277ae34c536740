// Where a timer's raised events go. The default runs the event's script in the script engine; tests
// count the events instead.
#pragma once

#include "Base/Ptr.h"

namespace Root {

class Script;
class Timer;

using TimerEventSink = void (*)(Timer& timer, const QEN::StrongPtr<Script>& script, const char* eventName);

// Installs a sink (null restores the default) and returns the one it replaces.
TimerEventSink SetTimerEventSink(TimerEventSink sink);

} // namespace Root
