// ModelNode values compare member by member.
#include "API/OpenGL/ModelNode.h"

namespace OpenGL {

bool ModelNode::operator==(const ModelNode& other) const
{
    return MeshIndices == other.MeshIndices && Nodes == other.Nodes && Animations == other.Animations
        && TransformationLocal == other.TransformationLocal && TransformationGlobal == other.TransformationGlobal
        && TransformationGlobalInverted == other.TransformationGlobalInverted && Bone == other.Bone;
}

} // namespace OpenGL
