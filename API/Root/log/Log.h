// Root::Log: the log's entries, its file under "Logs/", its callbacks and the log core that feeds them.
#pragma once

#include "API/Root/script/Callback.h"
#include "Base/Array.h"
#include "Base/Log.h"
#include "Base/TypeName.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace QEN {
class Serial;
} // namespace QEN

extern bool gCrashReporting;

namespace Root {

class APINode;

struct LogEntry {
    static inline QEN::WeakPtr<APINode> sType;

    // Process App, level Info, no message, stamped now.
    LogEntry();
    // Stamped with the current local time.
    LogEntry(Enum_LogProcess process, Enum_LogLevel level, const String& message);

    static LogEntry _New() { return {}; }
    static LogEntry _New2(Enum_LogProcess process, Enum_LogLevel level, const String& message)
    {
        return { process, level, message };
    }
    // The constructors under the native names the generated glue calls.
    static LogEntry Func__New() { return _New(); }
    static LogEntry Func__New2(Enum_LogProcess process, Enum_LogLevel level, const String& message)
    {
        return _New2(process, level, message);
    }

    Enum_LogProcess Process = Enum_LogProcess::E_App;
    Enum_LogLevel Level = Enum_LogLevel::E_Info;
    String Message;
    String Timestamp;

    // "Process" and "Level" by name, then "Message" and "Timestamp".
    void Serialize(QEN::Serial* serial);

    bool operator==(const LogEntry& other) const;
};

// Process-wide state only; there are no instances. Add is serialized by the log front's lock, since
// worker threads log too.
class Log {
public:
    // Every entry of the run, oldest first; nothing trims it.
    static inline QEN::Array<LogEntry> Entries;
    // Called for every entry, in order; a false answer ends the application.
    static inline QEN::Array<Callback> LogCallbacks;
    // Name part of the log files.
    static inline String Tag;
    // Start time of the current log file.
    static inline String Timestamp;
    static inline String LogFilename;
    // Nesting of the callback pass; entries logged deeper than two passes reach no callback.
    static inline int32_t LogCallbackDepth = 0;
    // The crash-report switch: the start-up clears it and nothing sets it again.
    static inline bool& CrashReportEnabled = gCrashReporting;
    static inline String CrashReportArguments;

    // The handler that sees each entry while no callback is registered (the GUI's message boxes);
    // its answer is ignored. Null until the GUI installs it.
    using EntryHandler = bool (*)(const LogEntry& entry);
    static inline EntryHandler gEntryHandler = nullptr;

    // Writes the entry's line to the open log file (never for Relay entries), keeps the entry and
    // hands it to the callbacks.
    static void Func_Add(LogEntry& entry);
    // Opens "Logs/" + Tag + "." + time stamp + ".log" for appending.
    static void Func_Start();
    // Closes the log file, removes the crash file and drops the callbacks; entries stay in memory.
    static void Func_End();
    // Starts the crash reporter for the run stamped so and waits for it; only while reports are on.
    static void Func_Report(const String& text);
    static String Get_CrashFilename() { return "Logs/" + Tag + ".crash"; }
    static bool IsFileOpen() { return s_File != nullptr; }

    static const QEN::Array<LogEntry>& Get_Entries() { return Entries; }
    static void Set_Entries(const QEN::Array<LogEntry>& entries);
    static const QEN::Array<Callback>& Get_LogCallbacks() { return LogCallbacks; }
    static void Set_LogCallbacks(const QEN::Array<Callback>& callbacks);
    static const String& Get_Tag() { return Tag; }
    static void Set_Tag(const String& tag) { Tag = tag; }
    static const String& Get_Timestamp() { return Timestamp; }
    static void Set_Timestamp(const String& timestamp) { Timestamp = timestamp; }
    static const String& Get_LogFilename() { return LogFilename; }
    static void Set_LogFilename(const String& filename) { LogFilename = filename; }

    // A native callback function whose stream caller reads the entry and nothing else: its callbacks get the entry
    // from the direct form instead, with the same values and without the stream (while the node keeps that caller).
    using EntryCaller = bool (*)(const LogEntry& entry);
    static void SetEntryCaller(const QEN::StrongPtr<APINode>& function, EntryCaller caller);

    // While the main loop runs, a false answer of a callback ends the run at the loop's next idle pass, once the
    // draw, event or timer that logged has returned (ending it at once would shut the plug-ins down under that code);
    // outside the loop it ends the run at once.
    static void SetQuitAtIdle(bool atIdle);
    static bool Get_QuitAtIdle() { return s_QuitAtIdle; }
    // What a false answer does: ends the run now, or at the idle pass while the main loop runs.
    static void RequestQuit();
    // The idle pass: ends the run when a callback asked for it and no callback is running; true when it did.
    static bool RunPendingQuit();
    // Whether a callback's false answer waits for the idle pass.
    static bool Get_QuitPending() { return s_QuitPending; }

    // Held while a callback runs that pumps the window events itself (a script's DoEvents, a window shown until it
    // closes, the idle pass itself): the idle passes those pumps run are nested in the callback, so a pending quit
    // waits for the outermost one.
    class QuitHold {
    public:
        QuitHold() { ++s_QuitHolds; }
        ~QuitHold() { --s_QuitHolds; }
        QuitHold(const QuitHold&) = delete;
        QuitHold& operator=(const QuitHold&) = delete;
    };

    // The lines of a run that ends without its user-interface thread, from another thread: written to the log file
    // and shown on the terminal as Func_Add shows them, reaching no callback. The caller holds the log front's lock
    // when it could have it.
    static void WriteLastLines(const QEN::Array<LogEntry>& lines);
    // Whether anything was logged at Warning or worse: the exit code's question, for a thread that has not the lock.
    static bool WarnedWithoutLock() { return s_Warned.load(std::memory_order_relaxed); }

    // Puts this log in place of the default log core, so that every message reaches Func_Add.
    static void Install();

    // A class of functions only: an object is equal to itself alone, and nothing of it is stored.
    bool operator==(const Log& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }

private:
    static inline FILE* s_File = nullptr;
    static inline std::atomic<bool> s_Warned { false };
    static inline bool s_QuitAtIdle = false;
    static inline bool s_QuitPending = false;
    static inline int32_t s_QuitHolds = 0;
};

// Deletes the crash file of the current tag; a missing file is no error.
void RemoveCrashFile();

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::LogEntry, "struct Root::LogEntry")
