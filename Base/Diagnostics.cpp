// The fatal stop and the crash diagnostics, over the platform's signals, backtrace and /proc.
#include "Base/Diagnostics.h"

#include "Base/Assert.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/LogCore.h"
#include "Base/StringUtil.h"
#include "Base/TimeText.h"
#include "Platform/Diagnostics.h"
#include "Platform/Time.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

namespace {

std::atomic<std::FILE*> g_crashLogFile { nullptr };
std::atomic<int64_t> g_crashZoneOffset { 0 };

// A line of the log file: stamp, process, level, text.
void AddCrashLinePrefix(Platform::FixedText& line, const char* level)
{
    char stamp[20];
    CrashTimeStamp(GetUnixTime() + g_crashZoneOffset.load(), stamp);
    line.Add(stamp).Add(" ").Add(LogProcessName(LogProcess::E_Engine)).Add(" [").Add(level).Add("] ");
}

} // namespace

void SetCrashLogFile(std::FILE* file)
{
    const int64_t now = GetUnixTime();
    std::tm local {};
    if (Platform::ToLocalTime(now, local))
        g_crashZoneOffset = local.tm_gmtoff;
    g_crashLogFile = file;
}

void CrashTimeStamp(int64_t localSeconds, char (&text)[20])
{
    // Days to the civil date, in the proleptic Gregorian calendar.
    int64_t days = localSeconds / 86400;
    int64_t seconds = localSeconds % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const int64_t fields[] = { year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60 };
    const int widths[] = { 4, 2, 2, 2, 2, 2 };
    const char separators[] = { '-', '-', '.', '-', '-', 0 };
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        int64_t value = fields[i] < 0 ? 0 : fields[i] % (i == 0 ? 10000 : 100);
        for (int digit = widths[i] - 1; digit >= 0; --digit) {
            text[at + size_t(digit)] = char('0' + value % 10);
            value /= 10;
        }
        at += size_t(widths[i]);
        text[at++] = separators[i];
    }
}

void AddCrashMegabytes(uint64_t bytes, Platform::FixedText& text)
{
    // Hundredths of a megabyte, rounded half up as the formatted division rounds these counts.
    const uint64_t hundredths = (bytes + 5000) / 10000;
    text.AddDecimal(hundredths / 100);
    const uint64_t fraction = hundredths % 100;
    if (fraction != 0) {
        const char digits[] = { '.', char('0' + fraction / 10), char('0' + fraction % 10) };
        text.Add(digits, fraction % 10 == 0 ? 2 : 3);
    }
    text.Add(" MB");
}

QEN_CRASH_PATH void HandleFatalException(uint32_t exceptionCode)
{
    // The stack is dumped here, once: the stop below does not dump it again.
    gDumpStackOnExit = false;
    std::FILE* file = g_crashLogFile.load();
    // What the log buffered goes first, unless the fault came while another thread held the file.
    Platform::FlushStreamIfFree(file);
    const int descriptor = Platform::StreamDescriptor(file);
    Platform::FixedText exception;
    exception.Add("Exception occurred: ").AddDecimal(exceptionCode).Add("\n");
    if (descriptor >= 0) {
        // One entry of frame lines, as DumpStack logs it.
        Platform::FixedText line;
        AddCrashLinePrefix(line, LogLevelName(LogLevel::E_Verbose));
        Platform::WriteRaw(descriptor, line);
        Platform::WriteCrashStackTrace(descriptor);
        Platform::WriteRaw(descriptor, "\n", 1);
        line = {};
        AddCrashLinePrefix(line, LogLevelName(LogLevel::E_Trace));
        const Platform::MemoryCounters counters = Platform::ReadMemoryCounters();
        line.Add("Memory usage: ");
        AddCrashMegabytes(counters.residentBytes, line);
        line.Add(" / ");
        AddCrashMegabytes(counters.peakResidentBytes, line);
        line.Add("\n");
        Platform::WriteRaw(descriptor, line);
        line = {};
        AddCrashLinePrefix(line, LogLevelName(LogLevel::E_Fatal));
        line.Add(exception.Data(), exception.Size());
        Platform::WriteRaw(descriptor, line);
    }
    Platform::FixedText terminal;
    terminal.Add(LogProcessName(LogProcess::E_Engine)).Add(" [").Add(LogLevelName(LogLevel::E_Fatal)).Add("] ");
    terminal.Add(exception.Data(), exception.Size());
    Platform::WriteRaw(2, terminal);
    // No crash report: starting the reporter needs the heap, and the start-up has switched reports off by now.
    Platform::ExitNow(1);
}

int RunGuarded(int (*run)(void* context), void* context)
{
    if (gDebuggerAttached)
        return run(context);
    Platform::InstallCrashHandler(&HandleFatalException);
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
