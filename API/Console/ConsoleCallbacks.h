// The plug-in callbacks' glue written by hand: their stream callers and the Lua callback makers, which hand a script
// a Root.Callback of the member instead of running it.
#pragma once

namespace Console {

// Stores the callers in "Console.PluginStart" and "Console.PluginValidate"; the nodes must exist.
void InstallCallbackGlue();

} // namespace Console
