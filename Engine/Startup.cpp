// Program entry: start-up in its fixed order, the run, and shutdown with the exit code from the log.
#include "Engine/Startup.h"

#include "API/Root/log/Log.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Diagnostics.h"
#include "Base/HexText.h"
#include "Base/Log.h"
#include "Base/SerialXMLRead.h"
#include "Base/Version.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/OptionParser.h"
#include "Engine/PackageReader.h"
#include "Engine/ProjectLoader.h"
#include "Engine/RunStep.h"
#include "Engine/StopRequest.h"
#include "Platform/DataFolders.h"
#include "Platform/Diagnostics.h"
#include "Platform/DynamicLibrary.h"
#include "Platform/System.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace QEN {

namespace {

using Root::Enum_LogLevel;

bool AsksForVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0)
            return true;
    }
    return false;
}

// The project switches logging off only by this exact text; the file is searched, not parsed.
bool ProjectAllowsLogging(const String& projectText)
{
    return projectText.find("AllowLogging=\"false\"") == String::npos;
}

void LoadPluginList()
{
    LogVerbose("Loading plugins.");
    SerialXMLRead reader;
    reader.Parse(FindPlainPackageEntry("API/plugins.xml"));
    if (reader.HasError())
        FatalStop("plugins.xml - " + reader.GetError());
    reader.SerializeChildren("Plugin", &Root::Plugins, {}, &Root::Plugin::NewAbstract);
}

void ReadPluginDescriptions()
{
    for (const StrongPtr<Root::Plugin>& handle : Root::Plugins) {
        const Root::Plugin* plugin = CheckPointer(handle);
        if (!plugin->ProjectName.empty())
            continue;
        SerialXMLRead reader;
        reader.Parse(FindPlainPackageEntry("API/" + plugin->Name + ".xml"));
        if (reader.HasError())
            FatalStop(plugin->Name + ".xml - " + reader.GetError());
        gAPI->ReadPluginXML(reader);
        // The first description that declares the built-in types binds them; later ones must not rebind.
        if (!gAPI->mByte)
            gAPI->ResolveIntrinsics();
    }
}

// The modules' steps for the project's own API, run once the application node holds it.
std::vector<void (*)()> g_projectRegistrations;

StrongPtr<Root::APINode> ModuleNode(const std::string& name)
{
    for (const StrongPtr<Root::APINode>& node : gAPI->mRootNode->Children) {
        if (node && node->Name == name)
            return node;
    }
    return nullptr;
}

// The plug-ins of kModuleRequirements that a module needs and the tree lacks.
std::vector<std::string> MissingModules(const std::string& module)
{
    std::vector<std::string> missing;
    for (const ModuleRequirement& requirement : kModuleRequirements) {
        if (module == requirement.module && !ModuleNode(requirement.needs))
            missing.push_back(requirement.needs);
    }
    return missing;
}

// Root first, then, in registration order, each module the package lists, from its own library beside the player.
// A module listed without the plug-ins it needs is left out, with an Error naming them, and the player goes on
// without it: its nodes stay in the tree, unbound.
std::vector<ModuleRegistration> PlayerModules(const ModuleRegistration& root)
{
    std::vector<ModuleRegistration> modules { root };
    const std::string program = Platform::ExecutableFile();
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    for (const char* name : kLoadedModules) {
        if (!ModuleNode(name))
            continue;
        const std::vector<std::string> missing = MissingModules(name);
        if (!missing.empty()) {
            std::string names;
            for (const std::string& needed : missing)
                names += (names.empty() ? "" : ", ") + needed;
            LogError("The plug-in " + std::string(name) + " needs the plug-in" + (missing.size() > 1 ? "s " : " ")
                + names + ", which API/plugins.xml does not list: " + name + " is not loaded.");
            continue;
        }
        const std::string path = folder + ModuleLibraryFile(name);
        // The modules share their C++ definitions with those they use: one copy each, whichever library came first.
        void* library = Platform::OpenLibrary(path, Platform::LibraryScope::Shared);
        const auto entry
            = reinterpret_cast<ModuleFunction>(Platform::LibrarySymbol(library, ModuleSymbol(name).c_str()));
        if (!entry)
            FatalStop(
                "Cannot load the module " + std::string(name) + " from " + path + ": " + Platform::LibraryError());
        modules.push_back(*entry());
    }
    return modules;
}

} // namespace

int ExitCodeFromLog()
{
    for (const Root::LogEntry& entry : Root::Log::Entries) {
        if (entry.Level >= Enum_LogLevel::E_Warning)
            return 1;
    }
    return 0;
}

int RunPlayer(int argc, char** argv, const ModuleRegistration& root)
{
    if (AsksForVersion(argc, argv)) {
        std::printf("%s %s\n", ProductName(), VersionText());
        return 0;
    }
    // Before any other thread loads a library, so that this one never waits for the loader.
    Platform::LoadUnwinder();
    // GLib's slice cache would keep for itself what the toolkit theme's parse frees; through malloc, the allocations
    // after it reuse that memory. Set while the process has one thread; a user's own choice stays.
    setenv("G_SLICE", "always-malloc", 0);
    // While the process has one thread: the probes run in a child of it.
    StartLibraryProbes();
    // A stop the user-interface thread does not reach in time ends the run from this thread.
    StartStopDeadline();
    InitDiagnostics();
    Root::Log::Install();

    // Nothing reads the option; it is accepted so that starting with it is no error.
    OptionParser options(10, 10);
    options.AddOption("log");
    options.ProcessCommandArgs(argc, argv);

    Root::Log::Tag = "App";
    gCrashReporting = false;

    // In the other launch modes the entries are read as files from the working folder.
    if (Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Client)
        ReadPackage();
    if (ProjectAllowsLogging(FindPlainPackageEntry("project.xml"))) {
        Root::Log::Func_Start();
        Root::gSystemLogOptions.LogForceFlush = true;
    }
    // Debugging switches for a run, as a list of their names (for example "LogPhysicsVerbose,DebugBoundingBoxes").
    if (const char* names = std::getenv("QEN_LOG_OPTIONS"))
        for (const std::string& unknown : Root::gSystemLogOptions.SwitchOn(names))
            LogWarning("Unknown log option: " + String(unknown));
    LogInfo("~~ Starting app powered by QEN. ~~");
    const std::string release = Platform::KernelRelease();
    if (!release.empty())
        LogVerbose("OS: Linux " + release);

    LoadPluginList();
    gAPI = std::make_unique<ApiBuilder>();
    LogVerbose("Building API.");
    ReadPluginDescriptions();
    gAPI->SpawnNode(gAPI->mRootNode);

    LogVerbose("Registering classes.");
    for (const ModuleRegistration& module : PlayerModules(root)) {
        // A module linked into the player but not among the project's plug-ins has no nodes to bind.
        if (!ModuleNode(module.name))
            continue;
        module.registerTypes();
        module.registerMembers();
        if (module.registerProject)
            g_projectRegistrations.push_back(module.registerProject);
    }
    LogVerbose("Initializing root plugin.");
    Root::Func_PluginInit();
    LogVerbose("Processing resource formats.");
    ProcessResourceFormats();

    LogVerbose("Serializing project info and resources.");
    LoadProject(FindPlainPackageEntry("project.xml"));
    // A configuration that forbids logging ends the file the raw-text test let open; entries stay in memory.
    // Only a description that lacks the configuration class leaves none, and then logging stays on.
    StrongPtr<Root::Config> config
        = CheckPointer(gProject)->Func_GetPluginConfig(Root::NodeOf(Root::RootConfig::sType), true);
    if (const auto* rootConfig = dynamic_cast<const Root::RootConfig*>(config.Ptr());
        rootConfig && !rootConfig->AllowLogging)
        Root::Log::Func_End();

    LogVerbose("Spawning API.");
    gAPI->SpawnNode(gAPI->mRootNode);
    RunAppGuarded([] {
        for (void (*registerProject)() : g_projectRegistrations)
            registerProject();
    });

    LogVerbose("Terminating API.");
    gAPI.reset();
    const int exitCode = ExitCodeFromLog();
    LogInfo("Finishing application with exit code: 0x" + ToHexString(static_cast<uint64_t>(exitCode), 0));
    RunEnded();
    Root::Log::Func_End();
    return exitCode;
}

void EndPlayer(int exitCode)
{
    // Their resources leave the process-wide resource list as they go, and may close what they hold.
    gProject.reset();
    gPackage.reset();
    // The rest only gives memory back: the teardown of the graphics driver and the toolkit alone ran into pages
    // the run never touched, and the process's peak memory came at its end.
    Platform::EndProcess(exitCode);
}

} // namespace QEN
