// The system clock and local calendar time through the C and POSIX time functions.
#include "Platform/Time.h"

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

int64_t UnixTimeNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::string_view TimeZoneSetting()
{
    const char* variable = std::getenv("TZ");
    return variable ? std::string_view(variable) : std::string_view("\0", 1);
}

bool ToLocalTime(int64_t time, std::tm& local)
{
    auto value = static_cast<time_t>(time);
    // localtime_r does not promise to read the TZ variable again; tzset keeps the zone current. Without TZ it looks
    // at the zone file on every call (every log line asks), so it runs when TZ changes and at most once a second
    // otherwise: a new zone file is seen within that second.
    static std::mutex zoneLock;
    static std::string zoneVariable;
    static int64_t zoneSecond = INT64_MIN;
    {
        const std::lock_guard<std::mutex> guard(zoneLock);
        const int64_t second
            = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
        const std::string_view current = TimeZoneSetting();
        if (second != zoneSecond || current != zoneVariable) {
            tzset();
            zoneVariable = current;
            zoneSecond = second;
        }
    }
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
