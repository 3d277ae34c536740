// The run-time system object: run state, launch mode, frame tick state, tick entries, wait callbacks,
// application name and version, DPI scaling, performance counters and the live resources.
#pragma once

#include "API/Root/script/Callback.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/variant/MapStringPointer.h"
#include "API/Root/variant/MapStringVariant.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Root/RootEnums.gen.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;
class Project;
class Resource;
class Script;

class SystemInfo {
public:
    static inline Enum_SystemState State = Enum_SystemState::E_Editing;
    static inline Enum_SystemLaunchMode LaunchMode = Enum_SystemLaunchMode::E_Client;
    // Seconds of the last frame, capped at 0.25; modules read it as their time step.
    static inline double TickInterval = 0.0;
    // Vertical pixels per logical inch; 0 until the user interface reads the screen.
    static inline int32_t Dpi = 0;
    // Start times of PerformanceTick, by name, in seconds.
    static inline MapStringVariant PerformanceCounters;
    // Every live resource; each adds itself when made, unless it is a placeholder.
    static inline QEN::Array<QEN::WeakPtr<Resource>> Resources;
    static inline float LoadingProgress = 0.0f;
    static inline String LoadingText;
    static inline QEN::StrongPtr<APINode> LastEvent;
    static inline bool CancelEvent = false;
    // Set after a blocking call, so that event timing does not count the time spent waiting.
    static inline bool ResetEventTimer = false;
    static inline int32_t TestInstanceLaunchedCounter = 0;
    static inline int32_t TestInstanceStartedCounter = 0;
    // Owns every unresolved placeholder node, keyed by the URI that named no node.
    static inline MapStringPointer UnresolvedNodes;
    // Placeholders for resource URIs not found, kept for the whole run.
    static inline MapStringPointer UnresolvedResources;
    // While set, a resource being made is a placeholder and stays out of Resources.
    static inline bool UnresolvedResource = false;

    static constexpr int32_t VersionMajor = 1;
    static constexpr int32_t VersionMinor = 0;
    static constexpr int32_t VersionRevision = 0;
    static constexpr int32_t VersionBuild = 1800;

    // One frame: collection, pacing, tick functions, wait callbacks, interpolations.
    static void Tick();
    static void Func_RegisterTick(const Callback& callback);
    // Removes the object's entries for the function that were made under the current engine.
    static void Func_UnregisterTick(const QEN::WeakPtr<APINode>& function, const QEN::Abstract* object);
    // Removes every tick entry of the object; a null object is reported.
    static void Func_UnregisterTicks(const QEN::Abstract* object);
    // The tick entries, in registration order.
    static QEN::Array<Callback>& GetTicks();
    // Set when entries are removed; the tick-function pass then skips copies that left the list.
    static inline bool TickFunctionsChanged = false;
    // The pending waits, counted down and acted on by the frame tick.
    static inline QEN::Array<WaitCallback> WaitCallbacks;
    // Set when user-interface events are pumped; the wait-callback pass ends then.
    static inline bool s_RemovedWaitCallbacks = false;

    static const String& Get_AppName() { return AppName; }
    // Trims blanks; the product's own names are turned into "_QEN" and "_Qenworks".
    static void Set_AppName(const String& name);
    static String Get_ExecutionFile();
    static String Get_Version();
    static int32_t Get_VersionMajor() { return VersionMajor; }
    static int32_t Get_VersionMinor() { return VersionMinor; }
    static int32_t Get_VersionRevision() { return VersionRevision; }
    static int32_t Get_VersionBuild() { return VersionBuild; }
    static String Get_VersionTimestamp();
    static int32_t Get_Dpi() { return Dpi; }
    static void Set_Dpi(int32_t dpi);
    static double Get_TickInterval() { return TickInterval; }
    static void Set_TickInterval(double seconds);

    static float Func_ScaleDpi(float value);
    static float Func_UnscaleDpi(float value);
    static void Func_PerformanceTick(const String& name);
    static double Func_PerformanceTock(const String& name);

    // The live resources as checked array members.
    static const QEN::Array<QEN::WeakPtr<Resource>>& Get_Resources() { return Resources; }
    static void Set_Resources(const QEN::Array<QEN::WeakPtr<Resource>>& resources);
    static void Func__Add_Resources(const QEN::WeakPtr<Resource>& resource);
    static void Func__Clear_Resources();
    static QEN::WeakPtr<Resource> Func__GetAt_Resources(int32_t index);
    static void Func__InsertAt_Resources(int32_t index, const QEN::WeakPtr<Resource>& resource);
    static void Func__RemoveAt_Resources(int32_t index);
    static void Func__SetAt_Resources(int32_t index, const QEN::WeakPtr<Resource>& resource);
    static int32_t Func__Size_Resources();

    // The script at the member path of the object (an event path ends in "Event_" + name); with create,
    // a missing one is made and stored there.
    static QEN::StrongPtr<Script> Func_GetObjectEventScript(const QEN::StrongPtr<QEN::Abstract>& object,
        const QEN::Array<QEN::StrongPtr<APINode>>& nodes, const QEN::Array<int32_t>& indices, bool create = false);

    static const QEN::WeakPtr<Project>& Get_AppProject();
    static void Set_AppProject(const QEN::StrongPtr<Project>& project);

    // The application's name; it names the per-user data folder. Scripts write it through Set_AppName.
    static inline String AppName;
    // A class of functions only: an object is equal to itself alone, and nothing of it is stored.
    bool operator==(const SystemInfo& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
