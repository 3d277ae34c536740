// System information: the application name rules, the version text, DPI scaling and the
// performance counters.
#include "API/Root/SystemInfo.h"

#include "API/Root/Time.h"
#include "Base/Diagnostics.h"

#include <gtest/gtest.h>

using Root::SystemInfo;

// Names are compared as a whole and without regard to case once the white space at both ends is
// gone: " qen " becomes "_QEN", while "QEN Player" and "Qenworks2" keep their text. A name of
// blanks alone is stored as empty.
TEST(SystemInfo, AppNameIsTrimmedAndTheProductNamesAreSetApart)
{
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        { " qen ", "_QEN" },
        { "QEN", "_QEN" },
        { "QENWORKS", "_Qenworks" },
        { "\tQenworks\r\n", "_Qenworks" },
        { "QEN Player", "QEN Player" },
        { "Qenworks2", "Qenworks2" },
        { "  My Game \v\f", "My Game" },
        { " \t ", "" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.given);
        SystemInfo::Set_AppName(item.given);
        EXPECT_EQ(SystemInfo::Get_AppName(), item.stored);
    }
    // The name is static state, so it is emptied for the tests that run later.
    SystemInfo::AppName.clear();
}

TEST(SystemInfo, VersionCarriesTheBuildTimeOnlyWithoutADebugger)
{
    // The flag is process-wide; its value is kept here and put back at the end.
    const bool attached = gDebuggerAttached;
    gDebuggerAttached = true;
    EXPECT_EQ(SystemInfo::Get_Version(), "1.0.0.1800");
    gDebuggerAttached = false;
    EXPECT_EQ(SystemInfo::Get_Version(), "1.0.0.1800 [Thursday, May 1, 2025 9:57:38 AM]");
    gDebuggerAttached = attached;
}

TEST(SystemInfo, ScalesByTheScreenDpi)
{
    // 144 dots per inch against a base of 96 is a factor of 1.5, so 10 becomes 15 and back.
    SystemInfo::Dpi = 144;
    EXPECT_FLOAT_EQ(SystemInfo::Func_ScaleDpi(10.0f), 15.0f);
    EXPECT_FLOAT_EQ(SystemInfo::Func_UnscaleDpi(15.0f), 10.0f);
    SystemInfo::Dpi = 0;
    EXPECT_FLOAT_EQ(SystemInfo::Func_ScaleDpi(10.0f), 0.0f);
}

TEST(SystemInfo, PerformanceTockMeasuresFromTheLastTick)
{
    SystemInfo::Func_PerformanceTick("load");
    const double first = SystemInfo::Func_PerformanceTock("load");
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 5.0);
    // Ticking again restarts the counter.
    SystemInfo::PerformanceCounters.Set("load", Root::Variant(1.0));
    // The start was overwritten with second 1 of 1970, so the result is nearly the whole Unix
    // time. That shows the counter holds seconds and is read back from the map.
    EXPECT_GT(SystemInfo::Func_PerformanceTock("load"), 1.0e9);
    SystemInfo::Func_PerformanceTick("load");
    EXPECT_LT(SystemInfo::Func_PerformanceTock("load"), 5.0);
    // A name never ticked reads as 0: the result is the time since 1970.
    const double seconds = static_cast<double>(Root::Time::Now().Value) / 1e9;
    // Now() counts nanoseconds, hence the division by 1e9 above.
    EXPECT_NEAR(SystemInfo::Func_PerformanceTock("never"), seconds, 5.0);
}
