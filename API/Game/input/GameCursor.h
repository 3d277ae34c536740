// Game::GameCursor: a point on a game canvas that hovers over, presses and releases the scene objects drawn under it.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/values/Vector3.h"
#include "Base/Abstract.h"

#include <cstdint>

namespace Game {

class Keybind;
class Object;

class GameCursor : public QEN::Abstract {
    QEN_OBJECT(GameCursor)

public:
    static QEN::StrongPtr<GameCursor> Func__New();
    void Constructor() { }
    ~GameCursor() override = default;
    GameCursor& operator=(const GameCursor& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const GameCursor& other) const;

    // A press (true) or release on the object under the cursor, caused by the key binding (which may be empty).
    void Func_Action(const QEN::StrongPtr<Keybind>& keybind, bool pressed);

    enum class HitAction : int32_t { Release = -1, Hover = 0, Press = 1 };
    // Finds the object under the cursor on the current game canvas and fires its mouse events.
    static void HitTest(
        const QEN::StrongPtr<GameCursor>& cursor, const QEN::StrongPtr<QEN::Abstract>& keybind, HitAction action);

    Root::Vector3 Position;
    Root::Vector3 Delta;
    QEN::WeakPtr<Object> HoveringObject;
    bool Valid = false;
    float HitTestTimeLast = 0.0f;

protected:
    GameCursor() = default;
    GameCursor(const GameCursor& other) = default;
};

} // namespace Game
