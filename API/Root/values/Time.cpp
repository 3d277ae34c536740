// Time span parts, totals, building from parts, the current time and UTC formatting.
#include "API/Root/values/Time.h"

#include "Base/Serial.h"
#include "Platform/Time.h"
#include "Platform/WallClock.h"

#include <array>
#include <cmath>

namespace Root {

namespace {

// Represents time as one signed 64-bit count of nanoseconds and converts it in two ways. Parts are
// remainders, such as the seconds within a minute; setting one splits the count into all nine
// parts, replaces that one and rebuilds the count. Totals express the whole count in a single unit
// as a double, and setting one replaces the count entirely. Months and years have average lengths,
// so they are handled in floating point. The count also serves as a point in time, measured from
// the Unix epoch, for the current time and for formatting.
constexpr int64_t g_nanosecondsPerDay = 86400000000000;
// A twelfth of the mean Gregorian year below: 365.2425 / 12 = 30.436875.
constexpr double g_daysPerMonth = 30.436875;
constexpr double g_daysPerYear = 365.2425;

// Unit lengths applied step by step, each step in double precision, so totals round the same way both ways.
enum class Unit { Nanoseconds, Microseconds, Milliseconds, Seconds, Minutes, Hours, Days, Months, Years };

// Entry i leads from unit i to unit i + 1, ending at days. The order must match Unit, whose values
// are used as step counts.
constexpr std::array<double, 6> g_steps = { 1000.0, 1000.0, 1000.0, 60.0, 60.0, 24.0 };

double Total(int64_t value, Unit unit)
{
    // A double holds integers exactly only up to 2^53, about 104 days of nanoseconds; larger
    // counts may be rounded here.
    double total = static_cast<double>(value);
    // The enum value is the number of divisions. Minutes is 4, so 90000000000 is divided by 1000
    // three times and by 60 once, giving 1.5. Months and years take all six steps to reach days
    // and then divide by their own length.
    const int stepCount = unit >= Unit::Months ? 6 : static_cast<int>(unit);
    for (int i = 0; i < stepCount; ++i)
        total /= g_steps[i];
    if (unit == Unit::Months)
        total /= g_daysPerMonth;
    if (unit == Unit::Years)
        total /= g_daysPerYear;
    return total;
}

// Truncates toward zero; values outside int64 (and NaN) give INT64_MIN, as the processor's conversion does.
int64_t TruncateToInt64(double value)
{
    // The negated test also catches NaN, for which both comparisons are false. The upper bound is
    // exclusive because 2^63 itself does not fit in int64.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

int64_t FromTotal(double total, Unit unit)
{
    const int stepCount = unit >= Unit::Months ? 6 : static_cast<int>(unit);
    for (int i = 0; i < stepCount; ++i)
        total *= g_steps[i];
    if (unit == Unit::Months)
        total *= g_daysPerMonth;
    if (unit == Unit::Years)
        total *= g_daysPerYear;
    return TruncateToInt64(total);
}

// Out-of-range sums wrap instead of being undefined.
int64_t WrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t WrapSubtract(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t WrapMultiply(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

double DaysOf(int64_t value)
{
    return static_cast<double>(value) / 8.64e13;
}

// Holds the parts in the order of Unit, so that a Unit can index them. PartsOf fills them and
// WithPart unpacks them in that same order.
struct Parts {
    int64_t Values[9];
};

Parts PartsOf(const Time& time)
{
    return { { time.Get_Nanoseconds(), time.Get_Microseconds(), time.Get_Milliseconds(), time.Get_Seconds(),
        time.Get_Minutes(), time.Get_Hours(), time.Get_Days(), time.Get_Months(), time.Get_Years() } };
}

int64_t WithPart(const Time& time, Unit unit, int64_t value)
{
    Parts parts = PartsOf(time);
    // The new value is not range-checked; the rebuild carries any excess. Setting seconds to 90 on
    // a span of 2 minutes gives 3 minutes 30 seconds.
    parts.Values[static_cast<int>(unit)] = value;
    const int64_t* p = parts.Values;
    return Time::FromComponents(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

} // namespace

Time Time::_New2(int64_t nanoseconds, int64_t microseconds, int64_t milliseconds, int64_t seconds, int64_t minutes,
    int64_t hours, int64_t days, int64_t months, int64_t years)
{
    return Time(FromComponents(nanoseconds, microseconds, milliseconds, seconds, minutes, hours, days, months, years));
}

Time Time::_New3(double seconds)
{
    // Three separate multiplications match the steps of FromTotal, so the result rounds as
    // Set_TotalSeconds does.
    return Time(TruncateToInt64(seconds * 1000.0 * 1000.0 * 1000.0));
}

int64_t Time::FromComponents(int64_t nanoseconds, int64_t microseconds, int64_t milliseconds, int64_t seconds,
    int64_t minutes, int64_t hours, int64_t days, int64_t months, int64_t years)
{
    // Accumulates from days downward, scaling the sum to the next unit before adding that unit's
    // part: 1 day, 2 hours and 3 minutes give (24 + 2) * 60 + 3 = 1563 minutes. Parts may be
    // negative or exceed their usual range.
    int64_t total = WrapAdd(WrapMultiply(days, 24), hours);
    total = WrapAdd(WrapMultiply(total, 60), minutes);
    total = WrapAdd(WrapMultiply(total, 60), seconds);
    total = WrapAdd(WrapMultiply(total, 1000), milliseconds);
    total = WrapAdd(WrapMultiply(total, 1000), microseconds);
    total = WrapMultiply(total, 1000);
    const double monthDays = static_cast<double>(WrapMultiply(months, g_nanosecondsPerDay));
    const double yearDays = static_cast<double>(WrapMultiply(years, g_nanosecondsPerDay));
    // Both products are negated and then subtracted below, which adds them. One month gives
    // -2629746000000000 here, so the two signs must change together.
    const int64_t monthPart = TruncateToInt64(monthDays * -g_daysPerMonth);
    const int64_t yearPart = TruncateToInt64(yearDays * -g_daysPerYear);
    return WrapAdd(WrapSubtract(WrapSubtract(total, monthPart), yearPart), nanoseconds);
}

Time Time::Now()
{
    return Time(Platform::UnixTimeNanoseconds());
}

Time Time::CreateMilliseconds(int64_t milliseconds)
{
    return Time(FromComponents(0, 0, milliseconds, 0, 0, 0, 0, 0, 0));
}

String Time::Format(const String& pattern) const
{
    std::tm calendar {};
    // The division drops the fraction of a second. If the calendar conversion fails, the result is
    // a default String.
    if (!Platform::ToUTCTime(Value / 1000000000, calendar))
        return {};
    // Ten output bytes per pattern byte, terminator included; an empty pattern gives the empty text.
    return Platform::FormatCalendarTime(pattern.c_str(), calendar, pattern.size() * 10);
}

int64_t Time::Get_Nanoseconds() const
{
    // Integer division and remainder truncate toward zero, so a negative span has parts that are
    // negative or zero: -1500 gives -500 nanoseconds and -1 microsecond.
    return Value % 1000;
}

int64_t Time::Get_Microseconds() const
{
    return Value / 1000 % 1000;
}

int64_t Time::Get_Milliseconds() const
{
    return Value / 1000000 % 1000;
}

int64_t Time::Get_Seconds() const
{
    return Value / 1000000000 % 60;
}

int64_t Time::Get_Minutes() const
{
    return Value / 60000000000 % 60;
}

int64_t Time::Get_Hours() const
{
    return Value / 3600000000000 % 24;
}

int64_t Time::Get_Days() const
{
    // The average month is not a whole number of days, hence fmod instead of an integer remainder.
    // A span of 45 days leaves 14.56 after one month, so the part is 14.
    return static_cast<int64_t>(std::fmod(DaysOf(Value), g_daysPerMonth));
}

int64_t Time::Get_Months() const
{
    // A span of 400 days is 13.14 average months; removing the full twelve leaves 1.14, so the
    // part is 1.
    return static_cast<int64_t>(std::fmod(DaysOf(Value) / g_daysPerMonth, 12.0));
}

int64_t Time::Get_Years() const
{
    // Years are the largest unit, so no remainder is taken.
    return static_cast<int64_t>(DaysOf(Value) / g_daysPerYear);
}

void Time::Set_Nanoseconds(int64_t value)
{
    Value = WithPart(*this, Unit::Nanoseconds, value);
}

void Time::Set_Microseconds(int64_t value)
{
    Value = WithPart(*this, Unit::Microseconds, value);
}

void Time::Set_Milliseconds(int64_t value)
{
    Value = WithPart(*this, Unit::Milliseconds, value);
}

void Time::Set_Seconds(int64_t value)
{
    Value = WithPart(*this, Unit::Seconds, value);
}

void Time::Set_Minutes(int64_t value)
{
    Value = WithPart(*this, Unit::Minutes, value);
}

void Time::Set_Hours(int64_t value)
{
    Value = WithPart(*this, Unit::Hours, value);
}

void Time::Set_Days(int64_t value)
{
    Value = WithPart(*this, Unit::Days, value);
}

void Time::Set_Months(int64_t value)
{
    Value = WithPart(*this, Unit::Months, value);
}

void Time::Set_Years(int64_t value)
{
    Value = WithPart(*this, Unit::Years, value);
}

double Time::Get_TotalNanoseconds() const
{
    return Total(Value, Unit::Nanoseconds);
}

void Time::Set_TotalNanoseconds(double value)
{
    // No step applies to this unit, so the value is only truncated: 1.9 stores 1.
    Value = FromTotal(value, Unit::Nanoseconds);
}

double Time::Get_TotalMicroseconds() const
{
    return Total(Value, Unit::Microseconds);
}

void Time::Set_TotalMicroseconds(double value)
{
    Value = FromTotal(value, Unit::Microseconds);
}

double Time::Get_TotalMilliseconds() const
{
    return Total(Value, Unit::Milliseconds);
}

void Time::Set_TotalMilliseconds(double value)
{
    Value = FromTotal(value, Unit::Milliseconds);
}

double Time::Get_TotalSeconds() const
{
    return Total(Value, Unit::Seconds);
}

void Time::Set_TotalSeconds(double value)
{
    Value = FromTotal(value, Unit::Seconds);
}

double Time::Get_TotalMinutes() const
{
    return Total(Value, Unit::Minutes);
}

void Time::Set_TotalMinutes(double value)
{
    Value = FromTotal(value, Unit::Minutes);
}

double Time::Get_TotalHours() const
{
    return Total(Value, Unit::Hours);
}

void Time::Set_TotalHours(double value)
{
    Value = FromTotal(value, Unit::Hours);
}

double Time::Get_TotalDays() const
{
    return Total(Value, Unit::Days);
}

void Time::Set_TotalDays(double value)
{
    Value = FromTotal(value, Unit::Days);
}

double Time::Get_TotalMonths() const
{
    return Total(Value, Unit::Months);
}

void Time::Set_TotalMonths(double value)
{
    Value = FromTotal(value, Unit::Months);
}

double Time::Get_TotalYears() const
{
    return Total(Value, Unit::Years);
}

void Time::Set_TotalYears(double value)
{
    Value = FromTotal(value, Unit::Years);
}

void Time::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Value", &Value, int64_t(0));
    // Value alone carries the whole state, so other serializers stop here.
    if (!serial->IsVisitingDerivedMembers())
        return;
    // Each member is computed from the value left by the one before, so a change applies before the next is read.
    static const struct {
        const char* name;
        int64_t (Time::*get)() const;
        void (Time::*set)(int64_t);
    } parts[] = {
        { "Nanoseconds", &Time::Get_Nanoseconds, &Time::Set_Nanoseconds },
        { "Microseconds", &Time::Get_Microseconds, &Time::Set_Microseconds },
        { "Milliseconds", &Time::Get_Milliseconds, &Time::Set_Milliseconds },
        { "Seconds", &Time::Get_Seconds, &Time::Set_Seconds },
        { "Minutes", &Time::Get_Minutes, &Time::Set_Minutes },
        { "Hours", &Time::Get_Hours, &Time::Set_Hours },
        { "Days", &Time::Get_Days, &Time::Set_Days },
        { "Months", &Time::Get_Months, &Time::Set_Months },
        { "Years", &Time::Get_Years, &Time::Set_Years },
    };
    static const struct {
        const char* name;
        double (Time::*get)() const;
        void (Time::*set)(double);
    } totals[] = {
        { "TotalNanoseconds", &Time::Get_TotalNanoseconds, &Time::Set_TotalNanoseconds },
        { "TotalMicroseconds", &Time::Get_TotalMicroseconds, &Time::Set_TotalMicroseconds },
        { "TotalMilliseconds", &Time::Get_TotalMilliseconds, &Time::Set_TotalMilliseconds },
        { "TotalSeconds", &Time::Get_TotalSeconds, &Time::Set_TotalSeconds },
        { "TotalMinutes", &Time::Get_TotalMinutes, &Time::Set_TotalMinutes },
        { "TotalHours", &Time::Get_TotalHours, &Time::Set_TotalHours },
        { "TotalDays", &Time::Get_TotalDays, &Time::Set_TotalDays },
        { "TotalMonths", &Time::Get_TotalMonths, &Time::Set_TotalMonths },
        { "TotalYears", &Time::Get_TotalYears, &Time::Set_TotalYears },
    };
    for (const auto& part : parts) {
        const int64_t current = (this->*part.get)();
        int64_t value = current;
        serial->Serialize(part.name, &value, int64_t(0));
        // An equal value must not be written back, since a setter rebuilds Value from truncated
        // parts and can alter it. A span of 31 days reads as 1 month and 0 days, which would be
        // rebuilt as 30.436875 days.
        if (!serial->IsWriting() && value != current)
            (this->*part.set)(value);
    }
    // Totals come after the parts, so a changed total replaces whatever the parts produced.
    for (const auto& total : totals) {
        const double current = (this->*total.get)();
        double value = current;
        serial->Serialize(total.name, &value, 0.0);
        // NaN on either side counts as a change.
        if (!serial->IsWriting() && !(value == current))
            (this->*total.set)(value);
    }
}

} // namespace Root
