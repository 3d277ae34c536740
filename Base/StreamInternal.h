// Logging shortcuts shared by the stream classes; every stream message comes from the engine itself.
#pragma once

#include "Base/Log.h"

namespace Root::detail {

inline void StreamWarning(const String& text)
{
    QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Warning, text);
}

inline void StreamError(const String& text)
{
    QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error, text);
}

// An operation the stream kind cannot do, or a broken invariant: the process stops.
[[noreturn]] inline void StreamFatal(const String& text)
{
    QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Fatal, text);
    QEN::FatalExit();
}

} // namespace Root::detail
