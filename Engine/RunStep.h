// The run step: plug-in start, library probes and the main loop, and the idle hook it drives.
#pragma once

#include "Base/String.h"

namespace Root {
class Project;
}

namespace QEN {

class Engine;

// Runs RunApp under the crash guard (directly when a debugger is attached).
void RunAppGuarded(void (*appNodeReady)() = nullptr);
// Returns when the main loop has ended. appNodeReady runs once the application node holds the project's own API,
// before any script of it runs.
void RunApp(void (*appNodeReady)() = nullptr);
// One frame, then the done check of the plug-ins; the main loop calls it whenever it is idle.
void OnIdleFrame();
// Returns only when the shared library loads and exports the probe (when one is given); else a fatal stop.
void CheckLibrary(const String& name, const char* probe);
// Starts the probes of the libraries the run step checks in a child process: loading them and their dependencies
// then overlaps the building of the API and leaves nothing in this process, and CheckLibrary takes the answer when it
// comes to them. Called while the process has one thread.
void StartLibraryProbes();
// The engine takes a copy of the list of the project's application node's children; no node is a fatal stop.
void GiveAppNodeChildren(Engine& engine, const Root::Project& project);
// Unless the launch mode is Server: calls every function node of visibility test, in pre-order.
void RunStandardSelfTests();
// One prototype of every resource-format class.
void ProcessResourceFormats();

// The libraries the player loads on first use, by their sonames, and one export each must have.
inline constexpr const char* kFreeImageLibrary = "libfreeimage.so.3";
inline constexpr const char* kFreeImageProbe = "FreeImage_Initialise";
inline constexpr const char* kOpenALLibrary = "libopenal.so.1";
inline constexpr const char* kOpenALProbe = "alEnable";

} // namespace QEN
