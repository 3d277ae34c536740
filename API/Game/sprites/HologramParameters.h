// Game::HologramParameters: how an image or a model becomes a textured mesh in a scene, and the shared cache of the
// meshes built for distinct parameter sets.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/OpenGL/MeshDrawMemo.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/Root/resources/Model.h"
#include "API/Root/values/Box.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "API/Root/variant/Variant.h"
#include "Base/Array.h"
#include "Base/DeepCopyPtr.h"
#include "Base/Ptr.h"
#include "Game/GameEnums.gen.h"
#include "Root/RootEnums.gen.h"

#include <cstdint>
#include <memory>

namespace GUI {
class RenderContext;
} // namespace GUI

namespace OpenGL {
class Renderer;
class RFModel;
class RFTexture;
class ModelMesh;
} // namespace OpenGL

namespace Root {
class Image;
} // namespace Root

namespace Game {

class HologramParameters : public HologramParametersEnums {
public:
    // The world matrix DrawPre composed last with what it was composed of (placement, then the saved world matrix),
    // compared bit for bit: a hologram that did not move is placed again without three matrix products.
    struct PlacementMemo {
        float inputs[26] = {};
        Root::Matrix4x4 world;
        bool valid = false;

        // The placement under base, composed again only when one of its inputs differs from the last one's.
        const Root::Matrix4x4& Compose(const Root::Vector3& position, const Root::Vector3& scale,
            const Root::Vector4& rotation, const Root::Matrix4x4& base);
    };
    // The memos of one drawer of a set that many draw (a sprite track each actor of a sprite draws), kept by that
    // drawer instead of the set's own, which would only hold the last drawer's draw.
    struct DrawMemo {
        PlacementMemo placement;
        OpenGL::MeshDrawMemo mesh;
    };
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    // The cache keeps the models in use: once it has grown by this many since it was last trimmed, the models that
    // only it holds and that no set made or asked for since then are dropped. A set that changes every frame (a
    // stretched patch whose scale moves) would otherwise leave a model behind each frame, for good.
    static constexpr size_t kManagedLimit = 256;
    static constexpr int32_t kCurrentVersion = 1001001;

    Enum_HologramType Type = Enum_HologramType::E_PlaneFlat;
    int32_t Detail = 9;
    float PatchEdgeTexture = 1.0f / 3.0f;
    float PatchEdgeScale = 32.0f;
    QEN::WeakPtr<Root::Model> Model;
    int32_t InternalVersion = kCurrentVersion;
    Root::Rect Section { 0, 0, 1, 1 };
    Root::Vector3 Scale { 1, 1, 1 };
    int32_t AnimationTrack = 0;
    int32_t AnimationRepeatingMethod = 0;
    float AnimationSpeed = 1.0f;
    Enum_DrawingFlags Drawing = Enum_DrawingFlags(29);
    Enum_RenderingMode Rendering = Enum_RenderingMode::E_Default;
    Enum_ColoringMode Coloring = Enum_ColoringMode::E_Normal;
    Enum_FilteringMode Filtering = Enum_FilteringMode::E_Block;
    Enum_SidingMode Siding = Enum_SidingMode::E_Outside;
    OpenGL::ModelMaterial& Get_Material();
    void Set_Material(const OpenGL::ModelMaterial& material);
    // The material to draw and compare with, without making the set's own (Get_Material makes it from the default
    // one): most sets keep the default one, and each own material costs a set its members and a map.
    const OpenGL::ModelMaterial& MaterialOrDefault() const { return m_material ? *m_material : DefaultMaterial(); }
    QEN::WeakPtr<Root::Model> CachedHologram;
    Root::Matrix4x4 OldMatrixWorld;

    // Every model GetHologram built; the parameter sets only observe them.
    static inline QEN::Array<QEN::StrongPtr<Root::Model>> ManagedHolograms;

    // The model for these parameters: found again when an equal set made one, else built and kept in the cache.
    // Empty for a Custom set without a live model that has a model format.
    QEN::StrongPtr<Root::Model> Func_GetHologram();
    // "_InstantHologram_" with the detail, the type and, for patches, their sizes.
    String HologramName() const;
    // Fills the mesh for this set's type, drops the triangles outside Section and updates the mesh metrics.
    void BuildMesh(OpenGL::ModelMesh& mesh) const;

    // ---- Drawing (HologramParametersDraw.cpp), through the active renderer ----
    // The texture filters of the image's texture by Filtering; nothing for no image or no texture.
    void Func_ApplyFiltering(const QEN::WeakPtr<Root::Image>& image);
    // The same for an image the caller keeps alive, without a handle to it unless it is a placeholder; answers the
    // image's texture format it set (null when none).
    OpenGL::RFTexture* ApplyFilteringOf(Root::Image& image);
    // The image on this set's mesh, its area as the texture window, the scale reordered and the mesh turned into the
    // plane the sprites stand in. Draws nothing when the set gives no model.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position,
        const Root::Vector3& scale, const Root::Vector4& rotation, float time, const Root::ColorHDR& tint,
        const Root::ColorHDR& specular, const Root::ColorHDR& layer, const QEN::StrongPtr<Root::Image>& image,
        const Root::Rect& area);
    // Func_Draw as a hologram object asks it (at the origin, unturned, over the whole image), without the handles
    // Func_Draw takes to the image, the model and its format while the set's built mesh is found as it was and only
    // the mesh's draw runs (which lets go of none of them); else Func_Draw itself.
    // The renderer is the active one and world the object's world matrix, which the set is drawn under; the renderer
    // holds it again when the draw is done.
    void DrawForObject(OpenGL::Renderer& renderer, const Root::Matrix4x4& world,
        const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& scale, float time,
        const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
        const QEN::WeakPtr<Root::Image>& image);
    // Func_Draw of an image under the renderer's world matrix, the way DrawForObject takes while the set's mesh is as
    // it was (a sprite track's image); memo, when given, in place of the set's own memos.
    void DrawImage(OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context,
        const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation, float time,
        const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer,
        const QEN::StrongPtr<Root::Image>& image, const Root::Rect& area, DrawMemo* memo = nullptr,
        const Root::Model* matched = nullptr, OpenGL::RFTexture* filtered = nullptr);
    // The format of the model a draw of an image would take (the cached one, found built for an equal set, whose
    // format loaded), or null. A caller that draws the set again before anything could change the set or that model
    // hands the model (CachedHologram) to DrawImage as matched: the set is then not compared with the model's
    // parameters again. Such a caller may hand the image's texture format that ApplyFilteringOf answered for it as
    // filtered, too: only its filters are set then.
    OpenGL::RFModel* LoadedCachedFormat() { return CachedLoadedFormat(); }
    // Whether a draw handed a matched model or a filtered texture looks both up all the same, and how many such
    // look-ups found them differing: a test's check that the callers hand over only what still holds.
    static inline bool s_compareMatched = false;
    static inline size_t s_matchedDiffered = 0;
    // Any model between DrawPre and DrawPost, with this set's animation settings; the tint times layer when Tinted.
    void Func_DrawModel(const QEN::StrongPtr<GUI::RenderContext>& context, const QEN::StrongPtr<Root::Model>& model,
        const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation, float time,
        const Root::ColorHDR& tint, const Root::ColorHDR& specular, const Root::ColorHDR& layer);
    // Saves the world matrix and composes the placement onto it (turned to the camera by Rendering), then switches
    // depth, culling, blending and lighting as the set asks. DrawPost on the same set puts them back.
    void Func_DrawPre(const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position,
        const Root::Vector3& scale, const Root::Vector4& rotation);
    void Func_DrawPost(const QEN::StrongPtr<GUI::RenderContext>& context);
    // DrawPre and DrawPost of a set with no offset, scale or turn of its own, on the renderer the caller found: the
    // world matrix the renderer holds is then the placement, which needs no composing unless Rendering turns the set
    // to the camera.
    void DrawPreInPlace(OpenGL::Renderer& renderer);
    void DrawPostInPlace(OpenGL::Renderer& renderer) { DrawPostOn(renderer); }

    // While a scene draws a plain hologram of its list, DrawPost leaves the depth test off and the unlit lighting in
    // place when DrawPre changed them, for the next hologram that wants them so; SettleSwitches gives them back, and
    // must run before anything else draws or reads them. Drawing runs on the user-interface thread alone.
    static void LeaveSwitches(bool leave) { s_leaveSwitches = leave; }
    static void SettleSwitches();

    // Asks for the heap memory the next draw of this set reads beside the set itself (its packed vertices), for a
    // caller that fetches it a few draws ahead.
    void FetchDrawMemory() const;
    // Empties the memos of the set's own draws, its packed vertices among them: the next draw makes them again.
    void ForgetDrawMemos();

    bool operator==(const HologramParameters& other) const;
    void Serialize(QEN::Serial* serial);

    // Beside the flags below, where it takes no room.
    bool Cubemap = false;

private:
    bool SameMaterial(const HologramParameters& other) const;
    // Whether DrawPre turned the depth test off, so that DrawPost turns back on only what DrawPre changed.
    bool m_depthTurnedOff = false;
    // Whether DrawPre found the unlit lighting left by the hologram before, whose saved values stay the run's.
    bool m_unlitHandedOn = false;
    // Which save of the lighting left by the hologram before OldNoLight and OldInAmbient hold (0: none known). A copy
    // of the set, which a script may change, starts without one.
    struct SavedLighting {
        uint32_t save = 0;
        SavedLighting() = default;
        SavedLighting(const SavedLighting&) { }
        SavedLighting& operator=(const SavedLighting&)
        {
            save = 0;
            return *this;
        }
    };
    SavedLighting m_savedLighting;
    // The placement memo of the draws that bring none of their own (a script's DrawPre, a label's text, a patch), made
    // on the first of them. A hologram object's draw keeps none: its placement is one product, composed again at each
    // draw, which spares every hologram the memo. A copy of the set starts without it.
    struct OwnPlacement {
        std::unique_ptr<PlacementMemo> memo;
        OwnPlacement() = default;
        OwnPlacement(const OwnPlacement&) { }
        OwnPlacement& operator=(const OwnPlacement&) { return *this; }
        OwnPlacement(OwnPlacement&&) noexcept = default;
        OwnPlacement& operator=(OwnPlacement&&) noexcept = default;
        ~OwnPlacement();
    };
    OwnPlacement m_placement;
    PlacementMemo& OwnPlacementMemo();
    // What the drawing of this set's own mesh worked out last (see MeshDrawMemo), apart and made on demand. A hologram
    // object's draw makes it only once the placement was the same at kStillDraws of its draws running
    // (m_placedSignature, m_placedRepeats): the memo of a hologram that moves on every frame, as the many of a shower
    // do, would keep only its first packing; and one that moves on each tick of its scene stands still over two frames
    // now and then, when frames come faster than ticks. A copy of the set starts without it: it belongs to the set
    // that drew.
    struct OwnMeshMemo {
        std::unique_ptr<OpenGL::MeshDrawMemo> memo;
        OwnMeshMemo() = default;
        OwnMeshMemo(const OwnMeshMemo&) { }
        OwnMeshMemo& operator=(const OwnMeshMemo&) { return *this; }
        ~OwnMeshMemo();
    };
    OwnMeshMemo m_meshMemo;
    static constexpr uint8_t kStillDraws = 4;
    uint32_t m_placedSignature = 0;
    // How many draws running after the first were at the placement of that signature (below kStillDraws - 1).
    uint8_t m_placedRepeats = 0;
    // The set's own mesh memo, made first when there is none.
    OpenGL::MeshDrawMemo& MeshMemo();
    // The same for a draw at this placement when the set kept one or the last draw was at the same placement; else a
    // memo the draws of the moving sets pass on to each other, which holds no handle and whose every answer is
    // compared with its inputs.
    OpenGL::MeshDrawMemo& MeshMemoAt(const Root::Matrix4x4& placed);
    static OpenGL::MeshDrawMemo& PassedMeshMemo();
    // Func_Draw with the mesh memo to draw with.
    void DrawWithMemo(const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position,
        const Root::Vector3& scale, const Root::Vector4& rotation, float time, const Root::ColorHDR& tint,
        const Root::ColorHDR& specular, const Root::ColorHDR& layer, const QEN::StrongPtr<Root::Image>& image,
        const Root::Rect& area, OpenGL::MeshDrawMemo& meshMemo);

    const Root::Matrix4x4& Placement(
        const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation, PlacementMemo& memo);

    // Func_DrawModel with the model's format when the caller found it already (else null: found again), and the memo
    // of the set's own mesh when the model is that (else null).
    void DrawModelFormat(const QEN::StrongPtr<GUI::RenderContext>& context, const QEN::StrongPtr<Root::Model>& model,
        OpenGL::RFModel* format, const Root::Vector3& position, const Root::Vector3& scale,
        const Root::Vector4& rotation, float time, const Root::ColorHDR& tint, const Root::ColorHDR& specular,
        const Root::ColorHDR& layer, OpenGL::MeshDrawMemo* memo);

    // The two above: the image drawn at the placement under the world matrix given, without handles while the set's
    // built mesh is found as it was; else Func_Draw under that matrix, with the image's handle held() gives.
    template <class Held>
    void DrawImageUnder(OpenGL::Renderer& renderer, const Root::Matrix4x4& world,
        const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector3& position, const Root::Vector3& scale,
        const Root::Vector4& rotation, float time, const Root::ColorHDR& tint, const Root::ColorHDR& specular,
        const Root::ColorHDR& layer, Root::Image* picture, const Root::Rect& area, DrawMemo* memo, Held held,
        const Root::Model* matched = nullptr, OpenGL::RFTexture* filtered = nullptr);
    // DrawPre, DrawPost and ApplyFiltering with the renderer or image the caller holds already.
    void DrawPreOn(OpenGL::Renderer& renderer, const Root::Vector3& position, const Root::Vector3& scale,
        const Root::Vector4& rotation);
    // DrawPreOn with the world matrix to place the set under (and give back at DrawPost) handed in, instead of the
    // renderer's; answers the placement, which the renderer is given too unless the caller hands it on itself. The
    // placement is composed into the matrix given, without a memo; else kept in the memo given, else in the set's own.
    enum class WorldMatrix { Set, Leave };
    const Root::Matrix4x4& DrawPreFrom(OpenGL::Renderer& renderer, const Root::Matrix4x4& base,
        const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation,
        WorldMatrix world = WorldMatrix::Set, PlacementMemo* placement = nullptr, Root::Matrix4x4* composed = nullptr);
    // The depth, culling, blending and lighting switches of DrawPre.
    void DrawPreSwitches(OpenGL::Renderer& renderer);
    void DrawPostOn(OpenGL::Renderer& renderer);
    // Answers the image's texture format it set (null when none).
    OpenGL::RFTexture* ApplyFilteringTo(const QEN::StrongPtr<Root::Image>& image);
    // The filters of Filtering on a texture format; answers it.
    OpenGL::RFTexture* SetFilters(OpenGL::RFTexture& texture);

    // True when the model was built for an equal set; it then counts as asked for since the last trim.
    static bool Matches(const QEN::StrongPtr<Root::Model>& model, const HologramParameters& parameters);
    static bool MatchesModel(Root::Model& model, const HologramParameters& parameters);
    // The loaded format of the model the set cached, when that is a resolved model built for an equal set (as
    // Func_GetHologram would find it) whose format loaded; else null, for the look-ups that take handles. A cached
    // model that is the matched one is taken as built for this set (see DrawImage).
    OpenGL::RFModel* CachedLoadedFormat(const Root::Model* matched = nullptr);
    static void TrimManaged();
    // How many models the last trim kept (or fewer, when the array was emptied since).
    static inline size_t s_keptAtTrim = 0;
    // What LeaveSwitches was told last; the scene's draw tells it twice an object.
    static inline bool s_leaveSwitches = false;

    // The lighting values a draw of an unlit set saved (the properties OldNoLight and OldInAmbient, which a draw reads
    // only when it begins a run of unlit holograms), apart from the set: most sets are lit and never save any, and
    // the two would cost every set (each hologram, each sprite track) two variants. A copy of the set copies them.
    struct SavedLightingValues {
        Root::Variant noLight;
        Root::Variant inAmbient;
    };
    // Made empty on the first save; while none is kept each reads as empty.
    QEN::DeepCopyPtr<SavedLightingValues> m_oldLighting;
    // The set's own material, null while it keeps the default one. A copy of the set copies it.
    QEN::DeepCopyPtr<OpenGL::ModelMaterial> m_material;
    static const OpenGL::ModelMaterial& DefaultMaterial();
    // The kept value, or an empty one.
    static const Root::Variant& EmptyVariant();
    const Root::Variant& OldNoLightOrEmpty() const { return m_oldLighting ? m_oldLighting->noLight : EmptyVariant(); }
    const Root::Variant& OldInAmbientOrEmpty() const
    {
        return m_oldLighting ? m_oldLighting->inAmbient : EmptyVariant();
    }

public:
    Root::Variant& Get_OldNoLight() { return m_oldLighting.Make().noLight; }
    const Root::Variant& Get_OldNoLight() const { return OldNoLightOrEmpty(); }
    void Set_OldNoLight(const Root::Variant& value) { m_oldLighting.Make().noLight = value; }
    Root::Variant& Get_OldInAmbient() { return m_oldLighting.Make().inAmbient; }
    const Root::Variant& Get_OldInAmbient() const { return OldInAmbientOrEmpty(); }
    void Set_OldInAmbient(const Root::Variant& value) { m_oldLighting.Make().inAmbient = value; }
};

// The model format of a model, resolving a placeholder first (the handle then names the model found); empty when
// there is none.
QEN::StrongPtr<OpenGL::RFModel> ModelFormatOf(QEN::StrongPtr<Root::Model>& model);
// The model-space bounds of a model format, computed from its node tree when still zero.
Root::Box ModelFormatBox(OpenGL::RFModel& format);

} // namespace Game
