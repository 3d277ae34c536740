/*
 * Treats three tile axes as the first rows of a matrix, so that multiplying a grid coordinate by
 * it gives a position, while multiplying a position by the inverse and flooring gives back a cell.
 */
#include "API/Game/sprites/TileAxes.h"

#include "Base/NumberCast.h"

#include <cmath>

namespace Game {

Root::Matrix4x4 AxisMatrix(const Root::Vector3& axisX, const Root::Vector3& axisY, const Root::Vector3& axisZ)
{
    Root::Matrix4x4 matrix;
    matrix.M11 = axisX.X, matrix.M12 = axisX.Y, matrix.M13 = axisX.Z;
    matrix.M21 = axisY.X, matrix.M22 = axisY.Y, matrix.M23 = axisY.Z;
    matrix.M31 = axisZ.X, matrix.M32 = axisZ.Y, matrix.M33 = axisZ.Z;
    return matrix;
}

Root::Vector3 TransformByAxes(
    const Root::Vector3& coordinate, const Root::Vector3& axisX, const Root::Vector3& axisY, const Root::Vector3& axisZ)
{
    return AxisMatrix(axisX, axisY, axisZ).TransformPosition(coordinate);
}

int32_t AxisCell(float coordinate)
{
    // The floor is taken in double precision and narrowed back, as the cell of a float coordinate.
    return QEN::SaturatingCast<int32_t>(float(std::floor(double(coordinate))));
}

std::array<int32_t, 3> SlotByAxes(
    const Root::Vector3& position, const Root::Vector3& axisX, const Root::Vector3& axisY, const Root::Vector3& axisZ)
{
    // With axes (2, 0, 0), (0, 2, 0) and (0, 0, 1), position (3, -1, 0) becomes coordinate (1.5,
    // -0.5, 0) and so cell (1, -1, 0); truncating would give (1, 0, 0).
    const Root::Vector3 coordinate = AxisMatrix(axisX, axisY, axisZ).Inverted().TransformPosition(position);
    return { AxisCell(coordinate.X), AxisCell(coordinate.Y), AxisCell(coordinate.Z) };
}

} // namespace Game
