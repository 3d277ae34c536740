// Scene conversion: the materials, meshes with their skinning, bone tables, animations and node tree of a scene
// Assimp read, in the model's records.
#include "API/OpenGL/ModelImport.h"

#include "API/OpenGL/RFModel.h"
#include "Base/Assert.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OpenGL {

namespace {

using BoneMap = std::map<std::string, int32_t>;

// Assimp's matrices are read in their own order and kept transposed, for row vectors.
Root::Matrix4x4 ToMatrix(const aiMatrix4x4& m)
{
    Root::Matrix4x4 read;
    // Assimp names rows a to d and keeps translation in a4, b4 and c4; after the transpose those
    // values sit in M41, M42 and M43, where a row vector multiplied from the left picks them up.
    read.M11 = m.a1, read.M12 = m.a2, read.M13 = m.a3, read.M14 = m.a4;
    read.M21 = m.b1, read.M22 = m.b2, read.M23 = m.b3, read.M24 = m.b4;
    read.M31 = m.c1, read.M32 = m.c2, read.M33 = m.c3, read.M34 = m.c4;
    read.M41 = m.d1, read.M42 = m.d2, read.M43 = m.d3, read.M44 = m.d4;
    return read.Transposed();
}

Root::ColorHDR ToColor(const aiColor4D& c)
{
    return Root::ColorHDR(c.r, c.g, c.b, c.a);
}

// Keys arrive as Assimp's key, type and index triples.
bool ReadColor(const aiMaterial& material, const char* key, unsigned type, unsigned index, Root::ColorHDR& color)
{
    aiColor4D value;
    // The caller's color is written only on success, so a material without this key keeps whatever
    // default the caller's field already held.
    if (aiGetMaterialColor(&material, key, type, index, &value) != AI_SUCCESS)
        return false;
    color = ToColor(value);
    return true;
}

bool ReadFloat(const aiMaterial& material, const char* key, unsigned type, unsigned index, float& value)
{
    // The count goes in as the room available, one value, and comes back as the number read; a
    // property that yields no value counts as absent.
    unsigned int count = 1;
    ai_real read = 0;
    if (aiGetMaterialFloatArray(&material, key, type, index, &read, &count) != AI_SUCCESS || count < 1)
        return false;
    value = float(read);
    return true;
}

// True when the slot names a texture, found or not.
bool ImportSlot(const aiScene& scene, ModelImportSource& source, const aiMaterial& material, aiTextureType type,
    QEN::StrongPtr<Root::Image>& texture)
{
    aiString path;
    // Texture index 0 is asked for, so further textures stacked on the same type are not looked
    // at.
    if (aiGetMaterialTexture(&material, type, 0, &path) != AI_SUCCESS)
        return false;
    texture = ImportMaterialTexture(scene, source, String(path.C_Str(), path.length));
    return true;
}

// Later steps overwrite parts of what earlier ones set, so the order matters: the ambient colour
// borrows from the finished diffuse colour, and the separate opacity and shininess strength values
// replace alphas that whole-colour reads have just written.
void ConvertMaterial(const aiScene& scene, ModelImportSource& source, const aiMaterial& from, ModelMaterial& to)
{
    const bool textured = ImportSlot(scene, source, from, aiTextureType_DIFFUSE, to.TextureDiffuse);
    ImportSlot(scene, source, from, aiTextureType_NORMALS, to.TextureNormal);
    // A material that names a diffuse texture keeps the default diffuse colour of ModelMaterial,
    // even if the texture could not be found.
    if (!textured)
        ReadColor(from, AI_MATKEY_COLOR_DIFFUSE, to.Diffuse);
    Root::ColorHDR ambient;
    // Three cases: no ambient colour takes the diffuse one whole; a non-black one is used as
    // given; a black one takes the diffuse red, green and blue but keeps its own alpha, so ambient
    // (0, 0, 0, 0.5) over diffuse (1, 0.2, 0.2, 1) gives (1, 0.2, 0.2, 0.5).
    if (!ReadColor(from, AI_MATKEY_COLOR_AMBIENT, ambient)) {
        to.Ambient = to.Diffuse;
    } else if (ambient.Red != 0.0f || ambient.Green != 0.0f || ambient.Blue != 0.0f) {
        to.Ambient = ambient;
    } else {
        to.Ambient = to.Diffuse;
        to.Ambient.Alpha = ambient.Alpha;
    }
    ReadColor(from, AI_MATKEY_COLOR_EMISSIVE, to.Emissive);
    ReadColor(from, AI_MATKEY_COLOR_SPECULAR, to.Specular);
    float value = 0.0f;
    // Must follow the ambient choice, which would otherwise copy over or replace the alpha set
    // here.
    if (ReadFloat(from, AI_MATKEY_OPACITY, value)) {
        to.Diffuse.Alpha = value;
        to.Ambient.Alpha = value;
    }
    if (ReadFloat(from, AI_MATKEY_SHININESS, value))
        to.Power = value;
    if (ReadFloat(from, AI_MATKEY_SHININESS_STRENGTH, value))
        to.Specular.Alpha = value;
}

// The bone map is shared by all meshes of the scene, so a bone name met again in a later mesh gets
// its earlier index, and the offset matrix of its first appearance stays.
void ConvertSkin(RFModel& model, BoneMap& bones, const aiMesh& from, ModelMesh& to)
{
    const size_t slots = size_t(from.mNumVertices) * 4;
    to.BoneIDs.assign(slots, 0.0f);
    to.BoneWeights.assign(slots, 0.0f);
    for (unsigned b = 0; b < from.mNumBones; ++b) {
        const aiBone& bone = *from.mBones[b];
        const std::string name(bone.mName.C_Str(), bone.mName.length);
        // The size is taken before the insertion, so a new name gets the next free index, starting
        // at 0.
        auto [found, added] = bones.emplace(name, int32_t(bones.size()));
        if (added) {
            // The three bone tables grow together, one entry per new name, which keeps the map's
            // index valid in each; the node pointer stays null until ConvertOneNode meets a node
            // of that name.
            model.BoneDataOffset.push_back(ToMatrix(bone.mOffsetMatrix));
            model.BoneDataFinal.push_back(model.BoneDataOffset.back());
            model.BoneNodes.push_back(nullptr);
        }
        const int32_t index = found->second;
        to.BoneIndices.push_back(index);
        for (unsigned w = 0; w < bone.mNumWeights; ++w) {
            const aiVertexWeight& weight = bone.mWeights[w];
            // A vertex number outside the mesh would write beyond the slots, so that weight is
            // ignored.
            if (weight.mVertexId >= from.mNumVertices)
                continue;
            const size_t first = size_t(weight.mVertexId) * 4;
            for (size_t slot = first; slot < first + 4; ++slot) {
                // A slot with weight 0 counts as free. The first four non-zero weights of a vertex
                // are taken in bone order; a fifth finds no slot and is dropped.
                if (to.BoneWeights[slot] == 0.0f) {
                    to.BoneIDs[slot] = float(index);
                    to.BoneWeights[slot] = weight.mWeight;
                    break;
                }
            }
        }
    }
    // Each vertex's four weights are made to sum to 1, the missing share spread evenly.
    for (size_t first = 0; first < slots; first += 4) {
        float sum = 0.0f;
        for (size_t slot = first; slot < first + 4; ++slot)
            sum += to.BoneWeights[slot];
        // With weights 0.5 and 0.3 the sum is 0.8, and each of the four slots gains 0.05. A vertex
        // no bone touches has sum 0 and is left at zero.
        if (sum != 0.0f && sum != 1.0f)
            for (size_t slot = first; slot < first + 4; ++slot)
                to.BoneWeights[slot] += (1.0f - sum) / 4.0f;
    }
}

void ConvertMesh(RFModel& model, BoneMap& bones, const aiMesh& from, ModelMesh& to)
{
    to.MaterialIndex = int32_t(from.mMaterialIndex);
    to.Faces = int32_t(from.mNumFaces);
    // Vertices start from their defaults, which remain for any normal, tangent or texture
    // coordinate the mesh lacks.
    to.Vertices.assign(from.mNumVertices, ModelMeshVertex());
    // Tangents and bitangents are taken as a pair or not at all.
    const bool tangents = from.mTangents && from.mBitangents;
    const aiVector3D* uv = from.mTextureCoords[0];
    for (unsigned v = 0; v < from.mNumVertices; ++v) {
        ModelMeshVertex& vertex = to.Vertices[v];
        vertex.X = from.mVertices[v].x, vertex.Y = from.mVertices[v].y, vertex.Z = from.mVertices[v].z;
        if (from.mNormals)
            vertex.NX = from.mNormals[v].x, vertex.NY = from.mNormals[v].y, vertex.NZ = from.mNormals[v].z;
        if (tangents) {
            vertex.TX = from.mTangents[v].x, vertex.TY = from.mTangents[v].y, vertex.TZ = from.mTangents[v].z;
            vertex.BX = from.mBitangents[v].x, vertex.BY = from.mBitangents[v].y, vertex.BZ = from.mBitangents[v].z;
        }
        if (uv)
            vertex.TU0 = uv[v].x, vertex.TV0 = uv[v].y;
    }
    if (from.mNumBones > 0)
        ConvertSkin(model, bones, from, to);
    const size_t count = size_t(from.mNumFaces) * 3;
    to.Indices.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const aiFace& face = from.mFaces[i / 3];
        if (face.mNumIndices != 3)
            QEN::FailAssertion("mesh->mFaces[f / 3].mNumIndices == 3");
        // Corners are stored in reverse order.
        const unsigned index = face.mIndices[2 - i % 3];
        // Tested on the unsigned value, before the narrowing: 40000 as int16_t would turn into
        // -25536. A skipped corner keeps the 0 from the assign, so there are still three indices
        // per face.
        if (index > unsigned(kModelMeshVertexLimit))
            continue;
        to.Indices[i] = int16_t(index);
        if (int16_t(index) > to.MaxIndex)
            to.MaxIndex = int16_t(index);
    }
}

// Serves position and scale keys, whose record types differ but share Time and Value; times stay
// in the animation's ticks.
template <class Key> void CopyVectorKeys(const aiVectorKey* keys, unsigned count, QEN::Array<Key>& to)
{
    to.clear();
    to.reserve(count);
    for (unsigned k = 0; k < count; ++k) {
        Key& key = to.emplace_back();
        key.Time = keys[k].mTime;
        key.Value = Root::Vector3(keys[k].mValue.x, keys[k].mValue.y, keys[k].mValue.z);
    }
}

// Needs the bone map and the model's animation list complete, since it looks up the node's name in
// one and sizes its key lists by the other.
void ConvertOneNode(RFModel& model, const BoneMap& bones, ModelNode& to, const aiScene& scene, const aiNode& from)
{
    to.TransformationLocal = ToMatrix(from.mTransformation);
    to.MeshIndices.assign(from.mMeshes, from.mMeshes + from.mNumMeshes);
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation& animation = *scene.mAnimations[a];
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            // Comparing lengths first demands the whole name, so "Arm" does not match a channel
            // for "Arm_L".
            if (channel.mNodeName.length != from.mName.length
                || std::memcmp(channel.mNodeName.data, from.mName.data, from.mName.length) != 0)
                continue;
            // A node no channel names keeps an empty list; one that is named gets an entry for
            // every animation, blank where that animation does not move it.
            if (to.Animations.empty())
                to.Animations.resize(model.Animations.size());
            if (a >= to.Animations.size())
                break;
            ModelNodeAnimation& entry = to.Animations[a];
            CopyVectorKeys(channel.mPositionKeys, channel.mNumPositionKeys, entry.KeysPosition);
            CopyVectorKeys(channel.mScalingKeys, channel.mNumScalingKeys, entry.KeysScale);
            entry.KeysOrientation.clear();
            for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
                const aiQuatKey& key = channel.mRotationKeys[k];
                ModelNodeAnimationKeyVector4& added = entry.KeysOrientation.emplace_back();
                added.Time = key.mTime;
                // Assimp's quaternion stores w first; here it goes last.
                added.Value = Root::Vector4(key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w);
            }
            // The first channel with the node's name wins within an animation.
            break;
        }
    }
    const auto bone = bones.find(std::string(from.mName.C_Str(), from.mName.length));
    to.Bone = bone == bones.end() ? -1 : bone->second;
    // If several nodes share a bone's name, the first one visited is recorded and the others still
    // get the bone index.
    if (to.Bone >= 0 && size_t(to.Bone) < model.BoneNodes.size() && !model.BoneNodes[size_t(to.Bone)])
        model.BoneNodes[size_t(to.Bone)] = &to;
    to.Nodes.resize(from.mNumChildren);
}

// The scene's tree without recursion, each node before its children; a node's children get their places before any
// of them is converted, so the bone table's pointers to them stay valid.
void ConvertNode(RFModel& model, const BoneMap& bones, ModelNode& top, const aiScene& scene, const aiNode& from)
{
    std::vector<std::pair<ModelNode*, const aiNode*>> pending { { &top, &from } };
    while (!pending.empty()) {
        const auto [to, source] = pending.back();
        pending.pop_back();
        ConvertOneNode(model, bones, *to, scene, *source);
        // Children are pushed last to first, so child 0 is popped next and the tree is visited in
        // file order.
        for (unsigned c = source->mNumChildren; c-- > 0;)
            pending.emplace_back(&to->Nodes[c], source->mChildren[c]);
    }
}

} // namespace

// Meshes come before nodes because they fill the bone map, and animations come before nodes
// because each node sizes its key lists by their number.
void ConvertModelScene(RFModel& model, const aiScene& scene, ModelImportSource& source)
{
    model.Materials.clear();
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        model.Materials.emplace_back();
        ConvertMaterial(scene, source, *scene.mMaterials[m], model.Materials.back());
    }
    BoneMap bones;
    model.Meshes.clear();
    model.BoneDataOffset.clear();
    model.BoneDataFinal.clear();
    model.BoneNodes.clear();
    model.Meshes.resize(scene.mNumMeshes);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        // Points, lines and mixed meshes keep an empty entry, so that mesh indices stay valid.
        if (mesh.mPrimitiveTypes == aiPrimitiveType_TRIANGLE)
            ConvertMesh(model, bones, mesh, model.Meshes[m]);
    }
    model.Animations.clear();
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        ModelAnimation& animation = model.Animations.emplace_back();
        animation.Duration = scene.mAnimations[a]->mDuration;
        const double frequency = scene.mAnimations[a]->mTicksPerSecond;
        // A file that gives no tick rate is played at 24 ticks per second, so a duration of 48
        // lasts two seconds.
        animation.Frequency = frequency != 0.0 ? frequency : 24.0;
    }
    // Drops any earlier tree; the bone table's pointers into it were already cleared above.
    model.RootNode = ModelNode();
    // Node pointers are taken while the tree is built in place; nothing resizes it afterwards.
    if (scene.mRootNode)
        ConvertNode(model, bones, model.RootNode, scene, *scene.mRootNode);
}

} // namespace OpenGL
