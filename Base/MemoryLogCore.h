// The log core in use until the project runtime installs its own: entries kept in memory and
// echoed to the standard error stream, so a stop before the log file opens still says why.
#pragma once

#include "Base/LogCore.h"

namespace QEN {

class MemoryLogCore : public LogCore {
public:
    void Add(const LogRecord& record) override;

    const std::vector<LogRecord>& Entries() const { return m_entries; }
    // The worst level logged so far, or -1 when nothing was logged.
    int WorstLevel() const { return m_worstLevel; }

private:
    std::vector<LogRecord> m_entries;
    int m_worstLevel = -1;
};

} // namespace QEN
