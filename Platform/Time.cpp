// The system clock and local calendar time through the C and POSIX time functions.
#include "Platform/Time.h"

#include <clocale>
#include <locale.h>
#include <vector>

namespace Platform {

int64_t UnixTimeNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool ToLocalTime(int64_t time, std::tm& local)
{
    auto value = static_cast<time_t>(time);
    // localtime_r does not promise to read the TZ variable again; tzset keeps the zone current.
    tzset();
    return localtime_r(&value, &local) != nullptr;
}

std::string FormatCalendarTime(const char* format, const std::tm& time, size_t capacity)
{
    if (capacity == 0)
        return {};
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::vector<char> buffer(capacity);
    size_t length = strftime_l(buffer.data(), buffer.size(), format, &time, cLocale);
    return std::string(buffer.data(), length);
}

} // namespace Platform
