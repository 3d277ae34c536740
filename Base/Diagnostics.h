// Crash diagnostics around the fatal stop: the diagnostic switches, the stack dump, the memory line
// and the guard that turns a fatal signal of the application run into a logged fatal stop.
#pragma once

#include "Base/String.h"
#include "Platform/Diagnostics.h"

#include <cstdint>
#include <cstdio>

// Set while a debugger is attached (InitDiagnostics finds out; true until then).
extern bool gDebuggerAttached;
// FatalExit dumps the stack; cleared once the crash guard has dumped it itself.
extern bool gDumpStackOnExit;
// A crash report is asked for; the start-up clears it before it reads the package.
extern bool gCrashReporting;

namespace QEN {

// Once, before the application run: notes whether a debugger is attached and readies the stack walker.
void InitDiagnostics();

// Logs the calling thread's stack at Verbose, then the memory line.
void DumpStack();

// Logs "Memory usage: " with the resident set and its peak, at Trace.
void LogMemoryUsage();

// The crash guard's filter: dumps the stack, logs the exception code at Fatal and stops. It runs in the signal
// handler, whatever the faulting code held: it writes the log file's lines (stack, memory line, exception) and the
// terminal's line itself, with no heap and no lock, and no entry reaches the log's list or callbacks.
[[noreturn]] void HandleFatalException(uint32_t exceptionCode);

// The open log file the crash guard writes to (null: none), with the local time zone's offset for its stamps.
void SetCrashLogFile(std::FILE* file);

// The log file's stamp of a local time, "YYYY-MM-DD.HH-MM-SS", written into 20 bytes without the heap.
void CrashTimeStamp(int64_t localSeconds, char (&text)[20]);
// FormatMegabytes without the heap.
void AddCrashMegabytes(uint64_t bytes, Platform::FixedText& text);

// Runs the application run under the crash guard, unless a debugger is attached.
int RunGuarded(int (*run)(void* context), void* context);

// Ends the log and the process with exit code 0 through the normal exit.
[[noreturn]] void EndAndExit();

// "12.34 MB": bytes in megabytes with two decimals, trailing zeros removed.
String FormatMegabytes(uint64_t bytes);

} // namespace QEN
