// System information: application name and version, DPI scaling, performance counters, tick entries
// and the running project.
#include "API/Root/system/SystemInfo.h"

#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Time.h"
#include "API/Root/values/ValueSettings.h"
#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Base/Diagnostics.h"
#include "Base/Log.h"
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"
#include "Base/VariantAccess.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Platform/DataFolders.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <new>

namespace Root {

namespace {

constexpr const char* kBlanks = " \t\n\r\f\v";
constexpr const char* kVersionTimestamp = "Thursday, May 1, 2025 9:57:38 AM";
constexpr double kNanosecondsPerSecond = 1e9;

// Objects held by static handles unregister their ticks while statics are destroyed, so the
// tick list is built in place and never destroyed.
QEN::Array<Callback>& Ticks()
{
    alignas(QEN::Array<Callback>) static unsigned char storage[sizeof(QEN::Array<Callback>)];
    static auto* ticks = ::new (storage) QEN::Array<Callback>();
    return *ticks;
}

QEN::WeakPtr<Project> g_appProject;

bool EqualsIgnoringCase(const String& a, const String& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

String Trimmed(const String& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == String::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

double NowInSeconds()
{
    return static_cast<double>(Time::Now().Value) / kNanosecondsPerSecond;
}

QEN::StrongPtr<Script> AsScript(const QEN::StrongPtr<QEN::Abstract>& object)
{
    if (!object || !dynamic_cast<Script*>(object.Ptr()))
        return {};
    return QEN::StaticCast<Script>(object);
}

// In a destructor no handle locks any more, so entries are matched by the object's control block.
QEN::PtrBlock* BlockOf(const QEN::Abstract* object)
{
    return object->GetThis().Block();
}

} // namespace

// ---- Frame tick entries ---------------------------------------------------------------------------

void SystemInfo::Tick()
{
    QEN::RunFrameTick();
}

void SystemInfo::Func_RegisterTick(const Callback& callback)
{
    if (State == Enum_SystemState::E_Hybrid)
        return;
    Ticks().push_back(callback);
}

void SystemInfo::Func_UnregisterTick(const QEN::WeakPtr<APINode>& function, const QEN::Abstract* object)
{
    const QEN::StrongPtr<APINode> node = function.lock();
    if (!node) {
        QEN::LogWarning("Could not unregister null tick function.");
        return;
    }
    QEN::PtrBlock* block = object ? BlockOf(object) : nullptr;
    QEN::Array<Callback>& ticks = Ticks();
    auto matches = [&](const Callback& tick) {
        return tick.Function.lock() == node && tick.This.Block() == block && QEN::TickEntryUnder(tick, QEN::gEngine);
    };
    for (auto found = std::find_if(ticks.begin(), ticks.end(), matches); found != ticks.end();
         found = std::find_if(ticks.begin(), ticks.end(), matches)) {
        QEN::TickEntriesLeaving();
        ticks.erase(found);
        TickFunctionsChanged = true;
    }
}

void SystemInfo::Func_UnregisterTicks(const QEN::Abstract* object)
{
    if (!object) {
        QEN::LogWarning("Could not unregister ticks of a null object.");
        return;
    }
    QEN::PtrBlock* block = BlockOf(object);
    if (!block)
        return;
    QEN::Array<Callback>& ticks = Ticks();
    auto owned = [block](const Callback& tick) { return tick.This.Block() == block; };
    // Every object's destructor asks: most have no entry, and a running pass need not copy its entries for them.
    if (std::none_of(ticks.begin(), ticks.end(), owned))
        return;
    QEN::TickEntriesLeaving();
    std::erase_if(ticks, owned);
    TickFunctionsChanged = true;
}

QEN::Array<Callback>& SystemInfo::GetTicks()
{
    QEN::TickEntriesTouched();
    return Ticks();
}

// ---- Application name and version -----------------------------------------------------------------

void SystemInfo::Set_AppName(const String& name)
{
    String value = Trimmed(name);
    if (EqualsIgnoringCase(value, "QEN"))
        value = "_QEN";
    if (EqualsIgnoringCase(value, "Qenworks"))
        value = "_Qenworks";
    AppName = value;
}

String SystemInfo::Get_ExecutionFile()
{
    return Platform::ExecutableFile();
}

String SystemInfo::Get_Version()
{
    String text = std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "."
        + std::to_string(VersionRevision) + "." + std::to_string(VersionBuild);
    if (!gDebuggerAttached)
        text += " [" + Get_VersionTimestamp() + "]";
    return text;
}

String SystemInfo::Get_VersionTimestamp()
{
    return kVersionTimestamp;
}

// ---- DPI, frame time and performance counters -----------------------------------------------------

void SystemInfo::Set_Dpi(int32_t dpi)
{
    Dpi = dpi;
    // The value types scale by the system DPI once the screen has given one.
    if (dpi > 0)
        ValueSettings::SetDpi(dpi);
}

void SystemInfo::Set_TickInterval(double seconds)
{
    TickInterval = seconds;
    ValueSettings::SetTickInterval(seconds);
}

namespace {

// Without a screen (no GUI plug-in) or with a DPI set to nothing, values stay unscaled rather than divided by 0.
float ScalingDpi()
{
    return SystemInfo::Dpi > 0 ? static_cast<float>(SystemInfo::Dpi) : 96.0f;
}

} // namespace

float SystemInfo::Func_ScaleDpi(float value)
{
    return ScalingDpi() * value / 96.0f;
}

float SystemInfo::Func_UnscaleDpi(float value)
{
    return value * 96.0f / ScalingDpi();
}

void SystemInfo::Func_PerformanceTick(const String& name)
{
    PerformanceCounters.Set(name, Variant(NowInSeconds()));
}

double SystemInfo::Func_PerformanceTock(const String& name)
{
    return NowInSeconds() - PerformanceCounters.Get(name).ToDouble();
}

// ---- Live resources -------------------------------------------------------------------------------

void SystemInfo::Set_Resources(const QEN::Array<QEN::WeakPtr<Resource>>& resources)
{
    if (&resources != &Resources)
        Resources = resources;
}

void SystemInfo::Func__Add_Resources(const QEN::WeakPtr<Resource>& resource)
{
    Resources.push_back(resource);
}

void SystemInfo::Func__Clear_Resources()
{
    Resources.clear();
}

QEN::WeakPtr<Resource> SystemInfo::Func__GetAt_Resources(int32_t index)
{
    return Resources.at(index);
}

void SystemInfo::Func__InsertAt_Resources(int32_t index, const QEN::WeakPtr<Resource>& resource)
{
    Resources.InsertAt(index, resource);
}

void SystemInfo::Func__RemoveAt_Resources(int32_t index)
{
    Resources.RemoveAt(index);
}

void SystemInfo::Func__SetAt_Resources(int32_t index, const QEN::WeakPtr<Resource>& resource)
{
    // A bad index is only reported: writing through the shared fallback element would change what
    // every later bad read returns.
    if (index >= 0 && static_cast<uint32_t>(index) < Resources.Size())
        Resources[static_cast<size_t>(index)] = resource;
    else
        static_cast<void>(Resources.at(index));
}

int32_t SystemInfo::Func__Size_Resources()
{
    return static_cast<int32_t>(Resources.Size());
}

// ---- Event scripts of objects ---------------------------------------------------------------------

QEN::StrongPtr<Script> SystemInfo::Func_GetObjectEventScript(const QEN::StrongPtr<QEN::Abstract>& object,
    const QEN::Array<QEN::StrongPtr<APINode>>& nodes, const QEN::Array<int32_t>& indices, bool create)
{
    QEN::Abstract& target = *QEN::CheckPointer(object);
    const QEN::StringArray path = APINode::Func_GetPropertyPath(nodes);
    QEN::PropertyGetter getter(path, indices);
    getter.mVariant = Variant();
    target.Serialize(&getter);
    QEN::StrongPtr<Script> script;
    if (QEN::GetVariantAccess().IsPointer(getter.mVariant))
        script = AsScript(QEN::GetVariantAccess().GetPointer(getter.mVariant));
    if (!create)
        return script;
    if (!script) {
        script = Script::Func__New();
        QEN::PropertyChanger changer(path, indices, Variant::VariantFromPointer(script, Root::NodeOf(Script::sType)));
        target.Serialize(&changer);
    }
    // A script without code is already in its cleared state.
    return script;
}

// ---- Running project ------------------------------------------------------------------------------

const QEN::WeakPtr<Project>& SystemInfo::Get_AppProject()
{
    return g_appProject;
}

void SystemInfo::Set_AppProject(const QEN::StrongPtr<Project>& project)
{
    g_appProject = project;
}

} // namespace Root
