// The answer written from a scene Assimp read: the materials, meshes with their skinning, bone table, animations,
// node tree and embedded textures, already in the model records' form (ModelAnswer.h), so that the player only
// checks and copies them.
#include "API/OpenGL/ModelReader/ModelAnswer.h"
#include "API/OpenGL/ModelReader/ModelImportChecks.h"
#include "API/OpenGL/ModelReader/ModelReaderInternal.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OpenGL {

namespace {

using ModelAnswer::Writer;
using BoneMap = std::map<std::string, int32_t>;

// Starts as opaque white. The readers below write to their target on success alone, so whatever a
// colour holds beforehand is its fallback for a missing key.
struct Colour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Assimp's matrices are read in their own order and kept transposed, for row vectors.
void PutMatrix(Writer& out, const aiMatrix4x4& m)
{
    // The inner index is the source row: a translation, which Assimp keeps in m[0][3], m[1][3] and
    // m[2][3], goes out as floats 12, 13 and 14 of the 16.
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned column = 0; column < 4; ++column)
            out.Put(float(m[column][row]));
}

void PutColour(Writer& out, const Colour& c)
{
    out.Put(c.r), out.Put(c.g), out.Put(c.b), out.Put(c.a);
}

// Keys arrive as Assimp's key, type and index triples.
bool ReadColour(const aiMaterial& material, const char* key, unsigned type, unsigned index, Colour& colour)
{
    aiColor4D value;
    if (aiGetMaterialColor(&material, key, type, index, &value) != AI_SUCCESS)
        return false;
    colour = { float(value.r), float(value.g), float(value.b), float(value.a) };
    return true;
}

bool ReadFloat(const aiMaterial& material, const char* key, unsigned type, unsigned index, float& value)
{
    // Goes in as the room in read and comes back as the number of values found, so an empty
    // property counts as missing and value stays as it was.
    unsigned int count = 1;
    ai_real read = 0;
    if (aiGetMaterialFloatArray(&material, key, type, index, &read, &count) != AI_SUCCESS || count < 1)
        return false;
    value = float(read);
    return true;
}

// The part after the last slash; a back slash is looked for only when there is no forward slash at
// all. "C:\art\wood.png" and "art/wood.png" both give "wood.png", and a name without either comes
// back whole.
std::string BaseName(std::string_view name)
{
    size_t cut = name.rfind('/');
    if (cut == std::string_view::npos)
        cut = name.rfind('\\');
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// True when the slot names a texture, found or not.
bool PutSlot(Writer& out, const aiScene& scene, const aiMaterial& material, aiTextureType type)
{
    aiString path;
    // Texture 0 of the type is the one taken; further layers are not asked for.
    if (aiGetMaterialTexture(&material, type, 0, &path) != AI_SUCCESS) {
        out.Put(uint8_t(ModelAnswer::Slot::None));
        return false;
    }
    const std::string_view name(path.C_Str(), path.length);
    // A picture carried inside the scene is stored by index instead of by name. A reference that
    // matches no embedded texture goes out as a name, and the slot still counts as textured.
    const int32_t embedded = FindEmbeddedTexture(scene, name);
    if (embedded >= 0) {
        out.Put(uint8_t(ModelAnswer::Slot::Embedded));
        out.Put(uint32_t(embedded));
    } else {
        out.Put(uint8_t(ModelAnswer::Slot::Named));
        out.Text(name);
    }
    return true;
}

// Works out all colours before writing them, since opacity and the ambient fallback change values
// that come early in the layout. The two slots can go out at once because they stand first.
void PutMaterial(Writer& out, const aiScene& scene, const aiMaterial& from)
{
    const bool textured = PutSlot(out, scene, from, aiTextureType_DIFFUSE);
    PutSlot(out, scene, from, aiTextureType_NORMALS);
    Colour diffuse;
    // With a diffuse texture the diffuse colour stays white and the material's own one is ignored,
    // so it does not tint the texture.
    if (!textured)
        ReadColour(from, AI_MATKEY_COLOR_DIFFUSE, diffuse);
    Colour ambient;
    Colour read;
    // A missing ambient copies diffuse whole, while a black one takes diffuse's red, green and
    // blue but keeps its own alpha. With diffuse (0.8, 0.2, 0.2, 1) and ambient (0, 0, 0, 0.5) the
    // result is (0.8, 0.2, 0.2, 0.5).
    if (!ReadColour(from, AI_MATKEY_COLOR_AMBIENT, read)) {
        ambient = diffuse;
    } else if (read.r != 0.0f || read.g != 0.0f || read.b != 0.0f) {
        ambient = read;
    } else {
        ambient = diffuse;
        ambient.a = read.a;
    }
    Colour emissive { 0.0f, 0.0f, 0.0f, 1.0f };
    Colour specular { 0.0f, 0.0f, 0.0f, 1.0f };
    ReadColour(from, AI_MATKEY_COLOR_EMISSIVE, emissive);
    ReadColour(from, AI_MATKEY_COLOR_SPECULAR, specular);
    float power = 0.0f;
    float value = 0.0f;
    // Has to follow the ambient choice: opacity replaces both alphas, including one just copied
    // from diffuse or kept from a black ambient.
    if (ReadFloat(from, AI_MATKEY_OPACITY, value))
        diffuse.a = value, ambient.a = value;
    if (ReadFloat(from, AI_MATKEY_SHININESS, value))
        power = value;
    // The strength travels in the specular colour's alpha; without the key that alpha stays as
    // read, or 1.
    if (ReadFloat(from, AI_MATKEY_SHININESS_STRENGTH, value))
        specular.a = value;
    PutColour(out, ambient);
    PutColour(out, diffuse);
    PutColour(out, specular);
    PutColour(out, emissive);
    out.Put(power);
}

// The bone slots of the vertices: each vertex's first four weights, made to sum to 1 with the missing share spread
// evenly. Bones are numbered across the meshes by name, in the order first met.
void PutSkin(Writer& out, BoneMap& bones, std::vector<const aiBone*>& table, const aiMesh& from)
{
    const size_t slots = size_t(from.mNumVertices) * 4;
    std::vector<float> ids(slots, 0.0f);
    std::vector<float> weights(slots, 0.0f);
    std::vector<int32_t> indices;
    for (unsigned b = 0; b < from.mNumBones; ++b) {
        const aiBone& bone = *from.mBones[b];
        // The size is taken before the insertion, so a new bone's number equals its coming place
        // in table, and both must grow together. A name met again in a later mesh reuses its
        // number, and the first bone's offset matrix stands for both.
        auto [found, added] = bones.emplace(std::string(bone.mName.C_Str(), bone.mName.length), int32_t(bones.size()));
        if (added)
            table.push_back(&bone);
        const int32_t index = found->second;
        indices.push_back(index);
        for (unsigned w = 0; w < bone.mNumWeights; ++w) {
            const aiVertexWeight& weight = bone.mWeights[w];
            // A weight for a vertex the mesh does not have would land outside the arrays.
            if (weight.mVertexId >= from.mNumVertices)
                continue;
            const size_t first = size_t(weight.mVertexId) * 4;
            for (size_t slot = first; slot < first + 4; ++slot) {
                // A weight of 0 marks a free slot. Weights are taken in bone order, not by size,
                // so a fifth non-zero weight on a vertex finds no slot and is dropped.
                if (weights[slot] == 0.0f) {
                    ids[slot] = float(index);
                    weights[slot] = float(weight.mWeight);
                    break;
                }
            }
        }
    }
    for (size_t first = 0; first < slots; first += 4) {
        float sum = 0.0f;
        for (size_t slot = first; slot < first + 4; ++slot)
            sum += weights[slot];
        // Weights 0.5 and 0.3 sum to 0.8, so each of the four slots gains 0.05: 0.55, 0.35, 0.05,
        // 0.05. The unused slots keep bone id 0. A vertex with no weights has sum 0 and stays all
        // zero.
        if (sum != 0.0f && sum != 1.0f)
            for (size_t slot = first; slot < first + 4; ++slot)
                weights[slot] += (1.0f - sum) / 4.0f;
    }
    // Two whole arrays one after the other, not interleaved by vertex: first the ids of all
    // vertices, then their weights.
    out.Raw(ids.data(), ids.size() * sizeof(float));
    out.Raw(weights.data(), weights.size() * sizeof(float));
    out.Put(uint32_t(indices.size()));
    for (int32_t index : indices)
        out.Put(index);
}

// Points, lines and mixed meshes keep an empty entry, so that mesh indices stay valid.
std::string PutMesh(Writer& out, BoneMap& bones, std::vector<const aiBone*>& table, const aiMesh& from)
{
    // The types are a bit mask, so testing for equality also turns away a mesh that mixes
    // triangles with lines. Such a mesh returns before its bones could be numbered.
    if (from.mPrimitiveTypes != aiPrimitiveType_TRIANGLE) {
        out.Put(uint8_t(0));
        return {};
    }
    out.Put(uint8_t(1));
    out.Put(int32_t(from.mMaterialIndex));
    out.Put(uint32_t(from.mNumVertices));
    // Tangents and bitangents are used as a pair; with one of them missing, both are written as
    // zeros.
    const bool tangents = from.mTangents && from.mBitangents;
    const aiVector3D* uv = from.mTextureCoords[0];
    for (unsigned v = 0; v < from.mNumVertices; ++v) {
        const aiVector3D none;
        const aiVector3D& p = from.mVertices[v];
        const aiVector3D& n = from.mNormals ? from.mNormals[v] : none;
        const aiVector3D& t = tangents ? from.mTangents[v] : none;
        const aiVector3D& b = tangents ? from.mBitangents[v] : none;
        // Position, normal, tangent, bitangent and two texture coordinates: 3 + 3 + 3 + 3 + 2 = 14
        // floats. Parts the mesh lacks are zeros, so the vertex size is constant.
        const float values[ModelAnswer::kVertexFloats] = { float(p.x), float(p.y), float(p.z), float(n.x), float(n.y),
            float(n.z), float(t.x), float(t.y), float(t.z), float(b.x), float(b.y), float(b.z),
            uv ? float(uv[v].x) : 0.0f, uv ? float(uv[v].y) : 0.0f };
        out.Raw(values, sizeof values);
    }
    out.Put(uint8_t(from.mNumBones > 0 ? 1 : 0));
    if (from.mNumBones > 0)
        PutSkin(out, bones, table, from);
    out.Put(uint32_t(from.mNumFaces));
    for (unsigned f = 0; f < from.mNumFaces; ++f) {
        const aiFace& face = from.mFaces[f];
        // Part of the mesh is already in the answer here; the fault text makes WriteModelAnswer
        // give up on the whole.
        if (face.mNumIndices != 3)
            return "a mesh has a face that is no triangle";
        // Corners are stored in reverse order; one past the signed 16-bit range is left at 0.
        for (int corner = 2; corner >= 0; --corner) {
            // A face (4, 5, 6) goes out as 6, 5, 4, which turns its winding round.
            const unsigned index = face.mIndices[corner];
            out.Put(int16_t(index > unsigned(kModelMeshVertexLimit) ? 0 : index));
        }
    }
    return {};
}

void PutKeys(Writer& out, const aiVectorKey* keys, unsigned count)
{
    out.Put(uint32_t(count));
    for (unsigned k = 0; k < count; ++k) {
        out.Put(double(keys[k].mTime));
        out.Put(float(keys[k].mValue.x)), out.Put(float(keys[k].mValue.y)), out.Put(float(keys[k].mValue.z));
    }
}

// A node's animation entries: none while no animation has a channel of its name, else one per animation, each the
// keys of that animation's first channel of the name.
void PutNodeAnimations(Writer& out, const aiScene& scene, const aiNode& node)
{
    // One place per animation, null where the animation does not move this node.
    std::vector<const aiNodeAnim*> channels(scene.mNumAnimations, nullptr);
    bool any = false;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation& animation = *scene.mAnimations[a];
        for (unsigned c = 0; c < animation.mNumChannels && !channels[a]; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            if (channel.mNodeName.length == node.mName.length
                && std::memcmp(channel.mNodeName.data, node.mName.data, node.mName.length) == 0)
                channels[a] = &channel, any = true;
        }
    }
    // All or nothing, so that an entry's position is its animation's index. If only the second of
    // three animations has a channel for the node, three entries follow, and the first and third
    // are three empty key lists.
    out.Put(uint32_t(any ? channels.size() : 0));
    if (!any)
        return;
    for (const aiNodeAnim* channel : channels) {
        if (!channel) {
            out.Put(uint32_t(0)), out.Put(uint32_t(0)), out.Put(uint32_t(0));
            continue;
        }
        PutKeys(out, channel->mPositionKeys, channel->mNumPositionKeys);
        PutKeys(out, channel->mScalingKeys, channel->mNumScalingKeys);
        out.Put(uint32_t(channel->mNumRotationKeys));
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
            const aiQuatKey& key = channel->mRotationKeys[k];
            out.Put(double(key.mTime));
            // Assimp's quaternion has w as its first member; the stored order is x, y, z, w, so
            // the members are written by name rather than copied as a block.
            out.Put(float(key.mValue.x)), out.Put(float(key.mValue.y)), out.Put(float(key.mValue.z));
            out.Put(float(key.mValue.w));
        }
    }
}

// The tree in pre-order without recursion.
size_t NodeTreeDepth(const aiNode& root)
{
    // The root is level 1, so a lone root gives 1. The pending nodes live on the heap, which lets
    // a very deep tree be measured without using up the call stack.
    size_t deepest = 0;
    for (std::vector<std::pair<const aiNode*, size_t>> pending { { &root, 1 } }; !pending.empty();) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            pending.push_back({ node->mChildren[c], level + 1 });
    }
    return deepest;
}

// Needs a root node, and a bone map that PutMesh has already filled from all meshes; a bone
// numbered later would be missed by the lookup below.
void PutNodes(Writer& out, const aiScene& scene, const BoneMap& bones)
{
    std::vector<const aiNode*> order;
    for (std::vector<const aiNode*> pending { scene.mRootNode }; !pending.empty();) {
        const aiNode* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        // Pushed last to first so that the first child is popped first. A root with children A and
        // B, where A has child C, gives root, A, C, B; with each node's child count that order is
        // enough to rebuild the tree.
        for (unsigned c = node->mNumChildren; c-- > 0;)
            pending.push_back(node->mChildren[c]);
    }
    out.Put(uint32_t(order.size()));
    for (const aiNode* node : order) {
        PutMatrix(out, node->mTransformation);
        out.Put(uint32_t(node->mNumMeshes));
        for (unsigned m = 0; m < node->mNumMeshes; ++m)
            out.Put(int32_t(node->mMeshes[m]));
        const auto bone = bones.find(std::string(node->mName.C_Str(), node->mName.length));
        // Node and bone are tied together by equal names; -1 means the node is no bone.
        out.Put(int32_t(bone == bones.end() ? -1 : bone->second));
        out.Put(uint32_t(node->mNumChildren));
        PutNodeAnimations(out, scene, *node);
    }
}

void PutTexture(Writer& out, const aiTexture& texture)
{
    out.Put(uint32_t(texture.mWidth));
    out.Put(uint32_t(texture.mHeight));
    // Height 0 is Assimp's mark for a picture file kept in its packed form: pcData then points at
    // plain bytes, and the width is their number, written once as the width and again as the byte
    // count.
    if (texture.mHeight == 0) {
        out.Put(uint32_t(texture.mWidth));
        out.Raw(texture.pcData, texture.mWidth);
        return;
    }
    // Assimp's texels are blue, green, red, alpha; the image's bytes are red, green, blue, alpha.
    const size_t count = size_t(texture.mWidth) * size_t(texture.mHeight);
    std::string pixels(count * 4, '\0');
    for (size_t p = 0; p < count; ++p) {
        const aiTexel& texel = texture.pcData[p];
        pixels[p * 4 + 0] = char(texel.r), pixels[p * 4 + 1] = char(texel.g);
        pixels[p * 4 + 2] = char(texel.b), pixels[p * 4 + 3] = char(texel.a);
    }
    out.Raw(pixels.data(), pixels.size());
}

} // namespace

// Appends one texture in the same form the full answer uses; what bytes already holds is kept.
void WriteModelAnswerTexture(const aiTexture& texture, std::string& bytes)
{
    Writer out(bytes);
    PutTexture(out, texture);
}

int32_t FindEmbeddedTexture(const aiScene& scene, std::string_view name)
{
    // Assimp's "*N" form names a texture by index, and all of the rest must be that number. With
    // two textures "*1" gives 1, while "*", "*1x", "*-1" and "*2" give -1 and are not tried as
    // file names.
    if (!name.empty() && name[0] == '*') {
        int number = -1;
        const char* end = name.data() + name.size();
        auto [rest, error] = std::from_chars(name.data() + 1, end, number);
        if (error != std::errc() || rest != end || number < 0 || unsigned(number) >= scene.mNumTextures)
            return -1;
        return number;
    }
    // Folders are ignored on both sides, since the path in a material often differs from the one
    // stored with the texture. Case counts, and the first match wins.
    const std::string base = BaseName(name);
    for (unsigned t = 0; t < scene.mNumTextures; ++t) {
        const aiString& file = scene.mTextures[t]->mFilename;
        if (BaseName(std::string_view(file.C_Str(), file.length)) == base)
            return int32_t(t);
    }
    return -1;
}

// Returns an empty string on success, else the fault. A tree that is too deep leaves answer
// untouched, but a fault in a mesh leaves it partly written, so it may be used only when the
// result is empty.
std::string WriteModelAnswer(const aiScene& scene, std::string& answer)
{
    // The one bound on depth for every format: a reader that went deeper without running out of stack still built
    // a tree that the player walks level by level.
    if (scene.mRootNode && NodeTreeDepth(*scene.mRootNode) > size_t(kModelNodeDepthLimit))
        return "the model's node tree is nested deeper than " + std::to_string(kModelNodeDepthLimit) + " levels";
    answer.assign(ModelAnswer::kMagic);
    Writer out(answer);
    out.Put(uint32_t(scene.mNumMaterials));
    for (unsigned m = 0; m < scene.mNumMaterials; ++m)
        PutMaterial(out, scene, *scene.mMaterials[m]);
    // Filled by the mesh loop and used after it: the bone table and the nodes' bone numbers are
    // complete only once the last mesh is written.
    BoneMap bones;
    std::vector<const aiBone*> table;
    out.Put(uint32_t(scene.mNumMeshes));
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        std::string fault = PutMesh(out, bones, table, *scene.mMeshes[m]);
        if (!fault.empty())
            return fault;
    }
    out.Put(uint32_t(table.size()));
    for (const aiBone* bone : table)
        PutMatrix(out, bone->mOffsetMatrix);
    out.Put(uint32_t(scene.mNumAnimations));
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const double frequency = scene.mAnimations[a]->mTicksPerSecond;
        out.Put(double(scene.mAnimations[a]->mDuration));
        // A rate of 0 means the file gave none; 24 ticks per second stands in, so the stored
        // frequency is never 0.
        out.Put(frequency != 0.0 ? frequency : 24.0);
    }
    if (scene.mRootNode)
        PutNodes(out, scene, bones);
    else
        out.Put(uint32_t(0));
    // Written in the scene's order, whether or not a material uses them, because the embedded
    // slots hold indices into this list.
    out.Put(uint32_t(scene.mNumTextures));
    for (unsigned t = 0; t < scene.mNumTextures; ++t)
        PutTexture(out, *scene.mTextures[t]);
    return {};
}

} // namespace OpenGL
