// Matrix construction and products.
#include "Support/jolt/Mat44.h"

namespace Support::Jolt {

Mat44 Mat44::sIdentity()
{
    return Mat44(Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0), Vec4(0, 0, 0, 1));
}

Mat44 Mat44::sTranslation(Vec3Arg translation)
{
    Mat44 result = sIdentity();
    result.SetTranslation(translation);
    return result;
}

Mat44 Mat44::sRotation(QuatArg rotation)
{
    return Mat44(Vec4(rotation * Vec3::sAxisX(), 0), Vec4(rotation * Vec3::sAxisY(), 0),
        Vec4(rotation * Vec3::sAxisZ(), 0), Vec4(0, 0, 0, 1));
}

Mat44 Mat44::sRotationTranslation(QuatArg rotation, Vec3Arg translation)
{
    Mat44 result = sRotation(rotation);
    result.SetTranslation(translation);
    return result;
}

Mat44 Mat44::sScale(Vec3Arg scale)
{
    return Mat44(
        Vec4(scale.GetX(), 0, 0, 0), Vec4(0, scale.GetY(), 0, 0), Vec4(0, 0, scale.GetZ(), 0), Vec4(0, 0, 0, 1));
}

Mat44 Mat44::operator*(const Mat44& other) const
{
    Mat44 result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += (*this)(row, k) * other(k, column);
            result(row, column) = sum;
        }
    return result;
}

Vec3 Mat44::operator*(Vec3Arg point) const
{
    return Multiply3x3(point) + GetTranslation();
}

Vec3 Mat44::Multiply3x3(Vec3Arg vector) const
{
    return GetColumn3(0) * vector.GetX() + GetColumn3(1) * vector.GetY() + GetColumn3(2) * vector.GetZ();
}

bool Mat44::IsClose(const Mat44& other, float maxDistanceSq) const
{
    for (int column = 0; column < 4; ++column) {
        float sum = 0;
        for (int row = 0; row < 4; ++row) {
            float d = (*this)(row, column) - other(row, column);
            sum += d * d;
        }
        if (sum > maxDistanceSq)
            return false;
    }
    return true;
}

void Mat44::StoreFloat4x4(Float4* out) const
{
    for (int column = 0; column < 4; ++column)
        out[column] = Float4 { m_Columns[column][0], m_Columns[column][1], m_Columns[column][2], m_Columns[column][3] };
}

} // namespace Support::Jolt
