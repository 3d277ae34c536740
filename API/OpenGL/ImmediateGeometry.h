// Immediate geometry: the vertex streams of the render context's draws and the merging of consecutive image quads.
// A core context draws no client-memory arrays, so each stream mirrors its process-wide array in a GL buffer object
// under the module's vertex array; the array's address stays the key of the shader change.
#pragma once

#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/Image.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "Base/Ptr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace OpenGL {

// One attribute's GL buffer object, made again when the shared context was made anew.
class VertexStream {
public:
    // Copies the bytes into the buffer object, which stays bound to GL_ARRAY_BUFFER.
    void Upload(const void* data, size_t bytes);
    // The same for the indices of an indexed draw: the buffer stays bound to GL_ELEMENT_ARRAY_BUFFER.
    void UploadIndices(const void* data, size_t bytes);
    // Whether the buffer object exists in the current shared context (it may hold older bytes).
    bool Holds() const;
    // Binds the buffer object to GL_ELEMENT_ARRAY_BUFFER as it is.
    void BindIndices();
    // Points the attribute at the buffer object (offset 0, stride 0).
    void Point(int32_t location, int32_t components, int32_t type, bool normalized);
    // Points the attribute at interleaved data in the buffer object.
    void Point(int32_t location, int32_t components, int32_t type, bool normalized, int32_t stride, size_t offset);

    // Storage of at least the given bytes mapped for writing, its former bytes given up (a driver that still reads them
    // hands out fresh storage): the bytes are written in place instead of copied in at the draw. Null when no context
    // is current or the driver maps nothing. The buffer object is left bound to GL_ARRAY_BUFFER.
    void* MapForWriting(size_t bytes);
    // Whether a mapping of the current shared context is open: one of a context that has gone is no more.
    bool Mapped() const { return m_mapped && m_generation == CurrentGeneration(); }
    // Ends the mapping before the buffer object is drawn from; false when nothing was mapped or the driver lost the
    // bytes written.
    bool Unmap();

    // The count of shared contexts made, which tells the buffer objects of a context that has gone.
    static uint32_t CurrentGeneration();

private:
    enum class Target { Vertices, Indices };
    void Bind(Target target = Target::Vertices);
    void Store(Target target, const void* data, size_t bytes);
    // Makes the bound buffer object's storage hold at least bytes (binding: its GL target).
    void Grow(uint32_t binding, size_t bytes);

    uint32_t m_name = 0;
    uint32_t m_generation = 0;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

// Called when the module's vertex array is made: a new shared context, in which no buffer object of ours exists.
void ImmediateContextRenewed();

// The renderer of an immediate draw: the active OpenGL renderer, stopping while it processes its render objects.
Renderer& ImmediateRenderer();

// The shader change of an immediate draw: the key is the position array, or null when it grew or in a hit-test
// pass. A returned program must get its attributes and uniforms; in a hit-test pass inHitColor is set here.
QEN::StrongPtr<RFShader> ImmediateChangeShader(
    Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const void* positions, bool resized);

// ShaderColor without its vertex colour: the bare texel, which ShaderColor gives too for opaque white colours (it
// multiplies by exactly 1), while the driver neither fetches nor interpolates a colour. A permutation of the built-in
// ShaderGeneral with ShaderColor's defines but the colour, held by ShaderGeneral's cache: answered without a handle,
// null when the built-in shaders are not in place. Not a permutation of ShaderColor, so that a change of shader
// between the two always binds the other program.
Shader* TexelShader(const Renderer& renderer);
// ShaderModel taking the tint and tint specular of each vertex (GFX_VERTEX_TINT) instead of as uniforms: a merged run
// of the model shader draws with it, so that meshes of different tints share its draw calls. A permutation of
// ShaderGeneral with ShaderModel's defines, held by ShaderGeneral's cache as the texel shader is: answered without a
// handle, null when the built-in shaders are not in place. uniformSpecular: the permutation that takes only the tint
// per vertex and the tint specular as a uniform (GFX_UNIFORM_TINT_SPECULAR), for a run of one tint specular. unlit
// (with uniformSpecular): that permutation without the lighting terms, for a run whose lighting leaves each colour as
// it is (no lights, a white ambient light and material): the driver shades each pixel with fewer instructions.
Shader* VertexTintShader(const Renderer& renderer, bool uniformSpecular = false, bool unlit = false);

// Draws the pending merged run, if any: of image quads, or of meshes (at most one of them is pending); every GL
// state change, read-back and swap comes after it. The module's GL calls reach the runs that wait through
// GLContextState.h.
void FlushImageBatch();
// Its two parts. A mesh run (RenderContextMesh.cpp) outlives the switches of depth test, face culling and blending:
// it is drawn under the switches it was begun with, which the switch functions tell it while it waits, so that it
// need not read them back from GL for every mesh it takes.
void FlushMeshRun();
void FlushImageQuads();
// The corners a merged run gathers before it is drawn and handed to the driver (HandOverRun): a software driver
// rasterizes what it was handed on its own threads while the script goes on, instead of all of it at the swap.
constexpr size_t kRunCornersPerHandOver = 4096;
// Asks the driver to start on the commands it holds (glFlush), when a context is current.
void HandOverRun();
// Whether consecutive like image quads and mesh draws are merged, and scene objects drawn in merged runs (on by
// default, off where the process started with QEN_DRAW_PER_OBJECT=1); off, each is its own draw call.
void SetImageBatching(bool enabled);
bool ImageBatching();

// Counts the draws whose shader change handed back a program, so that they bound their attributes again.
uint64_t ImmediateBindCount();
// Counts the draw calls made by the render context's draws; while recording, each is listed with its mode (an
// Enum_Mode value) and vertex count.
struct ImmediateDraw {
    int32_t mode = 0;
    int32_t count = 0;
    bool operator==(const ImmediateDraw& other) const { return mode == other.mode && count == other.count; }
};
uint64_t ImmediateDrawCallCount();
void CountImmediateDrawCall(Enum_Mode mode, int32_t count);
// The draw call of an immediate draw, under the culling state in force. The 2-D fills (image quads, text, filled
// ellipses) face either way (a mirrored image turns over, the y-down projection reverses a fan's winding), so they
// are drawn with face culling off and the culling state restored after; 3-D shapes can be culled.
enum class ImmediateFacing { AsCulled, BothSides };
void ImmediateDrawArrays(Enum_Mode mode, int32_t count, ImmediateFacing facing);
// The same with the indices (32-bit unless another type is given) of the buffer bound to GL_ELEMENT_ARRAY_BUFFER;
// count is the index count.
void ImmediateDrawElements(
    Enum_Mode mode, int32_t count, ImmediateFacing facing, Enum_Type type = Enum_Type::E_UNSIGNED_INT);
// The driver's batch of 1024 indices, in whole quads: the most a part of a merged run gives DrawRangeElements
// (GLFunctions.h).
constexpr size_t kRangeIndices = 1020;
// Fewer meshes of a merged run inside the view volume than this between meshes that reach out of it go into the part
// of those: a call of their own costs the driver more than taking their triangles through its clipping stages, which
// leave a triangle inside the volume as it is. A shower's newest drops, some across the edge of the view and some
// not, would otherwise take a call for every few.
constexpr size_t kFewInsideMeshes = 16;
// Starts (emptying the list) or stops the listing.
void RecordImmediateDraws(bool on);
const std::vector<ImmediateDraw>& RecordedImmediateDraws();

// The count of changes of the renderer state a merged run of meshes is drawn under: the view and projection
// matrices, the bound shader, the window and the surface. Inline: every merged mesh draw compares it.
inline uint64_t& RendererTargetChanges()
{
    static uint64_t count = 0;
    return count;
}

// What a merged run was begun under and every draw that joins it shares: the renderer, and its state while the target
// count has not moved.
struct RunTarget {
    const Renderer* renderer = nullptr;
    uint64_t changes = 0;

    static RunTarget Of(const Renderer& renderer) { return { &renderer, RendererTargetChanges() }; }
    bool Matches(const Renderer& other) const { return renderer == &other && changes == RendererTargetChanges(); }
};
// Bit for bit; inline, as it is asked several times per draw.
inline bool SameMatrix(const Root::Matrix4x4& first, const Root::Matrix4x4& second)
{
    // Word by word without a call: every matrix store of a draw asks.
    const auto* a = reinterpret_cast<const unsigned char*>(&first);
    const auto* b = reinterpret_cast<const unsigned char*>(&second);
    uint64_t differ = 0;
    for (size_t word = 0; word < sizeof(Root::Matrix4x4) / sizeof(uint64_t); ++word) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a + word * sizeof(uint64_t), sizeof(uint64_t));
        std::memcpy(&y, b + word * sizeof(uint64_t), sizeof(uint64_t));
        differ |= x ^ y;
    }
    return differ == 0;
}

// One image quad: the area it covers and the part of the texture it shows (all 0 without a texture area), each taken
// at the corners top-right, top-left, bottom-right, bottom-left.
struct ImageQuad {
    Root::Rect area;
    Root::Rect uvs;
    Root::Color color;
};
// Draws the quad with the texture image (which may be empty) now, or adds it to the merged run of quads that share
// its texture and state.
void DrawImageQuad(Renderer& renderer, const ImageQuad& quad, const QEN::StrongPtr<Root::Image>& texture);

// Bumped by every change of the renderer state a merged run of image quads is drawn under and does not check for
// itself (the matrices, the bound shader, the stored form): the run keeps the count it began at and compares it
// alone. State changes that draw the pending run first (the window, the surface, every GL call) need no bump. Every
// change but the world matrix's moves the target count as well (RendererTargetChanges).
void RendererStateChanged();
// The world matrix's change: the image quads' count alone.
void RendererWorldChanged();

} // namespace OpenGL
