// The stored model format: the member sequence of the model and of each of its records. Every serializer walks the
// same sequence; the binary forms give a count before each array and a presence word before each structure.
#include "API/OpenGL/ModelAnimation.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelMeshVertex.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/ModelNodeAnimation.h"
#include "API/OpenGL/ModelNodeAnimationKeyVector3.h"
#include "API/OpenGL/ModelNodeAnimationKeyVector4.h"
#include "API/OpenGL/OwnedImage.h"
#include "API/OpenGL/RFModel.h"
#include "Base/Serial.h"

#include <type_traits>

namespace OpenGL {

namespace {

// The largest element count a reader accepts for an array of each record: what fits in 64 MiB at the record's
// stored size.
template <class T> constexpr uint32_t StoredLimit()
{
    // Each number is 67108864 bytes (64 MiB) divided by a record size, rounded down. A vertex
    // stores 22 floats, 88 bytes, so 67108864 / 88 = 762600; a matrix of 64 bytes gives 1048576. A
    // change to a record's member sequence means working out its number again.
    if constexpr (std::is_same_v<T, ModelMeshVertex>)
        return 762600;
    else if constexpr (std::is_same_v<T, ModelMesh>)
        return 932067;
    else if constexpr (std::is_same_v<T, ModelMaterial>)
        return 479349;
    else if constexpr (std::is_same_v<T, ModelAnimation>)
        return 4194304;
    else if constexpr (std::is_same_v<T, Root::Matrix4x4>)
        return 1048576;
    else if constexpr (std::is_same_v<T, ModelNode>)
        return 289262;
    else if constexpr (std::is_same_v<T, ModelNodeAnimation>)
        return 1864135;
    else {
        // The condition depends on T, so it is checked only when a type reaches this branch. A
        // record with no number of its own stops the build here instead of quietly taking the
        // limit of the keys.
        static_assert(
            std::is_same_v<T, ModelNodeAnimationKeyVector3> || std::is_same_v<T, ModelNodeAnimationKeyVector4>);
        // Both key types share one limit, at 24 bytes a key.
        return 2796202;
    }
}

// Turns the element limit back into the record size that SerializeConnection takes, so StoredLimit
// stays the one place where the numbers are kept.
template <class T> void SerializeArray(QEN::Serial* serial, const char* name, QEN::Array<T>* elements)
{
    // Integer division recovers the size exactly for a well-formed limit: 67108864 / 762600 gives
    // 88.
    constexpr size_t recordSize = QEN::MaxSerialCount / StoredLimit<T>();
    // Refuses a limit that no whole record size yields. 762601 would give a size of 87, which
    // leads back to 771366, and the build would stop.
    static_assert(QEN::MaxSerialCount / recordSize == StoredLimit<T>());
    serial->SerializeConnection(name, elements, recordSize);
}

// A vertex view: only processors walk it, and a changed value goes back through the setter.
template <class V>
void SerializeProperty(QEN::Serial* serial, const char* name, ModelMeshVertex* vertex,
    V (ModelMeshVertex::*getter)() const, void (ModelMeshVertex::*setter)(const V&), const V& defaultValue)
{
    V value = (vertex->*getter)();
    // A writer needs only the value, so the setter is never reached on this path.
    if (serial->IsWriting()) {
        serial->SerializeMember(name, &value, &defaultValue);
        return;
    }
    // Starts from the current value, so a processor that leaves the member alone compares equal
    // below and the vertex is not touched.
    V changed = value;
    serial->SerializeMember(name, &changed, &defaultValue);
    if (changed != value)
        (vertex->*setter)(changed);
}

// The material's uniforms are run-time settings: the member is marked present, its values are never stored, and
// an absent member empties the map.
struct StoredUniforms {
    // Borrowed, not owned: the map must outlive this wrapper.
    Root::MapSymbolVariant* values;

    void Serialize(QEN::Serial*) { }
    // Compares the maps' contents, not the pointers, so a material with an empty map equals the
    // empty default.
    bool operator==(const StoredUniforms& other) const { return *values == *other.values; }
    // Must copy through the pointer. The assignment the language would generate only points this
    // wrapper at the other map and leaves the material's own uniforms as they were.
    StoredUniforms& operator=(const StoredUniforms& other)
    {
        *values = *other.values;
        return *this;
    }
};

// Alpha is 1 in both colours, so a transparent black of 0, 0, 0, 0 differs from kBlack and does
// not count as the default. Vertices and materials share these two.
const Root::ColorHDR kStoredWhite { 1.0f, 1.0f, 1.0f, 1.0f };
const Root::ColorHDR kBlack { 0.0f, 0.0f, 0.0f, 1.0f };

} // namespace

// The order of the calls is the stored order, and the 22 floats walked before the early return are
// the 88 bytes behind the vertex limit.
void ModelMeshVertex::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0.0f);
    serial->Serialize("Y", &Y, 0.0f);
    serial->Serialize("Z", &Z, 0.0f);
    serial->SerializeMember("Color", &Color, &kStoredWhite);
    serial->SerializeMember("Specular", &Specular, &kBlack);
    serial->Serialize("NX", &NX, 0.0f);
    serial->Serialize("NY", &NY, 0.0f);
    serial->Serialize("NZ", &NZ, 0.0f);
    serial->Serialize("TX", &TX, 0.0f);
    serial->Serialize("TY", &TY, 0.0f);
    serial->Serialize("TZ", &TZ, 0.0f);
    serial->Serialize("BX", &BX, 0.0f);
    serial->Serialize("BY", &BY, 0.0f);
    serial->Serialize("BZ", &BZ, 0.0f);
    serial->Serialize("TU0", &TU0, 0.0f);
    serial->Serialize("TV0", &TV0, 0.0f);
    // The views below are further names for vertex data, so every serializer that is not a
    // processor stops here and they add nothing to the stored record.
    if (!serial->IsProcessor())
        return;
    const Root::Vector3 origin;
    SerializeProperty(serial, "Position", this, &ModelMeshVertex::Get_Position, &ModelMeshVertex::Set_Position, origin);
    SerializeProperty(serial, "Normal", this, &ModelMeshVertex::Get_Normal, &ModelMeshVertex::Set_Normal, origin);
    SerializeProperty(serial, "Tangent", this, &ModelMeshVertex::Get_Tangent, &ModelMeshVertex::Set_Tangent, origin);
    SerializeProperty(serial, "Binormal", this, &ModelMeshVertex::Get_Binormal, &ModelMeshVertex::Set_Binormal, origin);
    SerializeProperty(
        serial, "Texture0", this, &ModelMeshVertex::Get_Texture0, &ModelMeshVertex::Set_Texture0, Root::Vector2());
}

// Only Vertices holds records and goes through SerializeArray; the bone and index arrays are
// handed over directly, so StoredLimit does not bound them.
void ModelMesh::Serialize(QEN::Serial* serial)
{
    serial->Serialize("MaterialIndex", &MaterialIndex, 0);
    SerializeArray(serial, "Vertices", &Vertices);
    serial->Serialize("BoneIDs", &BoneIDs);
    serial->Serialize("BoneWeights", &BoneWeights);
    serial->Serialize("BoneIndices", &BoneIndices);
    serial->Serialize("Indices", &Indices);
    serial->Serialize("Faces", &Faces, 0);
    serial->Serialize("MinIndex", &MinIndex, int16_t(0));
    serial->Serialize("MaxIndex", &MaxIndex, int16_t(0));
}

void ModelMaterial::Serialize(QEN::Serial* serial)
{
    // Stays empty and is declared before noUniforms, which points at it; both have to live until
    // the Uniforms member has been walked.
    Root::MapSymbolVariant none;
    StoredUniforms uniforms { &Uniforms };
    const StoredUniforms noUniforms { &none };
    // When the default is assigned, StoredUniforms copies the empty map into Uniforms through the
    // pointer, which is how an absent member clears the material's settings.
    serial->SerializeMember("Uniforms", &uniforms, &noUniforms);
    SerializeOwnedImage(serial, "TextureDiffuse", &TextureDiffuse);
    const Root::Vector2 noOffset;
    // The neutral scale is 1 on both axes, unlike the offset, so it needs a default of its own.
    const Root::Vector2 unitScale(1.0f, 1.0f);
    serial->SerializeMember("TextureDiffuseOffset", &TextureDiffuseOffset, &noOffset);
    serial->SerializeMember("TextureDiffuseScale", &TextureDiffuseScale, &unitScale);
    SerializeOwnedImage(serial, "TextureNormal", &TextureNormal);
    serial->SerializeMember("Ambient", &Ambient, &kStoredWhite);
    serial->SerializeMember("Diffuse", &Diffuse, &kStoredWhite);
    serial->SerializeMember("Specular", &Specular, &kBlack);
    serial->SerializeMember("Emissive", &Emissive, &kBlack);
    serial->Serialize("Power", &Power, 0.0f);
}

// Two doubles make 16 bytes, hence the limit of 67108864 / 16 = 4194304.
void ModelAnimation::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Duration", &Duration, 0.0);
    serial->Serialize("Frequency", &Frequency, 0.0);
}

// The record contains itself: Nodes holds further ModelNodes, so the walk goes as deep as the node
// tree.
void ModelNode::Serialize(QEN::Serial* serial)
{
    serial->Serialize("MeshIndices", &MeshIndices);
    SerializeArray(serial, "Nodes", &Nodes);
    SerializeArray(serial, "Animations", &Animations);
    const Root::Matrix4x4 identity;
    serial->SerializeMember("TransformationLocal", &TransformationLocal, &identity);
    // The global matrix and its inverse are members in their own right; nothing here derives them
    // from the local one, so code that changes one has to keep the others in step.
    serial->SerializeMember("TransformationGlobal", &TransformationGlobal, &identity);
    serial->SerializeMember("TransformationGlobalInverted", &TransformationGlobalInverted, &identity);
    // The default is -1 because 0 is a possible index.
    serial->Serialize("Bone", &Bone, -1);
}

// Each track is an array with its own count, so the three may differ in length and one may be
// empty.
void ModelNodeAnimation::Serialize(QEN::Serial* serial)
{
    SerializeArray(serial, "KeysPosition", &KeysPosition);
    SerializeArray(serial, "KeysScale", &KeysScale);
    SerializeArray(serial, "KeysOrientation", &KeysOrientation);
}

void ModelNodeAnimationKeyVector3::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Time", &Time, 0.0);
    const Root::Vector3 origin;
    serial->SerializeMember("Value", &Value, &origin);
}

void ModelNodeAnimationKeyVector4::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Time", &Time, 0.0);
    // As a quaternion, 0, 0, 0, 1 is no rotation, whereas four zeros would be no rotation
    // quaternion at all.
    const Root::Vector4 identity(0.0f, 0.0f, 0.0f, 1.0f);
    serial->SerializeMember("Value", &Value, &identity);
}

void RFModel::Serialize(QEN::Serial* serial)
{
    // Comes before the first member, so the serializer knows the model by the time its parts are
    // walked.
    serial->SetThis(this);
    SerializeArray(serial, "Meshes", &Meshes);
    SerializeArray(serial, "Materials", &Materials);
    SerializeArray(serial, "Animations", &Animations);
    SerializeArray(serial, "BoneDataOffset", &BoneDataOffset);
    SerializeArray(serial, "BoneDataFinal", &BoneDataFinal);
    // RootNode is a single structure, not an array, so its default is a whole freshly built node.
    const ModelNode defaultNode;
    serial->SerializeMember("RootNode", &RootNode, &defaultNode);
    // The base class's members come after the model's own; moving this call would change the
    // stored sequence.
    Root::ResourceFormat::Serialize(serial);
}

} // namespace OpenGL
