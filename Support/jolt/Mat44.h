// 4x4 matrix stored column after column, as the debug renderer receives it.
#pragma once

#include "Support/jolt/Quat.h"
#include "Support/jolt/Vec3.h"

namespace Support::Jolt {

class alignas(16) Mat44 {
public:
    Mat44() = default;
    Mat44(Vec4Arg column1, Vec4Arg column2, Vec4Arg column3, Vec4Arg column4)
        : m_Columns { column1, column2, column3, column4 }
    {
    }

    static Mat44 sIdentity();
    static Mat44 sZero() { return Mat44(); }
    static Mat44 sTranslation(Vec3Arg translation);
    static Mat44 sRotation(QuatArg rotation);
    static Mat44 sRotationTranslation(QuatArg rotation, Vec3Arg translation);
    static Mat44 sScale(float scale) { return sScale(Vec3::sReplicate(scale)); }
    static Mat44 sScale(Vec3Arg scale);

    float operator()(int row, int column) const { return m_Columns[column][row]; }
    float& operator()(int row, int column) { return m_Columns[column][row]; }
    Vec4 GetColumn4(int column) const { return m_Columns[column]; }
    void SetColumn4(int column, Vec4Arg value) { m_Columns[column] = value; }
    Vec3 GetColumn3(int column) const { return m_Columns[column].GetXYZ(); }
    Vec3 GetTranslation() const { return GetColumn3(3); }
    void SetTranslation(Vec3Arg translation) { m_Columns[3] = Vec4(translation, 1); }
    Vec3 GetAxisX() const { return GetColumn3(0); }
    Vec3 GetAxisY() const { return GetColumn3(1); }
    Vec3 GetAxisZ() const { return GetColumn3(2); }

    Mat44 operator*(const Mat44& other) const;
    // Transforms a point (w = 1).
    Vec3 operator*(Vec3Arg point) const;
    Vec3 Multiply3x3(Vec3Arg vector) const;
    bool operator==(const Mat44& other) const = default;
    bool IsClose(const Mat44& other, float maxDistanceSq = 1.0e-12f) const;

    // Writes the sixteen floats in memory order, column after column.
    void StoreFloat4x4(Float4* out) const;

private:
    Vec4 m_Columns[4];
};

using RMat44 = Mat44;
using Mat44Arg = const Mat44&;
using RMat44Arg = const RMat44&;

} // namespace Support::Jolt
