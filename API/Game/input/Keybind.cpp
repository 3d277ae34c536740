// Game::Keybind: queries of the value tables, copies, the stored form and the reordering of key binds.
#include "API/Game/input/Keybind.h"

#include "API/Game/GameTypes.h"
#include "API/Game/input/Keybinds.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/GameState.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"

#include <algorithm>

namespace Game {

namespace {

// Factory handed to SerializePointer for the three event scripts.
QEN::StrongPtr<QEN::Abstract> NewEventScript()
{
    return Root::Script::Func__New();
}

} // namespace

QEN::StrongPtr<Keybind> Keybind::Func__New()
{
    return NewObject<Keybind>();
}

QEN::StrongPtr<QEN::Abstract> Keybind::AbstractClone() const
{
    // The copy constructor copies handles, so at this point both keybinds point at the same event
    // scripts. CopyEvents is what gives a keybind scripts of its own.
    QEN::StrongPtr<Keybind> copy = QEN::NewPtr<Keybind>(*this);
    Root::Instance::CloneFrom(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

void Keybind::CopyEvents()
{
    Root::Instance::CopyEvents();
    // The loop runs over the addresses of the members, so the assignment replaces the member
    // itself and not a temporary handle. An event without a script stays empty.
    for (QEN::StrongPtr<Root::Script>* script : { &Event_Pressed, &Event_Held, &Event_Released })
        if (*script)
            *script = CastTo<Root::Script>((*script)->AbstractClone());
}

QEN::StrongPtr<KeybindsData> Keybind::OwnerSet() const
{
    // The owner is held weakly: once it is gone the lock yields nothing, so callers have to test
    // the result.
    return CastTo<KeybindsData>(OwnerInstance.lock());
}

QEN::StrongPtr<Root::Resource> Keybind::Get_OwnerResource() const
{
    QEN::StrongPtr<KeybindsData> set = OwnerSet();
    return set ? QEN::StrongPtr<Root::Resource>(set->Resource.lock()) : nullptr;
}

QEN::Engine* Keybind::GetEngine() const
{
    QEN::StrongPtr<KeybindsData> set = OwnerSet();
    return set ? set->Engine : nullptr;
}

bool Keybind::IsFrozen() const
{
    // Checked before the set, so outside the client even a set that is not frozen counts as
    // frozen. In the client, a keybind without a set is not frozen.
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        return true;
    QEN::StrongPtr<KeybindsData> set = OwnerSet();
    return set && set->Frozen;
}

int32_t Keybind::Func_FindInput(const Input& input) const
{
    // An input whose Factor is NaN is never found, even when it is in the list, because the
    // comparison is by float value.
    for (size_t i = 0; i < Inputs.size(); ++i)
        if (Inputs[i] == input)
            return int32_t(i);
    return -1;
}

void Keybind::ResizeTables(int32_t slots)
{
    // Two inputs over three slots need 2 * 3 * 8 = 48 entries. TableIndex depends on the slot
    // count: index 16 is input 1, slot 0 with two slots, but input 0, slot 2 with three.
    const size_t length = Inputs.size() * size_t(slots) * kPlayers;
    PlayerValues.resize(length, 0.0f);
    PlayerPresses.resize(length, false);
}

float Keybind::Func_GetValue(int32_t player)
{
    if (!MergeInputs)
        return CombineInputValues(player);
    // Merged values sit at the front of the table, indexed by player alone. The table is not
    // resized on this path, so a player beyond its current length reads as 0.
    if (player < 0 || size_t(player) >= PlayerValues.size())
        return 0.0f;
    return PlayerValues[size_t(player)];
}

float Keybind::CombineInputValues(int32_t player)
{
    QEN::StrongPtr<GameState> state = GameState::FromAppScope();
    // The tables hold players 0 to 7 only; another index would read a neighbour's entries.
    if (!state || player < 0 || player >= kPlayers)
        return 0.0f;
    const int32_t slots = KeybindsData::DeviceSlotCount(*state);
    // Must come before the loop: inputs may have been added since the tables were last sized, and
    // TableIndex would then point past their end.
    ResizeTables(slots);
    // Both extremes start at 0, so no inputs gives 0 and minimum <= 0 <= maximum holds throughout.
    // A NaN entry fails both comparisons and is skipped.
    float maximum = 0.0f;
    float minimum = 0.0f;
    for (int32_t input = 0; input < int32_t(Inputs.size()); ++input) {
        for (int32_t slot = 0; slot < slots; ++slot) {
            // With three slots, input 1, slot 2 and player 4 give (1 * 3 + 2) * 8 + 4 = 44.
            const float value = PlayerValues[size_t(TableIndex(input, slot, slots, player))];
            maximum = std::max(maximum, value);
            minimum = std::min(minimum, value);
        }
    }
    // Only negative values: the strongest one wins, so -0.2 and -0.5 give -0.5.
    if (minimum < 0.0f && maximum <= 0.0f)
        return minimum;
    // Both directions at once: 1 and -0.25 give 0.375, and 1 and -1 cancel to 0. With positive
    // values only, the largest is returned below.
    if (minimum < 0.0f && maximum > 0.0f)
        return (maximum + minimum) * 0.5f;
    return maximum;
}

void Keybind::MoveInstanceInList(
    QEN::Array<QEN::StrongPtr<Keybind>>& list, const QEN::StrongPtr<Keybind>& element, int32_t direction)
{
    // An element that is not in the list is reported and nothing moves.
    if (FindHandle(list, element) < 0) {
        QEN::FailCheck("index != INVALID");
        return;
    }
    MoveArrayElement(list, element, direction);
}

bool Keybind::operator==(const Keybind& other) const
{
    // The value and press tables take part, so two keybinds with the same inputs differ while
    // their held state differs. The three event scripts are not compared here.
    return Root::Instance::operator==(other) && PlayerValues == other.PlayerValues
        && PlayerPresses == other.PlayerPresses && Inputs == other.Inputs && PressHeld == other.PressHeld
        && ReleaseHeld == other.ReleaseHeld && MergeInputs == other.MergeInputs;
}

void Keybind::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The value and press tables are not written here; they are running state, sized by
    // ResizeTables.
    serial->SerializeConnection("Inputs", &Inputs);
    serial->Serialize("PressHeld", &PressHeld, false);
    serial->Serialize("ReleaseHeld", &ReleaseHeld, true);
    serial->Serialize("MergeInputs", &MergeInputs, true);
    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    serial->SerializePointer("Event_Pressed", &Event_Pressed, scriptType, &NewEventScript, false);
    serial->SerializePointer("Event_Held", &Event_Held, scriptType, &NewEventScript, false);
    serial->SerializePointer("Event_Released", &Event_Released, scriptType, &NewEventScript, false);
    Root::Instance::Serialize(serial);
}

} // namespace Game
