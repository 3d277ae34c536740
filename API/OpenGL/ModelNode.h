// OpenGL::ModelNode: one node of a model's node tree; it owns its children by value.
#pragma once

#include "API/OpenGL/ModelNodeAnimation.h"
#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ModelNode {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    QEN::Array<int32_t> MeshIndices;
    QEN::Array<ModelNode> Nodes;
    QEN::Array<ModelNodeAnimation> Animations;
    Root::Matrix4x4 TransformationLocal;
    Root::Matrix4x4 TransformationGlobal;
    Root::Matrix4x4 TransformationGlobalInverted;
    // -1: no bone.
    int32_t Bone = -1;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelNode& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelNode, "class OpenGL::ModelNode")
