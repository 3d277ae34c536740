// Game::GameState: the one run-time object of the Game module: the game canvases, the scenes in play, the active
// key-binding sets, the audio listener's object and the branding splash. Stored in the App scope as "_GameState".
#pragma once

#include "API/Game/Object.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

namespace Game {

class GameCanvas;
class KeybindsData;
class Scene;

class GameState : public QEN::Abstract {
    QEN_OBJECT(GameState)

public:
    static constexpr const char* kVariable = "_GameState";

    static QEN::StrongPtr<GameState> Func__New();
    void Constructor() { }
    // Registers the game tick.
    void PostInit();
    ~GameState() override;
    GameState& operator=(const GameState& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // The per-frame input work; it comes with the input devices.
    void Func_Tick() { }

    // The game state the App scope holds, if any. Anything else stored there is reported at Error and ignored.
    static QEN::StrongPtr<GameState> FromAppScope(bool* present = nullptr);

    bool operator==(const GameState& other) const;
    bool operator!=(const GameState& other) const { return !(*this == other); }

    QEN::WeakPtr<GameCanvas> CurrentCanvas;
    float BrandingSplashTime = 5.0f;
    float BrandingSplashProgress = 0.0f;
    bool BrandingSplashDone = false;
    // Set once the splash logo failed to load; the splash then runs without it.
    bool BrandingLogoMissing = false;
    QEN::Array<QEN::WeakPtr<Scene>> Scenes;
    QEN::Array<QEN::StrongPtr<GameCanvas>> Canvases;
    QEN::Array<QEN::StrongPtr<KeybindsData>> KeybindsDatas;
    QEN::WeakPtr<Object> AudioListenerObject;
    QEN::Array<bool> ValidGamepads;

protected:
    GameState() = default;
    GameState(const GameState& other) = default;
};

} // namespace Game
