// The Root module's run functions: Root.PluginInit, Root.Quit, Root.Crash and Root.Delay.
#pragma once

#include "API/Root/system/Cursor.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"

#include <cstdint>

namespace Root {

class Time;

// "Root.null": empty at start-up; a script may store a handle in it, which its getter then returns.
inline QEN::StrongPtr<QEN::Abstract> null;

// The system cursors behind "Root.Cursors"; the frame tick works on the first.
extern QEN::Array<Cursor> Cursors;

// Resets Root.Cursors to one cursor, seeds the random engine from the system's random source and runs
// the boot self-tests.
void Func_PluginInit();
// Acts once: logs the quit, calls every plug-in's ".PluginTerminate" and empties Root.Plugins.
void Func_Quit();
// Ends the process at once with exit code 1, logging nothing first: a deliberate end on request, not a failure a
// script could catch.
[[noreturn]] void Func_Crash();
// Pauses the running script until the duration has passed, one frame at a time.
void Func_Delay(const Time& duration);

// True once Root.Quit has run; the plain main loop ends then.
bool Get_QuitRequested();

// Held while the renderer hands its drawing to handlers and scripts: a quit they ask for while the main loop runs
// stops the plug-ins at the next idle pass, since stopping them at once would pull the renderer from under the draw
// that called.
class QuitAfterDraw {
public:
    QuitAfterDraw() { ++s_Draws; }
    ~QuitAfterDraw() { --s_Draws; }
    QuitAfterDraw(const QuitAfterDraw&) = delete;
    QuitAfterDraw& operator=(const QuitAfterDraw&) = delete;
    static bool Drawing() { return s_Draws > 0; }

private:
    static inline int32_t s_Draws = 0;
};

// Calls the function node of a dotted path with no arguments, when it exists; tests replace it.
using PluginFunctionCaller = void (*)(const String& path);
void CallFunctionByPath(const String& path);
inline PluginFunctionCaller gCallPluginFunction = &CallFunctionByPath;

} // namespace Root
