// A signed span of nanoseconds; read as a moment it counts from 1970-01-01 00:00:00 UTC.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Time {
public:
    int64_t Value = 0;

    Time() = default;
    explicit Time(int64_t nanoseconds)
        : Value(nanoseconds)
    {
    }

    static Time _New() { return {}; }
    static Time _New2(int64_t nanoseconds, int64_t microseconds, int64_t milliseconds = 0, int64_t seconds = 0,
        int64_t minutes = 0, int64_t hours = 0, int64_t days = 0, int64_t months = 0, int64_t years = 0);
    // Seconds × 1000 × 1000 × 1000, truncated toward zero.
    static Time _New3(double seconds);

    // Months and years are mean lengths: a year of 365.2425 days, a month of a twelfth of that.
    static int64_t FromComponents(int64_t nanoseconds, int64_t microseconds, int64_t milliseconds, int64_t seconds,
        int64_t minutes, int64_t hours, int64_t days, int64_t months, int64_t years);
    static Time Now();
    static Time CreateMilliseconds(int64_t milliseconds);
    String Format(const String& pattern = "%Y-%m-%d %H:%M:%S") const;

    int64_t Get_Value() const { return Value; }
    void Set_Value(int64_t value) { Value = value; }

    // Parts of a negative span are zero or negative. A part setter rebuilds the span from all nine parts.
    int64_t Get_Nanoseconds() const;
    void Set_Nanoseconds(int64_t value);
    int64_t Get_Microseconds() const;
    void Set_Microseconds(int64_t value);
    int64_t Get_Milliseconds() const;
    void Set_Milliseconds(int64_t value);
    int64_t Get_Seconds() const;
    void Set_Seconds(int64_t value);
    int64_t Get_Minutes() const;
    void Set_Minutes(int64_t value);
    int64_t Get_Hours() const;
    void Set_Hours(int64_t value);
    // The day within the mean month.
    int64_t Get_Days() const;
    void Set_Days(int64_t value);
    // The month within the mean year.
    int64_t Get_Months() const;
    void Set_Months(int64_t value);
    int64_t Get_Years() const;
    void Set_Years(int64_t value);

    double Get_TotalNanoseconds() const;
    void Set_TotalNanoseconds(double value);
    double Get_TotalMicroseconds() const;
    void Set_TotalMicroseconds(double value);
    double Get_TotalMilliseconds() const;
    void Set_TotalMilliseconds(double value);
    double Get_TotalSeconds() const;
    void Set_TotalSeconds(double value);
    double Get_TotalMinutes() const;
    void Set_TotalMinutes(double value);
    double Get_TotalHours() const;
    void Set_TotalHours(double value);
    double Get_TotalDays() const;
    void Set_TotalDays(double value);
    double Get_TotalMonths() const;
    void Set_TotalMonths(double value);
    double Get_TotalYears() const;
    void Set_TotalYears(double value);

    // The count as "Value", default 0.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Time& other) const { return Value == other.Value; }
};

} // namespace Root
