// Sliders and scroll bars on real GTK widgets: the value mapping onto positions, the range, page and tick set-up,
// ranges that cannot be mapped, and Changed once per position change from drags, arrow keys and scripts.
#include "ValueControlsFixture.h"

#include "API/GUI/Scrollbar.h"
#include "API/GUI/Slider.h"
#include "API/Root/log/SystemLogOptions.h"
#include "Base/LogCapture.h"
#include "PointerMove.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Slider.h"

#include <cmath>

using GUI::Control;
using GUI::Scrollbar;
using GUI::Slider;
using QENTest::NativeScript;

namespace {

// The value each Changed handler read, in order.
std::vector<float> g_values;

void RecordSlider(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control)
{
    g_values.push_back(QEN::StaticCast<Slider>(control)->Get_Value());
}

void RecordScrollbar(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control)
{
    g_values.push_back(QEN::StaticCast<Scrollbar>(control)->Get_Value());
}

GtkAdjustment* Adjustment(Control& control)
{
    return gtk_range_get_adjustment(
        GTK_RANGE(static_cast<Toolkit::gui_gtk_window*>(control.Handle->get_native_widget())->outer()));
}

int32_t Position(Control& control)
{
    return int32_t(std::lround(gtk_adjustment_get_value(Adjustment(control))));
}

} // namespace

class SliderFixture : public QENTest::ValueControlsFixture {
protected:
    void SetUp() override
    {
        g_values.clear();
        ValueControlsFixture::SetUp();
    }
};

// The mapping of the value onto positions, read back through GTK's own adjustment.
TEST_F(SliderFixture, ValuesMapOntoWidgetPositions)
{
    struct Case {
        float minimum, maximum, small, large;
        int32_t ticks;
        float value;
        int32_t position, upper, page, tickFrequency;
        float readBack;
    };
    const Case cases[] = {
        { 0, 100, 1, 10, 5, 37.4f, 37, 100, 10, 20, 37 },
        // A range that runs backwards: s is -1.
        { 10, 0, 1, 10, 5, 7, 3, 10, 10, 2, 7 },
        { 0, 100, 0.5f, 10, 5, 2.3f, 5, 200, 20, 40, 2.5f },
        // Halves round away from zero.
        { 0, 100, 1, 10, 3, 12.5f, 13, 100, 10, 33, 13 },
        // No tick marks for a tick count of 0 or below.
        { 0, 100, 1, 10, 0, 50, 50, 100, 10, 0, 50 },
        { 0, 100, 1, 10, -4, 50, 50, 100, 10, 0, 50 },
        // Equal ends: one position, which every value comes back to.
        { 5, 5, 1, 10, 5, 9, 0, 0, 10, 0, 5 },
    };
    std::vector<QEN::StrongPtr<Slider>> sliders;
    for (const Case& item : cases) {
        QEN::StrongPtr<Slider> slider = Slider::Func__New();
        slider->Minimum = item.minimum;
        slider->Maximum = item.maximum;
        slider->SegmentSmall = item.small;
        slider->SegmentLarge = item.large;
        slider->Ticks = item.ticks;
        slider->Value = item.value;
        sliders.push_back(slider);
    }
    Show({ sliders[0], sliders[1], sliders[2], sliders[3], sliders[4], sliders[5], sliders[6] });
    for (size_t i = 0; i < sliders.size(); ++i) {
        const Case& item = cases[i];
        Slider& slider = *sliders[i];
        SCOPED_TRACE(i);
        auto* widget = static_cast<Toolkit::gui_slider*>(slider.Handle);
        EXPECT_EQ(Position(slider), item.position);
        EXPECT_EQ(gtk_adjustment_get_upper(Adjustment(slider)), double(item.upper));
        EXPECT_EQ(widget->get_page_size(), item.page);
        EXPECT_EQ(widget->get_tick_frequency(), item.tickFrequency);
        EXPECT_FLOAT_EQ(slider.Get_Value(), item.readBack);
    }
}

// A segment of 0 would divide by zero; the widget keeps its range and position and the process goes on.
TEST_F(SliderFixture, RangesThatCannotBeMappedLeaveTheWidgetAsItIs)
{
    QEN::StrongPtr<Slider> slider = Slider::Func__New();
    slider->Value = 40;
    QEN::StrongPtr<Scrollbar> bar = Scrollbar::Func__New();
    bar->Value = 30;
    Show({ slider, bar });
    ASSERT_EQ(Position(*slider), 40);
    struct Case {
        const char* what;
        void (*apply)(Slider&, Scrollbar&);
    };
    const Case cases[] = {
        { "small 0",
            [](Slider& s, Scrollbar& b) {
                s.Set_SegmentSmall(0);
                b.Set_SegmentSmall(0);
            } },
        { "small -1",
            [](Slider& s, Scrollbar& b) {
                s.Set_SegmentSmall(-1);
                b.Set_SegmentSmall(-1);
            } },
        { "small NaN",
            [](Slider& s, Scrollbar& b) {
                s.Set_SegmentSmall(std::nanf(""));
                b.Set_SegmentSmall(std::nanf(""));
            } },
        { "count beyond 32 bits",
            [](Slider& s, Scrollbar& b) {
                s.Set_SegmentSmall(1e-30f);
                b.Set_SegmentSmall(1e-30f);
            } },
        { "infinite maximum",
            [](Slider& s, Scrollbar& b) {
                s.Set_Maximum(INFINITY);
                b.Set_Maximum(INFINITY);
            } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        slider->Set_SegmentSmall(1);
        slider->Set_Maximum(100);
        slider->Set_Value(40);
        bar->Set_SegmentSmall(1);
        bar->Set_Maximum(100);
        bar->Set_Value(30);
        slider->Value = 70;
        bar->Value = 70;
        item.apply(*slider, *bar);
        EXPECT_EQ(Position(*slider), 40);
        EXPECT_EQ(gtk_adjustment_get_upper(Adjustment(*slider)), 100.0);
        EXPECT_EQ(Position(*bar), 30);
    }
    // With no usable segment a value has no position either.
    slider->Set_SegmentSmall(0);
    slider->Set_Value(90);
    EXPECT_EQ(Position(*slider), 40);
    EXPECT_FLOAT_EQ(slider->Get_Value(), 90);
}

TEST_F(SliderFixture, AScrollbarPageCountsSmallSegments)
{
    QEN::StrongPtr<Scrollbar> bar = Scrollbar::Func__New();
    bar->PageSize = 10;
    bar->SegmentSmall = 2;
    bar->Value = 40;
    Show({ bar });
    EXPECT_EQ(gtk_adjustment_get_page_size(Adjustment(*bar)), 5.0);
    EXPECT_EQ(Position(*bar), 20);
    EXPECT_FLOAT_EQ(bar->Get_Value(), 40);
    // A range running backwards: the stored 40 now lies before its start, -40 is 20 steps into it.
    bar->Set_Maximum(-100);
    EXPECT_EQ(Position(*bar), 0);
    bar->Set_Value(-40);
    EXPECT_EQ(Position(*bar), 20);
    EXPECT_FLOAT_EQ(bar->Get_Value(), -40);
}

// Orientation recreates the widget, which then runs the other way.
TEST_F(SliderFixture, OrientationMakesTheWidgetAnew)
{
    QEN::StrongPtr<Slider> slider = Slider::Func__New();
    QEN::StrongPtr<Scrollbar> bar = Scrollbar::Func__New();
    Show({ slider, bar });
    Toolkit::gui_widget* oldSlider = slider->Handle;
    slider->Set_Orientation(Slider::Enum_SliderOrientation::E_Vertical);
    bar->Set_Orientation(Scrollbar::Enum_ScrollbarOrientation::E_Vertical);
    ASSERT_NE(slider->Handle, nullptr);
    EXPECT_NE(slider->Handle, oldSlider);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(Gtk(*slider))), GTK_ORIENTATION_VERTICAL);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(Gtk(*bar))), GTK_ORIENTATION_VERTICAL);
    EXPECT_NE(slider->Handle->get_style_flags() & Toolkit::gui_scrollbar_vertical, 0u);
}

// Changed runs once per position change, whoever moved it, and the handler reads the new value.
TEST_F(SliderFixture, ChangedRunsOncePerPositionChange)
{
    QEN::StrongPtr<Slider> slider = Slider::Func__New();
    slider->Size = Root::Vector2(300, 40);
    slider->evt_Changed = NativeScript(&RecordSlider);
    QEN::StrongPtr<Scrollbar> bar = Scrollbar::Func__New();
    bar->Size = Root::Vector2(300, 20);
    bar->evt_Changed = NativeScript(&RecordScrollbar);
    Show({ slider, bar });

    // A script setting the value: once for a new position, never for the same one.
    slider->Set_Value(20);
    slider->Set_Value(20.2f);
    EXPECT_EQ(g_values, (std::vector<float> { 20 }));
    g_values.clear();
    bar->Set_Value(5);
    EXPECT_EQ(g_values, (std::vector<float> { 5 }));

    // Arrow keys step by one position.
    g_values.clear();
    Focus(*slider);
    Xdo("key Right");
    Xdo("key Right");
    Xdo("key Left");
    EXPECT_EQ(g_values, (std::vector<float> { 21, 22, 21 }));

    // A drag across the track: every report is a new position, the last one where the slider rests.
    g_values.clear();
    const Toolkit::gui_size size = slider->Handle->get_current_size();
    const Toolkit::gui_point thumb = ScreenPoint(*slider, 0, size.height / 2);
    GtkAllocation slide;
    gtk_range_get_slider_range(GTK_RANGE(Gtk(*slider)), &slide.x, &slide.width);
    const int thumbX = thumb.x + (slide.x + slide.width) / 2;
    Xdo(QENTest::PointerMoveArguments(thumbX, thumb.y));
    Xdo("mousedown 1");
    for (int step = 1; step <= 4; ++step)
        Xdo(QENTest::PointerMoveArguments(thumbX + step * 30, thumb.y));
    Xdo("mouseup 1");
    ASSERT_FALSE(g_values.empty());
    for (size_t i = 1; i < g_values.size(); ++i)
        EXPECT_NE(g_values[i], g_values[i - 1]) << i;
    EXPECT_GT(slider->Get_Value(), 21);
    EXPECT_EQ(g_values.back(), slider->Get_Value());
}

// A frozen control runs nothing; a handler of another control's range is not disturbed.
TEST_F(SliderFixture, AFrozenSliderRunsNoHandler)
{
    QEN::StrongPtr<Slider> slider = Slider::Func__New();
    slider->evt_Changed = NativeScript(&RecordSlider);
    slider->Frozen = true;
    Show({ slider });
    slider->Set_Value(60);
    EXPECT_TRUE(g_values.empty());
    EXPECT_EQ(Position(*slider), 60);
}

// The Lua form of the handler reads the value through the glue.
TEST_F(SliderFixture, ALuaHandlerReadsTheValue)
{
    QEN::StrongPtr<Slider> slider = Slider::Func__New();
    slider->evt_Changed = Root::Script::Func__New();
    slider->evt_Changed->Code = "this.TooltipText = 'at ' .. this.Value";
    Show({ slider });
    slider->Set_Value(42);
    EXPECT_EQ(slider->Get_TooltipText(), "at 42.0");
}

// With LogEvents on, a raised Changed writes its trace line with the owner instance's name, or "???" without one;
// a control without a handler raises nothing and logs nothing.
TEST_F(SliderFixture, RaisedChangesWriteTheirTraceLines)
{
    QEN::StrongPtr<Root::Instance> options = Root::Instance::Func__New();
    options->Name = "Options";
    QEN::StrongPtr<Slider> volume = Slider::Func__New();
    volume->Name = "Volume";
    volume->OwnerInstance = options;
    volume->evt_Changed = NativeScript(&RecordSlider);
    QEN::StrongPtr<Scrollbar> vertical = Scrollbar::Func__New();
    vertical->Name = "Vertical";
    vertical->evt_Changed = NativeScript(&RecordScrollbar);
    QEN::StrongPtr<Slider> silent = Slider::Func__New();
    silent->Name = "Silent";
    Show({ volume, vertical, silent });
    const bool logEvents = Root::gSystemLogOptions.LogEvents;
    Root::gSystemLogOptions.LogEvents = true;
    QEN::LogCapture capture;
    volume->Set_Value(10);
    vertical->Set_Value(10);
    silent->Set_Value(10);
    Root::gSystemLogOptions.LogEvents = logEvents;
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Trace, "Changed: Options.Volume")) << capture.Text();
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Trace, "Changed: ???.Vertical")) << capture.Text();
    EXPECT_EQ(capture.Text().find("Silent"), String::npos) << capture.Text();
    EXPECT_EQ(capture.Count(), 2u) << capture.Text();
}
