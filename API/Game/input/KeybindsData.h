// Game::KeybindsData: a set of key bindings as the running game evaluates it: once per game tick every binding's
// inputs are read per device slot and player from the game state's device records, and the bindings raise Pressed,
// Held and Released. Switching the set off or on is evaluated at once.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Game/input/Keybind.h"
#include "API/Root/resources/Instance.h"
#include "Base/Array.h"

#include <cstdint>

namespace QEN {
class Engine;
} // namespace QEN

namespace Game {

class GameState;

class KeybindsData : public Root::Instance {
    QEN_OBJECT(KeybindsData)

public:
    // A stored Keybinds array is refused above 64 MiB of bindings as the stored form counts them.
    static constexpr size_t kStoredKeybindSize = 144;

    static QEN::StrongPtr<KeybindsData> Func__New();
    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }
    ~KeybindsData() override = default;
    // Every member, the bindings shared.
    KeybindsData& operator=(const KeybindsData& other) = default;

    void Serialize(QEN::Serial* serial) override;
    // Own clones of the bindings.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Evaluates every binding once against the device records of the game state.
    virtual void Func_Tick();

    bool Get_Enabled() const { return Enabled; }
    // A change is evaluated at once while the system runs, so held inputs are released or pressed as the bindings'
    // ReleaseHeld and PressHeld ask.
    void Set_Enabled(bool value);
    void Set_Keybinds(const QEN::Array<QEN::StrongPtr<Keybind>>& keybinds) { Keybinds = keybinds; }
    void Set_Resource(const QEN::WeakPtr<Game::Keybinds>& resource) { Resource = resource; }

    // max(2, the number of gamepad records): slot 0 reads keyboard, mouse, gamepad 0 and the left hand, slot 1
    // gamepad 1 and the right hand, slot k gamepad k.
    static int32_t DeviceSlotCount(const GameState& state);
    // The key's byte in the keyboard record, or -1 for a key without one.
    static int32_t ScanCode(int32_t keyboardKey);

    bool operator==(const KeybindsData& other) const;

    QEN::WeakPtr<Game::Keybinds> Resource;
    // The engine the bindings' events run in; not owned.
    QEN::Engine* Engine = nullptr;
    // True on a set that is not a running instance.
    bool Frozen = true;
    bool Enabled = true;
    // Enabled before its last change; differs from Enabled only inside the evaluation Set_Enabled runs.
    bool LastEnabled = true;
    QEN::Array<QEN::StrongPtr<Keybind>> Keybinds;

protected:
    KeybindsData() = default;
    KeybindsData(const KeybindsData& other) = default;
};

} // namespace Game
