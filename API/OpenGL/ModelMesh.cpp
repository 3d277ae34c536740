// ModelMesh values compare member by member; the face figures are derived from the indices.
#include "API/OpenGL/ModelMesh.h"

namespace OpenGL {

bool ModelMesh::operator==(const ModelMesh& other) const
{
    return MaterialIndex == other.MaterialIndex && Vertices == other.Vertices && BoneIDs == other.BoneIDs
        && BoneWeights == other.BoneWeights && BoneIndices == other.BoneIndices && Indices == other.Indices
        && Faces == other.Faces && MinIndex == other.MinIndex && MaxIndex == other.MaxIndex;
}

void ModelMesh::Func_UpdateMetrics()
{
    // Only an empty index list is filled, so vertices added after a first call get no index of
    // their own unless Indices is cleared before the next one.
    if (Indices.empty()) {
        Indices.reserve(Vertices.size());
        for (size_t i = 0; i < Vertices.size(); ++i)
            Indices.push_back(static_cast<int16_t>(static_cast<uint16_t>(i)));
    }
    MinIndex = 0;
    MaxIndex = 0;
    for (int16_t index : Indices) {
        if (index > MaxIndex)
            MaxIndex = index;
    }
    // Integer division counts whole triangles only: 7 indices give 2 faces, and a mesh without
    // vertices or indices gives 0.
    Faces = static_cast<int32_t>(Indices.size() / 3);
}

} // namespace OpenGL
