// Projection info equality: matrix, viewport, then the two depths.
#include "API/Root/MatrixProjectionInfo.h"

namespace Root {

bool MatrixProjectionInfo::operator==(const MatrixProjectionInfo& other) const
{
    return Matrix == other.Matrix && Viewport == other.Viewport && ViewportMinZ == other.ViewportMinZ
        && ViewportMaxZ == other.ViewportMaxZ;
}

} // namespace Root
