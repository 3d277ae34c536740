// Mesh drawing: one mesh of a model with one of its materials, optionally skinned. A core context draws from buffer
// objects only, so the mesh's vertices, bone data and indices are copied into the module's streams for the draw.
// Consecutive draws of small unskinned, unlit meshes with a built-in shader, one material state and one tint are merged
// into one draw call (a few, when some of them reach out of the view): their vertices are taken into world space on the
// way, and the run is drawn under an identity world matrix, which gives the shader the same world positions.
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/GLFunctions.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/MeshDrawMemo.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderDefines.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace OpenGL {

namespace {

constexpr auto kFloat = int32_t(Enum_Type::E_FLOAT);
constexpr int32_t kVertexStride = int32_t(sizeof(ModelMeshVertex));

struct MeshStreams {
    VertexStream vertices;
    VertexStream boneIDs;
    VertexStream boneWeights;
    VertexStream indices;
    // The points of a run drawn as point sprites.
    VertexStream points;
    // Bone data shorter than four values per vertex is padded here, so that no vertex reads past the end.
    std::vector<float> padded;
};

MeshStreams& Streams()
{
    static MeshStreams streams;
    return streams;
}

// Four floats per vertex, from a bone array that may be short.
void UploadBoneData(VertexStream& stream, const QEN::Array<float>& values, size_t vertexCount)
{
    const size_t needed = vertexCount * 4;
    if (values.size() >= needed) {
        stream.Upload(values.data(), needed * sizeof(float));
        return;
    }
    std::vector<float>& padded = Streams().padded;
    padded.assign(needed, 0.0f);
    std::copy(values.begin(), values.end(), padded.begin());
    stream.Upload(padded.data(), needed * sizeof(float));
}

void PointAt(VertexStream& stream, int32_t location, int32_t components, size_t offset)
{
    if (location != -1)
        stream.Point(location, components, kFloat, false, kVertexStride, offset);
}

// The texture format of an image that is no placeholder. The cast of the last format asked is kept with it (held,
// so that no other format takes its place): the draws of a run ask it of one image again and again.
const RFTexture* LoadedTextureFormat(Root::Image& image)
{
    static QEN::WeakPtr<Root::ResourceFormat> seen;
    static const RFTexture* cast = nullptr;
    const Root::Image::FormatReference format = image.Get_RFTexture();
    if (!format)
        return nullptr;
    if (format.Block() != seen.Block() || format.PtrIfAlive() != seen.PtrIfAlive()) {
        seen = format;
        cast = dynamic_cast<const RFTexture*>(format.PtrIfAlive());
    }
    return cast;
}

const RFTexture* TextureFormatOf(const QEN::StrongPtr<Root::Image>& image)
{
    if (!image || image->Is_Placeholder())
        return nullptr;
    return LoadedTextureFormat(*image);
}

// The diffuse texture's area in its atlas, portioned by the material's offset and scale. loaded is the texture format
// of a diffuse image that is no placeholder (TextureFormatOf); a placeholder is resolved here.
Root::Rect TextureWindow(const ModelMaterial& material, const RFTexture* loaded, bool placeholder)
{
    Root::Rect area(material.TextureDiffuseOffset.X, material.TextureDiffuseOffset.Y, material.TextureDiffuseScale.X,
        material.TextureDiffuseScale.Y);
    if (!material.TextureDiffuse)
        return area;
    const RFTexture* texture = loaded;
    QEN::StrongPtr<Root::ResourceFormat> resolved;
    if (placeholder) {
        QEN::StrongPtr<Root::Image> image = material.TextureDiffuse;
        resolved = ResolveFormat(RFTexture::sType, image, true);
        texture = dynamic_cast<const RFTexture*>(resolved.Ptr());
    }
    if (texture)
        area = texture->TextureArea.Portioned(area);
    return area;
}

// A project's shader may declare any of these uniforms or none: each is set where the program has it.
void SetColour(int32_t location, const Root::ColorHDR& colour)
{
    if (location != -1)
        Func_Uniform4fv(location, 1, &colour.Red);
}

void ApplyMaterialColours(const RFShader& program, const ModelMaterial& material)
{
    SetColour(program.UniformMaterialAmbient, material.Ambient);
    SetColour(program.UniformMaterialDiffuse, material.Diffuse);
    SetColour(program.UniformMaterialEmissive, material.Emissive);
    SetColour(program.UniformMaterialSpecular, material.Specular);
    if (program.UniformMaterialShininess != -1)
        Func_Uniform1f(program.UniformMaterialShininess, material.Power);
}

// The first location a mesh draw cannot do without that the program lacks, or null: the position attribute, the
// texture-coordinate transform and, for a skinned mesh, the two bone attributes. The other locations are set only
// where the program has them.
const char* MissingMeshLocation(const RFShader& program, bool skinned)
{
    const std::pair<int32_t, const char*> required[] = {
        { program.AttributePosition, "inPosition" },
        { program.UniformUV0Offset, "inUV0Offset" },
        { program.UniformUV0Scale, "inUV0Scale" },
        { skinned ? program.AttributeBoneID : 0, "inBoneID" },
        { skinned ? program.AttributeBoneWeight : 0, "inBoneWeight" },
    };
    for (const auto& [location, name] : required) {
        if (location == -1)
            return name;
    }
    return nullptr;
}

// A project's shader that lacks one is its fault, not the engine's: an Error names the shader resource and the
// location once for each program, and its meshes are not drawn.
void ReportMissingMeshLocation(const RFShader& program, const Shader& shader, const char* location)
{
    if (program.MeshLocationReported)
        return;
    program.MeshLocationReported = true;
    QEN::LogError("Shader '" + shader.GetURI() + "' has no location '" + location
        + "', which drawing a mesh sets: meshes drawn with it are left out.");
}

void PointVertexAttributes(VertexStream& stream, const RFShader& program)
{
    stream.Point(program.AttributePosition, 3, kFloat, false, kVertexStride, offsetof(ModelMeshVertex, X));
    PointAt(stream, program.AttributeUV0, 2, offsetof(ModelMeshVertex, TU0));
    PointAt(stream, program.AttributeNormal, 3, offsetof(ModelMeshVertex, NX));
    PointAt(stream, program.AttributeTangent, 3, offsetof(ModelMeshVertex, TX));
    PointAt(stream, program.AttributeBitangent, 3, offsetof(ModelMeshVertex, BX));
    PointAt(stream, program.AttributeColor, 4, offsetof(ModelMeshVertex, Color));
    PointAt(stream, program.AttributeSpecular, 4, offsetof(ModelMeshVertex, Specular));
}

// ---- Merged runs of mesh draws ----

// Meshes above this size are drawn on their own: taking them into world space costs more than a draw call saves.
constexpr size_t kMergedMeshVertices = 1024;

bool SameColour(const Root::ColorHDR& first, const Root::ColorHDR& second)
{
    return std::memcmp(&first, &second, sizeof(Root::ColorHDR)) == 0;
}

using Switches = RunSwitches;

// Where a program reads a mesh's tint and tint specular per vertex (VertexTintShader), -1 where it reads them as
// uniforms; asked of GL once for each linked program.
struct TintLocations {
    int32_t tint = -1;
    int32_t specular = -1;
};

TintLocations TintLocationsOf(const RFShader& program)
{
    static const RFShader* seen = nullptr;
    static int32_t seenHandle = 0;
    static TintLocations found;
    if (&program == seen && program.Handle == seenHandle)
        return found;
    found = {};
    bool listed = false;
    for (const ShaderVariable& attribute : program.Attributes)
        listed = listed || attribute.Name == "inTint";
    if (listed && Platform::GLIsCurrent() && program.Handle != 0) {
        found.tint = glGetAttribLocation(GLuint(program.Handle), "inTint");
        found.specular = glGetAttribLocation(GLuint(program.Handle), "inTintSpecular");
    }
    seen = &program;
    seenHandle = program.Handle;
    return found;
}

// Where each attribute a run's program reads sits in its packed vertex, in floats (-1: not read). The driver fetches
// and the module copies only these, instead of the whole mesh vertex.
struct RunLayout {
    int32_t uv = -1;
    int32_t color = -1;
    int32_t specular = -1;
    int32_t bitangent = -1;
    // The tint and tint specular of each mesh, where the program takes them per vertex (VertexTintShader); a run
    // whose program takes the tint specular as a uniform has the tint alone.
    int32_t tint = -1;
    int32_t tintSpecular = -1;
    int32_t floats = 3;

    static RunLayout For(const RFShader& program)
    {
        RunLayout layout;
        auto take = [&](int32_t attribute, int32_t& offset, int32_t components) {
            if (attribute != -1) {
                offset = layout.floats;
                layout.floats += components;
            }
        };
        take(program.AttributeUV0, layout.uv, 2);
        take(program.AttributeColor, layout.color, 4);
        take(program.AttributeSpecular, layout.specular, 4);
        take(program.AttributeBitangent, layout.bitangent, 3);
        // The tint specular per vertex too, or as the program's uniform (GFX_UNIFORM_TINT_SPECULAR).
        const TintLocations tints = TintLocationsOf(program);
        if (tints.tint != -1 && (tints.specular != -1 || program.UniformTintSpecular != -1)) {
            take(tints.tint, layout.tint, 4);
            take(tints.specular, layout.tintSpecular, 4);
        }
        return layout;
    }
    // The layout in one number, a byte a place (-1 as 0): a memo compares it at once.
    uint64_t Key() const
    {
        auto at = [](int32_t offset, int shift) { return uint64_t(uint8_t(offset + 1)) << shift; };
        return at(uv, 0) | at(color, 8) | at(specular, 16) | at(bitangent, 24) | at(floats, 32) | at(tint, 40)
            | at(tintSpecular, 48);
    }
    // From the given vertex on: index 0 is that vertex.
    void Point(VertexStream& stream, const RFShader& program, size_t firstVertex) const
    {
        const int32_t stride = floats * int32_t(sizeof(float));
        const size_t start = firstVertex * size_t(stride);
        auto at = [&](int32_t location, int32_t components, int32_t offset) {
            if (location != -1 && offset != -1)
                stream.Point(location, components, kFloat, false, stride, start + size_t(offset) * sizeof(float));
        };
        at(program.AttributePosition, 3, 0);
        at(program.AttributeUV0, 2, uv);
        at(program.AttributeColor, 4, color);
        at(program.AttributeSpecular, 4, specular);
        at(program.AttributeBitangent, 3, bitangent);
        if (tint != -1) {
            const TintLocations tints = TintLocationsOf(program);
            at(tints.tint, 4, tint);
            at(tints.specular, 4, tintSpecular);
        }
    }
};

// A run of meshes waiting for one draw call. The program, its uniforms, the textures and the GL state are those
// set when the run began, with an identity world matrix: any GL call but the switches above draws the run first,
// and the run is drawn under the switches it began with.
struct MeshRun {
    bool pending = false;
    Switches switches;
    RunTarget target;
    const Shader* requested = nullptr;
    Root::MapSymbolVariant defines;
    Root::MapSymbolVariant uniforms;
    QEN::StrongPtr<RFShader> program;
    QEN::StrongPtr<Root::Image> texture;
    const RFTexture* textureFormat = nullptr;
    uint32_t filteringMin = 0;
    uint32_t filteringMag = 0;
    Root::Rect textureWindow;
    Root::ColorHDR ambient, diffuse, specular, emissive;
    float power = 0.0f;
    Root::ColorHDR tint;
    Root::ColorHDR tintSpecular;
    // The vertices packed with only the attributes the program reads (RunLayout), and their indices: 16-bit while
    // the run has few enough vertices, 32-bit after (wide). The buffers only grow; the counts say how much is the
    // run's.
    RunLayout layout;
    uint64_t layoutKey = 0;
    std::vector<float> vertices;
    size_t vertexCount = 0;
    std::vector<uint16_t> shortIndices;
    std::vector<uint32_t> longIndices;
    size_t indexCount = 0;
    bool wide = false;
    // The renderer the run began on, and what its shader maps answered for drawing bare texels then.
    const Renderer* renderer = nullptr;
    bool mapsShadeAsTexel = false;
    // What else the choice of the run's shader read (ChoiceOfRun): the renderer's model shaders (held, so that no
    // other shader takes their place), whether the first mesh's vertices were opaque white, and the choice.
    QEN::StrongPtr<Shader> shaderModel, shaderColor, shaderGeneral;
    bool opaqueWhite = false;
    bool texel = false;
    // The run's view and projection in one, and where in its indices the meshes that reach out of the view volume
    // begin and end. The driver sends every batch of vertices that holds one corner outside through its clipping
    // stages, triangle by triangle, which costs about as much again as the triangles; so such meshes are drawn in calls
    // of their own. A stretch also ends before it outgrows kRangeIndices; its indices count from its first vertex,
    // and it is drawn with the attributes pointed there and the range of its vertices. The calls keep the run's
    // order, and with it its pixels. A few meshes inside between ones outside go with those (kFewInsideMeshes).
    Root::Matrix4x4 clip;
    // Whether each mesh so far puts one texel of the run's texture on each pixel (PlacesTexels): a stretch of such
    // meshes inside the view volume may then be sampled with nearest filtering, which gives linear filtering's
    // pixels. Known only where the view volume maps to the pixels of the canvas as they are (PixelGrid).
    bool onPixels = false;
    // Where a clip position lands in pixels (scale and offset each way), and a texture coordinate in texels.
    float pixelScale[2] = {};
    float pixelOffset[2] = {};
    float texelScale[2] = {};
    float texelOffset[2] = {};
    // Names the clip matrix for the memos (ClipNumber), which keep the number instead of the matrix; and the four
    // grid transforms (GridNumber), 0 while the run is not on pixels.
    uint32_t clipNumber = 0;
    uint32_t gridNumber = 0;
    struct Stretch {
        size_t first;
        size_t firstVertex;
        size_t firstMesh;
        bool outside;
    };
    std::vector<Stretch> stretches;
    // Whether every mesh so far, drawn through the bare texel, is a square on whole pixels with one texel a pixel, its
    // two triangles wound alike (PointOfSquare): the stretches inside the view volume are then drawn as point sprites,
    // one vertex and one primitive a square instead of four and two, which give the same pixels. Each mesh's point is
    // kept in pointData (PointOfSquare), the meshes counted.
    bool points = false;
    int winding = 0;
    float largestPoint = 0.0f;
    size_t meshCount = 0;
    std::vector<float> pointData;
};

bool MapsShadeAsTexel(const Renderer& renderer);
bool LightingKeepsColours(const Renderer& renderer, const ModelMaterial& material);

MeshRun& Run()
{
    static MeshRun run;
    return run;
}

// Whether the switches are as the run began under: the mirror compared in place while it holds them.
bool SwitchesAsRun(const MeshRun& run)
{
    const SwitchMirror& mirror = Mirror();
    return mirror.valid ? mirror.switches == run.switches : Switches::Read() == run.switches;
}

// The world matrix moves points without a projective part, so that it can be applied before the shader.
bool IsAffine(const Root::Matrix4x4& m)
{
    // On the bits: the three zeros (of either sign) in one test, then the one.
    auto bits = [](float value) {
        uint32_t word = 0;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    return ((bits(m.M14) | bits(m.M24) | bits(m.M34)) << 1) == 0 && bits(m.M44) == 0x3f800000u;
}

bool IndicesInside(const ModelMesh& mesh)
{
    // One unsigned comparison an index: a negative one wraps to far above any vertex count a run takes.
    const auto count = uint32_t(mesh.Vertices.size());
    for (int16_t index : mesh.Indices) {
        if (uint16_t(index) >= count)
            return false;
    }
    return true;
}

bool OpaqueWhite(const ModelMesh& mesh)
{
    // Compared bit for bit: 1.0 has one form, so this is the comparison of each channel with 1.
    static const Root::ColorHDR opaqueWhite(1, 1, 1, 1);
    for (const ModelMeshVertex& vertex : mesh.Vertices) {
        if (std::memcmp(&vertex.Color, &opaqueWhite, sizeof(Root::ColorHDR)) != 0)
            return false;
    }
    return true;
}

// Whether the snapshot holds the mesh's vertices and indices, byte for byte.
bool SnapshotHolds(const MeshSnapshot& taken, const ModelMesh& mesh)
{
    return taken.vertices.size() == mesh.Vertices.size() && taken.indices.size() == mesh.Indices.size()
        && std::memcmp(taken.vertices.data(), mesh.Vertices.data(), mesh.Vertices.size() * sizeof(ModelMeshVertex)) == 0
        && std::memcmp(taken.indices.data(), mesh.Indices.data(), mesh.Indices.size() * sizeof(int16_t)) == 0;
}

// Whether a draw may be part of a run at all: a plain Draw pass, a built-in unskinned shader, no normal map, a
// small mesh whose indices stay inside it. held: a snapshot that holds the mesh, or null.
bool Mergeable(const Renderer& renderer, const ModelMesh& mesh, bool own, bool skinned, const ModelMaterial& material,
    const MeshSnapshot* held)
{
    if (!ImageBatching() || own || skinned || material.TextureNormal
        || renderer.CurrentPhase != Renderer::Enum_RenderPhase::E_Draw || mesh.Vertices.size() > kMergedMeshVertices
        || !IsAffine(renderer.MatrixWorld))
        return false;
    return held ? held->indicesInside : IndicesInside(mesh);
}

// Equality of the values the drawing hooks keep in the global shader maps: identical values first, then switches
// (bool) and colours (float arrays) of one type node by value, anything else by the variant's own comparison.
bool SameShaderValue(const Root::Variant& first, const Root::Variant& second)
{
    if (first.IsSameValue(second))
        return true;
    static QEN::WeakPtr<Root::APINode> boolType;
    static QEN::WeakPtr<Root::APINode> floatType;
    if (!boolType.lock() || !floatType.lock()) {
        boolType = Root::Variant(true).Type;
        floatType = Root::Variant(QEN::Array<float> { 0.0f }).Type;
    }
    const QEN::StrongPtr<Root::APINode> type = first.Type.lock();
    if (first.Flags != second.Flags || !type || type != second.Type.lock())
        return first == second;
    constexpr auto kArray = int32_t(Root::Enum_APINodeFlags::E_array);
    if (type == boolType.lock() && first.Flags == 0)
        return first.Get_ValueBool() == second.Get_ValueBool();
    if (type == floatType.lock() && first.Flags == kArray) {
        const QEN::Array<float> a = first.Get_ValueArrayFloat();
        const QEN::Array<float> b = second.Get_ValueArrayFloat();
        if (!a.empty() && !b.empty())
            return a == b;
    }
    return first == second;
}

bool SameShaderMap(const Root::MapSymbolVariant& first, const Root::MapSymbolVariant& second)
{
    if (first.mMap.size() != second.mMap.size())
        return false;
    for (const auto& [key, value] : first.mMap) {
        const auto found = second.mMap.find(key);
        if (found == second.mMap.end() || !SameShaderValue(value, found->second))
            return false;
    }
    return true;
}

// Whether a tint and tint specular could let ShadesAsTexel choose the bare texel: white, opaque, black.
bool TexelTint(const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular)
{
    return tint.Red == 1.0f && tint.Green == 1.0f && tint.Blue == 1.0f && tint.Alpha == 1.0f && tintSpecular.Red == 0.0f
        && tintSpecular.Green == 0.0f && tintSpecular.Blue == 0.0f;
}

// The colours of the run, bit for bit; a run that takes its tints per vertex takes every tint that cannot choose the
// bare texel (its shader's choice is then the run's), with the run's tint specular where that is a uniform.
bool SameColours(
    const MeshRun& run, const ModelMaterial& material, const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular)
{
    if (!(SameColour(material.Ambient, run.ambient) && SameColour(material.Diffuse, run.diffuse)
            && SameColour(material.Specular, run.specular) && SameColour(material.Emissive, run.emissive)))
        return false;
    if (run.layout.tint != -1 && !TexelTint(tint, tintSpecular))
        return run.layout.tintSpecular != -1 || SameColour(tintSpecular, run.tintSpecular);
    return SameColour(tint, run.tint) && SameColour(tintSpecular, run.tintSpecular);
}

// Whether an unskinned draw without a shader of its own would choose the shader the pending run chose: every input of
// the choice (ShadesAsTexel, TexelShader) is the run's, the colours bit for bit. The draws of a run ask this instead
// of choosing again.
bool ChoiceOfRun(const MeshRun& run, const Renderer& renderer, const ModelMesh& mesh, const ModelMaterial& material,
    const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular, const MeshSnapshot* held)
{
    return run.pending && run.renderer == &renderer && renderer.CurrentPhase == Renderer::Enum_RenderPhase::E_Draw
        && !renderer.GlobalShaderDefinesChanged && !renderer.GlobalShaderUniformsChanged
        && renderer.ShaderModel.Ptr() == run.shaderModel.Ptr() && renderer.ShaderColor.Ptr() == run.shaderColor.Ptr()
        && renderer.ShaderGeneral.Ptr() == run.shaderGeneral.Ptr() && SameColours(run, material, tint, tintSpecular)
        && (held ? held->opaqueWhite : OpaqueWhite(mesh)) == run.opaqueWhite;
}

// textureFormat is TextureFormatOf the material's diffuse image, found by the caller for this draw; colours: the
// colours were found the run's (ChoiceOfRun).
bool JoinsRun(const MeshRun& run, const Renderer& renderer, const Shader* shader, const ModelMaterial& material,
    const RFTexture* textureFormat, const Root::Rect& window, const Root::ColorHDR& tint,
    const Root::ColorHDR& tintSpecular, bool colours)
{
    if (!run.pending || run.requested != shader || !run.target.Matches(renderer))
        return false;
    // Defines and uniforms marked as changed but equal to the run's give the same permutation and values.
    if (renderer.GlobalShaderDefinesChanged && !SameShaderMap(renderer.GlobalShaderDefines, run.defines))
        return false;
    if (renderer.GlobalShaderUniformsChanged && !SameShaderMap(renderer.GlobalShaderUniforms, run.uniforms))
        return false;
    if (!SwitchesAsRun(run))
        return false;
    if (material.TextureDiffuse.Ptr() != run.texture.Ptr())
        return false;
    if (run.textureFormat
        && (textureFormat != run.textureFormat || run.textureFormat->FilteringMin != run.filteringMin
            || run.textureFormat->FilteringMag != run.filteringMag))
        return false;
    return std::memcmp(&window, &run.textureWindow, sizeof(Root::Rect)) == 0 && material.Power == run.power
        && (colours || SameColours(run, material, tint, tintSpecular));
}

// A number for a run of floats, the same while they are the same bit for bit as the last ones asked of this
// numbering (never 0): a memo keeps the number instead of the values.
template <size_t Count> class Numbering {
public:
    uint32_t Of(const float* values)
    {
        if (m_number == 0 || std::memcmp(m_last, values, sizeof m_last) != 0) {
            std::memcpy(m_last, values, sizeof m_last);
            m_number = m_number == UINT32_MAX ? 1 : m_number + 1;
        }
        return m_number;
    }

private:
    float m_last[Count] = {};
    uint32_t m_number = 0;
};

// The runs of a pass begin under one view and projection, and a memo of every mesh drawn keeps which.
uint32_t ClipNumber(const Root::Matrix4x4& clip)
{
    static Numbering<16> numbering;
    return numbering.Of(&clip.M11);
}

// The run's pixel and texel transforms: a memo keeps which grid its answer of PlacesTexels was for.
uint32_t GridNumber(const MeshRun& run)
{
    static Numbering<8> numbering;
    const float grid[8] = { run.pixelScale[0], run.pixelScale[1], run.pixelOffset[0], run.pixelOffset[1],
        run.texelScale[0], run.texelScale[1], run.texelOffset[0], run.texelOffset[1] };
    return numbering.Of(grid);
}

bool Whole(double value)
{
    return std::isfinite(value) && std::floor(value) == value;
}

// Sets the run's pixel and texel transforms; answers whether its meshes can put texels on pixels at all: a
// projection without perspective (every clip position has w 1), a viewport of whole pixels that is the canvas as
// it is, and a texture of known size read through the run's texture window.
bool PixelGrid(MeshRun& run, const Renderer& renderer)
{
    const RFTexture* texture = run.textureFormat;
    // A texture sampled nearest already gains nothing from the answer: only linear filters are sampled otherwise.
    const auto linear = uint32_t(Enum_TexParameterFilter::E_LINEAR);
    if (!texture || texture->FilteringMin != linear || texture->FilteringMag != linear)
        return false;
    if (run.layout.uv == -1 || texture->Width <= 0 || texture->Height <= 0 || !IsAffine(run.clip)
        || !renderer.ViewportIsCanvasPixels() || !Whole(renderer.CurrentRenderViewport.Width)
        || !Whole(renderer.CurrentRenderViewport.Height))
        return false;
    const Root::Rect& pixels = renderer.CurrentRenderViewport;
    run.pixelScale[0] = pixels.Width / 2;
    run.pixelScale[1] = pixels.Height / 2;
    run.pixelOffset[0] = pixels.X + pixels.Width / 2;
    run.pixelOffset[1] = pixels.Y + pixels.Height / 2;
    const Root::Rect& window = run.textureWindow;
    run.texelScale[0] = window.Width * float(texture->Width);
    run.texelScale[1] = window.Height * float(texture->Height);
    run.texelOffset[0] = window.X * float(texture->Width);
    run.texelOffset[1] = window.Y * float(texture->Height);
    return true;
}

// How far from a whole pixel or texel a corner may lie. The world matrix of a turned object holds rounding errors
// (the cosine of a right angle in floats is not 0), which move corners by millionths of a pixel. Within this the
// driver snaps the corner to the whole pixel (its grid is a 256th), and a sampling point lies within about a
// 4000th of a texel centre, where linear filtering weighs the neighbours by nothing at the filter's precision.
constexpr double kOffGrid = 1.0 / 4096;

// The whole number near the value, or NaN when it lies further off than kOffGrid.
double Snapped(double value)
{
    // nearbyint without the library call it takes on this target: below 2^52 adding and taking away 2^52 rounds to
    // a whole number in the current rounding mode, as nearbyint does; from there on a finite double is whole.
    constexpr double kWholeFrom = 4503599627370496.0;
    const double size = std::fabs(value);
    if (!(size < kWholeFrom))
        return std::isfinite(value) ? value : std::nan("");
    const double whole = std::copysign((size + kWholeFrom) - kWholeFrom, value);
    return std::fabs(value - whole) <= kOffGrid ? whole : std::nan("");
}

// Whether the packed mesh puts one texel on each pixel: each corner on a whole pixel and a whole texel, and every
// corner as far from the first in pixels as in texels each way, with one sign each way (mirrored or not), so that
// each pixel centre samples a texel centre.
bool PlacesTexels(const MeshRun& run, const float* packed, size_t vertexCount)
{
    if (vertexCount < 3)
        return false;
    const size_t floats = size_t(run.layout.floats);
    const float* c = &run.clip.M11;
    double first[2][2] = {};
    int sign[2] = { 0, 0 };
    for (size_t i = 0; i < vertexCount; ++i) {
        const float* vertex = packed + i * floats;
        for (int axis = 0; axis < 2; ++axis) {
            const double clip = double(vertex[0]) * c[axis] + double(vertex[1]) * c[4 + axis]
                + double(vertex[2]) * c[8 + axis] + c[12 + axis];
            const double pixel = Snapped(clip * run.pixelScale[axis] + run.pixelOffset[axis]);
            const double texel
                = Snapped(double(vertex[run.layout.uv + axis]) * run.texelScale[axis] + run.texelOffset[axis]);
            if (std::isnan(pixel) || std::isnan(texel))
                return false;
            if (i == 0) {
                first[axis][0] = pixel;
                first[axis][1] = texel;
                continue;
            }
            const double along = pixel - first[axis][0];
            const double across = texel - first[axis][1];
            if (std::fabs(along) != std::fabs(across))
                return false;
            if (along == 0)
                continue;
            const int way = (along > 0) == (across > 0) ? 1 : -1;
            if (sign[axis] != 0 && sign[axis] != way)
                return false;
            sign[axis] = way;
        }
    }
    return true;
}

// texel: whether the shader is the texel shader ShadesAsTexel chose; opaqueWhite: whether the mesh's vertex colours
// are opaque white.
void Begin(MeshRun& run, Renderer& renderer, const QEN::StrongPtr<Shader>& shader,
    const QEN::StrongPtr<RFShader>& program, const ModelMaterial& material, const Root::Rect& window,
    const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular, bool texel, bool opaqueWhite)
{
    run.pending = true;
    MeshRunWaits({ FlushMeshRun, MirrorSwitch, MirrorBlendFunc });
    run.switches = Switches::Read();
    Mirror() = { true, run.switches };
    run.target = RunTarget::Of(renderer);
    run.requested = shader.Ptr();
    run.defines = renderer.GlobalShaderDefines;
    run.uniforms = renderer.GlobalShaderUniforms;
    run.program = program;
    run.texture = material.TextureDiffuse;
    run.textureFormat = TextureFormatOf(material.TextureDiffuse);
    run.filteringMin = run.textureFormat ? run.textureFormat->FilteringMin : 0;
    run.filteringMag = run.textureFormat ? run.textureFormat->FilteringMag : 0;
    run.textureWindow = window;
    run.ambient = material.Ambient;
    run.diffuse = material.Diffuse;
    run.specular = material.Specular;
    run.emissive = material.Emissive;
    run.power = material.Power;
    run.tint = tint;
    run.tintSpecular = tintSpecular;
    run.layout = program ? RunLayout::For(*program) : RunLayout();
    run.layoutKey = run.layout.Key();
    run.renderer = &renderer;
    run.mapsShadeAsTexel = MapsShadeAsTexel(renderer);
    run.shaderModel = renderer.ShaderModel;
    run.shaderColor = renderer.ShaderColor;
    run.shaderGeneral = renderer.ShaderGeneral;
    run.opaqueWhite = opaqueWhite;
    run.texel = texel;
    run.clip = Root::Matrix4x4::Multiply(renderer.MatrixView, renderer.MatrixProjection);
    run.clipNumber = ClipNumber(run.clip);
    run.onPixels = PixelGrid(run, renderer);
    run.gridNumber = run.onPixels ? GridNumber(run) : 0;
    run.points = run.onPixels && texel;
    run.winding = 0;
    run.largestPoint = 0.0f;
    run.meshCount = 0;
    run.vertexCount = 0;
    run.indexCount = 0;
    run.wide = false;
    run.stretches.clear();
}

// A point a square: its middle in world space, its size in pixels, and its texture coordinates at its upper left
// corner (window y points up) and across it, each way.
constexpr size_t kPointFloats = 8;

// Whether the packed mesh of four corners and two triangles is a square on whole pixels that its triangles cover
// once, wound alike; if so its point into out and the way they wind (1: counter-clockwise on the window, -1:
// clockwise) into winding. Asked only of a mesh that places its texels on pixels (PlacesTexels): each corner lies on
// a whole pixel and a whole texel, and the texture coordinates follow the pixels axis by axis.
bool PointOfSquare(const MeshRun& run, const float* packed, const int16_t* indices, float* out, int& winding)
{
    const size_t floats = size_t(run.layout.floats);
    const float* c = &run.clip.M11;
    double pixel[4][2];
    for (size_t i = 0; i < 4; ++i) {
        const float* vertex = packed + i * floats;
        for (int axis = 0; axis < 2; ++axis) {
            const double clip = double(vertex[0]) * c[axis] + double(vertex[1]) * c[4 + axis]
                + double(vertex[2]) * c[8 + axis] + c[12 + axis];
            pixel[i][axis] = Snapped(clip * run.pixelScale[axis] + run.pixelOffset[axis]);
        }
    }
    double low[2] = { pixel[0][0], pixel[0][1] };
    double high[2] = { pixel[0][0], pixel[0][1] };
    for (size_t i = 1; i < 4; ++i) {
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], pixel[i][axis]);
            high[axis] = std::max(high[axis], pixel[i][axis]);
        }
    }
    const double size = high[0] - low[0];
    if (!(size >= 1) || high[1] - low[1] != size)
        return false;
    // Which corner each vertex is (1: on the right, 2: at the top), each corner once.
    int corner[4] = {};
    int at[4] = {};
    unsigned seen = 0;
    for (int i = 0; i < 4; ++i) {
        const bool right = pixel[i][0] == high[0];
        const bool top = pixel[i][1] == high[1];
        if ((!right && pixel[i][0] != low[0]) || (!top && pixel[i][1] != low[1]))
            return false;
        corner[i] = (right ? 1 : 0) | (top ? 2 : 0);
        at[corner[i]] = i;
        seen |= 1u << corner[i];
    }
    if (seen != 15)
        return false;
    // Two triangles of three corners each, wound alike, sharing a diagonal: together they cover the square once.
    unsigned uses[2] = {};
    winding = 0;
    for (int t = 0; t < 2; ++t) {
        const int16_t* triangle = indices + 3 * t;
        for (int k = 0; k < 3; ++k) {
            if (uint16_t(triangle[k]) >= 4)
                return false;
        }
        if (triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[0] == triangle[2])
            return false;
        const double* a = pixel[triangle[0]];
        const double* b = pixel[triangle[1]];
        const double* d = pixel[triangle[2]];
        const double area = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
        const int way = area > 0 ? 1 : -1;
        if (winding != 0 && way != winding)
            return false;
        winding = way;
        for (int k = 0; k < 3; ++k)
            uses[t] |= 1u << triangle[k];
    }
    const unsigned shared = uses[0] & uses[1];
    if ((uses[0] | uses[1]) != 15)
        return false;
    // Two shared vertices (each triangle has three of the four), on opposite corners.
    int sharedCorners[2] = {};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if ((shared & (1u << i)) != 0 && count < 2)
            sharedCorners[count++] = corner[i];
    }
    if (count != 2 || (sharedCorners[0] ^ sharedCorners[1]) != 3)
        return false;
    const float* topLeft = packed + size_t(at[2]) * floats;
    const float* topRight = packed + size_t(at[3]) * floats;
    const float* bottomLeft = packed + size_t(at[0]) * floats;
    const float* bottomRight = packed + size_t(at[1]) * floats;
    const int32_t uv = run.layout.uv;
    if (topRight[uv + 1] != topLeft[uv + 1] || bottomLeft[uv] != topLeft[uv])
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = (topLeft[k] + bottomRight[k]) * 0.5f;
    out[3] = float(size);
    out[4] = topLeft[uv];
    out[5] = topLeft[uv + 1];
    out[6] = topRight[uv] - topLeft[uv];
    out[7] = bottomLeft[uv + 1] - topLeft[uv + 1];
    return true;
}

// Room for more items after the used ones, the buffer grown by half again at least, so that appending a small mesh
// neither fills nor moves it each time.
template <typename T> T* Room(std::vector<T>& buffer, size_t used, size_t more)
{
    if (buffer.size() < used + more)
        buffer.resize(std::max(used + more, buffer.size() + buffer.size() / 2));
    return buffer.data() + used;
}

// A corner this close to the edge of the view volume counts as outside: the driver's own product may round the other
// way, and a mesh taken for outside only costs a call.
constexpr float kInsideShare = 1.0f - 1.0f / 4096.0f;
static_assert(sizeof(Root::Matrix4x4) == 16 * sizeof(float), "a matrix is its rows, M11 to M44");

// Whether a corner that kInsideShare leaves out lies inside the view volume as the driver finds it (on its edge
// counts). A clip coordinate p of one term alone (every other product has a zero factor) is the driver's bit for bit:
// its sum in any order and with any fusing is that one rounding. Each coordinate beyond the share must be such a one,
// and so must w, which they are compared with. A sprite whose side stands on the edge of a canvas drawn by a camera
// at the origin is inside so, and joins the call of the meshes around it.
bool ExactlyInside(float x, float y, float z, const float* c, const float* p)
{
    const auto alone = [&](int j) {
        return int(x != 0 && c[j] != 0) + int(y != 0 && c[4 + j] != 0) + int(z != 0 && c[8 + j] != 0)
            + int(c[12 + j] != 0)
            <= 1;
    };
    // A NaN fails each comparison.
    if (!(p[3] > 0) || !alone(3))
        return false;
    const float reach = p[3] * kInsideShare;
    for (int j = 0; j < 3; ++j) {
        if (!(std::fabs(p[j]) <= reach) && !(std::fabs(p[j]) <= p[3] && alone(j)))
            return false;
    }
    return true;
}

// The mesh's vertices into out in world space, packed by the run's layout: positions by the world matrix, the other
// attributes as they are (a run's program reads no normals). The matrix is affine (see Mergeable), so a position needs
// no division: the products are those of the full transform. Answers whether a vertex lies outside the view volume.
bool Pack(const MeshRun& run, const ModelMesh& mesh, const Root::Matrix4x4& m, float* out)
{
    // The tints are written by the caller (WriteTints): a memo's copy of packed vertices takes the draw's own.
    const RunLayout& layout = run.layout;
    const size_t floats = size_t(layout.floats);
    const float* c = &run.clip.M11;
    bool outside = false;
    for (const ModelMeshVertex& vertex : mesh.Vertices) {
        const float x = vertex.X, y = vertex.Y, z = vertex.Z;
        const float wx = x * m.M11 + y * m.M21 + z * m.M31 + m.M41;
        const float wy = x * m.M12 + y * m.M22 + z * m.M32 + m.M42;
        const float wz = x * m.M13 + y * m.M23 + z * m.M33 + m.M43;
        out[0] = wx;
        out[1] = wy;
        out[2] = wz;
        // The clip position, and whether it lies outside the view volume (a NaN does).
        float p[4];
        for (int j = 0; j < 4; ++j)
            p[j] = wx * c[j] + wy * c[4 + j] + wz * c[8 + j] + c[12 + j];
        const float reach = p[3] * kInsideShare;
        if (!(int(std::fabs(p[0]) <= reach) & int(std::fabs(p[1]) <= reach) & int(std::fabs(p[2]) <= reach)))
            outside |= !ExactlyInside(wx, wy, wz, c, p);
        if (layout.uv != -1) {
            out[layout.uv] = vertex.TU0;
            out[layout.uv + 1] = vertex.TV0;
        }
        if (layout.color != -1)
            std::memcpy(out + layout.color, &vertex.Color, 4 * sizeof(float));
        if (layout.specular != -1)
            std::memcpy(out + layout.specular, &vertex.Specular, 4 * sizeof(float));
        if (layout.bitangent != -1) {
            out[layout.bitangent] = vertex.BX;
            out[layout.bitangent + 1] = vertex.BY;
            out[layout.bitangent + 2] = vertex.BZ;
        }
        out += floats;
    }
    return outside;
}

// The draw's tint and tint specular into each of its packed vertices, where the run takes them per vertex.
void WriteTints(
    const MeshRun& run, float* out, size_t vertexCount, const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular)
{
    const RunLayout& layout = run.layout;
    if (layout.tint == -1)
        return;
    const size_t floats = size_t(layout.floats);
    if (layout.tintSpecular == -1) {
        for (size_t i = 0; i < vertexCount; ++i, out += floats)
            std::memcpy(out + layout.tint, &tint, 4 * sizeof(float));
        return;
    }
    for (size_t i = 0; i < vertexCount; ++i, out += floats) {
        std::memcpy(out + layout.tint, &tint, 4 * sizeof(float));
        std::memcpy(out + layout.tintSpecular, &tintSpecular, 4 * sizeof(float));
    }
}

// Whether the memo holds this mesh packed under this world matrix for a run of this view, projection and layout.
// held: the memo's snapshot when the caller found that it holds the mesh, else null (compared here).
bool MemoHolds(const MeshDrawMemo::Packed& memo, const MeshRun& run, const ModelMesh& mesh, const Root::Matrix4x4& m,
    const MeshSnapshot* held)
{
    const MeshSnapshot* taken = memo.mesh.get();
    return memo.valid && taken && memo.layout == run.layoutKey && memo.clip == run.clipNumber
        && SameMatrix(memo.world, m) && (held == taken || SnapshotHolds(*taken, mesh));
}

// The mesh's vertices and indices as a snapshot: the last one made when it holds the same bytes, else a new one.
std::shared_ptr<const MeshSnapshot> SnapshotOf(const ModelMesh& mesh)
{
    static std::shared_ptr<const MeshSnapshot> last;
    if (last && SnapshotHolds(*last, mesh))
        return last;
    last = std::make_shared<const MeshSnapshot>(MeshSnapshot { { mesh.Vertices.begin(), mesh.Vertices.end() },
        { mesh.Indices.begin(), mesh.Indices.end() }, IndicesInside(mesh), OpaqueWhite(mesh) });
    return last;
}

// The floats of a packed vertex a memo keeps: all but the tints, which the layout puts last and each draw writes
// afresh (WriteTints).
size_t KeptFloats(const RunLayout& layout)
{
    return size_t(layout.floats) - (layout.tint != -1 ? 4 : 0) - (layout.tintSpecular != -1 ? 4 : 0);
}

// Copies the first width floats of each of count vertices between buffers of the given strides. A position with its
// texture coordinates, the vertex of the model runs, is copied as a block of known size: a library call for each
// vertex of a few floats costs more than the floats.
void CopyStrided(const float* from, size_t fromStride, float* to, size_t toStride, size_t count, size_t width)
{
    constexpr size_t kPositionAndUV = 5;
    if (width == kPositionAndUV) {
        for (size_t i = 0; i < count; ++i, from += fromStride, to += toStride)
            std::memcpy(to, from, kPositionAndUV * sizeof(float));
        return;
    }
    for (size_t i = 0; i < count; ++i, from += fromStride, to += toStride)
        std::copy_n(from, width, to);
}

// held: as for MemoHolds; a memo whose snapshot the draw found holding the mesh keeps it without comparing again.
void Remember(MeshDrawMemo::Packed& memo, const MeshRun& run, const ModelMesh& mesh, const Root::Matrix4x4& m,
    const float* packed, bool outside, const MeshSnapshot* held)
{
    if (!held || memo.mesh.get() != held)
        memo.mesh = SnapshotOf(mesh);
    memo.world = m;
    memo.clip = run.clipNumber;
    memo.layout = run.layoutKey;
    const size_t vertexCount = mesh.Vertices.size();
    const size_t floats = size_t(run.layout.floats);
    const size_t stored = KeptFloats(run.layout);
    if (stored == floats) {
        memo.floats.assign(packed, packed + vertexCount * floats);
    } else {
        memo.floats.resize(vertexCount * stored);
        CopyStrided(packed, floats, memo.floats.data(), stored, vertexCount, stored);
    }
    memo.outside = outside;
    memo.grid = 0;
    memo.valid = true;
}

// The mesh's point into the run's points, while every mesh of the run is a square wound as the others; a memo that
// holds the mesh under the run's grid gives the answer again.
void AppendPoint(MeshRun& run, const float* packed, size_t vertexCount, const int16_t* indices, size_t indexCount,
    MeshDrawMemo::Packed* kept)
{
    float* out = Room(run.pointData, run.meshCount * kPointFloats, kPointFloats);
    int winding = 0;
    bool square = false;
    if (kept && kept->grid == run.gridNumber && kept->winding != 0) {
        square = kept->square;
        winding = kept->winding;
        std::copy_n(kept->point, kPointFloats, out);
    } else {
        square = vertexCount == 4 && indexCount == 6 && PointOfSquare(run, packed, indices, out, winding);
        if (kept && kept->grid == run.gridNumber) {
            kept->square = square;
            kept->winding = int8_t(square ? winding : 1);
            std::copy_n(out, kPointFloats, kept->point);
        }
    }
    if (!square || (run.winding != 0 && run.winding != winding)) {
        run.points = false;
        return;
    }
    run.winding = winding;
    run.largestPoint = std::max(run.largestPoint, out[3]);
}

// The stretch of the run's indices that the mesh beginning at firstIndex (its vertices at base) goes into: the last
// one while it is alike and has room, else a new one. A short stretch inside is taken into an outside one before it,
// its indices counted again from that one's first vertex.
void BeginStretch(MeshRun& run, size_t firstIndex, size_t indexCount, size_t base, bool outside)
{
    std::vector<MeshRun::Stretch>& stretches = run.stretches;
    const size_t count = stretches.size();
    if (outside && count != 0 && !stretches.back().outside
        && run.meshCount - stretches.back().firstMesh < kFewInsideMeshes) {
        const MeshRun::Stretch& last = stretches.back();
        if (count >= 2 && stretches[count - 2].outside
            && firstIndex + indexCount - stretches[count - 2].first <= kRangeIndices) {
            const size_t shift = last.firstVertex - stretches[count - 2].firstVertex;
            for (size_t i = last.first; i < firstIndex; ++i) {
                if (run.wide)
                    run.longIndices[i] += uint32_t(shift);
                else
                    run.shortIndices[i] = uint16_t(run.shortIndices[i] + shift);
            }
            stretches.pop_back();
        } else {
            stretches.back().outside = true;
        }
    }
    if (stretches.empty() || stretches.back().outside != outside
        || firstIndex + indexCount - stretches.back().first > kRangeIndices)
        stretches.push_back({ firstIndex, base, run.meshCount, outside });
}

// The mesh in world space, packed by the run's layout (Pack), with its indices; a memo of the caller's gives the
// packing of the same mesh, matrix and run again (held: as for MemoHolds).
void Append(MeshRun& run, const ModelMesh& mesh, const Root::Matrix4x4& m, MeshDrawMemo* memo, const MeshSnapshot* held,
    const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular)
{
    const size_t base = run.vertexCount;
    const size_t floats = size_t(run.layout.floats);
    const size_t firstIndex = run.indexCount;
    // Read once: as far as the compiler knows, each value stored below could change the mesh's arrays.
    const size_t vertexCount = mesh.Vertices.size();
    const size_t indexCount = mesh.Indices.size();
    const int16_t* sources = mesh.Indices.data();
    float* out = Room(run.vertices, base * floats, vertexCount * floats);
    bool outside = false;
    MeshDrawMemo::Packed* kept = nullptr;
    if (memo && MemoHolds(memo->packed, run, mesh, m, held)) {
        const size_t stored = KeptFloats(run.layout);
        const float* from = memo->packed.floats.data();
        if (stored == floats)
            std::copy(memo->packed.floats.begin(), memo->packed.floats.end(), out);
        else
            CopyStrided(from, stored, out, floats, vertexCount, stored);
        outside = memo->packed.outside;
        kept = &memo->packed;
    } else {
        outside = Pack(run, mesh, m, out);
        MeshDrawMemo::Packed* packed = memo ? &memo->packed : nullptr;
        // A mesh that moved since its memo was made keeps only where it went: its packing is taken again once it
        // holds still, and the packing of a mesh that moves on every frame is never copied for nothing.
        if (packed && packed->mesh && packed->layout == run.layoutKey && packed->clip == run.clipNumber
            && !SameMatrix(packed->world, m)) {
            packed->world = m;
            packed->valid = false;
        } else if (packed) {
            Remember(*packed, run, mesh, m, out, outside, held);
            kept = packed;
        }
    }
    WriteTints(run, out, vertexCount, tint, tintSpecular);
    // The same packed vertices under the same grid give the same answer: a memo keeps it.
    if (run.onPixels) {
        if (kept && kept->grid == run.gridNumber) {
            run.onPixels = kept->onPixels;
        } else {
            run.onPixels = PlacesTexels(run, out, vertexCount);
            if (kept) {
                kept->onPixels = run.onPixels;
                kept->grid = run.gridNumber;
                kept->winding = 0;
            }
        }
    }
    if (run.points && !run.onPixels)
        run.points = false;
    if (run.points)
        AppendPoint(run, out, vertexCount, sources, indexCount, kept);
    BeginStretch(run, firstIndex, indexCount, base, outside);
    ++run.meshCount;
    // Where the mesh's vertices begin in its stretch; never past base, so the indices stay as narrow as the run's.
    const size_t from = base - run.stretches.back().firstVertex;
    run.vertexCount = base + vertexCount;
    run.indexCount = firstIndex + indexCount;
    // 16-bit indices reach every vertex of a run up to this size; a longer run widens the ones it has.
    if (run.vertexCount > 65536 && !run.wide) {
        std::copy_n(run.shortIndices.data(), firstIndex, Room(run.longIndices, 0, firstIndex));
        run.wide = true;
    }
    if (!run.wide) {
        uint16_t* index = Room(run.shortIndices, firstIndex, indexCount);
        for (size_t i = 0; i < indexCount; ++i)
            index[i] = uint16_t(from + size_t(sources[i]));
        return;
    }
    uint32_t* index = Room(run.longIndices, firstIndex, indexCount);
    for (size_t i = 0; i < indexCount; ++i)
        index[i] = uint32_t(from) + uint32_t(sources[i]);
}

// Whether ShaderModel gives this unskinned mesh of the Draw phase its bare texel, which ShaderColor gives too: no
// lights (NoLight), a published ambient light and a material ambient of exactly white (so the ambient term is 1),
// an opaque material diffuse, a black emissive and a finite specular (so the specular term is 0), a white tint and
// a black tint specular, and white vertex colours (which ShaderColor multiplies and ShaderModel leaves out).
bool ShadesAsTexel(const Renderer& renderer, const ModelMesh& mesh, const ModelMaterial& material,
    const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular, const MeshSnapshot* held)
{
    if (renderer.CurrentPhase != Renderer::Enum_RenderPhase::E_Draw || !renderer.BuiltinModelShaders())
        return false;
    auto white = [](const Root::ColorHDR& c) { return c.Red == 1.0f && c.Green == 1.0f && c.Blue == 1.0f; };
    auto black = [](const Root::ColorHDR& c) { return c.Red == 0.0f && c.Green == 0.0f && c.Blue == 0.0f; };
    const Root::ColorHDR& s = material.Specular;
    if (!white(tint) || tint.Alpha != 1.0f || !black(tintSpecular) || !white(material.Ambient)
        || material.Diffuse.Alpha != 1.0f || !black(material.Emissive) || !std::isfinite(s.Red)
        || !std::isfinite(s.Green) || !std::isfinite(s.Blue))
        return false;
    if (!(held ? held->opaqueWhite : OpaqueWhite(mesh)))
        return false;
    // A pending run began under maps that no writer has marked as changed since (the same rule as for joining it):
    // their answer is the run's.
    const MeshRun& run = Run();
    if (run.pending && run.renderer == &renderer && !renderer.GlobalShaderDefinesChanged
        && !renderer.GlobalShaderUniformsChanged)
        return run.mapsShadeAsTexel;
    return MapsShadeAsTexel(renderer);
}

// The part of ShadesAsTexel the global shader maps decide: no lights and an exactly white ambient light.
bool MapsShadeAsTexel(const Renderer& renderer)
{
    static const uint32_t noLight = ShaderSymbol(ShaderDefine::NoLight);
    static const uint32_t ambient = ShaderSymbol("inAmbient");
    const auto& defines = renderer.GlobalShaderDefines.mMap;
    const auto lights = defines.find(noLight);
    if (lights != defines.end() && !lights->second.Get_ValueBool())
        return false;
    const auto& uniforms = renderer.GlobalShaderUniforms.mMap;
    const auto light = uniforms.find(ambient);
    if (light == uniforms.end())
        return false;
    // The answer for the last ambient value seen: the draws of one scene see the same value, and a copy of its
    // array per draw would cost more than the comparison.
    static Root::Variant checked;
    static bool whiteAmbient = false;
    if (!checked.IsSameValue(light->second)) {
        const QEN::Array<float> values = light->second.Get_ValueArrayFloat();
        whiteAmbient = values.size() >= 3 && values[0] == 1.0f && values[1] == 1.0f && values[2] == 1.0f;
        checked = light->second;
    }
    return whiteAmbient;
}

// Whether ShaderModel's lighting terms leave every colour as it is, so that its permutation without them gives the same
// pixels: no lights and a white ambient light (MapsShadeAsTexel), a material ambient of exactly white, an opaque
// diffuse and a finite specular, each of finite colour (so that the terms the lights would add are 0), and a black
// emissive. The texel times 1, plus 0, is the texel.
bool LightingKeepsColours(const Renderer& renderer, const ModelMaterial& material)
{
    auto finite = [](const Root::ColorHDR& c) {
        return std::isfinite(c.Red) && std::isfinite(c.Green) && std::isfinite(c.Blue);
    };
    const Root::ColorHDR& a = material.Ambient;
    const Root::ColorHDR& e = material.Emissive;
    if (renderer.CurrentPhase != Renderer::Enum_RenderPhase::E_Draw || !renderer.BuiltinModelShaders() || a.Red != 1.0f
        || a.Green != 1.0f || a.Blue != 1.0f || material.Diffuse.Alpha != 1.0f || !finite(material.Diffuse)
        || !finite(material.Specular) || e.Red != 0.0f || e.Green != 0.0f || e.Blue != 0.0f)
        return false;
    return MapsShadeAsTexel(renderer);
}

// The point-sprite permutation of a run's bare-texel program and where it reads its inputs.
struct PointProgram {
    QEN::WeakPtr<RFShader> program;
    int32_t handle = 0;
    int32_t position = -1;
    int32_t size = -1;
    int32_t area = -1;
    int32_t mvp = -1;
    int32_t uvOffset = -1;
    int32_t uvScale = -1;
    int32_t texture = -1;
};

// The point-sprite permutation of the program the renderer's current shader runs, which is the run's: null where
// there is none, or where it reads an input besides the clip matrix, the texture window and the texture, which the
// points are drawn with. Made and asked of GL once for each program.
const PointProgram* PointProgramOf(const RFShader& runProgram, const Renderer& renderer)
{
    static const RFShader* seen = nullptr;
    static int32_t seenHandle = 0;
    static PointProgram found;
    static bool usable = false;
    if (&runProgram == seen && runProgram.Handle == seenHandle)
        return usable && found.program.PtrIfAlive() ? &found : nullptr;
    const QEN::StrongPtr<Shader> current = renderer.CurrentShader.lock();
    if (!current || current->RFShader.PtrIfAlive() != &runProgram)
        return nullptr;
    seen = &runProgram;
    seenHandle = runProgram.Handle;
    usable = false;
    found = {};
    Root::MapSymbolVariant defines;
    defines.Set(ShaderSymbol(ShaderDefine::PointSprite), Root::Variant(true));
    const QEN::StrongPtr<Shader> points = current->Func_Permutate(defines);
    const QEN::StrongPtr<RFShader> program = points ? points->Get_RFShader().lock() : QEN::StrongPtr<RFShader>();
    if (!program || program->Handle == 0 || !Platform::GLIsCurrent())
        return nullptr;
    for (const ShaderVariable& uniform : program->Uniforms) {
        if (uniform.Name != "inMVP" && uniform.Name != "inUV0Offset" && uniform.Name != "inUV0Scale"
            && uniform.Name != "texDiffuse")
            return nullptr;
    }
    const auto handle = GLuint(program->Handle);
    found.program = program;
    found.handle = program->Handle;
    found.position = program->AttributePosition;
    found.size = glGetAttribLocation(handle, "inPointSize");
    found.area = glGetAttribLocation(handle, "inPointArea");
    found.mvp = program->UniformMatrixMVP;
    found.uvOffset = program->UniformUV0Offset;
    found.uvScale = program->UniformUV0Scale;
    found.texture = program->UniformTextureDiffuse;
    usable = program->Attributes.size() == 3 && found.position != -1 && found.size != -1 && found.area != -1
        && found.mvp != -1 && found.uvOffset != -1 && found.uvScale != -1 && found.texture != -1;
    return usable ? &found : nullptr;
}

// Whether the run's squares may be drawn as point sprites under the GL state they are drawn in: no depth test (a
// point takes the depth of its middle), squares that culling keeps, filled polygons, no multisampling, the point
// coordinates' origin at the upper left and points as large as the largest square.
bool PointsDrawable(const MeshRun& run)
{
    if (!run.points || !run.onPixels || run.meshCount == 0 || run.switches.depthTest)
        return false;
    if (run.switches.cullFace) {
        const auto mode = GLenum(run.switches.values[4]);
        const bool counterClockwise = GLenum(run.switches.values[5]) == GL_CCW;
        const bool front = (run.winding > 0) == counterClockwise;
        if (mode == GL_FRONT_AND_BACK || (mode == GL_BACK && !front) || (mode == GL_FRONT && front))
            return false;
    }
    GLint value = 0;
    glGetIntegerv(GL_POLYGON_MODE, &value);
    if (value != GL_FILL)
        return false;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &value);
    if (value != 0)
        return false;
    glGetIntegerv(GL_POINT_SPRITE_COORD_ORIGIN, &value);
    if (value != GL_UPPER_LEFT)
        return false;
    GLfloat range[2] = { 0.0f, 0.0f };
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    return run.largestPoint <= range[1];
}

// The run's meshes from first on, count of them, as point sprites through the point program; the run's program and
// its vertex arrays are set again after.
void DrawPoints(const MeshRun& run, const RFShader& program, const PointProgram& points, VertexStream& stream,
    size_t first, size_t count)
{
    glUseProgram(GLuint(points.handle));
    glUniformMatrix4fv(points.mvp, 1, GL_FALSE, &run.clip.M11);
    const Root::Rect& window = run.textureWindow;
    glUniform2f(points.uvOffset, window.X, window.Y);
    glUniform2f(points.uvScale, window.Width, window.Height);
    glUniform1i(points.texture, 0);
    const int32_t stride = int32_t(kPointFloats * sizeof(float));
    stream.Point(points.position, 3, kFloat, false, stride, 0);
    stream.Point(points.size, 1, kFloat, false, stride, 3 * sizeof(float));
    stream.Point(points.area, 4, kFloat, false, stride, 4 * sizeof(float));
    for (GLuint index = 0; index < 8; ++index) {
        const auto location = int32_t(index);
        if (location == points.position || location == points.size || location == points.area)
            glEnableVertexAttribArray(index);
        else
            glDisableVertexAttribArray(index);
    }
    glEnable(GL_PROGRAM_POINT_SIZE);
    CountImmediateDrawCall(Enum_Mode::E_POINTS, int32_t(count));
    NotePointSpriteDraw();
    Func_DrawArrays(int32_t(Enum_Mode::E_POINTS), int32_t(first), int32_t(count));
    glDisable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(GLuint(program.Handle));
    const auto attributes = GLuint(program.Attributes.size());
    for (GLuint index = 0; index < 8; ++index)
        index < attributes ? glEnableVertexAttribArray(index) : glDisableVertexAttribArray(index);
}

// Whether the snapshot holds the mesh as a vouch says (VouchHeldMesh), else as its bytes do; the test's seam compares
// the bytes of a vouched one too and counts where they differ.
bool HoldsVouched(const MeshSnapshot& taken, const ModelMesh& mesh)
{
    HeldVouch& vouch = g_heldVouch;
    if (&taken != vouch.held.snapshot || &mesh != vouch.held.mesh) [[likely]]
        return SnapshotHolds(taken, mesh);
    if (!vouch.compare)
        return true;
    const bool holds = SnapshotHolds(taken, mesh);
    if (!holds)
        ++vouch.differed;
    return holds;
}

} // namespace

HeldVouch g_heldVouch;

HeldMesh HeldSnapshotOf(const MeshDrawMemo& memo, const ModelMesh& mesh)
{
    const MeshSnapshot* taken = memo.packed.mesh.get();
    return taken && SnapshotHolds(*taken, mesh) ? HeldMesh { taken, &mesh } : HeldMesh {};
}

void CompareVouchedMeshes(bool compare)
{
    g_heldVouch.compare = compare;
}

size_t VouchedMeshesDiffered()
{
    return g_heldVouch.differed;
}

void FlushMeshRun()
{
    MeshRun& run = Run();
    Mirror().valid = false;
    if (!run.pending)
        return;
    // Cleared first: the calls below pass the module's guard, which flushes again.
    run.pending = false;
    MeshRunWaits({});
    QEN::StrongPtr<RFShader> program = std::move(run.program);
    // Held until the draw call is made: the run may hold the texture image's last handle.
    const QEN::StrongPtr<Root::Image> texture = std::move(run.texture);
    run.shaderModel = nullptr;
    run.shaderColor = nullptr;
    run.shaderGeneral = nullptr;
    const bool wide = run.wide;
    const size_t indexCount = run.indexCount;
    if (Platform::GLIsCurrent() && program && indexCount != 0) {
        const Switches now = Switches::Read();
        const bool switched = !(now == run.switches);
        if (switched)
            run.switches.Apply();
        MeshStreams& streams = Streams();
        streams.vertices.Upload(run.vertices.data(), run.vertexCount * size_t(run.layout.floats) * sizeof(float));
        if (wide)
            streams.indices.UploadIndices(run.longIndices.data(), indexCount * sizeof(uint32_t));
        else
            streams.indices.UploadIndices(run.shortIndices.data(), indexCount * sizeof(uint16_t));
        const size_t indexSize = wide ? sizeof(uint32_t) : sizeof(uint16_t);
        const std::vector<MeshRun::Stretch>& stretches = run.stretches;
        const Renderer* active = ActiveGLRenderer();
        const PointProgram* points
            = active == run.renderer && PointsDrawable(run) ? PointProgramOf(*program, *active) : nullptr;
        if (points)
            streams.points.Upload(run.pointData.data(), run.meshCount * kPointFloats * sizeof(float));
        for (size_t i = 0; i < stretches.size(); ++i) {
            if (points && !stretches[i].outside) {
                // The stretches inside the view that follow one another in one call.
                size_t end = i + 1;
                while (end < stretches.size() && !stretches[end].outside)
                    ++end;
                const size_t firstMesh = stretches[i].firstMesh;
                const size_t endMesh = end < stretches.size() ? stretches[end].firstMesh : run.meshCount;
                const bool outer = TexelsOnPixels();
                SetTexelsOnPixels(true);
                DrawPoints(run, *program, *points, streams.points, firstMesh, endMesh - firstMesh);
                SetTexelsOnPixels(outer);
                i = end - 1;
                continue;
            }
            const bool last = i + 1 == stretches.size();
            const size_t first = stretches[i].first;
            const size_t end = last ? indexCount : stretches[i + 1].first;
            const size_t firstVertex = stretches[i].firstVertex;
            const size_t endVertex = last ? run.vertexCount : stretches[i + 1].firstVertex;
            const auto count = int32_t(end - first);
            run.layout.Point(streams.vertices, *program, firstVertex);
            CountImmediateDrawCall(Enum_Mode::E_TRIANGLES, count);
            // The driver's clipping makes corners of its own, which need not lie on texel centres.
            const bool outer = TexelsOnPixels();
            SetTexelsOnPixels(outer || (run.onPixels && !stretches[i].outside));
            DrawRangeElements(Enum_Mode::E_TRIANGLES, 0, uint32_t(endVertex - firstVertex - 1), count,
                wide ? Enum_Type::E_UNSIGNED_INT : Enum_Type::E_UNSIGNED_SHORT, first * indexSize);
            SetTexelsOnPixels(outer);
        }
        if (switched)
            now.Apply();
    }
    run.vertexCount = 0;
    run.indexCount = 0;
    run.meshCount = 0;
    run.points = false;
    run.wide = false;
    run.stretches.clear();
}

void RenderContext::Func_DrawMesh(const ModelMesh& mesh, const QEN::Array<ModelMaterial>& materials,
    const Root::ColorHDR& tintColor, const Root::ColorHDR& tintSpecular, const QEN::Array<Root::Matrix4x4>& bones)
{
    if (mesh.Vertices.empty() || mesh.Indices.empty())
        return;
    DrawMeshMemo(CheckedActiveGLRenderer(), mesh, materials, tintColor, tintSpecular, bones, nullptr);
}

void RenderContext::DrawMeshMemo(Renderer& renderer, const ModelMesh& mesh, const QEN::Array<ModelMaterial>& materials,
    const Root::ColorHDR& tintColor, const Root::ColorHDR& tintSpecular, const QEN::Array<Root::Matrix4x4>& bones,
    MeshDrawMemo* memo)
{
    const MeshDrawMemo::Texture found = memo ? std::exchange(memo->texture, {}) : MeshDrawMemo::Texture {};
    if (mesh.Vertices.empty() || mesh.Indices.empty())
        return;

    // A bad index is reported by the array; the mesh is then drawn as if it had no material.
    static const ModelMaterial fallback;
    const bool known = mesh.MaterialIndex >= 0 && size_t(mesh.MaterialIndex) < materials.size();
    const ModelMaterial& material = known ? materials[size_t(mesh.MaterialIndex)] : fallback;
    if (!known)
        materials.at(mesh.MaterialIndex);

    // The memo's snapshot when it still holds the mesh: what the draw asks of the mesh's bytes is answered by it.
    const MeshSnapshot* snapshot
        = memo && memo->packed.mesh && HoldsVouched(*memo->packed.mesh, mesh) ? memo->packed.mesh.get() : nullptr;
    const QEN::StrongPtr<Shader> own = material.Shader.lock();
    const bool skinned = !mesh.BoneIDs.empty() && !mesh.BoneWeights.empty();
    MeshRun& run = Run();
    const QEN::StrongPtr<Shader>* chosen = &renderer.ShaderModel;
    const Shader* texel = nullptr;
    auto choose = [&] {
        if (own) {
            chosen = &own;
        } else if (skinned) {
            chosen = &renderer.ShaderModelAnimated;
        } else if (ShadesAsTexel(renderer, mesh, material, tintColor, tintSpecular, snapshot)) {
            chosen = &renderer.ShaderColor;
            texel = TexelShader(renderer);
        }
    };
    // A draw like the run's takes its choice for joining it, and chooses only if it does not.
    const bool likeRun
        = !own && !skinned && ChoiceOfRun(run, renderer, mesh, material, tintColor, tintSpecular, snapshot);
    if (!likeRun)
        choose();
    const Shader* requested = likeRun ? run.requested : texel ? texel : chosen->Ptr();
    // The image's format is looked up once for the window and the run; a placeholder's only after it is resolved.
    const QEN::StrongPtr<Root::Image>& image = material.TextureDiffuse;
    const bool placeholder = image && image->Is_Placeholder();
    const RFTexture* loaded = placeholder || !image ? nullptr
        : found.image == image.Ptr()                ? found.format
                                                    : LoadedTextureFormat(*image);
    const Root::Rect window = TextureWindow(material, loaded, placeholder);
    if (placeholder)
        loaded = TextureFormatOf(image);
    const bool mergeable = Mergeable(renderer, mesh, bool(own), skinned, material, snapshot);
    if (mergeable && JoinsRun(run, renderer, requested, material, loaded, window, tintColor, tintSpecular, likeRun)) {
        Append(run, mesh, renderer.MatrixWorld, memo, snapshot, tintColor, tintSpecular);
        if (run.vertexCount >= kRunCornersPerHandOver) {
            FlushMeshRun();
            HandOverRun();
        }
        return;
    }
    if (likeRun)
        choose();
    FlushImageBatch();
    // A draw that sets up its program holds it (the texel permutation was answered without a handle).
    const QEN::StrongPtr<Shader> texelHeld
        = texel ? QEN::StaticCast<Shader>(texel->GetThis().lock()) : QEN::StrongPtr<Shader>();
    const QEN::StrongPtr<Shader>& shader = texelHeld ? texelHeld : *chosen;

    // A run is set up under an identity world matrix; its meshes come in world space.
    const Root::Matrix4x4 world = renderer.MatrixWorld;
    if (mergeable)
        renderer.Set_MatrixWorld(Root::Matrix4x4::CreateIdentity());
    QEN::StrongPtr<RFShader> held = ImmediateChangeShader(renderer, shader, nullptr, true);
    if (mergeable)
        renderer.Set_MatrixWorld(world);
    if (!held)
        return;
    const RFShader& program = *held;
    if (const char* missing = MissingMeshLocation(program, skinned)) {
        ReportMissingMeshLocation(program, *shader, missing);
        return;
    }

    MeshStreams& streams = Streams();
    const size_t vertexCount = mesh.Vertices.size();
    if (skinned) {
        UploadBoneData(streams.boneIDs, mesh.BoneIDs, vertexCount);
        streams.boneIDs.Point(program.AttributeBoneID, 4, kFloat, false, 16, 0);
        UploadBoneData(streams.boneWeights, mesh.BoneWeights, vertexCount);
        streams.boneWeights.Point(program.AttributeBoneWeight, 4, kFloat, false, 16, 0);
        static const Root::Matrix4x4 identity;
        if (program.UniformBones != -1) {
            const bool none = bones.empty();
            Func_UniformMatrix4fv(program.UniformBones, none ? 1 : int32_t(bones.size()), false,
                none ? &identity.M11 : &bones.front().M11);
        }
    }

    // The program's inputs of this draw: texture window, colours and textures.
    auto setInputs = [&](const RFShader& bound) {
        const float offset[2] = { window.X, window.Y };
        const float scale[2] = { window.Width, window.Height };
        if (bound.UniformUV0Offset != -1)
            Func_Uniform2fv(bound.UniformUV0Offset, 1, offset);
        if (bound.UniformUV0Scale != -1)
            Func_Uniform2fv(bound.UniformUV0Scale, 1, scale);
        SetColour(bound.UniformTintColor, tintColor);
        SetColour(bound.UniformTintSpecular, tintSpecular);
        ApplyMaterialColours(bound, material);
        renderer.Func_ChangeTexture(0, bound.UniformTextureDiffuse, material.TextureDiffuse);
        if (bound.UniformTextureNormal != -1)
            renderer.Func_ChangeTexture(1, bound.UniformTextureNormal, material.TextureNormal);
        if (own)
            renderer.Func_ApplyUniforms(material.Uniforms);
    };
    setInputs(program);

    // A lit program is drawn on its own: normals taken into world space here round otherwise than the shader's normal
    // matrix, which moves pixels of the light.
    if (mergeable && program.AttributeNormal == -1 && program.UniformTextureNormal == -1
        && program.AttributeTangent == -1) {
        QEN::StrongPtr<RFShader> runProgram = held;
        // A run of the built-in model shader takes each mesh's tint per vertex, so that meshes of other tints join it:
        // the same shader as the uniform one but for where the tint comes from, flat across each triangle.
        if (!own && !texel && chosen == &renderer.ShaderModel) {
            // A black tint specular, which most meshes keep, begins a run that takes it as a uniform: the driver
            // fetches and sets up one input fewer. A mesh of another tint specular begins a run of its own.
            const bool uniformSpecular
                = tintSpecular.Red == 0.0f && tintSpecular.Green == 0.0f && tintSpecular.Blue == 0.0f;
            // Every mesh that joins the run has its material colours and the maps it began under.
            const bool unlit = uniformSpecular && LightingKeepsColours(renderer, material);
            Shader* tinted = VertexTintShader(renderer, uniformSpecular, unlit);
            const QEN::StrongPtr<Shader> tintedHeld
                = tinted ? QEN::StaticCast<Shader>(tinted->GetThis().lock()) : QEN::StrongPtr<Shader>();
            if (tintedHeld) {
                renderer.Set_MatrixWorld(Root::Matrix4x4::CreateIdentity());
                QEN::StrongPtr<RFShader> other = ImmediateChangeShader(renderer, tintedHeld, nullptr, true);
                const bool usable = other && TintLocationsOf(*other).tint != -1
                    && (uniformSpecular ? TintLocationsOf(*other).specular == -1 && other->UniformTintSpecular != -1
                                        : TintLocationsOf(*other).specular != -1)
                    && other->AttributeNormal == -1 && !MissingMeshLocation(*other, false);
                if (!usable)
                    other = ImmediateChangeShader(renderer, shader, nullptr, true);
                renderer.Set_MatrixWorld(world);
                if (!other)
                    return;
                setInputs(*other);
                if (usable)
                    runProgram = other;
            }
        }
        Begin(run, renderer, shader, runProgram, material, window, tintColor, tintSpecular, texel != nullptr,
            snapshot ? snapshot->opaqueWhite : OpaqueWhite(mesh));
        Append(run, mesh, world, memo, snapshot, tintColor, tintSpecular);
        return;
    }
    if (mergeable) {
        // Set up for a run after all: the draw needs its own world matrix.
        renderer.Set_MatrixWorld(world);
        held = ImmediateChangeShader(renderer, shader, nullptr, true);
        if (!held)
            return;
    }

    streams.vertices.Upload(mesh.Vertices.data(), vertexCount * sizeof(ModelMeshVertex));
    PointVertexAttributes(streams.vertices, *held);
    const auto count = int32_t(mesh.Indices.size());
    streams.indices.UploadIndices(mesh.Indices.data(), mesh.Indices.size() * sizeof(int16_t));
    CountImmediateDrawCall(Enum_Mode::E_TRIANGLES, count);
    Func_DrawElements(int32_t(Enum_Mode::E_TRIANGLES), count, int32_t(Enum_Type::E_UNSIGNED_SHORT), nullptr);
}

} // namespace OpenGL
