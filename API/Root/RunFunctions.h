// The Root module's run functions: Root.PluginInit, Root.Quit and Root.Delay.
#pragma once

#include "Base/Array.h"

#include <cstdint>

namespace Root {

class Time;

// Seeds the random engine from the system's random source and runs the boot self-tests.
void Func_PluginInit();
// Acts once: logs the quit, calls every plug-in's ".PluginTerminate" and empties Root.Plugins.
void Func_Quit();
// Pauses the running script until the duration has passed, one frame at a time.
void Func_Delay(const Time& duration);

// True once Root.Quit has run; the plain main loop ends then.
bool Get_QuitRequested();

// One Delay call at a script line: the countdown in slot line of delays (grown with -1 slots) starts
// when the slot is below zero and loses one frame otherwise. True when the script must pause.
bool DelayCountdown(QEN::Array<float>& delays, int32_t line, double durationSeconds, float tickInterval);

// Hook that calls one plug-in function node by its dotted path, when it exists; set by the API builder.
using PluginFunctionCaller = void (*)(const String& path);
inline PluginFunctionCaller gCallPluginFunction = nullptr;

} // namespace Root
