// The player's reader of the model reader's answer (ModelAnswer.h). The answer comes from a process that read an
// outside file with a library that may have misread it: every count is taken only when its elements fit the bytes
// left, every index must name what it indexes, the node tree is read without recursion within a depth and a count,
// and nothing of it reaches the model until all of it has been read.
#include "API/OpenGL/ModelImport.h"

#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Model.h"

#include <cmath>
#include <utility>
#include <vector>

namespace OpenGL {

namespace {

using ModelAnswer::Cursor;

// The smallest material record: two slot kinds of one byte, four colours of four floats, and the
// power, 70 bytes together. A named or embedded slot takes more, so this is a lower bound for
// checking a count before the arrays are sized.
constexpr size_t kMaterialBytes = 2 + 16 * 4 + 4;
constexpr size_t kVertexBytes = ModelAnswer::kVertexFloats * 4;
constexpr size_t kMatrixBytes = 16 * 4;
// The smallest node record, 80 bytes: the matrix, the mesh count, the bone, the child count and
// the animation entry count, with all three lists empty.
constexpr size_t kNodeBytes = kMatrixBytes + 4 + 4 + 4 + 4;

// Sixteen floats in row order, M11 to M14 first. The values are not checked here; a read past the
// end shows in the cursor, which the callers test later.
Root::Matrix4x4 GetMatrix(Cursor& in)
{
    float m[16];
    for (float& value : m)
        value = in.Get<float>();
    Root::Matrix4x4 matrix;
    matrix.M11 = m[0], matrix.M12 = m[1], matrix.M13 = m[2], matrix.M14 = m[3];
    matrix.M21 = m[4], matrix.M22 = m[5], matrix.M23 = m[6], matrix.M24 = m[7];
    matrix.M31 = m[8], matrix.M32 = m[9], matrix.M33 = m[10], matrix.M34 = m[11];
    matrix.M41 = m[12], matrix.M42 = m[13], matrix.M43 = m[14], matrix.M44 = m[15];
    return matrix;
}

Root::ColorHDR GetColour(Cursor& in)
{
    // Declared one after another so that the reads happen in the order red, green, blue, alpha; as
    // arguments of one constructor call their order would be unspecified.
    const float r = in.Get<float>(), g = in.Get<float>(), b = in.Get<float>(), a = in.Get<float>();
    return Root::ColorHDR(r, g, b, a);
}

// A slot of kind None has no bytes after its kind. An unknown kind fails the cursor, since the
// length of what follows it could not be told. Whether an embedded index exists is settled at the
// end of Parse, when the textures have been read.
bool GetSlot(Cursor& in, ModelAnswerSlot& slot)
{
    slot.Kind = ModelAnswer::Slot(in.Get<uint8_t>());
    if (slot.Kind == ModelAnswer::Slot::Named)
        slot.Name = String(in.Text());
    else if (slot.Kind == ModelAnswer::Slot::Embedded)
        slot.Embedded = in.Get<uint32_t>();
    else if (slot.Kind != ModelAnswer::Slot::None)
        in.Fail();
    return !in.Failed();
}

// Reads an answer in one pass, filling the content as it goes. The parts share one cursor, so each
// starts where the one before it stopped, and later parts check their indices against the lists
// earlier ones filled.
class AnswerParser {
public:
    AnswerParser(std::string_view bytes, ModelAnswerContent& content)
        : m_in(bytes)
        , m_content(content)
    {
    }

    // Returns an empty string on success, otherwise the fault in words. On a fault the content is
    // left partly filled; ParseModelAnswer empties it.
    String Parse()
    {
        if (m_in.Take(ModelAnswer::kMagic.size()) != ModelAnswer::kMagic)
            return "it does not begin as an answer";
        const char* steps[]
            = { "its materials", "its meshes", "its bones", "its animations", "its node tree", "its textures" };
        // The order is the order of the records and also of the checks: meshes name materials, and
        // nodes name meshes, bones and animations. The names in steps run parallel to it, so a
        // change to one list needs the same change in the other.
        bool (AnswerParser::*const parts[])() = { &AnswerParser::Materials, &AnswerParser::Meshes,
            &AnswerParser::BoneTable, &AnswerParser::AnimationList, &AnswerParser::Nodes, &AnswerParser::Textures };
        for (size_t i = 0; i < std::size(parts); ++i)
            if (!(this->*parts[i])() || m_in.Failed())
                return String("it holds malformed records in ") + steps[i];
        if (m_in.Remaining() != 0)
            return "it holds bytes past its records";
        // The textures come last in the answer, so the materials' embedded indices can be checked
        // no earlier than here. InstallModelAnswer relies on this and indexes Textures without a
        // test.
        for (const auto& [diffuse, normal] : m_content.Slots)
            for (const ModelAnswerSlot* slot : { &diffuse, &normal })
                if (slot->Kind == ModelAnswer::Slot::Embedded && slot->Embedded >= m_content.Textures.size())
                    return "a material names an embedded texture it does not hold";
        return {};
    }

private:
    bool Materials()
    {
        uint32_t count = 0;
        if (!m_in.Count(count, kMaterialBytes))
            return false;
        m_content.Materials.resize(count);
        // Slots runs parallel to Materials: entry m holds the diffuse slot, then the normal slot,
        // of material m.
        m_content.Slots.resize(count);
        for (uint32_t m = 0; m < count; ++m) {
            ModelMaterial& material = m_content.Materials[m];
            if (!GetSlot(m_in, m_content.Slots[m].first) || !GetSlot(m_in, m_content.Slots[m].second))
                return false;
            material.Ambient = GetColour(m_in);
            material.Diffuse = GetColour(m_in);
            material.Specular = GetColour(m_in);
            material.Emissive = GetColour(m_in);
            material.Power = m_in.Get<float>();
        }
        return true;
    }

    bool Mesh(ModelMesh& mesh)
    {
        // The sign is tested before the cast to size_t. An answer without materials can therefore
        // hold no mesh of kind 1, as no index would be in range.
        const int32_t material = m_in.Get<int32_t>();
        uint32_t vertices = 0;
        if (material < 0 || size_t(material) >= m_content.Materials.size()
            || !m_in.Count(vertices, kVertexBytes, ModelAnswer::kMeshVertexLimit))
            return false;
        mesh.MaterialIndex = material;
        mesh.Vertices.resize(vertices);
        for (ModelMeshVertex& vertex : mesh.Vertices) {
            // The order of the floats in a vertex record: position, normal, tangent fields,
            // binormal fields, texture coordinates. The array must have exactly kVertexFloats
            // entries, because the loop writes through all of them.
            float* fields[ModelAnswer::kVertexFloats]
                = { &vertex.X, &vertex.Y, &vertex.Z, &vertex.NX, &vertex.NY, &vertex.NZ, &vertex.TX, &vertex.TY,
                      &vertex.TZ, &vertex.BX, &vertex.BY, &vertex.BZ, &vertex.TU0, &vertex.TV0 };
            for (float* field : fields)
                *field = m_in.Get<float>();
        }
        const uint8_t skinned = m_in.Get<uint8_t>();
        if (skinned > 1)
            return false;
        if (skinned == 1) {
            // Four ids and four weights for a vertex, a float each, make 8 bytes a slot: 100
            // vertices give 400 slots and need 3200 bytes. This is tested before the arrays are
            // sized. All ids come first, then all weights.
            const size_t slots = size_t(vertices) * 4;
            if (slots * 8 > m_in.Remaining())
                return false;
            mesh.BoneIDs.resize(slots);
            mesh.BoneWeights.resize(slots);
            for (float& id : mesh.BoneIDs)
                id = m_in.Get<float>();
            for (float& weight : mesh.BoneWeights)
                weight = m_in.Get<float>();
            uint32_t bones = 0;
            if (!m_in.Count(bones, 4))
                return false;
            mesh.BoneIndices.resize(bones);
            for (int32_t& bone : mesh.BoneIndices)
                bone = m_in.Get<int32_t>();
        }
        uint32_t faces = 0;
        // A face is three 16-bit indices, hence 6 bytes. Faces without vertices are refused before
        // the index array is sized.
        if (!m_in.Count(faces, 6) || (faces > 0 && vertices == 0))
            return false;
        mesh.Faces = int32_t(faces);
        mesh.Indices.resize(size_t(faces) * 3);
        for (int16_t& index : mesh.Indices) {
            index = m_in.Get<int16_t>();
            // Indices are signed, so a negative one is refused before the unsigned comparison.
            // With 3 vertices, 0 to 2 pass and 3 fails the whole answer.
            if (index < 0 || uint32_t(index) >= vertices)
                return false;
            mesh.MaxIndex = std::max(mesh.MaxIndex, index);
        }
        return true;
    }

    bool Meshes()
    {
        uint32_t count = 0;
        if (!m_in.Count(count, 1))
            return false;
        m_content.Meshes.resize(count);
        for (ModelMesh& mesh : m_content.Meshes) {
            // Kind 0 has no further bytes and leaves a default mesh in its place, so that the mesh
            // indices of the nodes still count it. Kind 1 is followed by the mesh's records.
            const uint8_t kind = m_in.Get<uint8_t>();
            if (kind > 1 || (kind == 1 && !Mesh(mesh)))
                return false;
        }
        return true;
    }

    // The bone data of the meshes is checked once the table's size is known.
    bool BoneTable()
    {
        uint32_t count = 0;
        if (!m_in.Count(count, kMatrixBytes))
            return false;
        m_content.Bones.resize(count);
        for (Root::Matrix4x4& bone : m_content.Bones)
            bone = GetMatrix(m_in);
        for (const ModelMesh& mesh : m_content.Meshes) {
            for (int32_t index : mesh.BoneIndices)
                if (index < 0 || uint32_t(index) >= count)
                    return false;
            // Ids are stored as floats but must be whole numbers within the table: with 3 bones
            // 2.0 passes, while 2.5 and 3.0 fail. The range test is negated so that NaN fails too.
            // With an empty table the maximum with 1 still lets id 0 through.
            for (float id : mesh.BoneIDs)
                if (!(id >= 0.0f && id < float(std::max<uint32_t>(count, 1))) || id != std::floor(id))
                    return false;
        }
        return true;
    }

    bool AnimationList()
    {
        uint32_t count = 0;
        if (!m_in.Count(count, 16))
            return false;
        m_content.Animations.resize(count);
        for (ModelAnimation& animation : m_content.Animations) {
            animation.Duration = m_in.Get<double>();
            animation.Frequency = m_in.Get<double>();
        }
        return true;
    }

    // A key is a double for its time and then the given number of floats, 20 bytes for three and
    // 24 for four. The number must suit the key type: 3 for ModelNodeAnimationKeyVector3, 4 for
    // the keys that take a Vector4.
    template <class Key> bool Keys(QEN::Array<Key>& keys, int values)
    {
        uint32_t count = 0;
        if (!m_in.Count(count, 8 + size_t(values) * 4))
            return false;
        keys.resize(count);
        for (Key& key : keys) {
            key.Time = m_in.Get<double>();
            float v[4] = {};
            for (int i = 0; i < values; ++i)
                v[i] = m_in.Get<float>();
            if constexpr (std::is_same_v<Key, ModelNodeAnimationKeyVector3>)
                key.Value = Root::Vector3(v[0], v[1], v[2]);
            else
                key.Value = Root::Vector4(v[0], v[1], v[2], v[3]);
        }
        return true;
    }

    // One node's own records; its children get their places, to be read after it.
    bool Node(ModelNode& node, uint32_t& left)
    {
        node.TransformationLocal = GetMatrix(m_in);
        uint32_t meshes = 0;
        if (!m_in.Count(meshes, 4))
            return false;
        node.MeshIndices.resize(meshes);
        for (int32_t& index : node.MeshIndices) {
            index = m_in.Get<int32_t>();
            if (index < 0 || size_t(index) >= m_content.Meshes.size())
                return false;
        }
        node.Bone = m_in.Get<int32_t>();
        // -1 is the one negative value taken, for a node that names no bone.
        if (node.Bone < -1 || (node.Bone >= 0 && size_t(node.Bone) >= m_content.Bones.size()))
            return false;
        uint32_t children = 0;
        // The third argument bounds the children by the nodes not yet claimed by a parent, which
        // keeps the subtraction below from wrapping around.
        if (!m_in.Count(children, kNodeBytes, left))
            return false;
        left -= children;
        node.Nodes.resize(children);
        uint32_t entries = 0;
        // A node has either no animation entries or one for each animation of the model. An entry
        // takes at least 12 bytes, the counts of its three key lists.
        if (!m_in.Count(entries, 12) || (entries != 0 && entries != m_content.Animations.size()))
            return false;
        node.Animations.resize(entries);
        for (ModelNodeAnimation& entry : node.Animations)
            if (!Keys(entry.KeysPosition, 3) || !Keys(entry.KeysScale, 3) || !Keys(entry.KeysOrientation, 4))
                return false;
        return true;
    }

    bool Nodes()
    {
        uint32_t count = 0;
        if (!m_in.Count(count, kNodeBytes, ModelAnswer::kNodeCountLimit))
            return false;
        if (count == 0)
            return true;
        // Counts the nodes no parent has claimed yet; the root needs none. With 4 nodes it starts
        // at 3, a root with two children brings it to 1, and a first child with one child of its
        // own brings it to 0.
        uint32_t left = count - 1;
        if (!Node(m_content.RootNode, left))
            return false;
        // Each level's children have their places before any of them is read, so the pointers stay valid.
        std::vector<std::pair<ModelNode*, size_t>> pending { { &m_content.RootNode, 0 } };
        while (!pending.empty()) {
            // The walk is depth first: an entry holds a parent and the place of its next child to
            // read. Both names refer into the vector, so they must not be used after the
            // emplace_back below, which may move its entries.
            auto& [parent, next] = pending.back();
            if (next == parent->Nodes.size()) {
                pending.pop_back();
                continue;
            }
            // The child's level is one below the nodes pending.
            if (pending.size() + 1 > ModelAnswer::kNodeDepthLimit)
                return false;
            ModelNode& child = parent->Nodes[next++];
            if (!Node(child, left))
                return false;
            if (!child.Nodes.empty())
                pending.emplace_back(&child, 0);
        }
        // Nodes counted but claimed by no parent make the answer malformed.
        return left == 0;
    }

    bool Textures()
    {
        uint32_t count = 0;
        if (!m_in.Count(count, 8))
            return false;
        m_content.Textures.resize(count);
        for (ModelAnswerTexture& texture : m_content.Textures)
            if (!Texture(m_in, texture))
                return false;
        return true;
    }

public:
    static bool Texture(Cursor& in, ModelAnswerTexture& texture)
    {
        texture.Width = in.Get<uint32_t>();
        texture.Height = in.Get<uint32_t>();
        uint64_t size = 0;
        // A height of 0 marks a picture file. Its length is stored again after the two sizes and
        // must equal the width.
        if (texture.Height == 0) {
            uint32_t length = 0;
            if (!in.Count(length, 1) || length != texture.Width)
                return false;
            size = length;
        } else {
            size = uint64_t(texture.Width) * texture.Height * 4;
        }
        if (in.Failed() || size > in.Remaining())
            return false;
        texture.Bytes = std::string(in.Take(size_t(size)));
        return !in.Failed();
    }

private:
    Cursor m_in;
    ModelAnswerContent& m_content;
};

} // namespace

// The content is emptied before the read and again after a failure, so a caller gets either all
// the records or none. The fault is overwritten in both cases and is empty on success.
bool ParseModelAnswer(std::string_view bytes, ModelAnswerContent& content, String& fault)
{
    content = ModelAnswerContent();
    fault = AnswerParser(bytes, content).Parse();
    if (fault.empty())
        return true;
    content = ModelAnswerContent();
    return false;
}

// The bytes must hold the one texture and nothing after it. On false the texture may be partly
// filled.
bool ParseModelAnswerTexture(std::string_view bytes, ModelAnswerTexture& texture)
{
    Cursor in(bytes);
    return AnswerParser::Texture(in, texture) && in.Remaining() == 0;
}

// Expects content that ParseModelAnswer accepted, as the slots and embedded indices are used here
// without a test. The lists are moved out of it, so it cannot be installed a second time.
void InstallModelAnswer(RFModel& model, ModelImportSource& source, ModelAnswerContent& content)
{
    // A slot of kind None leaves the material's image as it was.
    auto resolve = [&](const ModelAnswerSlot& slot, QEN::StrongPtr<Root::Image>& image) {
        if (slot.Kind == ModelAnswer::Slot::Embedded)
            image = ImportEmbeddedTexture(content.Textures[slot.Embedded]);
        else if (slot.Kind == ModelAnswer::Slot::Named)
            image = ImportNamedTexture(source, slot.Name);
    };
    // The images are resolved while the materials are still in the content, before they are moved
    // into the model.
    for (size_t m = 0; m < content.Materials.size(); ++m) {
        resolve(content.Slots[m].first, content.Materials[m].TextureDiffuse);
        resolve(content.Slots[m].second, content.Materials[m].TextureNormal);
    }
    model.Materials = std::move(content.Materials);
    model.Meshes = std::move(content.Meshes);
    // Copied before the next line moves the list away; in the other order the offsets would be
    // taken from a moved-from array. Both start with the same matrices.
    model.BoneDataOffset = content.Bones;
    model.BoneDataFinal = std::move(content.Bones);
    model.Animations = std::move(content.Animations);
    // The list is emptied before the old tree is replaced, and rebuilt once the new tree stands in
    // the model.
    model.BoneNodes.clear();
    model.RootNode = std::move(content.RootNode);
    model.RebuildBoneNodes();
}

} // namespace OpenGL
