// The run-time system object: run state, launch mode, tick entries and the running project.
// This is the part the object model uses; the project runtime grows it.
#pragma once

#include "API/Root/Callback.h"
#include "Base/Array.h"
#include "Base/Ptr.h"

namespace Root {

class Project;

enum class Enum_SystemState : enum_int {
    E_Editing = 0,
    E_Running = 1,
    E_Paused = 2,
    E_Hybrid = 3,
};

enum class Enum_SystemLaunchMode : enum_int {
    E_Client = 0,
    E_Server = 1,
    E_Master = 2,
    E_Slave = 3,
    E_Process = 4,
};

class SystemInfo {
public:
    static inline Enum_SystemState State = Enum_SystemState::E_Editing;
    static inline Enum_SystemLaunchMode LaunchMode = Enum_SystemLaunchMode::E_Client;
    // The project's name; it names the per-user data folder.
    static inline String AppName;

    static const String& Get_AppName() { return AppName; }

    static void Func_RegisterTick(const Callback& callback);
    // Removes every tick entry whose target is the object; a null object is reported.
    static void Func_UnregisterTick(const QEN::Abstract* object);
    static const QEN::Array<Callback>& GetTicks();

    static const QEN::WeakPtr<Project>& Get_AppProject();
    static void Set_AppProject(const QEN::StrongPtr<Project>& project);
};

} // namespace Root
