// Root::SystemLogOptions: the logging and debugging switches, and the one record the system reads.
#pragma once

#include "Base/Ptr.h"

#include <string>
#include <string_view>
#include <vector>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

struct SystemLogOptions {
    static inline QEN::WeakPtr<APINode> sType;

    // Event scripts are raised only while this is set.
    bool LogEvents = true;
    // Every log line is flushed as it is written, so a hard crash loses none.
    bool LogForceFlush = false;
    bool LogScriptExecution = false;
    // Resource conversions describe each search and step at level Debug.
    bool LogResourceConversions = false;
    float LogMemoryInterval = 30.0f;
    // The frame tick never sleeps.
    bool DisableSleep = false;
    bool LogNetworkingVerbose = false;
    bool LogPhysicsVerbose = false;
    bool LogOpenGLVerbose = false;
    bool DebugOpenGL = false;
    bool DebugPixelClicks = false;
    bool DebugBoundingBoxes = false;
    bool DebugVR = false;
    bool DisplayFPS = false;
    bool DisableLighting = false;
    bool DisableFramerateLimits = false;
    bool DisableCursorConstrain = false;
    // Error boxes are shown also while the system state is Hybrid.
    bool LogForceMessageBox = false;

    static SystemLogOptions _New() { return {}; }

    // Every field in declaration order, each with its default.
    void Serialize(QEN::Serial* serial);

    // Sets the bool switches named in the list (separated by commas or blanks); returns the names that are none.
    std::vector<std::string> SwitchOn(std::string_view names);

    bool operator==(const SystemLogOptions& other) const = default;
};

// The process-wide switches. Constant-initialized, so they hold their defaults before any code runs;
// the start-up sets LogForceFlush when it opens the log file and those named in QEN_LOG_OPTIONS, and nothing else
// assigns them.
constinit inline SystemLogOptions gSystemLogOptions {};

} // namespace Root
