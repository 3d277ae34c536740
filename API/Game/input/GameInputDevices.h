// The game's input devices: the device set-up at the plug-in start, the window input belongs to, and the hook that
// feeds a canvas's wheel turns to the mouse.
#pragma once

#include "Base/Ptr.h"

#include <memory>

namespace GUI {
class Canvas;
} // namespace GUI

namespace Platform {
class InputSystem;
} // namespace Platform

namespace Game {

class GameState;

// Makes the state's devices and records on the toolkit's display, tied to the primary canvas's window (may be
// empty: input then counts while any window of the application is active).
void CreateInputDevices(GameState& state, const QEN::StrongPtr<GUI::Canvas>& primary);
// The same over a given input system; null stands for one that could not be made.
void CreateInputDevices(
    GameState& state, const QEN::StrongPtr<GUI::Canvas>& primary, std::unique_ptr<Platform::InputSystem> system);

// Feeds the wheel turns over the canvas to the state's mouse; a canvas is hooked once, and only once it has a
// widget.
void WatchCanvasWheel(const GameState& state, GUI::Canvas& canvas);

// Whether the top-level window holding the canvas is the active window of the desktop.
bool IsCanvasWindowActive(GUI::Canvas& canvas);

} // namespace Game
