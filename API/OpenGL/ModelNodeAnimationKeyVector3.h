// OpenGL::ModelNodeAnimationKeyVector3: a timed position or scale key of a node's animation track.
#pragma once

#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/Root/values/Vector3.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ModelNodeAnimationKeyVector3 {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    double Time = 0.0;
    Root::Vector3 Value;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelNodeAnimationKeyVector3& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelNodeAnimationKeyVector3, "class OpenGL::ModelNodeAnimationKeyVector3")
