// The application run between start-up and shutdown.
#include "Engine/RunStep.h"

#include "API/Root/log/Log.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/CheckPointer.h"
#include "Base/Diagnostics.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/EngineHooks.h"
#include "Engine/FrameTick.h"
#include "Engine/NodeScan.h"
#include "Engine/ProjectLoader.h"
#include "Engine/StopRequest.h"
#include "Platform/DynamicLibrary.h"

#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace QEN {

namespace {

// Every project plug-in's ".PluginInit" but Root's, which start-up has run already.
void InitializeProjectPlugins(Root::Project& project)
{
    // The generator links the core before the glue and its handles exist, so the core finds nodes by name.
    StrongPtr<Root::APINode> rootInit = gAPI ? gAPI->Find("Root.PluginInit") : nullptr;
    for (const Root::ProjectPlugin& entry : project.Plugins) {
        StrongPtr<Root::Plugin> plugin = entry.Plugin.lock();
        if (!plugin)
            continue;
        LogVerbose("Initializing " + plugin->Name + " plugin.");
        StrongPtr<Root::APINode> node = gAPI ? gAPI->Find(plugin->Name + ".PluginInit") : nullptr;
        if (!node || node->Is(Root::Enum_APINodeType::E_unresolved) || node == rootInit)
            continue;
        Root::StreamMemory parameters;
        node->Func_Call(parameters, nullptr);
    }
}

// The probes the run step makes, in its order.
const std::pair<const char*, const char*> kCheckedLibraries[] = {
    { kFreeImageLibrary, kFreeImageProbe },
    { kOpenALLibrary, kOpenALProbe },
};

// The early probes: their child until the run step takes the answers, then the answers, one per checked library.
struct EarlyProbeState {
    pid_t child = -1;
    std::optional<std::vector<bool>> answers;
};

EarlyProbeState& EarlyProbes()
{
    static EarlyProbeState probes;
    return probes;
}

const std::vector<bool>* EarlyAnswers()
{
    EarlyProbeState& probes = EarlyProbes();
    if (!probes.answers && probes.child > 0) {
        probes.answers = Platform::TakeProbesApart(probes.child, std::size(kCheckedLibraries));
        probes.child = -1;
    }
    return probes.answers ? &*probes.answers : nullptr;
}

} // namespace

void StartLibraryProbes()
{
    std::vector<Platform::LibraryProbe> probes;
    for (const auto& [name, probe] : kCheckedLibraries)
        probes.emplace_back(name, probe);
    // Without a child the run step probes when it gets there.
    EarlyProbes().child = Platform::StartProbesApart(probes);
}

void RunAppGuarded(void (*appNodeReady)())
{
    RunGuarded(
        [](void* ready) {
            RunApp(reinterpret_cast<void (*)()>(ready));
            return 0;
        },
        reinterpret_cast<void*>(appNodeReady));
}

void RunApp(void (*appNodeReady)())
{
    Root::Project* project = CheckPointer(gProject);
    LogVerbose("Initializing plugins.");
    InitializeProjectPlugins(*project);
    RunStandardSelfTests();
    for (const auto& [name, probe] : kCheckedLibraries)
        CheckLibrary(name, probe);
    project->Func_UpdateAppNode();
    if (appNodeReady)
        appNodeReady();
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    // The run-time script engine lives to the end of the process.
    gEngine = std::make_unique<Engine>().release();
    // Without the user interface's own pump, a wait for a paused run (a property's getter script that pauses) goes
    // on through frames of the main loop's idle pass, as the user interface's pump gives them.
    if (!gPumpEvents)
        gPumpEvents = &OnIdleFrame;
    GiveAppNodeChildren(*gEngine, *project);
    project->Register(true);
    LogVerbose("Displaying user interface.");
    // The plain main loop: the toolkit's message loop takes its place once a user interface has started.
    // Inside the loop a log callback's false answer ends the run at the next idle pass, not under the running draw.
    Root::Log::SetQuitAtIdle(true);
    if (void (*runMainLoop)(void (*)()) = GetEngineHooks().RunMainLoop) {
        runMainLoop(&OnIdleFrame);
    } else {
        while (!Root::Get_QuitRequested())
            OnIdleFrame();
    }
    if (gPumpEvents == &OnIdleFrame)
        gPumpEvents = nullptr;
    Root::Log::SetQuitAtIdle(false);
    Root::Log::RunPendingQuit();
}

void GiveAppNodeChildren(Engine& engine, const Root::Project& project)
{
    const Root::APINode* appNode = CheckPointer(project.AppNode);
    if (&appNode->Children != &engine.mAppNodeChildren)
        engine.mAppNodeChildren = appNode->Children;
}

void OnIdleFrame()
{
    TakeStopRequest();
    // A pass nested in a callback of this one (a script's DoEvents) leaves a pending quit to the outermost pass.
    if (Root::Log::RunPendingQuit())
        return;
    const Root::Log::QuitHold hold;
    RunFrameTick();
    if (!gProject)
        return;
    gProject->PollAppStart();
    if (gEngine && gProject->PluginsDone())
        Root::Func_Quit();
}

void CheckLibrary(const String& name, const char* probe)
{
    std::optional<bool> found;
    if (const std::vector<bool>* answers = EarlyAnswers()) {
        for (size_t i = 0; i < answers->size() && !found; ++i)
            if (name == kCheckedLibraries[i].first && String(probe ? probe : "") == kCheckedLibraries[i].second)
                found = (*answers)[i];
    }
    if (!found)
        found = Platform::ProbeLibrary(name, probe);
    if (*found)
        return;
    Root::RemoveCrashFile();
    gCrashReporting = false;
    FatalStop(name + " could not be found! Please make sure to extract all files if this was downloaded.");
}

void RunStandardSelfTests()
{
    if (Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Server)
        return;
    LogVerbose("Running standard self-tests.");
    if (!gAPI)
        return;
    // The tests stop the process at their first failed check.
    VisitFewNodes(
        gAPI->GetRoot(),
        [](const Root::APINode& node) {
            return node.Is(Root::Enum_APINodeType::E_function)
                && node.Visibility == int32_t(Root::Enum_APINodeVisibility::E_test);
        },
        [](const StrongPtr<Root::APINode>& node) {
            Root::StreamMemory parameters;
            node->Func_Call(parameters, nullptr);
        });
}

void ProcessResourceFormats()
{
    Root::MakeFormatPrototypes();
}

} // namespace QEN
