// Moves a number linearly from Start to End over TimeTotal seconds, stepped by the frame's time step.
#pragma once

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Tween {
public:
    float Start = 0.0f;
    float End = 0.0f;
    float TimeCurrent = 0.0f;
    float TimeTotal = 0.0f;

    Tween() = default;
    Tween(float start, float end, float timeTotal)
        : Start(start)
        , End(end)
        , TimeTotal(timeTotal)
    {
    }

    static Tween _New() { return {}; }
    static Tween _New2(float start, float end, float timeTotal) { return { start, end, timeTotal }; }

    // The current value; End once the time has run out (or when a field is NaN).
    float Value() const;
    // Advances TimeCurrent by the frame's time step, unclamped, and returns the new value.
    float Step();
    // Whether the transition is still running.
    bool Valid() const { return TimeTotal > TimeCurrent; }

    // "Start", "End", "TimeCurrent", "TimeTotal", each with default 0.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Tween& other) const
    {
        return Start == other.Start && End == other.End && TimeCurrent == other.TimeCurrent
            && TimeTotal == other.TimeTotal;
    }
};

} // namespace Root
