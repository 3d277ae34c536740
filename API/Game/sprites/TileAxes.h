// Conversions between tile-grid coordinates and positions in the frame of three tile axes, which need not be unit
// length or at right angles.
#pragma once

#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Vector3.h"

#include <array>
#include <cstdint>

namespace Game {

// The matrix whose first three rows are the axes; a row vector times it is x·X + y·Y + z·Z.
Root::Matrix4x4 AxisMatrix(const Root::Vector3& axisX, const Root::Vector3& axisY, const Root::Vector3& axisZ);

// The position of a grid coordinate.
Root::Vector3 TransformByAxes(const Root::Vector3& coordinate, const Root::Vector3& axisX, const Root::Vector3& axisY,
    const Root::Vector3& axisZ);

// The cell that holds a position: each coordinate rounded down. Axes that do not span space invert to the zero
// matrix, which puts every position into cell (0, 0, 0).
std::array<int32_t, 3> SlotByAxes(
    const Root::Vector3& position, const Root::Vector3& axisX, const Root::Vector3& axisY, const Root::Vector3& axisZ);

// A coordinate rounded down to its cell; NaN gives 0 and cells beyond the 32-bit range are clamped to its ends.
int32_t AxisCell(float coordinate);

} // namespace Game
