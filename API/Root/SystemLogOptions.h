// Root::SystemLogOptions: the process-wide logging switches.
#pragma once

namespace Root {

struct SystemLogOptions {
    // Every log line is flushed as it is written, so a hard crash loses none.
    static inline bool LogForceFlush = false;
    // Resource conversions describe each search and step at level Debug.
    static inline bool LogResourceConversions = false;
};

} // namespace Root
