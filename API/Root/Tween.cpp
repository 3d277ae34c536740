// Linear tween evaluation and stepping in single precision.
#include "API/Root/Tween.h"

#include "API/Root/ValueSettings.h"

namespace Root {

float Tween::Value() const
{
    if (TimeTotal > TimeCurrent)
        return TimeCurrent / TimeTotal * (End - Start) + Start;
    return End;
}

float Tween::Step()
{
    TimeCurrent = static_cast<float>(ValueSettings::TickInterval()) + TimeCurrent;
    return Value();
}

} // namespace Root
