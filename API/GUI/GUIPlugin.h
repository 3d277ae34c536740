// The GUI plug-in: starting the toolkit, the main loop and the log's message boxes, opening the project's windows,
// the done test, the event pump and quitting.
#pragma once

#include "API/Root/log/Log.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class APINode;
} // namespace Root

namespace GUI {

class Config;

// Starts the toolkit (a run without a display stops here with a Fatal line), sets the DPI, hands the main loop to
// the toolkit and registers the log callback.
void Func_PluginInit();
// True when the project names a usable starting window or has its own "App.Start".
bool Func_PluginValidate(const QEN::StrongPtr<Config>& config);
// Starts every auto-loaded window resource and the starting window.
void Func_PluginStart(const QEN::StrongPtr<Config>& config);
void Func_PluginStop();
// True once every window resource has loaded and no window is visible.
bool Func_PluginDone();
// Ends the toolkit's main loop.
void Func_PluginTerminate();
void Quit();

// True while the run ends and the windows still open go: their controls raise no script events then.
bool ScriptEventsHeld();

// One pass of the toolkit's events with one idle step; the frame tick then stops walking its waits.
void PumpEvents();
void Func_DoEvents();

// The log callback: shows Error and Fatal entries in message boxes; false asks the log to end the application.
bool Func_LogCallback(const Root::LogEntry& entry);
bool ReportLogEntry(const Root::LogEntry& entry);
// A callback aimed at "GUI.LogCallback" with the entry in its parameters.
Root::Callback Func__Callback_LogCallback(const Root::LogEntry& entry);
// Step of the member run after "GUI.LogCallback": its stream caller and its Lua callback maker, which pass the entry
// through the stream serializer.
void RegisterLogCallbackGlue(const QEN::StrongPtr<Root::APINode>& node);

// The text of the running script's position that an Error or Fatal box adds to the message.
String ScriptPositionText();

} // namespace GUI
