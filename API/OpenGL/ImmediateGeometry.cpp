// Immediate geometry: vertex streams in buffer objects, the shader change of an immediate draw, and the merged runs
// of image quads.
#include "API/OpenGL/ImmediateGeometry.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderDefines.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace OpenGL {

namespace {

// Bumped with each new shared context: buffer names of an older one are gone.
uint32_t g_contextGeneration = 1;
uint64_t g_bindCount = 0;
uint64_t g_drawCallCount = 0;
// The named seam of the per-object path: with QEN_DRAW_PER_OBJECT=1 in its environment the player draws every object
// and image with draw calls of its own, which the comparison of merged and per-object pictures runs against.
bool BatchingFromEnvironment()
{
    const char* value = std::getenv("QEN_DRAW_PER_OBJECT");
    return !(value && std::string_view(value) == "1");
}

bool g_batching = BatchingFromEnvironment();
uint64_t g_stateChanges = 0;

constexpr auto kFloat = int32_t(Enum_Type::E_FLOAT);
constexpr auto kUnsignedByte = int32_t(Enum_Type::E_UNSIGNED_BYTE);

// The streams besides the positions that a program reads.
struct StreamsRead {
    bool uv = true;
    bool color = true;
    bool specular = true;

    static StreamsRead Of(const RFShader& program)
    {
        return { program.AttributeUV0 != -1, program.AttributeColor != -1, program.AttributeSpecular != -1 };
    }
};

// The image quad's own buffers: one element per corner. The texture coordinates keep the last textured quad's.
struct ImageBuffers {
    Root::Vector3 positions[4];
    Root::Vector2 uvs[4];
    Root::Color colors[4];
    Root::Color speculars[4] = { { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 } };
    VertexStream positionStream;
    VertexStream uvStream;
    VertexStream colorStream;
    VertexStream specularStream;
    // What the program the streams were last pointed for reads: a draw that gets no program from the shader
    // change draws under those pointers.
    StreamsRead pointed;
};

ImageBuffers& Images()
{
    static ImageBuffers buffers;
    return buffers;
}

struct QuadIndices {
    std::vector<uint16_t> pattern;
    VertexStream stream;
    size_t quads = 0;
};

// A run of quads waiting for one draw call: they share the texture, the program and every piece of GL state, which
// is why any change of state draws the run first.
struct ImageBatch {
    bool pending = false;
    size_t quads = 0;
    // Corners, four per quad, in the quad's order; the arrays only grow, the run uses their first quads * 4.
    std::vector<Root::Vector3> positions;
    std::vector<Root::Vector2> uvs;
    std::vector<Root::Color> colors;
    // The corners each of the three arrays holds.
    size_t room = 0;
    // The specular of every corner, which is always black; grown with the longest run.
    std::vector<Root::Color> speculars;
    // Six indices per quad, the triangles (top-right, top-left, bottom-right), (bottom-right, top-left,
    // bottom-left); the pattern only grows, so the buffer object is filled again only for a longer run. A run is
    // handed over before its corners outgrow 16-bit indices.
    QuadIndices indices;
    // What the run was started under: the shader asked for, and whether its quads are drawn through TexelShader in
    // its place (each of them opaque white), so that their colours are neither uploaded nor read.
    const Shader* shader = nullptr;
    bool texel = false;
    // The streams its program reads, the only ones uploaded.
    StreamsRead reads;
    QEN::StrongPtr<Root::Image> texture;
    // The texture's size in texels, and whether every quad of the run puts one texel on each pixel: then the run may
    // sample with nearest filtering, which gives the same pixels for less work.
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    bool onPixels = false;
    const Renderer* renderer = nullptr;
    uint64_t stateChanges = 0;
};

ImageBatch& Batch()
{
    static ImageBatch batch;
    return batch;
}

// The shader an image quad asks for: in a hit-test pass always ShaderLit, whose hit-test permutation is the one
// specified for it.
const QEN::StrongPtr<Shader>& QuadShader(const Renderer& renderer)
{
    return renderer.CurrentPhase == Renderer::Enum_RenderPhase::E_Draw ? renderer.ImageQuadShader()
                                                                       : renderer.ShaderLit;
}

// The matrices, the bound program, the window and the surface are those the run began under while the renderer's
// state count has not moved: what changes them either counts the change or draws the run first.
bool JoinsBatch(const ImageBatch& batch, const Renderer& renderer, const Root::Image* texture)
{
    return batch.pending && batch.texture.Ptr() == texture && batch.renderer == &renderer
        && batch.stateChanges == g_stateChanges && renderer.CurrentPhase == Renderer::Enum_RenderPhase::E_Draw
        && !renderer.GlobalShaderDefinesChanged && !renderer.GlobalShaderUniformsChanged
        && QuadShader(renderer).Ptr() == batch.shader;
}

// The edges are read once: as far as the compiler knows, each corner stored could change the rect.
void QuadPositions(const Root::Rect& area, Root::Vector3* positions)
{
    const float left = area.Get_Left();
    const float top = area.Get_Top();
    const float right = area.Get_Right();
    const float bottom = area.Get_Bottom();
    positions[0] = Root::Vector3(right, top, 0.0f);
    positions[1] = Root::Vector3(left, top, 0.0f);
    positions[2] = Root::Vector3(right, bottom, 0.0f);
    positions[3] = Root::Vector3(left, bottom, 0.0f);
}

void QuadUVs(const Root::Rect& part, Root::Vector2* uvs)
{
    const float left = part.Get_Left();
    const float top = part.Get_Top();
    const float right = part.Get_Right();
    const float bottom = part.Get_Bottom();
    uvs[0] = Root::Vector2(right, top);
    uvs[1] = Root::Vector2(left, top);
    uvs[2] = Root::Vector2(right, bottom);
    uvs[3] = Root::Vector2(left, bottom);
}

[[gnu::noinline]] void GrowBatch(ImageBatch& batch, size_t first)
{
    const size_t corners = std::max<size_t>(256, (first + 4) * 2);
    batch.positions.resize(corners);
    batch.uvs.resize(corners);
    batch.colors.resize(corners);
    batch.room = corners;
}

// Room for one more quad in the run's arrays; the first corner of the quad. Inline: every merged quad asks, and the
// arrays rarely grow.
inline size_t NextCorner(ImageBatch& batch)
{
    const size_t first = batch.quads * 4;
    if (batch.room < first + 4) [[unlikely]]
        GrowBatch(batch, first);
    ++batch.quads;
    return first;
}

void AppendQuad(ImageBatch& batch, const ImageQuad& quad)
{
    const size_t first = NextCorner(batch);
    QuadPositions(quad.area, batch.positions.data() + first);
    QuadUVs(quad.uvs, batch.uvs.data() + first);
    Root::Color* colors = batch.colors.data() + first;
    colors[0] = colors[1] = colors[2] = colors[3] = quad.color;
}

template <class T> void Upload(VertexStream& stream, const T* data, size_t count)
{
    stream.Upload(data, count * sizeof(T));
}

// Binds the index buffer, holding at least the given number of quads' indices of this context.
void BindQuadIndices(QuadIndices& indices, size_t quads)
{
    if (indices.stream.Holds() && indices.quads >= quads) {
        indices.stream.BindIndices();
        return;
    }
    static constexpr uint32_t kOrder[6] = { 0, 1, 2, 2, 1, 3 };
    const size_t have = indices.pattern.size() / 6;
    if (have < quads) {
        indices.pattern.reserve(quads * 6);
        for (size_t quad = have; quad < quads; ++quad)
            for (uint32_t corner : kOrder)
                indices.pattern.push_back(uint16_t(quad * 4 + corner));
    }
    // The whole pattern goes up, so that shorter runs after it need no upload.
    indices.stream.UploadIndices(indices.pattern.data(), indices.pattern.size() * sizeof(uint16_t));
    indices.quads = indices.pattern.size() / 6;
}

static_assert(kRunCornersPerHandOver <= 65536, "a run's corners must fit 16-bit indices");

} // namespace

void RendererStateChanged()
{
    ++g_stateChanges;
    ++RendererTargetChanges();
}

void RendererWorldChanged()
{
    ++g_stateChanges;
}

void ImmediateContextRenewed()
{
    ++g_contextGeneration;
    // A run of the old context cannot be drawn any more.
    ImageBatch& batch = Batch();
    batch.pending = false;
    ImageQuadsWait(nullptr);
    batch.texture = nullptr;
    batch.indices.quads = 0;
}

uint32_t VertexStream::CurrentGeneration()
{
    return g_contextGeneration;
}

void VertexStream::Bind(Target target)
{
    if (m_name == 0 || m_generation != g_contextGeneration) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        m_name = name;
        m_generation = g_contextGeneration;
        m_capacity = 0;
        m_mapped = false;
    }
    glBindBuffer(target == Target::Indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, m_name);
}

void* VertexStream::MapForWriting(size_t bytes)
{
    if (!Platform::GLIsCurrent())
        return nullptr;
    // A mapping left open (its run was dropped without a context to draw in) is closed first.
    if (Mapped())
        Unmap();
    Bind();
    Grow(GL_ARRAY_BUFFER, bytes);
    // The whole storage is given up, so that no draw still reading it waits for the writes.
    void* mapped
        = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_capacity), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    m_mapped = mapped != nullptr;
    return mapped;
}

bool VertexStream::Unmap()
{
    if (!Mapped()) {
        m_mapped = false;
        return false;
    }
    // Without a context the mapping stays open, for the next map or upload to close.
    if (!Platform::GLIsCurrent())
        return false;
    m_mapped = false;
    Bind();
    return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
}

// The storage is kept and only grows: storage made anew for every draw costs the software driver fresh pages each
// time. A size of 0 still makes storage, so the attribute points at a buffer that exists.
void VertexStream::Grow(uint32_t binding, size_t bytes)
{
    if (bytes <= m_capacity && m_capacity != 0)
        return;
    size_t capacity = m_capacity ? m_capacity : 256;
    while (capacity < bytes)
        capacity *= 2;
    glBufferData(GLenum(binding), GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    m_capacity = capacity;
}

void VertexStream::Store(Target target, const void* data, size_t bytes)
{
    if (!Platform::GLIsCurrent())
        return;
    if (Mapped())
        Unmap();
    Bind(target);
    const GLenum binding = target == Target::Indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    Grow(binding, bytes);
    if (bytes)
        glBufferSubData(binding, 0, GLsizeiptr(bytes), data);
}

bool VertexStream::Holds() const
{
    return m_name != 0 && m_generation == g_contextGeneration;
}

void VertexStream::BindIndices()
{
    if (Platform::GLIsCurrent())
        Bind(Target::Indices);
}

void VertexStream::Upload(const void* data, size_t bytes)
{
    Store(Target::Vertices, data, bytes);
}

void VertexStream::UploadIndices(const void* data, size_t bytes)
{
    Store(Target::Indices, data, bytes);
}

void VertexStream::Point(int32_t location, int32_t components, int32_t type, bool normalized)
{
    Point(location, components, type, normalized, 0, 0);
}

void VertexStream::Point(
    int32_t location, int32_t components, int32_t type, bool normalized, int32_t stride, size_t offset)
{
    if (Platform::GLIsCurrent())
        Bind();
    Func_VertexAttribPointer(
        location, components, type, normalized, stride, reinterpret_cast<const void*>(uintptr_t(offset)));
}

Renderer& ImmediateRenderer()
{
    // The cast is remembered per active renderer: every sprite asks for it.
    Renderer* renderer = &CheckedActiveGLRenderer();
    if (renderer->CurrentProcessRenderObjects)
        QEN::FailAssertion("!renderer->Get_CurrentProcessRenderObjects()");
    return *renderer;
}

QEN::StrongPtr<RFShader> ImmediateChangeShader(
    Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const void* positions, bool resized)
{
    const bool hitTest = renderer.CurrentPhase == Renderer::Enum_RenderPhase::E_HitTest;
    const void* key = resized || hitTest ? nullptr : positions;
    QEN::StrongPtr<RFShader> program = renderer.ChangeShader(shader, key);
    if (!program)
        return program;
    ++g_bindCount;
    if (hitTest) {
        Root::Color color = renderer.Get_CurrentHitTestColor();
        color.Alpha = 255;
        const float values[4] = { float(color.Red) / 255.0f, float(color.Green) / 255.0f, float(color.Blue) / 255.0f,
            float(color.Alpha) / 255.0f };
        // A project's shader may draw its hit-test pass without the colour.
        if (program->UniformHitColor != -1)
            Func_Uniform4fv(program->UniformHitColor, 1, values);
    }
    return program;
}

Shader* TexelShader(const Renderer& renderer)
{
    static QEN::WeakPtr<Shader> seenColor;
    static QEN::WeakPtr<Shader> seenGeneral;
    const QEN::StrongPtr<Shader>& color = renderer.ShaderColor;
    const QEN::StrongPtr<Shader>& general = renderer.ShaderGeneral;
    Shader* found = KeptTexelShader();
    if (found && color.Block() == seenColor.Block() && general.Block() == seenGeneral.Block())
        return found;
    seenColor = color;
    seenGeneral = general;
    KeepTexelShader(nullptr);
    if (!renderer.BuiltinModelShaders())
        return nullptr;
    const auto* metadata = dynamic_cast<const ResourceShaderParametersMetadata*>(color->Metadata.Ptr());
    if (!metadata)
        return nullptr;
    Root::MapSymbolVariant defines = metadata->SearchDefines;
    defines.Set(ShaderSymbol(ShaderDefine::Color), Root::Variant(false));
    const QEN::StrongPtr<Shader> made = general->Func_Permutate(defines);
    KeepTexelShader(made);
    return made.Ptr();
}

Shader* VertexTintShader(const Renderer& renderer, bool uniformSpecular, bool unlit)
{
    struct Kept {
        QEN::WeakPtr<Shader> seenModel;
        QEN::WeakPtr<Shader> seenGeneral;
        QEN::WeakPtr<Shader> shader;
    };
    static Kept variants[3];
    unlit = unlit && uniformSpecular;
    Kept& kept = variants[unlit ? 2 : uniformSpecular ? 1 : 0];
    const QEN::StrongPtr<Shader>& model = renderer.ShaderModel;
    const QEN::StrongPtr<Shader>& general = renderer.ShaderGeneral;
    Shader* found = kept.shader.PtrIfAlive();
    if (found && model.Block() == kept.seenModel.Block() && general.Block() == kept.seenGeneral.Block())
        return found;
    kept.seenModel = model;
    kept.seenGeneral = general;
    kept.shader.reset();
    if (!renderer.BuiltinModelShaders() || !general)
        return nullptr;
    const auto* metadata = dynamic_cast<const ResourceShaderParametersMetadata*>(model->Metadata.Ptr());
    if (!metadata)
        return nullptr;
    Root::MapSymbolVariant defines = metadata->SearchDefines;
    defines.Set(ShaderSymbol(ShaderDefine::VertexTint), Root::Variant(true));
    if (uniformSpecular)
        defines.Set(ShaderSymbol(ShaderDefine::UniformTintSpecular), Root::Variant(true));
    // The lights stay switched off (GFX_NO_LIGHT): a map that switches the lighting on again gives the model
    // shader's unlit terms, never lights.
    if (unlit)
        defines.Set(ShaderSymbol(ShaderDefine::Lighting), Root::Variant(false));
    const QEN::StrongPtr<Shader> made = general->Func_Permutate(defines);
    kept.shader = made;
    return made.Ptr();
}

uint64_t ImmediateBindCount()
{
    return g_bindCount;
}

uint64_t ImmediateDrawCallCount()
{
    return g_drawCallCount;
}

namespace {

bool g_recording = false;

std::vector<ImmediateDraw>& DrawList()
{
    static std::vector<ImmediateDraw> list;
    return list;
}

} // namespace

void CountImmediateDrawCall(Enum_Mode mode, int32_t count)
{
    ++g_drawCallCount;
    if (g_recording)
        DrawList().push_back({ int32_t(mode), count });
}

namespace {

// Face culling off around a 2-D fill's draw call, when it is on.
class BothSidesDrawn {
public:
    BothSidesDrawn(Enum_Mode mode, ImmediateFacing facing)
        : m_culled(facing == ImmediateFacing::BothSides
            && (mode == Enum_Mode::E_TRIANGLES || mode == Enum_Mode::E_TRIANGLE_STRIP
                || mode == Enum_Mode::E_TRIANGLE_FAN)
            && Platform::GLIsCurrent() && glIsEnabled(GL_CULL_FACE))
    {
        if (m_culled)
            glDisable(GL_CULL_FACE);
    }
    ~BothSidesDrawn()
    {
        if (m_culled)
            glEnable(GL_CULL_FACE);
    }
    BothSidesDrawn(const BothSidesDrawn&) = delete;
    BothSidesDrawn& operator=(const BothSidesDrawn&) = delete;

private:
    bool m_culled;
};

} // namespace

void ImmediateDrawArrays(Enum_Mode mode, int32_t count, ImmediateFacing facing)
{
    CountImmediateDrawCall(mode, count);
    BothSidesDrawn sides(mode, facing);
    Func_DrawArrays(int32_t(mode), 0, count);
}

void ImmediateDrawElements(Enum_Mode mode, int32_t count, ImmediateFacing facing, Enum_Type type)
{
    CountImmediateDrawCall(mode, count);
    BothSidesDrawn sides(mode, facing);
    Func_DrawElements(int32_t(mode), count, int32_t(type), nullptr);
}

void RecordImmediateDraws(bool on)
{
    g_recording = on;
    DrawList().clear();
}

const std::vector<ImmediateDraw>& RecordedImmediateDraws()
{
    return DrawList();
}

void SetImageBatching(bool enabled)
{
    FlushImageBatch();
    g_batching = enabled;
}

bool ImageBatching()
{
    return g_batching;
}

void FlushImageBatch()
{
    DrawWaitingRuns();
}

void HandOverRun()
{
    if (Platform::GLIsCurrent())
        glFlush();
}

void FlushImageQuads()
{
    ImageBatch& batch = Batch();
    if (!batch.pending)
        return;
    // Cleared first: the draw call below passes the module's guard, which flushes again.
    batch.pending = false;
    ImageQuadsWait(nullptr);
    const size_t quads = batch.quads;
    batch.quads = 0;
    // Held until the draw call is made: the run may hold the image's last handle, and its texture goes with it.
    const QEN::StrongPtr<Root::Image> drawn = std::move(batch.texture);
    if (!Platform::GLIsCurrent() || quads == 0)
        return;
    ImageBuffers& image = Images();
    if (quads == 1) {
        // A run of one is the plain quad: the image buffers still hold it.
        Upload(image.positionStream, image.positions, 4);
        if (batch.reads.uv)
            Upload(image.uvStream, image.uvs, 4);
        if (batch.reads.color)
            Upload(image.colorStream, image.colors, 4);
        if (batch.reads.specular)
            Upload(image.specularStream, image.speculars, 4);
        const bool outer = TexelsOnPixels();
        SetTexelsOnPixels(outer || batch.onPixels);
        ImmediateDrawArrays(Enum_Mode::E_TRIANGLE_STRIP, 4, ImmediateFacing::BothSides);
        SetTexelsOnPixels(outer);
    } else {
        // Four corners a quad and an index buffer, as the single quad's strip: its triangles keep their winding,
        // (0, 1, 2) and (2, 1, 3), and each corner is shaded once instead of at each of its triangles.
        const size_t corners = quads * 4;
        Upload(image.positionStream, batch.positions.data(), corners);
        if (batch.reads.uv)
            Upload(image.uvStream, batch.uvs.data(), corners);
        // The texel shader reads no colour.
        if (batch.reads.color && !batch.texel)
            Upload(image.colorStream, batch.colors.data(), corners);
        if (batch.reads.specular) {
            if (batch.speculars.size() < corners)
                batch.speculars.resize(corners, Root::Color(0, 0, 0, 255));
            Upload(image.specularStream, batch.speculars.data(), corners);
        }
        BindQuadIndices(batch.indices, quads);
        const bool outer = TexelsOnPixels();
        SetTexelsOnPixels(outer || batch.onPixels);
        ImmediateDrawElements(
            Enum_Mode::E_TRIANGLES, int32_t(quads * 6), ImmediateFacing::BothSides, Enum_Type::E_UNSIGNED_SHORT);
        SetTexelsOnPixels(outer);
    }
}

void DrawImageQuad(Renderer& renderer, const ImageQuad& quad, const QEN::StrongPtr<Root::Image>& texture)
{
    ImageBatch& batch = Batch();
    const bool merge = g_batching && renderer.CurrentPhase != Renderer::Enum_RenderPhase::E_HitTest;
    const Root::Color& color = quad.color;
    const bool white = color.Red == 255 && color.Green == 255 && color.Blue == 255 && color.Alpha == 255;
    if (merge && (white || !batch.texel) && JoinsBatch(batch, renderer, texture.Ptr())) {
        batch.onPixels = batch.onPixels
            && Renderer::QuadMatchesTexels(quad.area, quad.uvs, batch.textureWidth, batch.textureHeight);
        AppendQuad(batch, quad);
        if (batch.quads * 4 >= kRunCornersPerHandOver) {
            FlushImageQuads();
            HandOverRun();
        }
        return;
    }
    FlushImageBatch();

    ImageBuffers& image = Images();
    QuadPositions(quad.area, image.positions);
    std::fill_n(image.colors, 4, quad.color);
    // Without a texture the coordinates do not matter: the empty texture is white all over.
    if (texture)
        QuadUVs(quad.uvs, image.uvs);
    const QEN::StrongPtr<Shader>& shader = QuadShader(renderer);
    // An opaque white quad of the Draw phase gives ShaderColor's pixels through the texel shader.
    Shader* texel = white && renderer.CurrentPhase == Renderer::Enum_RenderPhase::E_Draw
            && shader.Ptr() == renderer.ShaderColor.Ptr()
        ? TexelShader(renderer)
        : nullptr;
    const QEN::StrongPtr<Shader> texelHeld
        = texel ? QEN::StaticCast<Shader>(texel->GetThis().lock()) : QEN::StrongPtr<Shader>();
    QEN::StrongPtr<RFShader> program
        = ImmediateChangeShader(renderer, texelHeld ? texelHeld : shader, image.positions, false);
    if (!program && !renderer.CurrentShader.lock())
        return;
    if (program) {
        image.positionStream.Point(program->AttributePosition, 3, kFloat, false);
        if (program->AttributeUV0 != -1)
            image.uvStream.Point(program->AttributeUV0, 2, kFloat, false);
        if (program->AttributeColor != -1)
            image.colorStream.Point(program->AttributeColor, 4, kUnsignedByte, true);
        if (program->AttributeSpecular != -1)
            image.specularStream.Point(program->AttributeSpecular, 4, kUnsignedByte, true);
        image.pointed = StreamsRead::Of(*program);
        static const float offset[2] = { 0.0f, 0.0f };
        static const float scale[2] = { 1.0f, 1.0f };
        static const float tintColor[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        static const float tintSpecular[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
        // The built-in shaders declare these; a project's shader set in their place may not.
        if (program->UniformTextureDiffuse != -1)
            Func_Uniform1i(program->UniformTextureDiffuse, 0);
        if (program->UniformUV0Offset != -1)
            Func_Uniform2fv(program->UniformUV0Offset, 1, offset);
        if (program->UniformUV0Scale != -1)
            Func_Uniform2fv(program->UniformUV0Scale, 1, scale);
        if (program->UniformTintColor != -1)
            Func_Uniform4fv(program->UniformTintColor, 1, tintColor);
        if (program->UniformTintSpecular != -1)
            Func_Uniform4fv(program->UniformTintSpecular, 1, tintSpecular);
    }
    renderer.Func_ChangeTexture(0, -1, texture);

    // Started as a run: the next quad under the same state joins it.
    batch.pending = true;
    ImageQuadsWait(FlushImageQuads);
    batch.quads = 0;
    const size_t first = NextCorner(batch);
    std::copy_n(image.positions, 4, batch.positions.data() + first);
    std::copy_n(image.uvs, 4, batch.uvs.data() + first);
    std::copy_n(image.colors, 4, batch.colors.data() + first);
    batch.shader = shader.Ptr();
    batch.texel = bool(texelHeld);
    batch.reads = image.pointed;
    batch.texture = texture;
    const QEN::StrongPtr<RFTexture> texels = texture
        ? GLCast<RFTexture>(QEN::StrongPtr<Root::ResourceFormat>(texture->Get_RFTexture().lock()))
        : QEN::StrongPtr<RFTexture>();
    batch.textureWidth = texels ? texels->Width : 0;
    batch.textureHeight = texels ? texels->Height : 0;
    batch.onPixels = texels && renderer.MapsUnitsToPixels()
        && Renderer::QuadMatchesTexels(quad.area, quad.uvs, batch.textureWidth, batch.textureHeight);
    batch.renderer = &renderer;
    batch.stateChanges = g_stateChanges;
    if (!merge)
        FlushImageBatch();
}

} // namespace OpenGL
