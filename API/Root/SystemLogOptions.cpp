// Serialization of the logging and debugging switches.
#include "API/Root/SystemLogOptions.h"

#include "Base/Serial.h"

namespace Root {

// Passes each switch to the serial under a fixed key, with a pointer to the member and a default.
// The same calls serve reading and writing, because the serial knows its direction and the pointer
// lets it do either. The key strings are the stored form: if one is renamed, a value saved under
// the old key is no longer found.
void SystemLogOptions::Serialize(QEN::Serial* serial)
{
    // Supplies the third argument of every call below, so no default is written here as a literal.
    // A serial can be set to skip defaults, which makes this argument matter when writing as well
    // as when reading.
    const SystemLogOptions defaults;
    serial->Serialize("LogEvents", &LogEvents, defaults.LogEvents);
    serial->Serialize("LogForceFlush", &LogForceFlush, defaults.LogForceFlush);
    serial->Serialize("LogScriptExecution", &LogScriptExecution, defaults.LogScriptExecution);
    serial->Serialize("LogResourceConversions", &LogResourceConversions, defaults.LogResourceConversions);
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
    // A new switch needs a line of its own in this list, since nothing here walks the members.
    serial->Serialize("LogForceMessageBox", &LogForceMessageBox, defaults.LogForceMessageBox);
}

} // namespace Root
