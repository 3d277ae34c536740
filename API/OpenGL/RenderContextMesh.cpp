// Mesh drawing: one mesh of a model with one of its materials, optionally skinned. A core context draws from buffer
// objects only, so the mesh's vertices, bone data and indices are copied into the module's streams for the draw.
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/OpenGL/Shader.h"
#include "Base/CheckPointer.h"

#include <cstddef>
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

// The diffuse texture's area in its atlas, portioned by the material's offset and scale.
Root::Rect TextureWindow(const ModelMaterial& material)
{
    Root::Rect area(material.TextureDiffuseOffset.X, material.TextureDiffuseOffset.Y,
        material.TextureDiffuseScale.X, material.TextureDiffuseScale.Y);
    if (!material.TextureDiffuse)
        return area;
    QEN::StrongPtr<Root::Image> image = material.TextureDiffuse;
    QEN::StrongPtr<Root::ResourceFormat> format = image->Is_Placeholder()
        ? ResolveFormat(RFTexture::sType, image, true)
        : QEN::StrongPtr<Root::ResourceFormat>(image->Get_RFTexture().lock());
    if (auto* texture = dynamic_cast<RFTexture*>(format.Ptr()))
        area = texture->TextureArea.Portioned(area);
    return area;
}

void ApplyMaterialColours(const RFShader& program, const ModelMaterial& material)
{
    if (program.UniformMaterialAmbient == -1)
        return;
    Func_Uniform4fv(program.UniformMaterialAmbient, 1, &material.Ambient.Red);
    Func_Uniform4fv(program.UniformMaterialDiffuse, 1, &material.Diffuse.Red);
    Func_Uniform4fv(program.UniformMaterialEmissive, 1, &material.Emissive.Red);
    if (program.UniformMaterialSpecular == -1)
        return;
    Func_Uniform4fv(program.UniformMaterialSpecular, 1, &material.Specular.Red);
    if (program.UniformMaterialShininess != -1)
        Func_Uniform1f(program.UniformMaterialShininess, material.Power);
}

} // namespace

void RenderContext::Func_DrawMesh(const ModelMesh& mesh, const QEN::Array<ModelMaterial>& materials,
    const Root::ColorHDR& tintColor, const Root::ColorHDR& tintSpecular, const QEN::Array<Root::Matrix4x4>& bones)
{
    if (mesh.Vertices.empty() || mesh.Indices.empty())
        return;
    const QEN::StrongPtr<Renderer> active = GLCast<Renderer>(QEN::StrongPtr<GUI::Renderer>(GUI::ActiveRenderer));
    Renderer& renderer = *QEN::CheckPointer(active);

    // A bad index is reported by the array; the mesh is then drawn as if it had no material.
    const ModelMaterial fallback;
    const bool known = mesh.MaterialIndex >= 0 && size_t(mesh.MaterialIndex) < materials.size();
    const ModelMaterial& material = known ? materials[size_t(mesh.MaterialIndex)] : fallback;
    if (!known)
        materials.at(mesh.MaterialIndex);

    const QEN::StrongPtr<Shader> own = material.Shader.lock();
    const bool skinned = !mesh.BoneIDs.empty() && !mesh.BoneWeights.empty();
    const QEN::StrongPtr<Shader>& shader = own ? own : skinned ? renderer.ShaderModelAnimated : renderer.ShaderModel;
    QEN::StrongPtr<RFShader> held = ImmediateChangeShader(renderer, shader, nullptr, true);
    if (!held)
        return;
    const RFShader& program = *held;

    MeshStreams& streams = Streams();
    const size_t vertexCount = mesh.Vertices.size();
    if (skinned) {
        UploadBoneData(streams.boneIDs, mesh.BoneIDs, vertexCount);
        streams.boneIDs.Point(program.AttributeBoneID, 4, kFloat, false, 16, 0);
        UploadBoneData(streams.boneWeights, mesh.BoneWeights, vertexCount);
        streams.boneWeights.Point(program.AttributeBoneWeight, 4, kFloat, false, 16, 0);
        static const Root::Matrix4x4 identity;
        if (bones.empty())
            Func_UniformMatrix4fv(program.UniformBones, 1, false, &identity.M11);
        else
            Func_UniformMatrix4fv(program.UniformBones, int32_t(bones.size()), false, &bones.front().M11);
    }

    streams.vertices.Upload(mesh.Vertices.data(), vertexCount * sizeof(ModelMeshVertex));
    streams.vertices.Point(program.AttributePosition, 3, kFloat, false, kVertexStride, offsetof(ModelMeshVertex, X));
    PointAt(streams.vertices, program.AttributeUV0, 2, offsetof(ModelMeshVertex, TU0));
    PointAt(streams.vertices, program.AttributeNormal, 3, offsetof(ModelMeshVertex, NX));
    PointAt(streams.vertices, program.AttributeTangent, 3, offsetof(ModelMeshVertex, TX));
    PointAt(streams.vertices, program.AttributeBitangent, 3, offsetof(ModelMeshVertex, BX));
    PointAt(streams.vertices, program.AttributeColor, 4, offsetof(ModelMeshVertex, Color));
    PointAt(streams.vertices, program.AttributeSpecular, 4, offsetof(ModelMeshVertex, Specular));

    const Root::Rect window = TextureWindow(material);
    const float offset[2] = { window.X, window.Y };
    const float scale[2] = { window.Width, window.Height };
    Func_Uniform2fv(program.UniformUV0Offset, 1, offset);
    Func_Uniform2fv(program.UniformUV0Scale, 1, scale);
    if (program.UniformTintColor != -1)
        Func_Uniform4fv(program.UniformTintColor, 1, &tintColor.Red);
    if (program.UniformTintSpecular != -1)
        Func_Uniform4fv(program.UniformTintSpecular, 1, &tintSpecular.Red);
    ApplyMaterialColours(program, material);

    renderer.Func_ChangeTexture(0, program.UniformTextureDiffuse, material.TextureDiffuse);
    if (program.UniformTextureNormal != -1)
        renderer.Func_ChangeTexture(1, program.UniformTextureNormal, material.TextureNormal);
    if (own)
        renderer.Func_ApplyUniforms(material.Uniforms);

    const auto count = int32_t(mesh.Indices.size());
    streams.indices.UploadIndices(mesh.Indices.data(), mesh.Indices.size() * sizeof(int16_t));
    CountImmediateDrawCall(Enum_Mode::E_TRIANGLES, count);
    Func_DrawElements(int32_t(Enum_Mode::E_TRIANGLES), count, int32_t(Enum_Type::E_UNSIGNED_SHORT), nullptr);
}

} // namespace OpenGL
