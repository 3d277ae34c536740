// Logging shortcuts shared by the stream classes; every stream message comes from the engine itself.
#pragma once

#include "Base/Log.h"
#include "Base/StreamHooks.h"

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

// An operation this stream kind does not have. A script's call is turned into a script error by the
// handler the script glue installs; anything else stops the process.
[[noreturn]] inline void StreamUnsupported(const String& text)
{
    if (const auto handler = QEN::GetStreamHooks().Unsupported)
        handler(text);
    StreamFatal(text);
}

} // namespace Root::detail
