// The fatal stop and the crash diagnostics, over the platform's signals, backtrace and /proc.
#include "Base/Diagnostics.h"

#include "Base/Assert.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/LogCore.h"
#include "Base/StringUtil.h"
#include "Platform/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifndef QEN_SOURCE_ROOT
#define QEN_SOURCE_ROOT ""
#endif

bool gDebuggerAttached = true;
bool gDumpStackOnExit = true;
bool gCrashReporting = true;

namespace QEN {

void InitDiagnostics()
{
    gDebuggerAttached = Platform::IsDebuggerAttached();
    // Symbols come from the loaded modules themselves: the walker needs nothing but the unwinder.
    Platform::LoadUnwinder();
}

void DumpStack()
{
    // Paths of the build machine say nothing on another one.
    const String sourceRoot = QEN_SOURCE_ROOT;
    String text = Platform::StackTraceText(1);
    if (!sourceRoot.empty())
        text = ReplaceAll(text, sourceRoot, "");
    LogVerbose(text);
    WithLogCore([](LogCore& core) { core.Flush(); });
    LogMemoryUsage();
}

String FormatMegabytes(uint64_t bytes)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(bytes) / 1000000.0);
    String text = buffer;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text + " MB";
}

void LogMemoryUsage()
{
    const Platform::MemoryCounters counters = Platform::ReadMemoryCounters();
    LogTrace("Memory usage: " + FormatMegabytes(counters.residentBytes) + " / "
        + FormatMegabytes(counters.peakResidentBytes));
    WithLogCore([](LogCore& core) { core.Flush(); });
}

void FatalExit()
{
    // Raising a break with nobody to catch it would kill the process with a signal instead of
    // exit code 1, so the switch alone is not enough.
    if (gDebuggerAttached && Platform::IsDebuggerAttached())
        Platform::DebugBreak();
    if (gDumpStackOnExit)
        DumpStack();
    // A crash-report process runs below normal priority and must not ask for a report of its own.
    if (gCrashReporting && !Platform::IsBelowNormalPriority())
        WithLogCore([](LogCore& core) { core.Report(); });
    WithLogCore([](LogCore& core) { core.End(); });
    Platform::QuickExit(1);
}

namespace {

std::atomic<GuardFailureHandler> gGuardFailureHandler { nullptr };

} // namespace

GuardFailureHandler SetGuardFailureHandler(GuardFailureHandler handler)
{
    return gGuardFailureHandler.exchange(handler);
}

void OfferGuardFailure(const String& text)
{
    if (GuardFailureHandler handler = gGuardFailureHandler.load())
        handler(text);
}

void FatalStop(const String& text)
{
    OfferGuardFailure(text);
    LogAt(LogLevel::E_Fatal, text);
    FatalExit();
}

void FailAssertion(const char* expression)
{
    FatalStop(String("Failed assertion: ") + expression);
}

void HandleFatalException(uint32_t exceptionCode)
{
    DumpStack();
    gDumpStackOnExit = false;
    LogAt(LogLevel::E_Fatal, "Exception occurred: " + std::to_string(exceptionCode));
    FatalExit();
}

int RunGuarded(int (*run)(void* context), void* context)
{
    if (gDebuggerAttached)
        return run(context);
    Platform::InstallCrashHandler([](uint32_t code) { HandleFatalException(code); });
    const int result = run(context);
    Platform::RemoveCrashHandler();
    return result;
}

void EndAndExit()
{
    WithLogCore([](LogCore& core) { core.End(); });
    std::exit(0);
}

} // namespace QEN
