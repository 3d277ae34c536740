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
#include <unordered_map>
#include <vector>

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

namespace {

// An entry given up while it may still be listed where a pass expects it: it answers quietly and is never called, and
// the list drops it before anyone else takes it. Giving up an entry so costs no shift of the entries after it, and the
// entries of thousands of objects destroyed together leave in one walk.
bool RemovedTick(const Callback&)
{
    return true;
}

bool Removed(const Callback& tick)
{
    return tick.Quiet == &RemovedTick;
}

// Entries given up and not dropped yet; at least as many as there are.
size_t g_removedTicks = 0;

// The list's places by the block of the entry's object, so that every object's destructor finds its entries without
// a walk over the list. It holds while the list has only grown through registration since it was built; until it is
// built again the entries are found by walks, and after a few of them it is.
struct TickIndex {
    std::unordered_multimap<const QEN::PtrBlock*, uint32_t> places;
    bool built = false;
    // The list's length and QEN::TickEntryCuts() the index holds for.
    size_t listed = 0;
    uint64_t cuts = 0;
    int walks = 0;
};

// Walks of a list that changed, and lists this short, need no index.
constexpr int kWalksBeforeIndex = 4;
constexpr size_t kFewTicks = 64;

TickIndex& Index()
{
    alignas(TickIndex) static unsigned char storage[sizeof(TickIndex)];
    static auto* index = ::new (storage) TickIndex();
    return *index;
}

bool IndexHolds(const QEN::Array<Callback>& ticks)
{
    const TickIndex& index = Index();
    return index.built && index.listed == ticks.size() && index.cuts == QEN::TickEntryCuts();
}

// Whether the index holds now, built again when enough walks went before.
bool UseIndex(const QEN::Array<Callback>& ticks)
{
    if (IndexHolds(ticks))
        return true;
    TickIndex& index = Index();
    index.built = false;
    if (ticks.size() < kFewTicks || ++index.walks <= kWalksBeforeIndex)
        return false;
    index.places.clear();
    index.places.reserve(ticks.size());
    for (size_t place = 0; place < ticks.size(); ++place) {
        if (!Removed(ticks[place]))
            index.places.emplace(ticks[place].This.Block(), static_cast<uint32_t>(place));
    }
    index.built = true;
    index.listed = ticks.size();
    index.cuts = QEN::TickEntryCuts();
    index.walks = 0;
    return true;
}

// Gives up the block's entries that match; answers whether one went.
template <class Matches> bool RemoveTicksOf(const QEN::PtrBlock* block, Matches&& matches)
{
    QEN::Array<Callback>& ticks = Ticks();
    // What an entry held goes once the list and the index are done with: an object it held may give up ticks of its
    // own as it goes.
    std::vector<Callback> gone;
    const auto remove = [&](Callback& tick) {
        QEN::Engine* engine = tick.BoundEngine;
        gone.push_back(std::move(tick));
        tick = Callback();
        tick.BoundEngine = engine;
        tick.Quiet = &RemovedTick;
        ++g_removedTicks;
    };
    bool indexed = UseIndex(ticks);
    if (indexed) {
        TickIndex& index = Index();
        auto [place, end] = index.places.equal_range(block);
        for (auto at = place; at != end; ++at) {
            if (at->second >= ticks.size() || ticks[at->second].This.Block() != block) {
                // Changed in place by someone who took the list: walked instead.
                index.built = false;
                indexed = false;
                break;
            }
        }
        while (indexed && place != end) {
            if (!matches(ticks[place->second])) {
                ++place;
                continue;
            }
            remove(ticks[place->second]);
            place = index.places.erase(place);
        }
    }
    if (!indexed) {
        for (Callback& tick : ticks) {
            if (tick.This.Block() == block && !Removed(tick) && matches(tick))
                remove(tick);
        }
    }
    const bool removed = !gone.empty();
    gone.clear();
    return removed;
}

void DropRemovedTicks()
{
    if (g_removedTicks == 0)
        return;
    QEN::TickEntriesLeaving();
    std::erase_if(Ticks(), Removed);
    g_removedTicks = 0;
}

} // namespace

void SystemInfo::Tick()
{
    QEN::RunFrameTick();
}

void SystemInfo::Func_RegisterTick(const Callback& callback)
{
    if (State == Enum_SystemState::E_Hybrid)
        return;
    QEN::Array<Callback>& ticks = Ticks();
    const bool indexed = IndexHolds(ticks);
    ticks.push_back(callback);
    if (indexed) {
        TickIndex& index = Index();
        index.places.emplace(ticks.back().This.Block(), static_cast<uint32_t>(ticks.size() - 1));
        index.listed = ticks.size();
    }
}

void SystemInfo::Func_UnregisterTick(const QEN::WeakPtr<APINode>& function, const QEN::Abstract* object)
{
    const QEN::StrongPtr<APINode> node = function.lock();
    if (!node) {
        QEN::LogWarning("Could not unregister null tick function.");
        return;
    }
    QEN::PtrBlock* block = object ? BlockOf(object) : nullptr;
    auto matches = [&](const Callback& tick) {
        return tick.Function.PtrIfAlive() == node.Ptr() && QEN::TickEntryUnder(tick, QEN::gEngine);
    };
    if (RemoveTicksOf(block, matches))
        TickFunctionsChanged = true;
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
    // Every object's destructor asks: most have no entry.
    if (RemoveTicksOf(block, [](const Callback&) { return true; }))
        TickFunctionsChanged = true;
}

QEN::Array<Callback>& SystemInfo::GetTicks()
{
    // Anyone but the frame tick may change the list in place.
    if (QEN::TickEntriesTouched())
        Index().built = false;
    DropRemovedTicks();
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
