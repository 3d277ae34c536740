// Time stamps and formatted local times.
#include "Base/TimeText.h"

#include "Platform/Time.h"

#include <cstring>

namespace QEN {

namespace {

constexpr const char* g_timeStampFormat = "%Y-%m-%d.%H-%M-%S";
constexpr size_t g_timeStampCapacity = 170;
constexpr size_t g_bytesPerFormatByte = 10;

String FormatLocal(const char* format, int64_t time, size_t capacity)
{
    std::tm local {};
    if (!Platform::ToLocalTime(time, local))
        return {};
    return Platform::FormatCalendarTime(format, local, capacity);
}

} // namespace

int64_t GetUnixTime()
{
    return Platform::UnixTimeNow();
}

String TimeStamp(int64_t time)
{
    return FormatLocal(g_timeStampFormat, time, g_timeStampCapacity);
}

String FormatTime(const String& format, int64_t time)
{
    // The format is read up to its first NUL, as the C conversions read it.
    size_t length = std::strlen(format.c_str());
    return FormatLocal(format.c_str(), time, length * g_bytesPerFormatByte);
}

} // namespace QEN
