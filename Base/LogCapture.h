// Records the log entries made while it lives, so tests can check what was logged and at which level.
#pragma once

#include "Base/LogCore.h"

namespace QEN {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> Entries() const;
    // True when an entry has exactly this level and text.
    bool Contains(QEN::LogLevel level, const String& text) const;
    size_t Count() const;
    // All entries as log lines, one a line, for failure messages.
    String Text() const;
    void Clear();

    // Called by the log front, under its lock.
    void Record(const LogRecord& record) { m_entries.push_back(record); }

private:
    std::vector<LogRecord> m_entries;
};

} // namespace QEN
