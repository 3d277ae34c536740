// The log front: cuts over-long messages and hands entries to the log core and to live captures.
#include "Base/Log.h"

#include "Base/LogCapture.h"
#include "Base/LogCore.h"
#include "Base/LogFront.h"
#include "Base/MemoryLogCore.h"

#include <chrono>
#include <new>
#include <thread>
#include <utility>

namespace QEN {

namespace {

// Carries every message along one path: the level helpers end in Log, which takes the front's lock
// and has Deliver pass the record to the current core and then to the registered captures. The
// core pointer and the capture list are shared by all threads and change only under that lock.
// Until a core is installed, entries go to the in-memory one.
constexpr size_t kMessageLimit = 0x10000;

const char* const kLevelNames[] = { "Debug", "Trace", "Verbose", "Info", "Warning", "Error", "Fatal", "Internal" };
const char* const kProcessNames[] = { "Engine", "Plugin", "App", "Relay" };

// Static destructors may still log, so the front's state is built in place and never destroyed.
template <class T> T& Immortal()
{
    // There is one object per type T, so two uses with the same T would share it. Only the pointer
    // and raw bytes are static, hence no destructor of T runs at exit.
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = ::new (storage) T();
    return *object;
}

std::recursive_mutex& Mutex()
{
    return Immortal<std::recursive_mutex>();
}

MemoryLogCore& MemoryCore()
{
    return Immortal<MemoryLogCore>();
}

std::vector<LogCapture*>& Captures()
{
    return Immortal<std::vector<LogCapture*>>();
}

LogCore* g_core = nullptr;

void Deliver(const LogRecord& record)
{
    // The core comes first, so an entry it logs from within Add reaches the captures before this
    // one. The recursive lock does not stop the same thread from changing the capture list, so
    // Record must not do that during the loop.
    GetLogCore().Add(record);
    for (LogCapture* capture : Captures())
        capture->Record(record);
}

} // namespace

namespace LogFront {

std::unique_lock<std::recursive_mutex> Lock()
{
    return std::unique_lock<std::recursive_mutex>(Mutex());
}

std::unique_lock<std::recursive_mutex> TryLock(int milliseconds)
{
    std::unique_lock<std::recursive_mutex> lock(Mutex(), std::defer_lock);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // At least one attempt is made, even with 0 milliseconds. The caller must ask the returned
    // lock whether it owns the mutex.
    while (!lock.try_lock() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return lock;
}

void AddCapture(LogCapture* capture)
{
    auto lock = Lock();
    Captures().push_back(capture);
}

void RemoveCapture(LogCapture* capture)
{
    auto lock = Lock();
    std::erase(Captures(), capture);
}

} // namespace LogFront

void Log(QEN::LogProcess process, QEN::LogLevel level, const String& text)
{
    auto lock = LogFront::Lock();
    if (text.size() <= kMessageLimit) {
        Deliver(LogRecord { process, level, text });
        return;
    }
    // Cut by bytes, even inside a multi-byte character; the notice always comes from the engine.
    Deliver(LogRecord { process, level, text.substr(0, kMessageLimit) });
    // This nested call ends at once, as the notice is far below the limit, and the lock still held
    // keeps other threads' entries from coming between. A text of 70000 bytes is logged as its
    // first 65536, then a notice giving 70000.
    Log(QEN::LogProcess::E_Engine, QEN::LogLevel::E_Warning,
        "Truncated previous message size: " + std::to_string(text.size()));
}

void Log(QEN::LogProcess process, QEN::LogLevel level, String&& text)
{
    if (text.size() > kMessageLimit) {
        Log(process, level, static_cast<const String&>(text));
        return;
    }
    auto lock = LogFront::Lock();
    Deliver(LogRecord { process, level, std::move(text) });
}

void LogAt(QEN::LogLevel level, const String& text)
{
    Log(QEN::LogProcess::E_Engine, level, text);
}

void LogDebug(const String& text)
{
    LogAt(QEN::LogLevel::E_Debug, text);
}

void LogTrace(const String& text)
{
    LogAt(QEN::LogLevel::E_Trace, text);
}

void LogTrace(String&& text)
{
    Log(QEN::LogProcess::E_Engine, QEN::LogLevel::E_Trace, std::move(text));
}

void LogVerbose(const String& text)
{
    LogAt(QEN::LogLevel::E_Verbose, text);
}

void LogInfo(const String& text)
{
    LogAt(QEN::LogLevel::E_Info, text);
}

void LogWarning(const String& text)
{
    LogAt(QEN::LogLevel::E_Warning, text);
}

void LogError(const String& text)
{
    LogAt(QEN::LogLevel::E_Error, text);
}

LogCore* SetLogCore(LogCore* core)
{
    auto lock = LogFront::Lock();
    // Never null: with no core installed the memory core is returned. The pointer is only stored,
    // so the caller keeps the core alive while it is installed.
    LogCore* previous = g_core ? g_core : &MemoryCore();
    g_core = core;
    return previous;
}

LogCore& GetLogCore()
{
    // Takes no lock itself; Deliver and WithLogCore call it with the lock held.
    return g_core ? *g_core : MemoryCore();
}

void WithLogCore(void (*function)(LogCore& core))
{
    auto lock = LogFront::Lock();
    function(GetLogCore());
}

bool ShowsOnTerminal(QEN::LogLevel level)
{
    return level >= QEN::LogLevel::E_Info;
}

const char* LogLevelName(QEN::LogLevel level)
{
    const auto index = static_cast<size_t>(level);
    // A negative value becomes a huge index, so one comparison covers both ends. The tables must
    // keep the order of the enumerators.
    return index < std::size(kLevelNames) ? kLevelNames[index] : "";
}

const char* LogProcessName(QEN::LogProcess process)
{
    const auto index = static_cast<size_t>(process);
    return index < std::size(kProcessNames) ? kProcessNames[index] : "";
}

String FormatLogLine(const LogRecord& record)
{
    return String(LogProcessName(record.process)) + " [" + LogLevelName(record.level) + "] " + record.message;
}

} // namespace QEN
