// The run-time system object: run state, launch mode, tick entries and the running project.
// This is the part the object model uses; the project runtime grows it.
#pragma once

#include "API/Root/Callback.h"
#include "API/Root/MapStringPointer.h"
#include "API/Root/RootEnums.h"
#include "Base/Array.h"
#include "Base/Ptr.h"

namespace Root {

class Project;
class Resource;

class SystemInfo {
public:
    static inline Enum_SystemState State = Enum_SystemState::E_Editing;
    static inline Enum_SystemLaunchMode LaunchMode = Enum_SystemLaunchMode::E_Client;
    // The project's name; it names the per-user data folder.
    static inline String AppName;

    static const String& Get_AppName() { return AppName; }
    // Owns every unresolved placeholder node, keyed by the URI that named no node.
    static inline MapStringPointer UnresolvedNodes;
    // Every live resource that is not a placeholder, in order of construction.
    static inline QEN::Array<QEN::WeakPtr<Resource>> Resources;
    // Placeholders for resource URIs not found, kept for the whole run.
    static inline MapStringPointer UnresolvedResources;
    // True only while a placeholder resource is made, so that it is not listed in Resources.
    static inline bool UnresolvedResource = false;

    static void Func_RegisterTick(const Callback& callback);
    // Removes every tick entry whose target is the object; a null object is reported.
    static void Func_UnregisterTick(const QEN::Abstract* object);
    static const QEN::Array<Callback>& GetTicks();

    static const QEN::WeakPtr<Project>& Get_AppProject();
    static void Set_AppProject(const QEN::StrongPtr<Project>& project);
};

} // namespace Root
