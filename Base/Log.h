// The log front: every engine message goes through Log; FatalStop and FatalExit end the process.
#pragma once

#include "Base/String.h"

namespace QEN {

// What a level tells whoever reads the log; the names are those the log writes. The API description declares the
// same enumeration: its generated header names this type and checks every value.
enum class LogLevel : enum_int {
    // Detail for whoever works on the engine itself.
    E_Debug = 0,
    // One line per event, frame or call: far too many for the terminal.
    E_Trace = 1,
    // Steps of start-up, loading and the run, in more detail than a user needs.
    E_Verbose = 2,
    // Progress a user wants to see, and lines a project's script adds.
    E_Info = 3,
    // A recoverable failure: the operation carried on with a default.
    E_Warning = 4,
    // This operation failed and returned its failure; the run goes on. What a script, a project file or a peer
    // can cause ends here at worst (a Lua error, inside a script).
    E_Error = 5,
    // A violated invariant of the engine's own state: the process stops right after (FatalStop).
    E_Fatal = 6,
    // Entries the engine keeps for itself.
    E_Internal = 7,
};

// Who wrote a line: the engine, a plug-in, the project, or a relayed peer.
enum class LogProcess : enum_int {
    E_Engine = 0,
    E_Plugin = 1,
    E_App = 2,
    E_Relay = 3,
};

// Hands one message to the log core. Texts over the message limit are cut and the cut is announced.
void Log(LogProcess process, LogLevel level, const String& text);
// The same for a text the caller gives up, which the entry takes over instead of copying.
void Log(LogProcess process, LogLevel level, String&& text);

// The engine's own messages: process kind Engine, one helper per level.
void LogAt(LogLevel level, const String& text);
void LogDebug(const String& text);
void LogTrace(const String& text);
// A trace line the caller built for it: lines of every frame are taken over, not copied.
void LogTrace(String&& text);
void LogVerbose(const String& text);
void LogInfo(const String& text);
void LogWarning(const String& text);
void LogError(const String& text);

// The one fatal stop, for a violated invariant of the engine's own state. While a script's call into the engine
// runs, the text becomes that script's Lua error instead (whatever the script could reach is no reason to end the
// player); otherwise it is logged at Fatal and the process ends through FatalExit.
[[noreturn]] void FatalStop(const String& text);

// Ends the process with exit code 1 after the reason was logged at level Fatal.
[[noreturn]] void FatalExit();

} // namespace QEN
