// Time stamps and formatted local times; expected texts were computed with Python's time.strftime.
#include "Base/TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Sets the process time zone for one test and restores the previous one afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // The pointer from getenv may go stale once setenv runs, so the text is copied into
        // m_previous before TZ is changed.
        const char* previous = std::getenv("TZ");
        m_had = previous != nullptr;
        if (m_had)
            m_previous = previous;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; setenv alone changes only the environment.
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was unset from one set to an empty text, because the two are restored
    // differently.
    bool m_had = false;
    std::string m_previous;
};

// A POSIX rule: UTC+1, and UTC+2 from the last Sunday of March to the last Sunday of October. It
// needs no zone files on the machine.
constexpr const char* g_centralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace

TEST(TimeText, TimeStampIsLocalTimeWithDaylightSaving)
{
    TimeZone zone(g_centralEurope);
    struct Case {
        int64_t time;
        const char* text;
    };
    // 1709647629 is 14:07:09 UTC and reads 15-07-09 in March, one hour ahead; 1719835200 is 12:00
    // UTC and reads 14-00-00 in July, two hours ahead.
    const Case cases[] = {
        { 0, "1970-01-01.01-00-00" },
        { 1709647629, "2024-03-05.15-07-09" },
        { 1719835200, "2024-07-01.14-00-00" },
        { -1, "1970-01-01.00-59-59" },
        { 32503680000, "3000-01-01.01-00-00" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::TimeStamp(item.time), item.text);
    }
}

TEST(TimeText, TimeStampOfAnUnrepresentableTimeIsEmpty)
{
    TimeZone zone("UTC0");
    // The year of this time does not fit the int that struct tm keeps it in, so there is no local
    // time to format.
    EXPECT_EQ(QEN::TimeStamp(INT64_MAX), "");
    EXPECT_EQ(QEN::FormatTime("%Y", INT64_MAX), "");
}

TEST(TimeText, FormatTimeUsesTheCLocaleConversions)
{
    TimeZone zone("UTC0");
    EXPECT_EQ(QEN::FormatTime("%Y", 0), "1970");
    EXPECT_EQ(QEN::FormatTime("%a %d %b %j %U", 1709647629), "Tue 05 Mar 065 09");
    EXPECT_EQ(QEN::FormatTime("at %H:%M", 1709647629), "at 14:07");
}

TEST(TimeText, FormatTimeIsEmptyWhenTheResultOutgrowsItsBuffer)
{
    TimeZone zone("UTC0");
    // "%c" gives 24 bytes here, more than ten per format byte.
    EXPECT_EQ(QEN::FormatTime("%c", 0), "");
    // The added space makes three format bytes, which allow 30; the 25 bytes of the result fit.
    EXPECT_EQ(QEN::FormatTime("%c ", 0), "Thu Jan  1 00:00:00 1970 ");
    EXPECT_EQ(QEN::FormatTime("", 0), "");
}

TEST(TimeText, GetUnixTimeReadsTheSystemClock)
{
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t now = QEN::GetUnixTime();
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(TimeText, AChangedTimeZoneIsUsedAtOnce)
{
    {
        // The inner block ends this zone before the next one starts, so the second call must not
        // answer from rules kept by the first.
        TimeZone zone(g_centralEurope);
        EXPECT_EQ(QEN::TimeStamp(0), "1970-01-01.01-00-00");
    }
    TimeZone zone("UTC0");
    EXPECT_EQ(QEN::TimeStamp(0), "1970-01-01.00-00-00");
}
