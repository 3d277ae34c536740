// Serialization of the logging and debugging switches.
#include "API/Root/log/SystemLogOptions.h"

#include "Base/Serial.h"

#include <algorithm>

namespace Root {

// Handles both directions through one list of calls, so the name a switch is stored under and the
// field it fills cannot differ between reading and writing. A field added to the struct needs its
// own call here, and a bool also a row in the table of SwitchOn.
void SystemLogOptions::Serialize(QEN::Serial* serial)
{
    // A freshly made record supplies the defaults, so the initializers in the struct remain the
    // one place where they are set.
    const SystemLogOptions defaults;
    serial->Serialize("LogEvents", &LogEvents, defaults.LogEvents);
    serial->Serialize("LogForceFlush", &LogForceFlush, defaults.LogForceFlush);
    serial->Serialize("LogScriptExecution", &LogScriptExecution, defaults.LogScriptExecution);
    serial->Serialize("LogResourceConversions", &LogResourceConversions, defaults.LogResourceConversions);
    // A float, 30 by default, so SwitchOn cannot take it: its table holds pointers to bool
    // members.
    serial->Serialize("LogMemoryInterval", &LogMemoryInterval, defaults.LogMemoryInterval);
    serial->Serialize("DisableSleep", &DisableSleep, defaults.DisableSleep);
    serial->Serialize("LogNetworkingVerbose", &LogNetworkingVerbose, defaults.LogNetworkingVerbose);
    serial->Serialize("LogPhysicsVerbose", &LogPhysicsVerbose, defaults.LogPhysicsVerbose);
    serial->Serialize("LogOpenGLVerbose", &LogOpenGLVerbose, defaults.LogOpenGLVerbose);
    serial->Serialize("DebugOpenGL", &DebugOpenGL, defaults.DebugOpenGL);
    serial->Serialize("DebugPixelClicks", &DebugPixelClicks, defaults.DebugPixelClicks);
    serial->Serialize("DebugBoundingBoxes", &DebugBoundingBoxes, defaults.DebugBoundingBoxes);
    serial->Serialize("DebugVR", &DebugVR, defaults.DebugVR);
    serial->Serialize("DisplayFPS", &DisplayFPS, defaults.DisplayFPS);
    serial->Serialize("DisableLighting", &DisableLighting, defaults.DisableLighting);
    serial->Serialize("DisableFramerateLimits", &DisableFramerateLimits, defaults.DisableFramerateLimits);
    serial->Serialize("DisableCursorConstrain", &DisableCursorConstrain, defaults.DisableCursorConstrain);
    serial->Serialize("LogForceMessageBox", &LogForceMessageBox, defaults.LogForceMessageBox);
}

// Only turns switches on, and leaves those not named as they were. Names must match exactly, case
// included: "DebugVR, displayfps" sets DebugVR and returns "displayfps". Unknown names come back
// in the order given, repeats included.
std::vector<std::string> SystemLogOptions::SwitchOn(std::string_view names)
{
    static constexpr struct {
        std::string_view name;
        bool SystemLogOptions::*field;
    } kSwitches[] = {
        { "LogEvents", &SystemLogOptions::LogEvents },
        { "LogForceFlush", &SystemLogOptions::LogForceFlush },
        { "LogScriptExecution", &SystemLogOptions::LogScriptExecution },
        { "LogResourceConversions", &SystemLogOptions::LogResourceConversions },
        { "DisableSleep", &SystemLogOptions::DisableSleep },
        { "LogNetworkingVerbose", &SystemLogOptions::LogNetworkingVerbose },
        { "LogPhysicsVerbose", &SystemLogOptions::LogPhysicsVerbose },
        { "LogOpenGLVerbose", &SystemLogOptions::LogOpenGLVerbose },
        { "DebugOpenGL", &SystemLogOptions::DebugOpenGL },
        { "DebugPixelClicks", &SystemLogOptions::DebugPixelClicks },
        { "DebugBoundingBoxes", &SystemLogOptions::DebugBoundingBoxes },
        { "DebugVR", &SystemLogOptions::DebugVR },
        { "DisplayFPS", &SystemLogOptions::DisplayFPS },
        { "DisableLighting", &SystemLogOptions::DisableLighting },
        { "DisableFramerateLimits", &SystemLogOptions::DisableFramerateLimits },
        { "DisableCursorConstrain", &SystemLogOptions::DisableCursorConstrain },
        { "LogForceMessageBox", &SystemLogOptions::LogForceMessageBox },
    };
    std::vector<std::string> unknown;
    constexpr std::string_view kSeparators = ", \t\n";
    // An empty list, or one of separators alone, gives npos here, so the loop is skipped and
    // nothing is returned as unknown.
    size_t at = names.find_first_not_of(kSeparators);
    while (at != std::string_view::npos) {
        // The last name has no separator after it, so npos is cut to the length of the list. In
        // "DebugVR, DisplayFPS" the first name spans 0 to 7 and the second 9 to 19.
        const size_t end = std::min(names.find_first_of(kSeparators, at), names.size());
        const std::string_view name = names.substr(at, end - at);
        bool known = false;
        for (const auto& entry : kSwitches)
            if (entry.name == name) {
                this->*entry.field = true;
                known = true;
            }
        if (!known)
            unknown.emplace_back(name);
        // A run of separators is skipped as a whole, so no empty name reaches the table. Once end
        // is the length of the list, this gives npos and ends the loop.
        at = names.find_first_not_of(kSeparators, end);
    }
    return unknown;
}

} // namespace Root
