// The model answer: the model records the reader made of a scene, as bytes that cross from the reader's program to
// the player. All numbers are little-endian; the layout, in order:
//   "QMA1"
//   u32 materials, each: diffuse slot, normal slot, ambient, diffuse, specular, emissive (4 f32 each), f32 power;
//     a slot is u8 0 (none), 1 (a name: text) or 2 (an embedded texture: u32 index)
//   u32 meshes, each u8 0 (a mesh of points or lines, kept empty) or 1 and: i32 material, u32 vertices, 14 f32 per
//     vertex, u8 skinned (then 4 f32 bone ids and 4 f32 weights per vertex, u32 n and n i32 bone indices), u32 faces
//     and 3 i16 corners per face
//   u32 bones, each 16 f32 (the offset matrix)
//   u32 animations, each f64 duration and f64 frequency
//   u32 nodes in pre-order, each: 16 f32 local matrix, u32 n and n i32 mesh indices, i32 bone, u32 children, u32
//     animation entries (none or one per animation), each three key lists (position, scale: u32 n and n times f64
//     time and 3 f32; orientation: u32 n and n times f64 time and 4 f32)
//   u32 embedded textures, each u32 width, u32 height, then for height 0 u32 n (the width) and n bytes of a picture
//     file, else width * height * 4 bytes of red, green, blue, alpha
// A text is u32 n and n bytes. Nothing follows the textures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace OpenGL::ModelAnswer {

constexpr std::string_view kMagic = "QMA1";
// An answer past this is no model the player takes; the reader's memory limit keeps a real one far below.
constexpr uint64_t kByteLimit = uint64_t(512) << 20;
constexpr uint32_t kNodeDepthLimit = 4096;
constexpr uint32_t kNodeCountLimit = uint32_t(1) << 20;
constexpr uint32_t kTextByteLimit = 4096;
// Corners are signed 16-bit vertex indices.
constexpr uint32_t kMeshVertexLimit = 32768;
constexpr size_t kVertexFloats = 14;

enum class Slot : uint8_t { None = 0, Named = 1, Embedded = 2 };

// Appends numbers and texts.
class Writer {
public:
    explicit Writer(std::string& out)
        : m_out(out)
    {
    }
    template <class T> void Put(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_out.append(bytes, sizeof(T));
    }
    void Raw(const void* data, size_t size) { m_out.append(static_cast<const char*>(data), size); }
    void Text(std::string_view text)
    {
        const size_t size = std::min<size_t>(text.size(), kTextByteLimit);
        Put(uint32_t(size));
        Raw(text.data(), size);
    }

private:
    std::string& m_out;
};

// Reads within the bytes: a read past the end reads zeros and marks the cursor failed, and a count is taken only
// when that many elements of the given size can still follow.
class Cursor {
public:
    explicit Cursor(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    template <class T> T Get()
    {
        T value {};
        if (!Has(sizeof(T)))
            return value;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    bool Count(uint32_t& count, size_t elementBytes, uint32_t limit = UINT32_MAX)
    {
        count = Get<uint32_t>();
        if (m_failed || count > limit || (elementBytes > 0 && count > Remaining() / elementBytes)) {
            m_failed = true;
            count = 0;
        }
        return !m_failed;
    }
    std::string_view Take(size_t size)
    {
        if (!Has(size))
            return {};
        const std::string_view taken = m_bytes.substr(m_at, size);
        m_at += size;
        return taken;
    }
    std::string_view Text()
    {
        uint32_t size = 0;
        Count(size, 1, kTextByteLimit);
        return Take(size);
    }
    size_t Remaining() const { return m_bytes.size() - m_at; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }

private:
    bool Has(size_t size)
    {
        if (m_failed || size > Remaining())
            m_failed = true;
        return !m_failed;
    }

    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_failed = false;
};

} // namespace OpenGL::ModelAnswer
