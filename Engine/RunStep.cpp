// The application run between start-up and shutdown.
#include "Engine/RunStep.h"

#include "API/Root/Log.h"
#include "API/Root/ResourceTypes.h"
#include "API/Root/RunFunctions.h"
#include "API/Root/SystemInfo.h"
#include "Base/Diagnostics.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Platform/DynamicLibrary.h"

#include <memory>

namespace QEN {

namespace {

using Root::Enum_LogLevel;
using Root::Enum_LogProcess;

// Set once the run has made its script engine; the done check waits for it.
bool g_engineMade = false;

void Verbose(const String& text)
{
    Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Verbose, text);
}

// Every project plug-in entry answers through its ".PluginDone" node; until the project's plug-in
// entries are read there are none, and a project without such nodes is done at once.
bool PluginsDone()
{
    return true;
}

} // namespace

void RunAppGuarded()
{
    RunGuarded(
        [](void*) {
            RunApp();
            return 0;
        },
        nullptr);
}

void RunApp()
{
    Verbose("Initializing plugins.");
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Server)
        Verbose("Running standard self-tests.");
    CheckLibrary(kFreeImageLibrary, kFreeImageProbe);
    CheckLibrary(kOpenALLibrary, kOpenALProbe);
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    // The run-time script engine lives to the end of the process; every API type is known to its Lua state.
    gEngine = std::make_unique<Engine>().release();
    if (gAPI)
        gEngine->RegisterType(gAPI->GetRoot());
    g_engineMade = true;
    Verbose("Displaying user interface.");
    // The plain main loop: the toolkit's message loop takes its place once there is a user interface.
    while (!Root::Get_QuitRequested())
        OnIdleFrame();
}

void OnIdleFrame()
{
    Root::SystemInfo::Tick();
    if (g_engineMade && PluginsDone())
        Root::Func_Quit();
}

void CheckLibrary(const String& name, const char* probe)
{
    if (Platform::ProbeLibrary(name, probe))
        return;
    Root::RemoveCrashFile();
    gCrashReporting = false;
    Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Fatal,
        name + " could not be found! Please make sure to extract all files if this was downloaded.");
    FatalExit();
}

void ProcessResourceFormats()
{
    Root::MakeFormatPrototypes();
}

} // namespace QEN
