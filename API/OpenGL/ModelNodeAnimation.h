// OpenGL::ModelNodeAnimation: the key tracks of one node in one animation.
#pragma once

#include "API/OpenGL/ModelNodeAnimationKeyVector3.h"
#include "API/OpenGL/ModelNodeAnimationKeyVector4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ModelNodeAnimation {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    QEN::Array<ModelNodeAnimationKeyVector3> KeysPosition;
    QEN::Array<ModelNodeAnimationKeyVector3> KeysScale;
    QEN::Array<ModelNodeAnimationKeyVector4> KeysOrientation;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelNodeAnimation& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelNodeAnimation, "class OpenGL::ModelNodeAnimation")
