// Time spans: parts and totals with the mean month and year, building from parts, the clock and UTC formatting.
#include "API/Root/values/Time.h"

#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

using Root::Time;

namespace {

// `date -u` is the oracle for the calendar formatting.
std::string DateUtc(int64_t seconds, const std::string& pattern)
{
    // The @ makes date read the number as seconds since the epoch. The pattern sits in single
    // quotes for the shell, so it must not contain a single quote itself.
    const std::string command = "date -u -d @" + std::to_string(seconds) + " '+" + pattern + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // If the command can't be started, the marker text is returned, so the comparison fails
    // instead of passing on an empty string.
    if (pipe == nullptr)
        return "<no date>";
    std::string output;
    char buffer[256];
    // Each call reads at most 255 characters, so longer output is put together from several reads.
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    // date ends its output with a newline that Format does not write. Just that one character
    // goes, so the trailing space of a pattern such as "%c " survives.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

} // namespace

TEST(Time, DefaultHasEveryPartAndTotalZero)
{
    const Time t;
    EXPECT_EQ(t.Value, 0);
    for (const int64_t part : { t.Get_Nanoseconds(), t.Get_Microseconds(), t.Get_Milliseconds(), t.Get_Seconds(),
             t.Get_Minutes(), t.Get_Hours(), t.Get_Days(), t.Get_Months(), t.Get_Years() })
        EXPECT_EQ(part, 0);
    for (const double total :
        { t.Get_TotalNanoseconds(), t.Get_TotalSeconds(), t.Get_TotalDays(), t.Get_TotalMonths(), t.Get_TotalYears() })
        EXPECT_EQ(total, 0.0);
}

TEST(Time, ConstructorsBuildFromPartsAndSeconds)
{
    // Arguments run from the smallest unit up: 500 ns + 1 microsecond = 1500 ns. Minutes are the
    // fifth, months the eighth and years the ninth.
    const Time t = Time::_New2(500, 1);
    EXPECT_EQ(t.Value, 1500);
    EXPECT_EQ(t.Get_Nanoseconds(), 500);
    EXPECT_EQ(t.Get_Microseconds(), 1);
    EXPECT_EQ(Time::_New3(1.5).Value, 1500000000);
    EXPECT_EQ(Time::_New3(-0.5).Value, -500000000);
    EXPECT_EQ(Time::_New2(0, 0, 0, 0, 90).Value, 5400000000000);
    EXPECT_EQ(Time::_New2(0, 0, 0, 0, 0, 0, 0, 1).Value, 2629746000000000);
    EXPECT_EQ(Time::_New2(0, 0, 0, 0, 0, 0, 0, 0, 1).Value, 31556952000000000);
    // Each unit lands in its own digits here: 7 days, 6 hours, 5 minutes and 4 seconds make 626704
    // s, followed by 003 ms, 002 microseconds and 001 ns.
    EXPECT_EQ(Time::_New2(1, 2, 3, 4, 5, 6, 7, 0, 0).Value, 626704003002001);
}

TEST(Time, PartsOfSpans)
{
    struct Case {
        const char* name;
        int64_t value;
        int64_t nanoseconds, microseconds, milliseconds, seconds, minutes, hours, days, months, years;
    };
    // Parts truncate toward zero and carry the sign of the span, so -1500 ns splits into -1
    // microsecond and -500 ns. Days are what is left after whole mean months: a month is 2629746
    // s, about 30.44 days, so 36 days give 1 month and 5 whole days. The hours stay 0 there
    // because they come from the full span, so the parts need not add up to it.
    const Case cases[] = {
        { "-1500 ns", -1500, -500, -1, 0, 0, 0, 0, 0, 0, 0 },
        { "90 minutes", 5400000000000, 0, 0, 0, 0, 30, 1, 0, 0, 0 },
        { "2500 ms", 2500000000, 0, 0, 500, 2, 0, 0, 0, 0, 0 },
        // The clock parts count whole hours of the span: a mean year is 365 days 5:49:12.
        { "one mean year", 31556952000000000, 0, 0, 0, 12, 49, 5, 0, 0, 1 },
        { "36 days", 36 * 86400000000000, 0, 0, 0, 0, 0, 0, 5, 1, 0 },
        { "-36 days", -36 * 86400000000000, 0, 0, 0, 0, 0, 0, -5, -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Time t(c.value);
        EXPECT_EQ(t.Get_Nanoseconds(), c.nanoseconds);
        EXPECT_EQ(t.Get_Microseconds(), c.microseconds);
        EXPECT_EQ(t.Get_Milliseconds(), c.milliseconds);
        EXPECT_EQ(t.Get_Seconds(), c.seconds);
        EXPECT_EQ(t.Get_Minutes(), c.minutes);
        EXPECT_EQ(t.Get_Hours(), c.hours);
        EXPECT_EQ(t.Get_Days(), c.days);
        EXPECT_EQ(t.Get_Months(), c.months);
        EXPECT_EQ(t.Get_Years(), c.years);
    }
}

TEST(Time, TotalsDivideStepByStep)
{
    const Time t = Time::CreateMilliseconds(2500);
    EXPECT_EQ(t.Value, 2500000000);
    // The totals are compared exactly, without a tolerance; the values are chosen so that a double
    // holds each result precisely.
    EXPECT_EQ(t.Get_TotalSeconds(), 2.5);
    EXPECT_EQ(t.Get_TotalMilliseconds(), 2500.0);
    EXPECT_EQ(t.Get_TotalMicroseconds(), 2500000.0);
    EXPECT_EQ(t.Get_TotalNanoseconds(), 2500000000.0);
    EXPECT_EQ(Time(5400000000000).Get_TotalHours(), 1.5);
    EXPECT_EQ(Time(5400000000000).Get_TotalMinutes(), 90.0);
    EXPECT_EQ(Time(2 * 86400000000000).Get_TotalDays(), 2.0);
    EXPECT_EQ(Time(2629746000000000).Get_TotalMonths(), 1.0);
    EXPECT_EQ(Time(31556952000000000).Get_TotalYears(), 1.0);
}

TEST(Time, TotalSettersMultiplyAndTruncate)
{
    struct Case {
        const char* name;
        std::function<void(Time&)> set;
        int64_t expected;
    };
    // The product is cut toward zero, not rounded: 1.0009 microseconds is 1000.9 ns and becomes
    // 1000, and -2.7 ns becomes -2.
    const Case cases[] = {
        { "TotalDays 1.5", [](Time& t) { t.Set_TotalDays(1.5); }, 129600000000000 },
        { "TotalNanoseconds -2.7", [](Time& t) { t.Set_TotalNanoseconds(-2.7); }, -2 },
        { "TotalMicroseconds 1.0009", [](Time& t) { t.Set_TotalMicroseconds(1.0009); }, 1000 },
        { "TotalMilliseconds 3", [](Time& t) { t.Set_TotalMilliseconds(3); }, 3000000 },
        { "TotalSeconds -0.25", [](Time& t) { t.Set_TotalSeconds(-0.25); }, -250000000 },
        { "TotalMinutes 2", [](Time& t) { t.Set_TotalMinutes(2); }, 120000000000 },
        { "TotalHours 0.5", [](Time& t) { t.Set_TotalHours(0.5); }, 1800000000000 },
        { "TotalMonths 1", [](Time& t) { t.Set_TotalMonths(1); }, 2629746000000000 },
        { "TotalYears 2", [](Time& t) { t.Set_TotalYears(2); }, 63113904000000000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd starting count of 123 would show up in the result if a total setter added to the
        // old value instead of replacing it.
        Time t(123);
        c.set(t);
        EXPECT_EQ(t.Value, c.expected);
    }
}

TEST(Time, PartSettersRebuildFromAllParts)
{
    Time days;
    days.Set_Days(5);
    EXPECT_EQ(days.Value, 432000000000000);
    Time months;
    months.Set_Months(1);
    EXPECT_EQ(months.Value, 2629746000000000);
    EXPECT_EQ(months.Get_Months(), 1);
    Time t = Time::_New2(7, 6, 5, 4, 3, 2, 1);
    // Setting one part reads the others, swaps in the new one and builds the count again, so the
    // result equals a fresh _New2 with 10 hours.
    t.Set_Hours(10);
    EXPECT_EQ(t.Value, Time::_New2(7, 6, 5, 4, 3, 10, 1).Value);
    // A negative part borrows from the next unit up. 6 microseconds - 7 ns is 5993 ns, so the
    // nanoseconds read back as 993 and the microseconds drop to 5.
    t.Set_Nanoseconds(-7);
    EXPECT_EQ(t.Get_Nanoseconds(), -7 + 1000);
    Time years;
    years.Set_Years(-1);
    EXPECT_EQ(years.Value, -31556952000000000);
    Time values;
    values.Set_Value(42);
    EXPECT_EQ(values.Get_Value(), 42);
}

TEST(Time, EqualityComparesTheCount)
{
    EXPECT_EQ(Time(5), Time::_New2(5, 0));
    EXPECT_NE(Time(5), Time(6));
}

TEST(Time, FormatWritesUtcLikeDate)
{
    EXPECT_EQ(Time().Format(), "1970-01-01 00:00:00");
    EXPECT_EQ(Time(3600000000000).Format("%H"), "01");
    EXPECT_EQ(Time(3600000000000).Format(""), "");
    // 2147483648 is one more than a signed 32-bit integer can hold, so it would go wrong if the
    // seconds were narrowed on the way.
    const int64_t moments[] = { 0, 1714571100, 951782400, 2147483648, 4102444799, 1700000000 };
    // Day and month names and %c depend on the locale, so the texts match when date and Format
    // work in the same one.
    const char* patterns[] = { "%Y-%m-%d %H:%M:%S", "%A %B %j %U %a %b", "%c ", "%y%%%e|%I %p" };
    for (const int64_t seconds : moments) {
        for (const char* pattern : patterns) {
            SCOPED_TRACE(std::to_string(seconds) + " " + pattern);
            // The added 999999999 ns is the largest fraction of a second. It must be dropped,
            // since rounding up would give the next second.
            EXPECT_EQ(Time(seconds * 1000000000 + 999999999).Format(pattern), DateUtc(seconds, pattern));
        }
    }
    EXPECT_EQ(Time(1714571100LL * 1000000000).Format(), "2024-05-01 13:45:00");
}

TEST(Time, FormatGivesEmptyTextWhenTheResultDoesNotFit)
{
    // "%c" expands to 24 bytes, more than the 20 that a two-byte pattern allows.
    EXPECT_EQ(Time().Format("%c"), "");
    // The room grows with the length of the pattern, so one extra space is enough for the 25 bytes
    // of this result.
    EXPECT_EQ(Time().Format("%c "), "Thu Jan  1 00:00:00 1970 ");
    // Before 1970 the calendar still breaks the time down; a fraction is dropped toward zero.
    EXPECT_EQ(Time(-86400LL * 1000000000).Format("%Y-%m-%d"), "1969-12-31");
}

TEST(Time, NowIsTheWallClockIn100NanosecondSteps)
{
    FILE* pipe = popen("date +%s", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    ASSERT_NE(fgets(buffer, sizeof buffer, pipe), nullptr);
    pclose(pipe);
    const int64_t seconds = std::stoll(buffer);
    // The clock is read after date has finished, so it may already be in a later second. The check
    // below therefore allows a difference of two seconds.
    const Time now = Time::Now();
    EXPECT_EQ(now.Value % 100, 0);
    EXPECT_LE(std::llabs(now.Value / 1000000000 - seconds), 2);
}

TEST(Time, SerializesTheCountOnly)
{
    const Time t(-1234567890123);
    EXPECT_EQ(ReadXML<Time>(WrittenXML(t)), t);
    // The count is stored as eight bytes with the lowest first. The length is passed explicitly
    // because the literal contains NUL bytes, which would otherwise end it after the first byte.
    EXPECT_EQ(WrittenBinary(Time(1)), String("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(ReadBinary<Time>(WrittenBinary(t)), t);
    // A zero count is left out of the XML altogether.
    EXPECT_EQ(WrittenXML(Time()).find("Value"), String::npos);
}

namespace {

// A reader that asks for derived members, as the object-graph visitor does, and changes some of them.
class DerivedProbe : public QEN::Serial {
public:
    // m_derivedMembers is the flag that PropertyProbe does not set. With it, Time shows its parts
    // and totals as well as the count.
    DerivedProbe()
    {
        m_reading = true;
        m_processor = true;
        m_derivedMembers = true;
    }
    void Serialize(const char* name, int64_t* value, int64_t) override { Visit(name, value); }
    void Serialize(const char* name, double* value, double) override { Visit(name, value); }
    using QEN::Serial::Serialize;

    std::map<std::string, double> replacements;
    std::vector<std::string> seen;

private:
    // Records the name first, then overwrites the member in place if a replacement exists,
    // converting the stored double to the member's own type.
    template <class T> void Visit(const char* name, T* value)
    {
        seen.push_back(name);
        const auto found = replacements.find(name);
        if (found != replacements.end())
            *value = static_cast<T>(found->second);
    }
};

} // namespace

TEST(Time, VisitorsSeeThePartsAndTotals)
{
    DerivedProbe probe;
    Time t(5400000000000);
    t.Serialize(&probe);
    const std::vector<std::string> expected = { "Value", "Nanoseconds", "Microseconds", "Milliseconds", "Seconds",
        "Minutes", "Hours", "Days", "Months", "Years", "TotalNanoseconds", "TotalMicroseconds", "TotalMilliseconds",
        "TotalSeconds", "TotalMinutes", "TotalHours", "TotalDays", "TotalMonths", "TotalYears" };
    EXPECT_EQ(probe.seen, expected);
    // With no replacements the walk must leave the count as it was, although every part and total
    // has been visited.
    EXPECT_EQ(t.Value, 5400000000000);
    // Property-path serializers without the flag see only the value.
    PropertyProbe plain;
    t.Serialize(&plain);
    EXPECT_TRUE(plain.seen.empty());
}

TEST(Time, VisitorChangesApplyBeforeTheNextMember)
{
    // Minutes comes before TotalHours in the visiting order. The span of 1:30 first becomes 1:45,
    // then the total of 2 hours replaces it, which gives 7200 s. The totals visited later must
    // read the new count, or they would put an older one back.
    DerivedProbe probe;
    probe.replacements["Minutes"] = 45;
    probe.replacements["TotalHours"] = 2;
    Time t(5400000000000);
    t.Serialize(&probe);
    EXPECT_EQ(t.Value, 7200000000000);
    DerivedProbe nan;
    // A NaN total turns the count into INT64_MIN, and the members visited after TotalSeconds must
    // leave it there.
    nan.replacements["TotalSeconds"] = std::numeric_limits<double>::quiet_NaN();
    Time fromNaN(1000);
    fromNaN.Serialize(&nan);
    EXPECT_EQ(fromNaN.Value, INT64_MIN);
}
