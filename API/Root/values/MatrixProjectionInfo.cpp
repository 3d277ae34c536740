// Projection info equality: matrix, viewport, then the two depths.
#include "API/Root/values/MatrixProjectionInfo.h"
#include "Base/Serial.h"

namespace Root {

// Compares and serializes the record field by field; depths compare as floats, so a NaN depth
// makes a record unequal even to itself.
bool MatrixProjectionInfo::operator==(const MatrixProjectionInfo& other) const
{
    return Matrix == other.Matrix && Viewport == other.Viewport && ViewportMinZ == other.ViewportMinZ
        && ViewportMaxZ == other.ViewportMaxZ;
}

void MatrixProjectionInfo::Serialize(QEN::Serial* serial)
{
    // Default-constructed values supply the defaults: the identity matrix and a rectangle of four
    // zeros.
    const Matrix4x4 identity;
    const Rect empty;
    serial->SerializeMember("Matrix", &Matrix, &identity);
    serial->SerializeMember("Viewport", &Viewport, &empty);
    serial->Serialize("ViewportMinZ", &ViewportMinZ, 0.0f);
    serial->Serialize("ViewportMaxZ", &ViewportMaxZ, 0.0f);
}

} // namespace Root
