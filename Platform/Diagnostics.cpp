// Diagnostics over POSIX: /proc/self/status, backtrace, dladdr and signal handlers on an alternate stack.
#include "Platform/Diagnostics.h"

#include "Platform/Sanitizers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kDatatypeMisalignment = 0x80000002;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;

constexpr int kCrashSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE };
constexpr int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

// The alternate stack lets the handler run when the fault was a stack overflow. Sanitizer builds
// need far more room than the handler itself, hence the generous size.
alignas(16) char g_alternateStack[1 << 18];
CrashHandler g_handler = nullptr;
struct sigaction g_previous[kCrashSignalCount];
bool g_installed = false;

// Reads one "Name:   value" line of /proc/self/status; false when it is missing.
bool ReadStatusField(const char* name, std::string& value)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t nameLength = std::strlen(name);
    while (std::getline(status, line)) {
        if (line.compare(0, nameLength, name) == 0 && line.size() > nameLength && line[nameLength] == ':') {
            value = line.substr(nameLength + 1);
            return true;
        }
    }
    return false;
}

uint64_t KilobytesOf(const std::string& field)
{
    return std::strtoull(field.c_str(), nullptr, 10) * 1024;
}

void OnCrashSignal(int signalNumber, siginfo_t* info, void*)
{
    const uint32_t code = ExceptionCodeOfSignal(signalNumber, info ? info->si_code : 0);
    if (g_handler)
        g_handler(code);
    // The handler ends the process; should it return, die of the signal as if nobody had caught it.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

std::string FunctionName(const char* symbol)
{
    if (!symbol)
        return "(function-name not available)";
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    if (status != 0 || !demangled)
        return symbol;
    std::string name = demangled;
    std::free(demangled);
    return name;
}

std::string ModuleName(const char* path)
{
    if (!path || !*path)
        return "(module-name not available)";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

void WriteStandardError(const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

bool IsDebuggerAttached()
{
    std::string value;
    if (!ReadStatusField("TracerPid", value))
        return false;
    return std::strtol(value.c_str(), nullptr, 10) != 0;
}

void DebugBreak()
{
    raise(SIGTRAP);
}

bool IsBelowNormalPriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 && nice > 0;
}

void QuickExit(int code)
{
    std::quick_exit(code);
}

void EndProcess(int code)
{
#ifdef QEN_ADDRESS_SANITIZER
    std::exit(code);
#else
    std::fflush(nullptr);
    _exit(code);
#endif
}

MemoryCounters ReadMemoryCounters()
{
    MemoryCounters counters;
    std::string resident;
    std::string peak;
    if (ReadStatusField("VmRSS", resident) && ReadStatusField("VmHWM", peak)) {
        counters.valid = true;
        counters.residentBytes = KilobytesOf(resident);
        counters.peakResidentBytes = KilobytesOf(peak);
    }
    return counters;
}

std::string StackTraceText(int skipFrames)
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    std::string text;
    for (int i = skipFrames + 1; i < count; ++i) {
        Dl_info info {};
        const bool found = dladdr(frames[i], &info) != 0;
        char address[32];
        std::snprintf(address, sizeof(address), "%p", frames[i]);
        text += address;
        text += " (";
        text += ModuleName(found ? info.dli_fname : nullptr);
        text += "): ";
        text += FunctionName(found ? info.dli_sname : nullptr);
        text += "\n";
    }
    return text;
}

void LoadUnwinder()
{
    void* frame[1];
    backtrace(frame, 1);
}

void InstallCrashHandler(CrashHandler handler)
{
    g_handler = handler;
    if (g_installed)
        return;
    // Not inside a signal handler: loading the unwinder is no async-signal-safe work.
    LoadUnwinder();

    stack_t stack {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &action, &g_previous[i]);
    g_installed = true;
}

void RemoveCrashHandler()
{
    if (!g_installed)
        return;
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    g_handler = nullptr;
}

uint32_t ExceptionCodeOfSignal(int signalNumber, int signalCode)
{
    switch (signalNumber) {
    case SIGSEGV:
        return kAccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return kIntegerDivideByZero;
        case FPE_INTOVF:
            return kIntegerOverflow;
        case FPE_FLTDIV:
            return kFloatDivideByZero;
        case FPE_FLTOVF:
            return kFloatOverflow;
        case FPE_FLTUND:
            return kFloatUnderflow;
        case FPE_FLTRES:
            return kFloatInexactResult;
        case FPE_FLTSUB:
            return kArrayBoundsExceeded;
        default:
            return kFloatInvalidOperation;
        }
    default:
        return kAccessViolation;
    }
}

} // namespace Platform
