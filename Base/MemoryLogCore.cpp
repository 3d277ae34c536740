// The default log core.
#include "Base/MemoryLogCore.h"

#include "Platform/Diagnostics.h"

namespace QEN {

// Keeps every entry in order of arrival, tracks the highest level seen and echoes entries
// ShowsOnTerminal accepts to standard error.
void MemoryLogCore::Add(const LogRecord& record)
{
    m_entries.push_back(record);
    if (static_cast<int>(record.level) > m_worstLevel)
        m_worstLevel = static_cast<int>(record.level);
    if (ShowsOnTerminal(record.level))
        Platform::WriteStandardError(FormatLogLine(record) + "\n");
}

} // namespace QEN
