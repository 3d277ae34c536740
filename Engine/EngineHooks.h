// What the log, the frame tick and timers ask of the script engine. They work on the Lua engine unless
// replaced; an empty hook means nothing to collect, abort or interpolate, and every engine counts as started.
#pragma once

#include <cstdint>

namespace QEN {

class Engine;

struct EngineHooks {
    // A full garbage collection of the engine's Lua state, with the engine made current for it.
    void (*CollectGarbage)(Engine& engine) = nullptr;
    // The frame's collection in its spare time (the frame's end on the tick clock, in nanoseconds, is the deadline), or
    // the one forced once a second of frame time. Without it the frame tick makes a full collection for either.
    void (*CollectInSpareTime)(Engine& engine, int64_t deadline, bool forced) = nullptr;
    // The engine's started flag, set when the application starts.
    bool (*IsStarted)(const Engine& engine) = nullptr;
    // Sets the engine's abort flag: its running script stops at the next step.
    void (*Abort)(Engine& engine) = nullptr;
    // Advances the engine's property interpolations by the frame time.
    void (*AdvanceInterpolations)(Engine& engine, double tickInterval) = nullptr;
    // The main loop of a user interface that has started: it runs the idle frame whenever it is idle and returns
    // once the run has ended. Without it the run step's plain loop runs the frames.
    void (*RunMainLoop)(void (*idleFrame)()) = nullptr;
};

const EngineHooks& GetEngineHooks();
// Installs the hooks and returns the ones they replace.
EngineHooks SetEngineHooks(const EngineHooks& hooks);

// Marks the current engine, when there is one, as aborted.
void AbortRunningEngine();
// True for no engine and for an engine the application has started.
bool IsEngineStarted(const Engine* engine);

} // namespace QEN
