// The log file and the in-memory entries behind the log front.
#include "API/Root/Log.h"

#include "API/Root/SystemLogOptions.h"
#include "Base/Files.h"
#include "Base/LogCore.h"
#include "Base/TimeText.h"
#include "Platform/Diagnostics.h"

#include <cstdio>
#include <filesystem>

namespace Root {

namespace {

// Hands the log front's records to Root::Log; the standard error stream still shows every line,
// since until a user interface exists nothing else would show a stop before the file opens.
class FileLogCore : public QEN::LogCore {
public:
    void Add(const QEN::LogRecord& record) override
    {
        LogEntry entry(record.process, record.level, record.message);
        Log::Func_Add(entry);
        Platform::WriteStandardError(QEN::FormatLogLine(record) + "\n");
    }
    void Flush() override
    {
        // Nothing is buffered: lines are flushed as they are written when asked to.
    }
    void End() override { Log::Func_End(); }
};

FileLogCore g_core;

} // namespace

LogEntry::LogEntry()
    : Timestamp(QEN::TimeStamp(QEN::GetUnixTime()))
{
}

LogEntry::LogEntry(Enum_LogProcess process, Enum_LogLevel level, const String& message)
    : Process(process)
    , Level(level)
    , Message(message)
    , Timestamp(QEN::TimeStamp(QEN::GetUnixTime()))
{
}

bool LogEntry::operator==(const LogEntry& other) const
{
    return Process == other.Process && Level == other.Level && Message == other.Message && Timestamp == other.Timestamp;
}

void Log::Func_Add(LogEntry& entry)
{
    if (entry.Process != Enum_LogProcess::E_Relay && s_File) {
        QEN::LogRecord record { entry.Process, entry.Level, entry.Message };
        const String line = entry.Timestamp + " " + QEN::FormatLogLine(record) + "\n";
        std::fwrite(line.data(), 1, line.size(), s_File);
        if (SystemLogOptions::LogForceFlush)
            std::fflush(s_File);
    }
    Entries.push_back(entry);
}

void Log::Func_Start()
{
    QEN::CreateFolders("Logs");
    Timestamp = QEN::TimeStamp(QEN::GetUnixTime());
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute("Logs/" + Tag + "." + Timestamp + ".log", error);
    LogFilename = path.string();
    // A second start opens a new file; the earlier one is closed rather than leaked.
    if (s_File)
        std::fclose(s_File);
    s_File = std::fopen(LogFilename.c_str(), "a+");
}

void Log::Func_End()
{
    if (s_File) {
        std::fflush(s_File);
        std::fclose(s_File);
        s_File = nullptr;
    }
    RemoveCrashFile();
}

void Log::Install()
{
    QEN::SetLogCore(&g_core);
}

void RemoveCrashFile()
{
    std::remove(Log::Get_CrashFilename().c_str());
}

} // namespace Root
