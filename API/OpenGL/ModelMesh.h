// OpenGL::ModelMesh: one mesh of a model: its vertices, bone data and faces.
#pragma once

#include "API/OpenGL/ModelMeshVertex.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ModelMesh {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    // Index of the mesh's material in its model.
    int32_t MaterialIndex = 0;
    QEN::Array<ModelMeshVertex> Vertices;
    // Bone data of the vertices.
    QEN::Array<float> BoneIDs;
    QEN::Array<float> BoneWeights;
    QEN::Array<int32_t> BoneIndices;
    // Vertex indices, three per face.
    QEN::Array<int16_t> Indices;
    int32_t Faces = 0;
    int16_t MinIndex = 0;
    int16_t MaxIndex = 0;

    // Indexes an unindexed mesh in vertex order, then derives MaxIndex (signed 16-bit compare), MinIndex 0 and Faces.
    void Func_UpdateMetrics();

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelMesh& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelMesh, "class OpenGL::ModelMesh")
