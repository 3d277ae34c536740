// Integer rectangle stored as origin and size; screen y grows downward.
#pragma once

#include "API/Root/values/Vector2.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class RectInt {
public:
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    RectInt() = default;
    RectInt(int32_t x, int32_t y, int32_t width, int32_t height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }

    static RectInt _New() { return {}; }
    static RectInt _New2(int32_t x, int32_t y, int32_t width, int32_t height) { return { x, y, width, height }; }

    // Edge setters move only that edge. Setters taking a vector truncate its components toward zero.
    int32_t Get_Left() const { return X; }
    void Set_Left(int32_t value);
    int32_t Get_Top() const { return Y; }
    void Set_Top(int32_t value);
    int32_t Get_Right() const;
    void Set_Right(int32_t value);
    int32_t Get_Bottom() const;
    void Set_Bottom(int32_t value);
    Vector2 Get_TopLeft() const;
    void Set_TopLeft(const Vector2& v);
    Vector2 Get_TopRight() const;
    void Set_TopRight(const Vector2& v);
    Vector2 Get_BottomLeft() const;
    void Set_BottomLeft(const Vector2& v);
    Vector2 Get_BottomRight() const;
    void Set_BottomRight(const Vector2& v);
    Vector2 Get_Center() const;
    void Set_Center(const Vector2& v);
    Vector2 Get_Size() const;
    void Set_Size(const Vector2& v);

    // The fields; property-path serializers also see the edges, corners, centre and size.
    void Serialize(QEN::Serial* serial);

    bool operator==(const RectInt& other) const
    {
        return X == other.X && Y == other.Y && Width == other.Width && Height == other.Height;
    }
};

} // namespace Root
