// Game::Keybind: one named action of a game bound to a list of inputs. The evaluation of its set keeps a value and a
// pressed flag per input, device slot and player in it and raises Pressed, Held and Released.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Game/input/Input.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/script/Script.h"
#include "Base/Array.h"

#include <cstdint>

namespace QEN {
class Engine;
} // namespace QEN

namespace Game {

class KeybindsData;

class Keybind : public Root::Instance {
    QEN_OBJECT(Keybind)

public:
    // Players 0 to 7 have values; the tables are laid out [input][device slot][player].
    static constexpr int32_t kPlayers = 8;

    static QEN::StrongPtr<Keybind> Func__New();
    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }
    ~Keybind() override = default;
    Keybind& operator=(const Keybind& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    // Copies never share their event scripts.
    void CopyEvents() override;
    // The resource of the owning set; empty when the set is gone.
    QEN::StrongPtr<Root::Resource> Get_OwnerResource() const override;
    // The owning set's script engine, in which the events run; null without a set.
    QEN::Engine* GetEngine() const;
    // Always outside the client; otherwise the owning set's Frozen.
    bool IsFrozen() const;
    QEN::StrongPtr<KeybindsData> OwnerSet() const;

    // Index of the first input equal to the given one in all seven fields, or -1.
    int32_t Func_FindInput(const Input& input) const;
    // The player's value: the merged entry, or with MergeInputs off the inputs' entries combined so that opposite
    // directions average and a single direction wins.
    float Func_GetValue(int32_t player);
    // The value is not 0 (a NaN value counts as held).
    bool Func_IsHeld(int32_t player) { return !(Func_GetValue(player) == 0.0f); }
    // Rotates the element to the end (2) or the front (-2), or swaps it with its next (1) or previous (-1) neighbour.
    static void MoveInstanceInList(
        QEN::Array<QEN::StrongPtr<Keybind>>& list, const QEN::StrongPtr<Keybind>& element, int32_t direction);

    void Set_PlayerValues(const QEN::Array<float>& values) { PlayerValues = values; }
    // Sizes both tables for the inputs over the given device slots; existing entries keep their index.
    void ResizeTables(int32_t slots);
    static int32_t TableIndex(int32_t input, int32_t slot, int32_t slots, int32_t player)
    {
        return (input * slots + slot) * kPlayers + player;
    }

    bool operator==(const Keybind& other) const;

    QEN::Array<float> PlayerValues;
    QEN::Array<bool> PlayerPresses;
    QEN::Array<Input> Inputs;
    // Switching the owning set on while an input is held counts as a press.
    bool PressHeld = false;
    // Switching the owning set off while an input is held counts as a release.
    bool ReleaseHeld = true;
    // One value per player for all inputs, instead of one per input and device slot.
    bool MergeInputs = true;
    QEN::StrongPtr<Root::Script> Event_Pressed;
    QEN::StrongPtr<Root::Script> Event_Held;
    QEN::StrongPtr<Root::Script> Event_Released;

protected:
    Keybind() = default;
    Keybind(const Keybind& other) = default;

private:
    float CombineInputValues(int32_t player);
};

} // namespace Game
