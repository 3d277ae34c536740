// System information: the application name rules, the version text, DPI scaling and the
// performance counters, and the checked members of the live resources.
#include "API/Root/system/SystemInfo.h"

#include "API/Root/resources/Resource.h"
#include "API/Root/values/Time.h"
#include "Base/Diagnostics.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using Root::SystemInfo;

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
    SystemInfo::AppName.clear();
}

TEST(SystemInfo, VersionCarriesTheBuildTimeOnlyWithoutADebugger)
{
    const bool attached = gDebuggerAttached;
    gDebuggerAttached = true;
    EXPECT_EQ(SystemInfo::Get_Version(), "1.0.0.1800");
    gDebuggerAttached = false;
    EXPECT_EQ(SystemInfo::Get_Version(), "1.0.0.1800 [Thursday, May 1, 2025 9:57:38 AM]");
    gDebuggerAttached = attached;
}

// No screen gave a DPI (a project without the GUI plug-in) or a script set none: values stay as they are, never
// divided by 0 into a NaN that a caller converts to an integer.
TEST(SystemInfo, ScalesByTheScreenDpiAndLeavesValuesUnscaledWithoutOne)
{
    const int32_t saved = SystemInfo::Dpi;
    const struct {
        int32_t dpi;
        float scaled; // 10 scaled
        float unscaled; // 15 unscaled
    } cases[] = { { 144, 15.0f, 10.0f }, { 96, 10.0f, 15.0f }, { 192, 20.0f, 7.5f }, { 0, 10.0f, 15.0f },
        { -96, 10.0f, 15.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        SystemInfo::Dpi = c.dpi;
        EXPECT_FLOAT_EQ(SystemInfo::Func_ScaleDpi(10.0f), c.scaled);
        EXPECT_FLOAT_EQ(SystemInfo::Func_UnscaleDpi(15.0f), c.unscaled);
        EXPECT_EQ(int32_t(SystemInfo::Func_UnscaleDpi(15.0f)), int32_t(c.unscaled));
    }
    SystemInfo::Dpi = saved;
}

TEST(SystemInfo, PerformanceTockMeasuresFromTheLastTick)
{
    SystemInfo::Func_PerformanceTick("load");
    const double first = SystemInfo::Func_PerformanceTock("load");
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 5.0);
    // Ticking again restarts the counter.
    SystemInfo::PerformanceCounters.Set("load", Root::Variant(1.0));
    EXPECT_GT(SystemInfo::Func_PerformanceTock("load"), 1.0e9);
    SystemInfo::Func_PerformanceTick("load");
    EXPECT_LT(SystemInfo::Func_PerformanceTock("load"), 5.0);
    // A name never ticked reads as 0: the result is the time since 1970.
    const double seconds = static_cast<double>(Root::Time::Now().Value) / 1e9;
    EXPECT_NEAR(SystemInfo::Func_PerformanceTock("never"), seconds, 5.0);
}

namespace {

// A placeholder resource: made while UnresolvedResource is set, so it does not add itself to the list.
QEN::StrongPtr<Root::Resource> Placeholder()
{
    SystemInfo::UnresolvedResource = true;
    QEN::StrongPtr<Root::Resource> resource = Root::Resource::Func__New();
    SystemInfo::UnresolvedResource = false;
    return resource;
}

QEN::WeakPtr<Root::Resource> AsResource(const QEN::StrongPtr<Root::Resource>& resource)
{
    return resource;
}

} // namespace

TEST(SystemInfo, ResourcesMembersCheckTheirIndices)
{
    SystemInfo::Func__Clear_Resources();
    QEN::StrongPtr<Root::Resource> a = Placeholder();
    QEN::StrongPtr<Root::Resource> b = Placeholder();
    ASSERT_EQ(SystemInfo::Func__Size_Resources(), 0);
    SystemInfo::Func__Add_Resources(AsResource(a));
    SystemInfo::Func__InsertAt_Resources(0, AsResource(b));
    ASSERT_EQ(SystemInfo::Func__Size_Resources(), 2);
    EXPECT_EQ(SystemInfo::Func__GetAt_Resources(0).Block(), b.Block());

    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* message;
    };
    const Case cases[] = {
        { "remove at the size", [] { SystemInfo::Func__RemoveAt_Resources(2); },
            "Invalid 'Root.Resource' array remove index: 2, size: 2" },
        { "read past the end", [] { SystemInfo::Func__GetAt_Resources(5); },
            "Invalid 'Root.Resource' array index: 5, size: 2" },
        { "write past the end", [&] { SystemInfo::Func__SetAt_Resources(-1, AsResource(a)); },
            "Invalid 'Root.Resource' array index: -1, size: 2" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QEN::LogCapture log;
        item.operation();
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, item.message)) << log.Text();
        ASSERT_EQ(SystemInfo::Func__Size_Resources(), 2) << "nothing changes";
        EXPECT_EQ(SystemInfo::Func__GetAt_Resources(0).Block(), b.Block());
        EXPECT_EQ(SystemInfo::Func__GetAt_Resources(1).Block(), a.Block());
    }
    // A bad write leaves the shared fallback element empty for later bad reads.
    QEN::LogCapture log;
    EXPECT_FALSE(SystemInfo::Func__GetAt_Resources(9).lock());

    SystemInfo::Set_Resources(SystemInfo::Resources);
    EXPECT_EQ(SystemInfo::Func__Size_Resources(), 2) << "giving the array itself does nothing";
    SystemInfo::Func__RemoveAt_Resources(0);
    EXPECT_EQ(SystemInfo::Func__GetAt_Resources(0).Block(), a.Block());
    SystemInfo::Func__Clear_Resources();
    EXPECT_EQ(SystemInfo::Func__Size_Resources(), 0);
}
