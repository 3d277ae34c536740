// ModelMesh values compare member by member.
#include "API/OpenGL/ModelMesh.h"

namespace OpenGL {

bool ModelMesh::operator==(const ModelMesh& other) const
{
    return MaterialIndex == other.MaterialIndex && Vertices == other.Vertices && BoneIDs == other.BoneIDs
        && BoneWeights == other.BoneWeights && BoneIndices == other.BoneIndices && Indices == other.Indices
        && Faces == other.Faces && MinIndex == other.MinIndex && MaxIndex == other.MaxIndex;
}

} // namespace OpenGL
