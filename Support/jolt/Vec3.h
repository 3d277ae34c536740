// Vector values of the physics layer: 3- and 4-component vectors and the plain float tuples.
#pragma once

#include <cmath>

namespace Support::Jolt {

struct Float2 {
    Float2() = default;
    Float2(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }
    float x = 0, y = 0;
};

struct Float3 {
    Float3() = default;
    Float3(float inX, float inY, float inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }
    float x = 0, y = 0, z = 0;
};

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

class Vec3 {
public:
    Vec3() = default;
    Vec3(float x, float y, float z)
        : m_F { x, y, z }
    {
    }
    explicit Vec3(const Float3& value)
        : m_F { value.x, value.y, value.z }
    {
    }

    static Vec3 sZero() { return Vec3(0, 0, 0); }
    static Vec3 sReplicate(float value) { return Vec3(value, value, value); }
    static Vec3 sAxisX() { return Vec3(1, 0, 0); }
    static Vec3 sAxisY() { return Vec3(0, 1, 0); }
    static Vec3 sAxisZ() { return Vec3(0, 0, 1); }

    float GetX() const { return m_F[0]; }
    float GetY() const { return m_F[1]; }
    float GetZ() const { return m_F[2]; }
    void SetX(float value) { m_F[0] = value; }
    void SetY(float value) { m_F[1] = value; }
    void SetZ(float value) { m_F[2] = value; }
    float operator[](int index) const { return m_F[index]; }
    float& operator[](int index) { return m_F[index]; }

    Vec3 operator+(const Vec3& other) const
    {
        return Vec3(m_F[0] + other.m_F[0], m_F[1] + other.m_F[1], m_F[2] + other.m_F[2]);
    }
    Vec3 operator-(const Vec3& other) const
    {
        return Vec3(m_F[0] - other.m_F[0], m_F[1] - other.m_F[1], m_F[2] - other.m_F[2]);
    }
    Vec3 operator*(const Vec3& other) const
    {
        return Vec3(m_F[0] * other.m_F[0], m_F[1] * other.m_F[1], m_F[2] * other.m_F[2]);
    }
    Vec3 operator/(const Vec3& other) const
    {
        return Vec3(m_F[0] / other.m_F[0], m_F[1] / other.m_F[1], m_F[2] / other.m_F[2]);
    }
    Vec3 operator*(float value) const { return Vec3(m_F[0] * value, m_F[1] * value, m_F[2] * value); }
    Vec3 operator/(float value) const { return Vec3(m_F[0] / value, m_F[1] / value, m_F[2] / value); }
    Vec3 operator-() const { return Vec3(-m_F[0], -m_F[1], -m_F[2]); }
    friend Vec3 operator*(float value, const Vec3& vector) { return vector * value; }
    Vec3& operator+=(const Vec3& other) { return *this = *this + other; }
    Vec3& operator-=(const Vec3& other) { return *this = *this - other; }
    Vec3& operator*=(float value) { return *this = *this * value; }
    Vec3& operator/=(float value) { return *this = *this / value; }
    bool operator==(const Vec3& other) const = default;

    float Dot(const Vec3& other) const { return m_F[0] * other.m_F[0] + m_F[1] * other.m_F[1] + m_F[2] * other.m_F[2]; }
    Vec3 Cross(const Vec3& other) const
    {
        return Vec3(m_F[1] * other.m_F[2] - m_F[2] * other.m_F[1], m_F[2] * other.m_F[0] - m_F[0] * other.m_F[2],
            m_F[0] * other.m_F[1] - m_F[1] * other.m_F[0]);
    }
    float LengthSq() const { return Dot(*this); }
    float Length() const { return std::sqrt(LengthSq()); }
    Vec3 Normalized() const { return *this / Length(); }
    Vec3 Abs() const { return Vec3(std::fabs(m_F[0]), std::fabs(m_F[1]), std::fabs(m_F[2])); }
    float ReduceMin() const { return std::fmin(m_F[0], std::fmin(m_F[1], m_F[2])); }
    float ReduceMax() const { return std::fmax(m_F[0], std::fmax(m_F[1], m_F[2])); }
    bool IsNaN() const { return std::isnan(m_F[0]) || std::isnan(m_F[1]) || std::isnan(m_F[2]); }
    bool IsClose(const Vec3& other, float maxDistanceSq = 1.0e-12f) const
    {
        return (other - *this).LengthSq() <= maxDistanceSq;
    }
    // A unit vector at right angles to this one.
    Vec3 GetNormalizedPerpendicular() const
    {
        if (std::fabs(m_F[0]) > std::fabs(m_F[1]))
            return Vec3(m_F[2], 0, -m_F[0]) / std::sqrt(m_F[0] * m_F[0] + m_F[2] * m_F[2]);
        return Vec3(0, m_F[2], -m_F[1]) / std::sqrt(m_F[1] * m_F[1] + m_F[2] * m_F[2]);
    }
    void StoreFloat3(Float3* out) const { *out = Float3(m_F[0], m_F[1], m_F[2]); }

    static Vec3 sMin(const Vec3& a, const Vec3& b)
    {
        return Vec3(std::fmin(a[0], b[0]), std::fmin(a[1], b[1]), std::fmin(a[2], b[2]));
    }
    static Vec3 sMax(const Vec3& a, const Vec3& b)
    {
        return Vec3(std::fmax(a[0], b[0]), std::fmax(a[1], b[1]), std::fmax(a[2], b[2]));
    }

private:
    float m_F[3] = { 0, 0, 0 };
};

class alignas(16) Vec4 {
public:
    Vec4() = default;
    Vec4(float x, float y, float z, float w)
        : m_F { x, y, z, w }
    {
    }
    Vec4(const Vec3& xyz, float w)
        : m_F { xyz.GetX(), xyz.GetY(), xyz.GetZ(), w }
    {
    }

    float GetX() const { return m_F[0]; }
    float GetY() const { return m_F[1]; }
    float GetZ() const { return m_F[2]; }
    float GetW() const { return m_F[3]; }
    Vec3 GetXYZ() const { return Vec3(m_F[0], m_F[1], m_F[2]); }
    float operator[](int index) const { return m_F[index]; }
    float& operator[](int index) { return m_F[index]; }
    bool operator==(const Vec4& other) const = default;

private:
    float m_F[4] = { 0, 0, 0, 0 };
};

// Single precision build: positions are plain vectors.
using RVec3 = Vec3;
using Vec3Arg = const Vec3&;
using RVec3Arg = const RVec3&;
using Vec4Arg = const Vec4&;

} // namespace Support::Jolt
