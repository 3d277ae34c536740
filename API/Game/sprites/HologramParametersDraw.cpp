// Drawing of hologram parameter sets through the active renderer: the texture filters, the image on the set's mesh,
// and the state a drawing switches around itself (placement and facing, depth, culling, blending, lighting).
#include "API/Game/sprites/HologramParameters.h"

#include "API/GUI/Renderer.h"
#include "API/Game/objects/Object.h"
#include "API/Game/objects/SameBytes.h"
#include "API/Game/scene/ResourceResolution.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/resources/Image.h"
#include "Base/CheckPointer.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Game {

namespace {

using Filter = OpenGL::Enum_TexParameterFilter;
using Flags = HologramParameters::Enum_DrawingFlags;

bool Has(HologramParameters::Enum_DrawingFlags drawing, Flags flag)
{
    return (enum_int(drawing) & enum_int(flag)) != 0;
}

OpenGL::Renderer& ActiveRenderer()
{
    return OpenGL::CheckedActiveGLRenderer();
}

glm::vec3 ToGLM(const Root::Vector3& v)
{
    return glm::vec3(v.X, v.Y, v.Z);
}

// The shortest turn that brings one unit direction onto another.
glm::quat ShortestTurn(const glm::vec3& from, const glm::vec3& to)
{
    const float cosine = glm::dot(from, to);
    if (cosine < -0.999999f) {
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-12f)
            axis = glm::cross(glm::vec3(0, 1, 0), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1 + cosine, axis.x, axis.y, axis.z));
}

// The rotation that turns forward onto target and brings the up axis as near to worldUp as that allows.
glm::quat LookAt(const glm::vec3& forward, const glm::vec3& target, const glm::vec3& up, const glm::vec3& worldUp)
{
    const glm::vec3 f = glm::normalize(forward);
    const glm::vec3 t = glm::normalize(target);
    const glm::vec3 right = glm::cross(worldUp, t);
    // Looking along the world up leaves the roll open: the shortest turn decides it.
    if (glm::dot(right, right) < 1e-12f)
        return ShortestTurn(f, t);
    const glm::vec3 u = glm::normalize(up - f * glm::dot(up, f));
    const glm::vec3 r = glm::normalize(right);
    const glm::mat3 from(glm::cross(u, f), u, f);
    const glm::mat3 onto(r, glm::cross(t, r), t);
    // Orthonormal bases: the inverse of the first is its transpose.
    return glm::normalize(glm::quat_cast(onto * glm::transpose(from)));
}

// The eye of the camera the current view renders with. A view matrix is a turn R then a move t (row vectors), so the
// eye is -t R^T, exact for a view that only moves.
Root::Vector3 EyePosition(OpenGL::Renderer& renderer)
{
    const Root::Matrix4x4& v = renderer.Get_MatrixView();
    return Root::Vector3(-(v.M41 * v.M11 + v.M42 * v.M12 + v.M43 * v.M13),
        -(v.M41 * v.M21 + v.M42 * v.M22 + v.M43 * v.M23), -(v.M41 * v.M31 + v.M42 * v.M32 + v.M43 * v.M33));
}

// The rotation turned so that the local forward (-Y) points from the eye past the hologram, with the local up
// (+Z) kept near the world's up. The turn is found in the frame of the saved world matrix, under which it is drawn,
// so that a turned or parented hologram faces the camera too.
Root::Vector4 FacingRotation(const HologramParameters& set, OpenGL::Renderer& renderer, const Root::Vector4& rotation)
{
    using Mode = HologramParameters::Enum_RenderingMode;
    const Root::Matrix4x4& world = set.OldMatrixWorld;
    const Root::Vector3 eye = EyePosition(renderer);
    const Root::Vector3 at = world.TransformPosition(Root::Vector3(0, 0, 0));
    Root::Vector3 d(at.X - eye.X, at.Y - eye.Y, at.Z - eye.Z);
    if (set.Rendering == Mode::E_FacingX)
        d.X = 0;
    else if (set.Rendering == Mode::E_FacingY)
        d.Y = 0;
    else if (set.Rendering == Mode::E_FacingZ)
        d.Z = 0;
    if (d.X == 0 && d.Y == 0 && d.Z == 0)
        return rotation;
    const Root::Matrix4x4 local = world.Inverted();
    const glm::quat q = LookAt(glm::vec3(0, -1, 0), ToGLM(local.TransformDirection(d)), glm::vec3(0, 0, 1),
        ToGLM(local.TransformDirection(Root::Vector3(0, 0, 1))));
    return Root::Vector4::MultiplyQuaternion(Root::Vector4(q.x, q.y, q.z, q.w), rotation);
}

struct LightingKeys {
    uint32_t noLight = OpenGL::ShaderSymbol(OpenGL::ShaderDefine::NoLight);
    uint32_t ambient = OpenGL::ShaderSymbol("inAmbient");
};

const LightingKeys& Lighting()
{
    static const LightingKeys keys;
    return keys;
}

// The values an unlit drawing publishes, made once; again when the API tree they were typed by is gone.
struct LightingValues {
    Root::Variant on;
    Root::Variant white;
};

const LightingValues& Unlit()
{
    static LightingValues values;
    if (!values.on.Type || !values.white.Type) {
        values.on = Root::Variant(true);
        values.white = Root::Variant(QEN::Array<float> { 1, 1, 1, 1 });
    }
    return values;
}

// Stores the value unless the entry already holds the same one (same type, flags and value); answers whether it
// stored, so that an unchanged map is not flagged for the shaders again.
bool Store(Root::MapSymbolVariant& map, uint32_t key, const Root::Variant& value)
{
    const auto [entry, added] = map.mMap.try_emplace(key);
    Root::Variant& stored = entry->second;
    if (!added && stored.IsSameValue(value))
        return false;
    stored = value;
    return true;
}

// The texture format of an image that is no placeholder. The cast of the last format asked is kept with it (held, so
// that no other format takes its place): every hologram of one image asks it on every frame.
OpenGL::RFTexture* LoadedTexture(Root::Image& image)
{
    static QEN::WeakPtr<Root::ResourceFormat> seen;
    static OpenGL::RFTexture* cast = nullptr;
    const Root::Image::FormatReference& format = image.RefreshedRFTexture();
    if (!format)
        return nullptr;
    if (format.Block() != seen.Block() || format.PtrIfAlive() != seen.PtrIfAlive()) {
        seen = format;
        cast = dynamic_cast<OpenGL::RFTexture*>(format.PtrIfAlive());
    }
    return cast;
}

// The context as the OpenGL module's own, the cast kept with the context it was made for (held, so that no other
// context takes its place): every hologram drawn asks it of the canvas's one context.
OpenGL::RenderContext* GLContextOf(const QEN::StrongPtr<GUI::RenderContext>& context)
{
    static QEN::WeakPtr<GUI::RenderContext> seen;
    static OpenGL::RenderContext* cast = nullptr;
    if (context.Block() != seen.Block() || context.Ptr() != seen.PtrIfAlive()) {
        seen = context;
        cast = dynamic_cast<OpenGL::RenderContext*>(context.Ptr());
    }
    return cast;
}

// The map's entry for the key copied into saved (saved emptied when there is none), then Store, with one look-up.
bool SaveAndStore(Root::MapSymbolVariant& map, uint32_t key, Root::Variant& saved, const Root::Variant& value)
{
    const auto [entry, added] = map.mMap.try_emplace(key);
    Root::Variant& stored = entry->second;
    if (added) {
        if (!saved.IsEmpty())
            saved = Root::Variant();
    } else {
        saved = stored;
        if (stored.IsSameValue(value))
            return false;
    }
    stored = value;
    return true;
}

// The placement composed afresh, as PlacementMemo::Compose composes it. The turn's matrix of the last rotation asked is
// kept: a scene's holograms are drawn with the one turn into the sprites' plane, one after the other.
Root::Matrix4x4 ComposedPlacement(const Root::Vector3& position, const Root::Vector3& scale,
    const Root::Vector4& rotation, const Root::Matrix4x4& base)
{
    static_assert(sizeof(Root::Vector4) == 4 * sizeof(float));
    static Root::Vector4 lastRotation(0, 0, 0, 1);
    static Root::Matrix4x4 lastTurn = Root::Matrix4x4::CreateRotationQuaternion(lastRotation);
    if (std::memcmp(&rotation, &lastRotation, sizeof(Root::Vector4)) != 0) {
        lastRotation = rotation;
        lastTurn = Root::Matrix4x4::CreateRotationQuaternion(rotation);
    }
    return Root::Matrix4x4::CreateTransformationTurned(position, scale, lastTurn, base);
}

// The switches the last hologram's DrawPost left for the next one, and what the lighting maps held before the first
// unlit hologram of the run turned them unlit.
struct LeftSwitches {
    bool depthOff = false;
    bool unlit = false;
    Root::Variant noLight;
    Root::Variant ambient;
    // Counts the saves of the two values above (from 1), so that a set that copied them knows it holds them still.
    uint32_t saves = 0;
};

LeftSwitches& Left()
{
    static LeftSwitches left;
    return left;
}

} // namespace

void HologramParameters::SettleSwitches()
{
    LeftSwitches& left = Left();
    if (!left.unlit && !left.depthOff)
        return;
    // Without an active renderer (gone while an error unwound a draw) there is nothing left to give back to.
    OpenGL::Renderer* active = OpenGL::ActiveGLRenderer();
    if (!active) {
        left.unlit = left.depthOff = false;
        return;
    }
    OpenGL::Renderer& renderer = *active;
    if (left.unlit) {
        left.unlit = false;
        const LightingKeys& keys = Lighting();
        if (!left.noLight.IsEmpty() && Store(renderer.GlobalShaderDefines, keys.noLight, left.noLight))
            renderer.GlobalShaderDefinesChanged = true;
        if (!left.ambient.IsEmpty() && Store(renderer.GlobalShaderUniforms, keys.ambient, left.ambient))
            renderer.GlobalShaderUniformsChanged = true;
    }
    if (left.depthOff) {
        left.depthOff = false;
        OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
    }
}

HologramParameters::OwnMeshMemo::~OwnMeshMemo() = default;

OpenGL::MeshDrawMemo& HologramParameters::MeshMemo()
{
    if (!m_meshMemo.memo)
        m_meshMemo.memo = std::make_unique<OpenGL::MeshDrawMemo>();
    return *m_meshMemo.memo;
}

OpenGL::MeshDrawMemo& HologramParameters::MeshMemoAt(const Root::Matrix4x4& placed)
{
    if (m_meshMemo.memo)
        return *m_meshMemo.memo;
    const uint32_t signature = BytesSignature<sizeof(Root::Matrix4x4)>(&placed);
    if (signature != m_placedSignature) {
        m_placedSignature = signature;
        m_placedRepeats = 0;
    } else if (m_placedRepeats + 2 >= kStillDraws) {
        return MeshMemo();
    } else {
        ++m_placedRepeats;
    }
    return PassedMeshMemo();
}

OpenGL::MeshDrawMemo& HologramParameters::PassedMeshMemo()
{
    static OpenGL::MeshDrawMemo passed;
    return passed;
}

void HologramParameters::FetchDrawMemory() const
{
    if (!m_meshMemo.memo)
        return;
    const std::vector<float>& floats = m_meshMemo.memo->packed.floats;
    const auto begin = reinterpret_cast<uintptr_t>(floats.data());
    const uintptr_t end = begin + floats.size() * sizeof(float);
    for (uintptr_t line = begin; line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

void HologramParameters::ForgetDrawMemos()
{
    m_meshMemo.memo.reset();
    m_placement.memo.reset();
}

void HologramParameters::Func_ApplyFiltering(const QEN::WeakPtr<Root::Image>& image)
{
    const QEN::StrongPtr<Root::Image> target = image.lock();
    ApplyFilteringTo(target);
}

OpenGL::RFTexture* HologramParameters::ApplyFilteringTo(const QEN::StrongPtr<Root::Image>& target)
{
    if (!target)
        return nullptr;
    // Asked without a handle to the domain, as for the model.
    if (target->UnresolvedDomain.PtrIfAlive()) {
        QEN::StrongPtr<Root::Image> found = target;
        const QEN::StrongPtr<OpenGL::RFTexture> resolved
            = CastTo<OpenGL::RFTexture>(ResolveAndConvert(OpenGL::RFTexture::sType, found, false));
        return resolved ? SetFilters(*resolved) : nullptr;
    }
    return ApplyFilteringOf(*target);
}

OpenGL::RFTexture* HologramParameters::ApplyFilteringOf(Root::Image& target)
{
    if (target.UnresolvedDomain.PtrIfAlive())
        return ApplyFilteringTo(QEN::StaticCast<Root::Image>(target.GetThis().lock()));
    OpenGL::RFTexture* texture = LoadedTexture(target);
    return texture ? SetFilters(*texture) : nullptr;
}

OpenGL::RFTexture* HologramParameters::SetFilters(OpenGL::RFTexture& texture)
{
    static const Filter kFilters[][2] = {
        { Filter::E_NEAREST, Filter::E_NEAREST },
        { Filter::E_LINEAR, Filter::E_LINEAR },
        { Filter::E_NEAREST_MIPMAP_NEAREST, Filter::E_NEAREST },
        { Filter::E_NEAREST_MIPMAP_LINEAR, Filter::E_NEAREST },
        { Filter::E_LINEAR_MIPMAP_NEAREST, Filter::E_LINEAR },
        { Filter::E_LINEAR_MIPMAP_LINEAR, Filter::E_LINEAR },
    };
    const size_t mode = size_t(Filtering);
    if (mode >= std::size(kFilters))
        return &texture;
    texture.FilteringMin = uint32_t(kFilters[mode][0]);
    texture.FilteringMag = uint32_t(kFilters[mode][1]);
    return &texture;
}

void HologramParameters::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Vector4& rotation, float time, const Root::ColorHDR& tint,
    const Root::ColorHDR& specular, const Root::ColorHDR& layer, const QEN::StrongPtr<Root::Image>& image,
    const Root::Rect& area)
{
    DrawWithMemo(context, position, scale, rotation, time, tint, specular, layer, image, area, MeshMemo());
}

void HologramParameters::DrawWithMemo(const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Vector4& rotation, float time, const Root::ColorHDR& tint,
    const Root::ColorHDR& specular, const Root::ColorHDR& layer, const QEN::StrongPtr<Root::Image>& image,
    const Root::Rect& area, OpenGL::MeshDrawMemo& meshMemo)
{
    // The patch mesh is built for the drawn size.
    if (Type == Enum_HologramType::E_PatchStretched || Type == Enum_HologramType::E_PatchTiled)
        Scale = scale;
    QEN::StrongPtr<Root::Model> model = Func_GetHologram();
    // A placeholder is resolved by the look-up below; its format is left to the context's model draw to find. Its
    // domain is looked at without a handle: every hologram asks this on every frame.
    const bool placeholder = model && model->UnresolvedDomain.PtrIfAlive();
    QEN::StrongPtr<OpenGL::RFModel> format = ModelFormatOf(model);
    // A Custom set without a usable model has nothing to show.
    if (!format)
        return;
    if (!format->Materials.empty()) {
        OpenGL::ModelMaterial& material = format->Materials.front();
        if (material.TextureDiffuse.Ptr() != image.Ptr())
            material.TextureDiffuse = image;
        material.TextureDiffuseOffset = Root::Vector2(area.X, area.Y);
        material.TextureDiffuseScale = Root::Vector2(area.Width, area.Height);
    }
    // Nothing runs before the mesh's draw that could give the image another format: it takes this look-up.
    meshMemo.texture = { image.Ptr(), ApplyFilteringTo(image) };
    // Images stand in the plane the mesh is turned into, with the scale axes to match.
    static const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    // A hologram object draws its set unturned: that product is the same every time.
    static_assert(sizeof(Root::Vector4) == 4 * sizeof(float));
    static const Root::Vector4 unturned(0, 0, 0, 1);
    static const Root::Vector4 turnAlone = Root::Vector4::MultiplyQuaternion(unturned, turn);
    const bool alone = std::memcmp(&rotation, &unturned, sizeof(Root::Vector4)) == 0;
    // Otherwise the format is the one the context's model draw would look up again.
    DrawModelFormat(context, model, placeholder ? nullptr : format.Ptr(), position,
        Root::Vector3(scale.Z, scale.X, scale.Y), alone ? turnAlone : Root::Vector4::MultiplyQuaternion(rotation, turn),
        time, tint, specular, layer, &meshMemo);
}

void HologramParameters::DrawForObject(OpenGL::Renderer& renderer, const Root::Matrix4x4& world,
    const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& scale, float time,
    const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
    const QEN::WeakPtr<Root::Image>& image)
{
    static const Root::Vector3 origin(0, 0, 0);
    static const Root::Vector4 unturned(0, 0, 0, 1);
    DrawImageUnder(renderer, world, context, origin, scale, unturned, time, tint, specular, layer, image.PtrIfAlive(),
        Root::Rect(0, 0, 1, 1), nullptr, [&] { return image.lock(); });
}

void HologramParameters::DrawImage(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
    const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation, float time,
    const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
    const QEN::StrongPtr<Root::Image>& image, const Root::Rect& area, DrawMemo* memo, const Root::Model* matched,
    OpenGL::RFTexture* filtered)
{
    DrawImageUnder(
        renderer, Root::Matrix4x4(renderer.Get_MatrixWorld()), context, position, scale, rotation, time, tint, specular,
        layer, image.Ptr(), area, memo, [&] { return image; }, matched, filtered);
}

template <class Held>
void HologramParameters::DrawImageUnder(OpenGL::Renderer& renderer, const Root::Matrix4x4& world,
    const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position, const Root::Vector3& scale,
    const Root::Vector4& rotation, float time, const Root::ColorHDR& tint, const Root::ColorHDR& specular,
    const Root::ColorHDR& layer, Root::Image* picture, const Root::Rect& area, DrawMemo* memo, Held held,
    const Root::Model* matched, OpenGL::RFTexture* filtered)
{
    // A patch builds its mesh for the drawn size first.
    const bool patch = Type == Enum_HologramType::E_PatchStretched || Type == Enum_HologramType::E_PatchTiled;
    OpenGL::RFModel* format = patch ? nullptr : CachedLoadedFormat(matched);
    OpenGL::RenderContext* gl = format && !format->Effect ? GLContextOf(context) : nullptr;
    OpenGL::ModelMaterial* material = format && !format->Materials.empty() ? &format->Materials.front() : nullptr;
    // Another image is handed to the material by a handle.
    if (!gl || (material && material->TextureDiffuse.Ptr() != picture)) {
        renderer.Set_MatrixWorld(world);
        // A hologram object's first draw comes here: it makes no memo of its own, which one that moves on every
        // frame would keep for nothing (see MeshMemoAt).
        DrawWithMemo(context, position, scale, rotation, time, tint, specular, layer, held(), area,
            memo || m_meshMemo.memo ? MeshMemo() : PassedMeshMemo());
        return;
    }
    if (material) {
        material->TextureDiffuseOffset = Root::Vector2(area.X, area.Y);
        material->TextureDiffuseScale = Root::Vector2(area.Width, area.Height);
    }
    OpenGL::RFTexture* found = nullptr;
    if (picture && filtered) {
        found = SetFilters(*filtered);
        if (s_compareMatched && ApplyFilteringOf(*picture) != filtered)
            ++s_matchedDiffered;
    } else if (picture) {
        found = ApplyFilteringOf(*picture);
    }
    const OpenGL::MeshDrawMemo::Texture texture { picture, found };
    static const Root::Vector4 unturned(0, 0, 0, 1);
    static const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    static const Root::Vector4 turnAlone = Root::Vector4::MultiplyQuaternion(unturned, turn);
    const bool alone = std::memcmp(&rotation, &unturned, sizeof(Root::Vector4)) == 0;
    const Root::ColorHDR color = Has(Drawing, Flags::E_Tinted) ? Root::ColorHDR::Modulate(tint, layer) : tint;
    // The turn of the last rotation asked is kept: the actors of a sprite draw its track's one rotation, one after the
    // other.
    static Root::Vector4 lastRotation = unturned;
    static Root::Vector4 lastTurned = turnAlone;
    if (!alone && std::memcmp(&rotation, &lastRotation, sizeof(Root::Vector4)) != 0) {
        lastRotation = rotation;
        lastTurned = Root::Vector4::MultiplyQuaternion(rotation, turn);
    }
    const Root::Vector4 turned = alone ? turnAlone : lastTurned;
    // The world matrix goes to the renderer only at DrawPost, and the set's placement under it not at all: the mesh
    // draw is handed the placement and sets its mesh's matrix, and nothing before reads the renderer's. Without a
    // memo of the caller's the placement is composed afresh.
    Root::Matrix4x4 fresh;
    const Root::Matrix4x4& placed = DrawPreFrom(renderer, world, position, Root::Vector3(scale.Z, scale.X, scale.Y),
        turned, WorldMatrix::Leave, memo ? &memo->placement : nullptr, memo ? nullptr : &fresh);
    OpenGL::MeshDrawMemo& meshMemo = memo ? memo->mesh : MeshMemoAt(placed);
    meshMemo.texture = texture;
    OpenGL::DrawMeshModelUnder(*gl, renderer, *format, placed, AnimationTrack, double(time), double(AnimationSpeed),
        AnimationRepeatingMethod, color, specular, &meshMemo);
    DrawPostOn(renderer);
}

void HologramParameters::Func_DrawModel(const QEN::StrongPtr<GUI::RenderContext>& context,
    const QEN::StrongPtr<Root::Model>& model, const Root::Vector3& position, const Root::Vector3& scale,
    const Root::Vector4& rotation, float time, const Root::ColorHDR& tint, const Root::ColorHDR& specular,
    const Root::ColorHDR& layer)
{
    DrawModelFormat(context, model, nullptr, position, scale, rotation, time, tint, specular, layer, nullptr);
}

void HologramParameters::DrawModelFormat(const QEN::StrongPtr<GUI::RenderContext>& context,
    const QEN::StrongPtr<Root::Model>& model, OpenGL::RFModel* format, const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Vector4& rotation, float time, const Root::ColorHDR& tint,
    const Root::ColorHDR& specular, const Root::ColorHDR& layer, OpenGL::MeshDrawMemo* memo)
{
    GUI::RenderContext& target = *QEN::CheckPointer(context);
    const Root::ColorHDR color = Has(Drawing, Flags::E_Tinted) ? Root::ColorHDR::Modulate(tint, layer) : tint;
    OpenGL::Renderer& renderer = ActiveRenderer();
    DrawPreOn(renderer, position, scale, rotation);
    if (auto* gl = GLContextOf(context)) {
        if (format && !format->Effect) {
            // A mesh draw runs nothing that could change the active renderer.
            OpenGL::DrawMeshModel(*gl, renderer, *format, AnimationTrack, double(time), double(AnimationSpeed),
                AnimationRepeatingMethod, color, specular, memo);
            DrawPostOn(renderer);
            return;
        }
        gl->Func_DrawModel(
            model, AnimationTrack, double(time), double(AnimationSpeed), AnimationRepeatingMethod, color, specular);
    } else {
        target.Func_DrawModel(
            model, AnimationTrack, double(time), double(AnimationSpeed), AnimationRepeatingMethod, color);
    }
    Func_DrawPost(context);
}

const Root::Matrix4x4& HologramParameters::PlacementMemo::Compose(const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Vector4& rotation, const Root::Matrix4x4& base)
{
    static_assert(sizeof(Root::Matrix4x4) == 16 * sizeof(float));
    float now[sizeof(inputs) / sizeof(inputs[0])] = { position.X, position.Y, position.Z, scale.X, scale.Y, scale.Z,
        rotation.X, rotation.Y, rotation.Z, rotation.W };
    std::memcpy(now + 10, &base, sizeof(Root::Matrix4x4));
    if (!valid || std::memcmp(inputs, now, sizeof(now)) != 0) {
        world = Root::Matrix4x4::CreateTransformation(position, scale, rotation, base);
        std::memcpy(inputs, now, sizeof(now));
        valid = true;
    }
    return world;
}

const Root::Matrix4x4& HologramParameters::Placement(
    const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation, PlacementMemo& memo)
{
    return memo.Compose(position, scale, rotation, OldMatrixWorld);
}

void HologramParameters::Func_DrawPre(const QEN::StrongPtr<GUI::RenderContext>&, const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Vector4& rotation)
{
    DrawPreOn(ActiveRenderer(), position, scale, rotation);
}

void HologramParameters::DrawPreInPlace(OpenGL::Renderer& renderer)
{
    if (Rendering != Enum_RenderingMode::E_Default) {
        DrawPreOn(renderer, Root::Vector3(0, 0, 0), Root::Vector3(1, 1, 1), Root::Vector4(0, 0, 0, 1));
        return;
    }
    // No offset, scale or turn composed onto the world matrix give it back as it is.
    OldMatrixWorld = renderer.Get_MatrixWorld();
    DrawPreSwitches(renderer);
}

void HologramParameters::DrawPreOn(OpenGL::Renderer& renderer, const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Vector4& rotation)
{
    DrawPreFrom(renderer, renderer.Get_MatrixWorld(), position, scale, rotation);
}

const Root::Matrix4x4& HologramParameters::DrawPreFrom(OpenGL::Renderer& renderer, const Root::Matrix4x4& base,
    const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation, WorldMatrix world,
    PlacementMemo* placement, Root::Matrix4x4* composed)
{
    OldMatrixWorld = base;
    const Root::Vector4 facing
        = Rendering == Enum_RenderingMode::E_Default ? rotation : FacingRotation(*this, renderer, rotation);
    const Root::Matrix4x4& placed = composed
        ? (*composed = ComposedPlacement(position, scale, facing, OldMatrixWorld))
        : Placement(position, scale, facing, placement ? *placement : OwnPlacementMemo());
    if (world == WorldMatrix::Set)
        renderer.Set_MatrixWorld(placed);
    DrawPreSwitches(renderer);
    return placed;
}

void HologramParameters::DrawPreSwitches(OpenGL::Renderer& renderer)
{
    LeftSwitches& left = Left();
    const bool depthOff = !Has(Drawing, Flags::E_Depth);
    if (left.depthOff && depthOff) {
        // Still off from the hologram before: the test counts as on, turned off here.
        left.depthOff = false;
        m_depthTurnedOff = true;
    } else {
        if (left.depthOff) {
            left.depthOff = false;
            OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
        }
        m_depthTurnedOff = renderer.CurrentDepth && depthOff;
        if (m_depthTurnedOff)
            OpenGL::Func_Disable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
    }
    if (Siding == Enum_SidingMode::E_Inside)
        OpenGL::Func_CullFace(int32_t(OpenGL::Enum_CullMode::E_FRONT));
    else if (Siding == Enum_SidingMode::E_Both)
        OpenGL::Func_Disable(int32_t(OpenGL::Enum_Cap::E_CULL_FACE));
    if (Coloring == Enum_ColoringMode::E_Additive)
        OpenGL::Func_BlendFunc(int32_t(OpenGL::Enum_Factor::E_SRC_ALPHA), int32_t(OpenGL::Enum_Factor::E_ONE));
    m_unlitHandedOn = false;
    if (!Has(Drawing, Flags::E_Lit)) {
        if (left.unlit) {
            // The maps are unlit since the first hologram of the run; what it saved is what this one saves.
            left.unlit = false;
            m_unlitHandedOn = true;
            // Every hologram of a run saves the same two values: copied only when this set did not copy that save.
            if (m_savedLighting.save != left.saves) {
                SavedLightingValues& old = m_oldLighting.Make();
                if (!old.noLight.IsSameValue(left.noLight))
                    old.noLight = left.noLight;
                if (!old.inAmbient.IsSameValue(left.ambient))
                    old.inAmbient = left.ambient;
                m_savedLighting.save = left.saves;
            }
            return;
        }
        const LightingKeys& keys = Lighting();
        const LightingValues& unlit = Unlit();
        m_savedLighting.save = 0;
        SavedLightingValues& old = m_oldLighting.Make();
        if (SaveAndStore(renderer.GlobalShaderDefines, keys.noLight, old.noLight, unlit.on))
            renderer.GlobalShaderDefinesChanged = true;
        if (SaveAndStore(renderer.GlobalShaderUniforms, keys.ambient, old.inAmbient, unlit.white))
            renderer.GlobalShaderUniformsChanged = true;
    } else if (left.unlit) {
        SettleSwitches();
    }
}

void HologramParameters::Func_DrawPost(const QEN::StrongPtr<GUI::RenderContext>&)
{
    DrawPostOn(ActiveRenderer());
}

void HologramParameters::DrawPostOn(OpenGL::Renderer& renderer)
{
    LeftSwitches& left = Left();
    if (!Has(Drawing, Flags::E_Lit)) {
        const LightingKeys& keys = Lighting();
        if (s_leaveSwitches) {
            if (!m_unlitHandedOn) {
                // The first hologram of each frame's run saves the same two values again: a new save only when they
                // differ, so that the sets that copied the last one need not compare them.
                const Root::Variant& noLight = OldNoLightOrEmpty();
                const Root::Variant& ambient = OldInAmbientOrEmpty();
                if (left.saves == 0 || !left.noLight.IsSameValue(noLight) || !left.ambient.IsSameValue(ambient)) {
                    left.noLight = noLight;
                    left.ambient = ambient;
                    // Never 0, which no set holds as a copied save.
                    left.saves = left.saves == UINT32_MAX ? 1 : left.saves + 1;
                }
                m_savedLighting.save = left.saves;
            }
            left.unlit = true;
        } else if (m_unlitHandedOn) {
            // Handed on but not left again: the run ends here, with the values its first hologram saved.
            left.unlit = true;
            SettleSwitches();
        } else {
            const Root::Variant& noLight = OldNoLightOrEmpty();
            const Root::Variant& ambient = OldInAmbientOrEmpty();
            if (!noLight.IsEmpty() && Store(renderer.GlobalShaderDefines, keys.noLight, noLight))
                renderer.GlobalShaderDefinesChanged = true;
            if (!ambient.IsEmpty() && Store(renderer.GlobalShaderUniforms, keys.ambient, ambient))
                renderer.GlobalShaderUniformsChanged = true;
        }
    }
    m_unlitHandedOn = false;
    if (Siding == Enum_SidingMode::E_Inside)
        OpenGL::Func_CullFace(int32_t(OpenGL::Enum_CullMode::E_BACK));
    else if (Siding == Enum_SidingMode::E_Both)
        OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_CULL_FACE));
    if (Coloring != Enum_ColoringMode::E_Normal)
        OpenGL::Func_BlendFunc(
            int32_t(OpenGL::Enum_Factor::E_SRC_ALPHA), int32_t(OpenGL::Enum_Factor::E_ONE_MINUS_SRC_ALPHA));
    // A scene drawn without depth testing keeps it off.
    if (m_depthTurnedOff && s_leaveSwitches)
        left.depthOff = true;
    else if (m_depthTurnedOff)
        OpenGL::Func_Enable(int32_t(OpenGL::Enum_Cap::E_DEPTH_TEST));
    m_depthTurnedOff = false;
    renderer.Set_MatrixWorld(OldMatrixWorld);
}

} // namespace Game
