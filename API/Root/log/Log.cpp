// The log file, the in-memory entries and the log callbacks behind the log front.
#include "API/Root/log/Log.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Diagnostics.h"
#include "Base/LogCore.h"
#include "Base/LogFront.h"
#include "Base/SerialStreamWrite.h"
#include "Base/TimeText.h"
#include "Engine/Engine.h"
#include "Engine/EngineHooks.h"
#include "Platform/DataFolders.h"
#include "Platform/Diagnostics.h"
#include "Platform/Process.h"
#include "Platform/Time.h"
#include "Root/RootEnums.gen.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace Root {

namespace {

// Nested callback passes beyond this reach no callback, so a callback that logs cannot recurse forever.
constexpr int32_t kMaxCallbackDepth = 2;
constexpr int64_t kTimestampLength = 19;

// Hands the log front's records to Root::Log, which also shows them on the terminal.
class FileLogCore : public QEN::LogCore {
public:
    void Add(const QEN::LogRecord& record) override
    {
        LogEntry entry(record.process, record.level, record.message);
        Log::Func_Add(entry);
    }
    void Flush() override
    {
        // Nothing is buffered: lines are flushed as they are written when asked to.
    }
    void End() override { Log::Func_End(); }
    void Report() override { Log::Func_Report(Log::Timestamp); }
};

FileLogCore g_core;

// The file's line: time stamp, a space, then the terminal's line, which starts at the returned offset. Out-of-table
// values are reported by the checked access and leave the name empty.
size_t FormatEntryLine(const LogEntry& entry, String& line)
{
    const String& process = EnumNames_LogProcess.at(static_cast<int32_t>(entry.Process));
    const String& level = EnumNames_LogLevel.at(static_cast<int32_t>(entry.Level));
    line.reserve(entry.Timestamp.size() + process.size() + level.size() + entry.Message.size() + 6);
    line.append(entry.Timestamp).append(" ");
    const size_t terminal = line.size();
    line.append(process).append(" [").append(level).append("] ").append(entry.Message).append("\n");
    return terminal;
}

void WriteLine(FILE* file, const String& line)
{
    std::fwrite(line.data(), 1, line.size(), file);
    if (gSystemLogOptions.LogForceFlush || SystemInfo::LaunchMode != Enum_SystemLaunchMode::E_Client)
        std::fflush(file);
}

QEN::WeakPtr<APINode> g_entryFunction;
APINode::ScripterCallerType g_entryStreamCaller = nullptr;
Log::EntryCaller g_entryCaller = nullptr;

// The stream gives back every value except texts above its count limit (which it refuses with an error of its own):
// such an entry takes the stream.
bool ReadsBackAlike(const LogEntry& entry)
{
    return entry.Message.size() <= Stream::MaxCount && entry.Timestamp.size() <= Stream::MaxCount;
}

// The direct form of the callback's call: the same checks and engine as the call through its stream. False when the
// callback is not one of the entry caller's.
bool CallWithEntry(const Callback& callback, const LogEntry& entry, bool& answer)
{
    if (!g_entryCaller || !ReadsBackAlike(entry))
        return false;
    QEN::StrongPtr<APINode> function = callback.Function.lock();
    if (!function || function != g_entryFunction.lock() || function->ScripterCaller != g_entryStreamCaller
        || function->Is(Enum_APINodeType::E_unresolved) || (callback.DebugHadThis && !callback.This.lock()))
        return false;
    QEN::Engine* const saved = QEN::gEngine;
    if (callback.BoundEngine)
        QEN::gEngine = callback.BoundEngine;
    struct Restore {
        QEN::Engine* engine;
        ~Restore() { QEN::gEngine = engine; }
    } restore { saved };
    answer = g_entryCaller(entry);
    return true;
}

void RunCallbacks(const LogEntry& entry)
{
    // Written at the first callback that reads it; each such callback reads its own copy. A pass whose callbacks all
    // take the entry directly makes none.
    std::optional<StreamMemory> parameters;
    // A callback may change the list; the pass walks what was registered when it began.
    QEN::Array<Callback> callbacks = Log::LogCallbacks;
    for (Callback& callback : callbacks) {
        bool answer = false;
        if (!CallWithEntry(callback, entry, answer)) {
            if (!parameters) {
                parameters.emplace();
                LogEntry copy = entry;
                QEN::SerialStreamWrite writer(&*parameters);
                copy.Serialize(&writer);
                if (writer.HasError())
                    parameters->Set_Error(writer.GetError());
            }
            callback.Parameters = *parameters;
            answer = callback.Func_CallBool();
        }
        if (answer)
            continue;
        QEN::AbortRunningEngine();
        Log::RequestQuit();
    }
}

// Entries come many a second: the stamp's text is made again when the second or the zone's setting changes (the
// zone file itself is read again within a second, as for any local time).
String StampNow()
{
    thread_local int64_t t_second = INT64_MIN;
    thread_local std::string t_zone;
    thread_local String t_stamp;
    const int64_t now = QEN::GetUnixTime();
    const std::string_view zone = Platform::TimeZoneSetting();
    if (now != t_second || zone != t_zone) {
        t_stamp = QEN::TimeStamp(now);
        t_second = now;
        t_zone = zone;
    }
    return t_stamp;
}

} // namespace

// ---- LogEntry -------------------------------------------------------------------------------------

LogEntry::LogEntry()
    : Timestamp(StampNow())
{
}

LogEntry::LogEntry(Enum_LogProcess process, Enum_LogLevel level, const String& message)
    : Process(process)
    , Level(level)
    , Message(message)
    , Timestamp(StampNow())
{
}

void LogEntry::Serialize(QEN::Serial* serial)
{
    auto process = static_cast<int32_t>(Process);
    auto level = static_cast<int32_t>(Level);
    serial->Serialize("Process", EnumNames_LogProcess, &process, static_cast<int32_t>(Enum_LogProcess::E_App));
    serial->Serialize("Level", EnumNames_LogLevel, &level, static_cast<int32_t>(Enum_LogLevel::E_Info));
    Process = static_cast<Enum_LogProcess>(process);
    Level = static_cast<Enum_LogLevel>(level);
    serial->Serialize("Message", &Message, "");
    serial->Serialize("Timestamp", &Timestamp, "");
}

bool LogEntry::operator==(const LogEntry& other) const
{
    return Process == other.Process && Level == other.Level && Message == other.Message && Timestamp == other.Timestamp;
}

// ---- Log ------------------------------------------------------------------------------------------

void Log::Func_Add(LogEntry& entry)
{
    auto lock = QEN::LogFront::Lock();
    if (entry.Process != Enum_LogProcess::E_Relay) {
        String line;
        const size_t terminal = FormatEntryLine(entry, line);
        if (s_File)
            WriteLine(s_File, line);
        // Whatever the file gets, from the engine and from scripts alike, the terminal shows from Info up; it also
        // shows what comes before the file opens or when it cannot.
        if (QEN::ShowsOnTerminal(entry.Level))
            Platform::WriteStandardError(line.substr(terminal));
    }
    Entries.push_back(entry);
    if (entry.Level >= Enum_LogLevel::E_Warning)
        s_Warned.store(true, std::memory_order_relaxed);
    if (LogCallbacks.empty()) {
        if (gEntryHandler)
            gEntryHandler(entry);
        return;
    }
    if (++LogCallbackDepth > kMaxCallbackDepth) {
        --LogCallbackDepth;
        return;
    }
    RunCallbacks(entry);
    --LogCallbackDepth;
}

void Log::WriteLastLines(const QEN::Array<LogEntry>& lines)
{
    for (const LogEntry& entry : lines) {
        String line;
        const size_t terminal = FormatEntryLine(entry, line);
        if (s_File) {
            std::fwrite(line.data(), 1, line.size(), s_File);
            std::fflush(s_File);
        }
        if (QEN::ShowsOnTerminal(entry.Level))
            Platform::WriteStandardError(line.substr(terminal));
    }
}

void Log::Func_Start()
{
    auto lock = QEN::LogFront::Lock();
    Filesystem::Func_CreateDirectory("Logs");
    if (CrashReportEnabled && Filesystem::Func_FileExists(Get_CrashFilename())) {
        Func_Report(Filesystem::Func_FileReadString(Get_CrashFilename(), 0, kTimestampLength));
        Func_End();
    }
    Timestamp = QEN::TimeStamp(QEN::GetUnixTime());
    LogFilename = Filesystem::Func_GetAbsolutePath("Logs/" + Tag + "." + Timestamp + ".log");
    // A second start opens a new file; the earlier one is closed rather than leaked.
    if (s_File) {
        QEN::SetCrashLogFile(nullptr);
        std::fclose(s_File);
    }
    s_File = std::fopen(LogFilename.c_str(), "a+");
    QEN::SetCrashLogFile(s_File);
}

void Log::Func_End()
{
    auto lock = QEN::LogFront::Lock();
    if (s_File) {
        QEN::SetCrashLogFile(nullptr);
        std::fflush(s_File);
        std::fclose(s_File);
        s_File = nullptr;
    }
    RemoveCrashFile();
    LogCallbacks.clear();
}

void Log::Func_Report(const String& text)
{
    if (!CrashReportEnabled)
        return;
    const String program = Platform::ExecutableFile();
    const String commandLine = program + " " + CrashReportArguments + " --crash " + text;
    // Split into an argument vector: the text reaches the reporter as arguments, never through a shell.
    const int processId = Platform::SpawnProcess(program, Platform::SplitCommandLine(commandLine));
    if (processId < 0) {
        QEN::LogError("Could not create process to send crash log.");
        return;
    }
    Platform::LowerProcessPriority(processId);
    Platform::WaitForProcess(processId);
}

void Log::Set_Entries(const QEN::Array<LogEntry>& entries)
{
    if (&entries != &Entries)
        Entries = entries;
}

void Log::Set_LogCallbacks(const QEN::Array<Callback>& callbacks)
{
    if (&callbacks != &LogCallbacks)
        LogCallbacks = callbacks;
}

void Log::SetEntryCaller(const QEN::StrongPtr<APINode>& function, EntryCaller caller)
{
    auto lock = QEN::LogFront::Lock();
    g_entryFunction = function;
    g_entryStreamCaller = function && caller ? function->ScripterCaller : nullptr;
    g_entryCaller = function ? caller : nullptr;
}

void Log::RequestQuit()
{
    // The quit's own message passes through the callbacks too.
    if (Get_QuitRequested())
        return;
    if (s_QuitAtIdle)
        s_QuitPending = true;
    else
        Func_Quit();
}

void Log::SetQuitAtIdle(bool atIdle)
{
    s_QuitAtIdle = atIdle;
}

bool Log::RunPendingQuit()
{
    if (!s_QuitPending || s_QuitHolds > 0)
        return false;
    s_QuitPending = false;
    Func_Quit();
    return true;
}

void Log::Install()
{
    QEN::SetLogCore(&g_core);
}

void RemoveCrashFile()
{
    std::remove((Filesystem::Get_RootPath() + "/" + Log::Get_CrashFilename()).c_str());
}

} // namespace Root
