// Linear tween evaluation and stepping in single precision.
#include "API/Root/values/Tween.h"

#include "API/Root/values/ValueSettings.h"
#include "Base/Serial.h"

namespace Root {

// Progress depends only on the stored times, so Step just adds the shared tick interval and
// evaluates again: 1 of 4 seconds from 10 to 20 gives 12.5.
float Tween::Value() const
{
    // Equal times fail this test, so a default tween never divides by zero.
    if (TimeTotal > TimeCurrent)
        return TimeCurrent / TimeTotal * (End - Start) + Start;
    return End;
}

float Tween::Step()
{
    TimeCurrent = static_cast<float>(ValueSettings::TickInterval()) + TimeCurrent;
    return Value();
}

void Tween::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Start", &Start, 0.0f);
    serial->Serialize("End", &End, 0.0f);
    serial->Serialize("TimeCurrent", &TimeCurrent, 0.0f);
    serial->Serialize("TimeTotal", &TimeTotal, 0.0f);
}

} // namespace Root
