// Process diagnostics for fatal stops: the error stream, debugger checks, the quick exit,
// memory counters, stack traces and crash signals.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Writes the bytes to the standard error stream unbuffered, so a process that ends at once loses nothing.
void WriteStandardError(const std::string& text);

// True when a tracer (a debugger) is attached, from the TracerPid line of /proc/self/status.
bool IsDebuggerAttached();

// Stops in the attached debugger; the process goes on when the debugger lets it.
void DebugBreak();

// True when the process runs below normal priority (a positive nice value).
bool IsBelowNormalPriority();

// Ends the process at once: only the quick-exit handlers run, no static destructors.
[[noreturn]] void QuickExit(int code);

// Ends a process whose own shutdown is done: the standard streams are flushed, then the process ends without the
// exit handlers and static destructors of the libraries (which only give memory back, running code and touching data
// the run never used). A sanitized build ends through exit, so that the leak check still runs.
[[noreturn]] void EndProcess(int code);

struct MemoryCounters {
    bool valid = false;
    uint64_t residentBytes = 0; // VmRSS
    uint64_t peakResidentBytes = 0; // VmHWM
};

// The resident set and its peak, from /proc/self/status.
MemoryCounters ReadMemoryCounters();

// The calling thread's stack, one line per frame, innermost first, skipping `skipFrames` frames
// of the caller: "address (module): function\n", with the texts the walker uses for missing names.
std::string StackTraceText(int skipFrames);
// Loads the unwinder the stack walks use. Loading takes the dynamic loader's lock: done before other threads load
// libraries, nothing waits for them.
void LoadUnwinder();

// Called on the faulting thread, on an alternate stack, with the exception code the signal stands for.
using CrashHandler = void (*)(uint32_t exceptionCode);

// Routes SIGSEGV, SIGBUS, SIGILL and SIGFPE to the handler; RemoveCrashHandler restores the previous actions.
void InstallCrashHandler(CrashHandler handler);
void RemoveCrashHandler();

// The exception code of a fatal signal and its si_code (access violation, illegal instruction, ...).
uint32_t ExceptionCodeOfSignal(int signalNumber, int signalCode);

} // namespace Platform
