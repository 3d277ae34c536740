// OpenGL::ModelNodeAnimationKeyVector4: a timed orientation key of a node's animation track.
#pragma once

#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/Root/values/Vector4.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ModelNodeAnimationKeyVector4 {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    double Time = 0.0;
    // A rotation quaternion, the identity by default.
    Root::Vector4 Value;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelNodeAnimationKeyVector4& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelNodeAnimationKeyVector4, "class OpenGL::ModelNodeAnimationKeyVector4")
