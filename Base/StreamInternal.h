// Logging shortcuts shared by the stream classes; every stream message comes from the engine itself.
#pragma once

#include "Base/Log.h"
#include "Base/StreamHooks.h"

namespace QEN::detail {

// An operation this stream kind does not have. A script's call is turned into a script error by the
// handler the script glue installs; anything else stops the process.
[[noreturn]] inline void StreamUnsupported(const String& text)
{
    if (const auto handler = QEN::GetStreamHooks().Unsupported)
        handler(text);
    QEN::FatalStop(text);
}

} // namespace QEN::detail
