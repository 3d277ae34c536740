// A combined world-view-projection matrix with the viewport it projects into.
#pragma once

#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

class MatrixProjectionInfo {
public:
    static inline QEN::WeakPtr<APINode> sType;
    // A plain record has no per-instance type: baseType changes nothing.
    static const QEN::WeakPtr<APINode>& GetType(bool = false) { return sType; }

    Matrix4x4 Matrix;
    // Screen rectangle, y growing downward.
    Rect Viewport;
    // Depths that normalized depth 0 and 1 map to; both 0 by default, so every depth maps to 0.
    float ViewportMinZ = 0.0f;
    float ViewportMaxZ = 0.0f;

    // "Matrix", "Viewport", "ViewportMinZ", "ViewportMaxZ".
    void Serialize(QEN::Serial* serial);

    bool operator==(const MatrixProjectionInfo& other) const;
};

} // namespace Root
