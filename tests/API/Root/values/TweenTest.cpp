// Tweens: linear value over time, stepping by the frame's time step, validity.
#include "API/Root/values/Tween.h"

#include "API/Root/values/ValueSettings.h"

#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using Root::Tween;

namespace {

// Checks tweens by stepping them with a fixed tick interval, by reading values at a set time, and
// by comparing and serializing them. The guard saves the shared interval before setting its own
// and restores it when the test's scope ends, so later tests see the old value.
class TickInterval {
public:
    explicit TickInterval(double seconds)
        : m_saved(Root::ValueSettings::TickInterval())
    {
        Root::ValueSettings::SetTickInterval(seconds);
    }
    ~TickInterval() { Root::ValueSettings::SetTickInterval(m_saved); }

private:
    double m_saved;
};

} // namespace

TEST(Tween, StepsTowardTheEndAndStaysThere)
{
    const TickInterval tick(0.5);
    Tween tween = Tween::_New2(0.0f, 10.0f, 2.0f);
    EXPECT_EQ(tween.TimeCurrent, 0.0f);
    EXPECT_TRUE(tween.Valid());
    // Each step adds 0.5 s and then reads the value: 0.5 / 2 of the way from 0 to 10 is 2.5. After
    // the fourth step the time equals the duration, so the tween is no longer valid. Further steps
    // still add time, up to 3.0, but the value stays at 10.
    for (const float expected : { 2.5f, 5.0f, 7.5f, 10.0f })
        EXPECT_EQ(tween.Step(), expected);
    EXPECT_FALSE(tween.Valid());
    EXPECT_EQ(tween.Step(), 10.0f);
    EXPECT_EQ(tween.Step(), 10.0f);
    EXPECT_EQ(tween.TimeCurrent, 3.0f);
}

TEST(Tween, ValueDoesNotAdvanceTime)
{
    Tween tween(5.0f, 1.0f, 4.0f);
    tween.TimeCurrent = 1.0f;
    // A quarter of the way from 5 to 1 is 5 - 4 * 0.25 = 4.
    EXPECT_EQ(tween.Value(), 4.0f);
    EXPECT_EQ(tween.Value(), 4.0f);
    EXPECT_EQ(tween.TimeCurrent, 1.0f);
}

TEST(Tween, EmptyOrNaNDurationIsNeverValid)
{
    for (const float total : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() }) {
        SCOPED_TRACE(total);
        const Tween tween(3.0f, 7.0f, total);
        EXPECT_FALSE(tween.Valid());
        // Without a usable duration the value is the end value, even at time zero.
        EXPECT_EQ(tween.Value(), 7.0f);
    }
    EXPECT_EQ(Tween(), Tween::_New());
    EXPECT_EQ(Tween().Value(), 0.0f);
}

TEST(Tween, EqualityFailsOnNaN)
{
    Tween a(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(a, Tween(1.0f, 2.0f, 3.0f));
    a.TimeCurrent = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(a, a);
}

TEST(Tween, SerializesFourFloatsWithDefaultZero)
{
    EXPECT_EQ(WrittenXML(Tween()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
    Tween tween(1.0f, 0.0f, 2.0f);
    tween.TimeCurrent = 0.5f;
    EXPECT_EQ(ReadXML(WrittenXML(tween), Tween(7, 7, 7)), tween);
    EXPECT_EQ(WrittenBinary(tween).size(), 16u);
    EXPECT_EQ(ReadBinary<Tween>(WrittenBinary(tween)), tween);
}
