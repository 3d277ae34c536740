// Root::Log: the log's entries, its file under "Logs/" and the log core that feeds them.
#pragma once

#include "Base/Array.h"
#include "Base/Log.h"

#include <cstdio>

namespace Root {

struct LogEntry {
    LogEntry();
    // Stamped with the current local time.
    LogEntry(Enum_LogProcess process, Enum_LogLevel level, const String& message);

    Enum_LogProcess Process = Enum_LogProcess::E_App;
    Enum_LogLevel Level = Enum_LogLevel::E_Info;
    String Message;
    String Timestamp;

    bool operator==(const LogEntry& other) const;
    bool operator!=(const LogEntry& other) const { return !(*this == other); }
};

// Process-wide state only; there are no instances.
class Log {
public:
    // Every entry of the run, oldest first.
    static inline QEN::Array<LogEntry> Entries;
    // Name part of the log files.
    static inline String Tag;
    // Start time of the current log file.
    static inline String Timestamp;
    static inline String LogFilename;

    // Writes the entry's line to the open log file (never for Relay entries) and keeps the entry.
    static void Func_Add(LogEntry& entry);
    // Opens "Logs/" + Tag + "." + time stamp + ".log" for appending.
    static void Func_Start();
    // Closes the log file; entries stay in memory.
    static void Func_End();
    static String Get_CrashFilename() { return "Logs/" + Tag + ".crash"; }
    static bool IsFileOpen() { return s_File != nullptr; }

    // Puts this log in place of the default log core, so that every message reaches Func_Add.
    static void Install();

private:
    static inline FILE* s_File = nullptr;
};

// Deletes the crash file of the current tag; a missing file is no error.
void RemoveCrashFile();

} // namespace Root
