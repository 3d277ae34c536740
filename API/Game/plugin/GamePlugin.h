// The Game plug-in: validation of the project's Game configuration, the start that binds the configured canvases and
// starts the scene resources, the done test, and the hooks a bound canvas draws and resizes through.
#pragma once

#include "API/Root/script/Callback.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace GUI {
class Canvas;
class RenderContext;
class Window;
} // namespace GUI

namespace Root {
class APINode;
class Image;
class Instance;
} // namespace Root

namespace Game {

class Config;
class GameState;

bool PluginValidate(const QEN::StrongPtr<Config>& config);
// Waits (one frame at a time) until every window resource has loaded, then makes the game state.
void PluginStart(const QEN::StrongPtr<Config>& config);
void PluginStop();
// True while the App variable "_GameState" holds something.
bool PluginDone();
// The running game's state; empty unless the system is running.
QEN::StrongPtr<GameState> GetGameState();
// A callback that runs "Game.PluginStart" with the configuration; the start retries itself through it.
Root::Callback Func__Callback_PluginStart(const QEN::StrongPtr<Config>& config);

// Binds every configured, unbound canvas of the window to the game; the last one bound, or empty.
QEN::StrongPtr<GUI::Canvas> BindCanvas(const QEN::StrongPtr<Config>& config, const QEN::StrongPtr<GUI::Window>& window,
    const QEN::StrongPtr<GameState>& state);
// The Resized handler of a bound canvas.
void CanvasEventHook(const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<GUI::Canvas>& canvas);
// The Draw handler of a bound canvas: the loading screen or the views, the statistics overlay and the splash.
void DrawCanvasHook(const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<QEN::Abstract>& canvas,
    const QEN::StrongPtr<QEN::Abstract>& context, const Root::Rect& area);
// The image at the path, or beside it with the other of ".png" and ".svg"; empty when no attempt loads.
QEN::StrongPtr<Root::Image> LoadImageResource(const String& path, bool cache);

// Steps of the member registration: the grid functions' Lua callers, written by hand (they have no native).
void RegisterGridCoordGlue(const QEN::StrongPtr<Root::APINode>& node);
void RegisterGridVectorGlue(const QEN::StrongPtr<Root::APINode>& node);

// The splash scale for the smaller side of a canvas in device pixels: a power of two.
float SplashScale(float smallerSide);

} // namespace Game
