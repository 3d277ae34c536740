// Axis-aligned box given by its two corners.
#pragma once

#include "Support/jolt/Mat44.h"

#include <cfloat>

namespace Support::Jolt {

class AABox {
public:
    // An inverted box that any point enlarges.
    AABox()
        : mMin(Vec3::sReplicate(FLT_MAX))
        , mMax(Vec3::sReplicate(-FLT_MAX))
    {
    }
    AABox(Vec3Arg minimum, Vec3Arg maximum)
        : mMin(minimum)
        , mMax(maximum)
    {
    }

    static AABox sBiggest() { return AABox(Vec3::sReplicate(-FLT_MAX / 2), Vec3::sReplicate(FLT_MAX / 2)); }

    bool IsValid() const
    {
        return mMin.GetX() <= mMax.GetX() && mMin.GetY() <= mMax.GetY() && mMin.GetZ() <= mMax.GetZ();
    }
    Vec3 GetCenter() const { return (mMin + mMax) * 0.5f; }
    Vec3 GetExtent() const { return (mMax - mMin) * 0.5f; }
    Vec3 GetSize() const { return mMax - mMin; }
    void Encapsulate(Vec3Arg point)
    {
        mMin = Vec3::sMin(mMin, point);
        mMax = Vec3::sMax(mMax, point);
    }
    // The box around this box's eight corners after the transform.
    AABox Transformed(Mat44Arg matrix) const
    {
        AABox result;
        for (int corner = 0; corner < 8; ++corner)
            result.Encapsulate(matrix
                * Vec3(corner & 1 ? mMax.GetX() : mMin.GetX(), corner & 2 ? mMax.GetY() : mMin.GetY(),
                    corner & 4 ? mMax.GetZ() : mMin.GetZ()));
        return result;
    }

    Vec3 mMin;
    Vec3 mMax;
};

} // namespace Support::Jolt
