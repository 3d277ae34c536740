// Game::KeybindsData: creation, copies, switching on and off and the stored form. The evaluation is in
// KeybindsDataTick.cpp.
#include "API/Game/input/KeybindsData.h"

#include "API/Game/GameTypes.h"
#include "API/Game/input/Keybinds.h"
#include "API/Game/input/KeybindsDataInternal.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/GameState.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"

#include <algorithm>

namespace Game {

namespace {

// Creates, clones, compares, switches and stores a set of bindings, and gathers the device records
// its evaluation reads. InputSourcesOf only collects pointers into a GameState, so the state has
// to outlive the result. A switch through Set_Enabled leaves Enabled and LastEnabled different
// while Func_Tick runs, which is how the evaluation recognises the change. Serialize sends a
// changed switch down that same path.
QEN::StrongPtr<QEN::Abstract> NewKeybind()
{
    return Keybind::Func__New();
}

// The same binding, or two of one type that its equality finds equal.
bool SameKeybind(const QEN::StrongPtr<Keybind>& a, const QEN::StrongPtr<Keybind>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(a->GetType(false));
    // Differing types end the comparison here, so the equality function below gets two objects of
    // one type.
    if (type != Root::NodeOf(b->GetType(false)))
        return false;
    if (type && type->Get_EqualFunction())
        return type->Get_EqualFunction()(a.Ptr(), b.Ptr());
    return *a == *b;
}

} // namespace

QEN::StrongPtr<KeybindsData> KeybindsData::Func__New()
{
    return NewObject<KeybindsData>();
}

QEN::StrongPtr<QEN::Abstract> KeybindsData::AbstractClone() const
{
    // The copy constructor shares the bindings; the loop then gives the copy its own. Without it
    // both sets would write the same PlayerValues and PlayerPresses during their ticks. Empty
    // elements stay empty.
    QEN::StrongPtr<KeybindsData> copy = QEN::NewPtr<KeybindsData>(*this);
    for (QEN::StrongPtr<Keybind>& keybind : copy->Keybinds)
        if (keybind)
            keybind = CastTo<Keybind>(keybind->AbstractClone());
    Root::Instance::CloneFrom(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

int32_t KeybindsData::DeviceSlotCount(const GameState& state)
{
    // Two slots exist even without gamepads, since VR hand 1 is read on slot 1.
    return std::max<int32_t>(2, int32_t(state.GamepadStates.size()));
}

InputSources InputSourcesOf(const GameState& state)
{
    InputSources sources;
    sources.slots = KeybindsData::DeviceSlotCount(state);
    sources.keyboard = &state.KeyboardState;
    sources.mouse = state.MouseState.get();
    // A gamepad counts only while its last read succeeded.
    for (size_t i = 0; i < state.GamepadStates.size(); ++i) {
        const bool valid = i < state.ValidGamepads.size() && state.ValidGamepads[i];
        // A failed or unlisted gamepad still takes its place as null, so index k stays device slot
        // k.
        sources.gamepads.push_back(valid ? state.GamepadStates[i].get() : nullptr);
    }
    sources.vrButtons = state.VRState.Buttons;
    sources.vrAxes = state.VRState.Axes;
    return sources;
}

void KeybindsData::Set_Enabled(bool value)
{
    if (value == Enabled)
        return;
    LastEnabled = Enabled;
    Enabled = value;
    // Func_Tick has to run between the two LastEnabled assignments. Outside the running state the
    // switch is stored without any events.
    if (Root::SystemInfo::State == Root::Enum_SystemState::E_Running)
        Func_Tick();
    LastEnabled = Enabled;
}

bool KeybindsData::operator==(const KeybindsData& other) const
{
    if (!Root::Instance::operator==(other) || Engine != other.Engine || Frozen != other.Frozen
        || Enabled != other.Enabled || LastEnabled != other.LastEnabled || Keybinds.size() != other.Keybinds.size())
        return false;
    for (size_t i = 0; i < Keybinds.size(); ++i)
        if (!SameKeybind(Keybinds[i], other.Keybinds[i]))
            return false;
    return true;
}

void KeybindsData::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (serial->IsParenting()) {
        // Inside a keybinds resource the resource is the owner of what is read.
        QEN::StrongPtr<QEN::Abstract> owner = serial->GetParentObject();
        QEN::StrongPtr<Root::APINode> type = owner ? Root::NodeOf(owner->GetType(false)) : nullptr;
        QEN::StrongPtr<Root::APINode> wanted = Root::NodeOf(Game::Keybinds::sType);
        Resource = type && wanted && type->Func_IsA(wanted) ? CastTo<Game::Keybinds>(owner) : nullptr;
    }
    // Read into a local so that a changed value reaches Set_Enabled, which would return early had
    // the member already been overwritten.
    bool enabled = Enabled;
    serial->Serialize("Enabled", &enabled, true);
    if (enabled != Enabled)
        Set_Enabled(enabled);
    serial->Serialize("LastEnabled", &LastEnabled, true);
    if (!(serial->IsSkippingDefaults() && Keybinds.empty())) {
        QEN::Array<QEN::StrongPtr<QEN::Abstract>> local(Keybinds.begin(), Keybinds.end());
        serial->SerializeChildren("Keybinds", &local, Root::NodeOf(Keybind::sType), &NewKeybind, kStoredKeybindSize);
        Keybinds.resize(local.size());
        // Elements whose pointer is unchanged are left alone; the others are cast back from the
        // Abstract handles SerializeChildren works on.
        for (size_t i = 0; i < local.size(); ++i)
            if (local[i].Ptr() != Keybinds[i].Ptr())
                Keybinds[i] = CastTo<Keybind>(local[i]);
    }
    Root::Instance::Serialize(serial);
}

} // namespace Game
