// The log core behind the log front: where entries go, and what a fatal stop asks of the log.
#pragma once

#include "Base/Log.h"

#include <vector>

namespace QEN {

struct LogRecord {
    QEN::LogProcess process = QEN::LogProcess::E_Engine;
    QEN::LogLevel level = QEN::LogLevel::E_Debug;
    String message;
};

// The project runtime installs its log (records, files, callbacks) in place of the default core,
// which keeps entries in memory. Calls arrive one at a time: the log front holds its lock.
class LogCore {
public:
    virtual ~LogCore() = default;
    virtual void Add(const LogRecord& record) = 0;
    // Writes out what is buffered, when there is a file.
    virtual void Flush() { }
    // Flushes and closes the log; the process is about to end.
    virtual void End() { }
    // Asks for a crash report of this run, when the core can send one.
    virtual void Report() { }
};

// Installs a core (null restores the in-memory default) and returns the one it replaces.
LogCore* SetLogCore(LogCore* core);
LogCore& GetLogCore();

// The line a log writes for an entry: process name, " [", level name, "] ", message.
String FormatLogLine(const LogRecord& record);
const char* LogLevelName(QEN::LogLevel level);
const char* LogProcessName(QEN::LogProcess process);

// Whether the terminal (the standard error stream) shows an entry of the level: Info and above, so that a project's
// own lines show and per-frame traces stay in the log file.
bool ShowsOnTerminal(QEN::LogLevel level);

// Runs the function on the core under the log front's lock.
void WithLogCore(void (*function)(LogCore& core));

} // namespace QEN
