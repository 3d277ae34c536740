/*
 * Keeps the state shared by the running game's canvases, scenes and input, and ties its lifetime
 * to the system tick. PostInit registers the object's tick and the destructor removes it, so a new
 * or cloned state must pass through PostInit to be ticked. The object is found again through an
 * App scope variable, which FromAppScope reads and checks. Only the progress of the branding
 * splash is serialized here.
 */
#include "API/Game/plugin/GameState.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Game/GameHandles.gen.h"

#include <any>

namespace Game {

namespace {

// The node handle is read only while the API exists; otherwise the result is empty and PostInit
// registers nothing.
QEN::StrongPtr<Root::APINode> GameStateTickNode()
{
    return QEN::gAPI ? g_function_Game_GameState_Tick : nullptr;
}

} // namespace

QEN::StrongPtr<GameState> GameState::Func__New()
{
    return NewObject<GameState>();
}

void GameState::PostInit()
{
    QEN::Abstract::PostInit();
    QEN::StrongPtr<Root::APINode> function = GameStateTickNode();
    // Needs an owning pointer to the object, which does not exist yet inside a constructor; hence
    // the registration here.
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    if (!function || !self)
        return;
    Root::SystemInfo::Func_RegisterTick(Root::Callback(function, nullptr, self));
}

GameState::~GameState()
{
    // Passes the raw pointer, since a strong one can no longer be obtained during destruction.
    // Without the API the tick list is left alone.
    if (QEN::gAPI)
        Root::SystemInfo::Func_UnregisterTick(GameStateTickNode(), this);
}

QEN::StrongPtr<QEN::Abstract> GameState::AbstractClone() const
{
    QEN::StrongPtr<GameState> copy = QEN::NewPtr<GameState>(*this);
    // Gives the copy a tick registration of its own.
    copy->PostInit();
    return copy;
}

void GameState::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool GameState::operator==(const GameState& other) const
{
    // Weak handles are compared by what they lock to, so two expired ones count as equal.
    return CurrentCanvas.lock() == other.CurrentCanvas.lock() && BrandingSplashTime == other.BrandingSplashTime
        && BrandingSplashProgress == other.BrandingSplashProgress && BrandingSplashDone == other.BrandingSplashDone
        && ArrayEquals(Scenes, other.Scenes, -1) && ArrayEquals(Canvases, other.Canvases, -1)
        && ArrayEquals(KeybindsDatas, other.KeybindsDatas, -1)
        && AudioListenerObject.lock() == other.AudioListenerObject.lock() && DirectInput == other.DirectInput
        && KeyboardDevice == other.KeyboardDevice && MouseDevice == other.MouseDevice
        && GamepadDevices == other.GamepadDevices && KeyboardState == other.KeyboardState
        && KeyboardStatePrevious == other.KeyboardStatePrevious && MouseState == other.MouseState
        && MouseStatePrevious == other.MouseStatePrevious && GamepadStates == other.GamepadStates
        && GamepadStatesPrevious == other.GamepadStatesPrevious && ValidGamepads == other.ValidGamepads
        && VRState == other.VRState && VRStatePrevious == other.VRStatePrevious;
}

void GameState::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The third argument is the default; this one must match the splash length in the draw hook.
    serial->Serialize("BrandingSplashTime", &BrandingSplashTime, 5.0f);
    serial->Serialize("BrandingSplashProgress", &BrandingSplashProgress, 0.0f);
    serial->Serialize("BrandingSplashDone", &BrandingSplashDone, false);
    QEN::Abstract::Serialize(serial);
}

QEN::StrongPtr<GameState> GameState::FromAppScope(bool* present)
{
    if (present)
        *present = false;
    if (!QEN::gEngine)
        return nullptr;
    QEN::InstanceMeta& scope = QEN::gEngine->GetScope("App");
    auto found = scope.mValues.find(kVariable);
    if (found == scope.mValues.end())
        return nullptr;
    // The pointer form of any_cast yields null for another stored type instead of throwing.
    const Root::Variant* value = std::any_cast<Root::Variant>(&found->second);
    if (!value || value->IsEmpty())
        return nullptr;
    // Tells an empty variable from a wrong one: a number stored there sets present to true, logs
    // the error and returns empty.
    if (present)
        *present = true;
    QEN::StrongPtr<QEN::Abstract> object = value->IsPointer() ? value->Get_Pointer() : nullptr;
    QEN::StrongPtr<GameState> state = CastTo<GameState>(object);
    if (!state)
        QEN::LogError("The App variable _GameState does not hold a Game::GameState.");
    return state;
}

} // namespace Game
