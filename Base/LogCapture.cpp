// Log capture for tests; registered with the log front while alive.
#include "Base/LogCapture.h"

#include "Base/LogFront.h"

namespace QEN {

// Registers the object with the log front on construction and removes it on destruction, so it
// gathers the entries delivered in between. The readers and Clear take the front's lock, the same
// one held while Record appends.
LogCapture::LogCapture()
{
    LogFront::AddCapture(this);
}

LogCapture::~LogCapture()
{
    LogFront::RemoveCapture(this);
}

std::vector<LogRecord> LogCapture::Entries() const
{
    // The copy is finished before the lock is released, so callers can walk it while other threads
    // log.
    auto lock = LogFront::Lock();
    return m_entries;
}

bool LogCapture::Contains(QEN::LogLevel level, const String& text) const
{
    auto lock = LogFront::Lock();
    for (const LogRecord& record : m_entries) {
        if (record.level == level && record.message == text)
            return true;
    }
    return false;
}

size_t LogCapture::Count() const
{
    auto lock = LogFront::Lock();
    return m_entries.size();
}

String LogCapture::Text() const
{
    auto lock = LogFront::Lock();
    String text;
    for (const LogRecord& record : m_entries)
        text += FormatLogLine(record) + "\n";
    return text;
}

void LogCapture::Clear()
{
    auto lock = LogFront::Lock();
    m_entries.clear();
}

} // namespace QEN
