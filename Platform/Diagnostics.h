// Process diagnostics for fatal stops: the error stream, debugger checks, the quick exit,
// memory counters, stack traces and crash signals.
#pragma once

// The crash path runs on the alternate signal stack, where the address sanitizer's bookkeeping before a call that does
// not return reads the thread's stack bounds through the heap: a fault inside the allocator would wait there on its
// lock. The functions of that path go without the sanitizer's checks.
#if defined(__clang__) || defined(__GNUC__)
#define QEN_CRASH_PATH __attribute__((no_sanitize("address")))
#else
#define QEN_CRASH_PATH
#endif

#include <cstdint>
#include <cstdio>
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
// Ends the process at once from any thread, flushing nothing: for a thread that ends the process while another holds
// what a flush or an exit handler would wait for.
[[noreturn]] void EndProcessNow(int code);

struct MemoryCounters {
    bool valid = false;
    uint64_t residentBytes = 0; // VmRSS
    uint64_t peakResidentBytes = 0; // VmHWM
};

// The resident set and its peak, from /proc/self/status. Reads with system calls into a buffer of its own: safe in
// the crash handler.
MemoryCounters ReadMemoryCounters();

// The calling thread's stack, one line per frame, innermost first, skipping `skipFrames` frames
// of the caller: "address (module): function\n", with the texts the walker uses for missing names.
std::string StackTraceText(int skipFrames);
// Loads the unwinder the stack walks use. Loading takes the dynamic loader's lock: done before other threads load
// libraries, nothing waits for them.
void LoadUnwinder();

// Called on the faulting thread, on an alternate stack, with the exception code the signal stands for. The fault may
// have come inside the allocator or with any lock held: the handler allocates nothing and takes no lock, and writes
// through the crash-safe calls below.
using CrashHandler = void (*)(uint32_t exceptionCode);

// Routes SIGSEGV, SIGBUS, SIGILL and SIGFPE to the handler; RemoveCrashHandler restores the previous actions.
void InstallCrashHandler(CrashHandler handler);
void RemoveCrashHandler();

// The exception code of a fatal signal and its si_code (access violation, illegal instruction, ...).
uint32_t ExceptionCodeOfSignal(int signalNumber, int signalCode);

// ---- Crash-safe calls: no heap, no locks, system calls only ----

// A text in a buffer of its own; what does not fit is cut.
class FixedText {
public:
    static constexpr size_t kCapacity = 4096;
    FixedText& Add(const char* text);
    FixedText& Add(const char* text, size_t length);
    FixedText& AddDecimal(uint64_t value);
    // "0x" and lower-case hexadecimal digits, as "%p" writes an address.
    FixedText& AddAddress(uintptr_t value);
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    char m_data[kCapacity];
    size_t m_size = 0;
};

// Writes every byte with write(2); false when the descriptor takes no more.
bool WriteRaw(int descriptor, const char* data, size_t size);
inline bool WriteRaw(int descriptor, const FixedText& text)
{
    return WriteRaw(descriptor, text.Data(), text.Size());
}

// The stack of the fault the crash handler is running for, from the faulting instruction outwards, as
// StackTraceText writes it but with the functions' names as linked (not demangled). Outside the crash handler: the
// calling thread's stack below the caller.
void WriteCrashStackTrace(int descriptor);

// Writes out what the stream holds in its buffer when no other thread is writing to it (never waits); the crash
// handler's lines then follow the stream's in the file.
void FlushStreamIfFree(std::FILE* stream);
// The stream's descriptor, or -1.
int StreamDescriptor(std::FILE* stream);

// Ends the process at once with the code: nothing else runs.
[[noreturn]] void ExitNow(int code);

} // namespace Platform
