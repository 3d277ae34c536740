// The log front: every engine message goes through Log; FatalExit ends the process.
#pragma once

#include "Base/String.h"

namespace Root {

enum class Enum_LogLevel : enum_int {
    E_Debug = 0,
    E_Trace = 1,
    E_Verbose = 2,
    E_Info = 3,
    E_Warning = 4,
    E_Error = 5,
    E_Fatal = 6,
    E_Internal = 7,
};

enum class Enum_LogProcess : enum_int {
    E_Engine = 0,
    E_Plugin = 1,
    E_App = 2,
    E_Relay = 3,
};

} // namespace Root

namespace QEN {

// Hands one message to the log core. Texts over the message limit are cut and the cut is announced.
void Log(Root::Enum_LogProcess process, Root::Enum_LogLevel level, const String& text);

// Ends the process with exit code 1 after the reason was logged at level Fatal.
[[noreturn]] void FatalExit();

} // namespace QEN
