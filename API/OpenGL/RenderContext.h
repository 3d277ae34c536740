// OpenGL::RenderContext: the drawing interface a canvas hands to its Draw event when it draws with OpenGL. Each
// context owns, through the active renderer, one render window on its canvas's native window.
#pragma once

#include "API/GUI/RenderContext.h"
#include "API/OpenGL/MeshDrawMemo.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class Renderer;
class Shader;
struct MeshDrawMemo;

class RenderContext : public GUI::RenderContext {
    QEN_OBJECT(RenderContext)

public:
    static QEN::StrongPtr<RenderContext> Func__New();

    void Constructor() { GUI::RenderContext::Constructor(); }
    void PostInit() { GUI::RenderContext::PostInit(); }

    // The transform setters give every context's next drawing the new view.
    void Set_Translation(const Root::Vector3& value) override;
    void Set_Scaling(const Root::Vector3& value) override;
    void Set_Rotation(const Root::Vector4& value) override;
    // The current read framebuffer at the renderer's canvas size, top row first.
    QEN::StrongPtr<Root::Image> Get_Image() override;

    void Func_Create() override;
    void Func_Destroy() override;
    void Func_Clear(const Root::Color& color = Root::Color(255, 255, 255, 255)) override;
    void Func_Blit(const Root::Rect& destination, const Root::Rect& source) override;

    // ---- Drawing (RenderContextDraw.cpp): every shape ends in the 3-D primitives or the image quad ----
    void Func_DrawImage(const QEN::StrongPtr<Root::Image>& image, const Root::Rect& destination,
        const Root::Color& color = Root::Color(255, 255, 255, 255),
        const Root::Rect& source = Root::Rect(0, 0, 1, 1)) override;
    void Func_DrawPath(const QEN::Array<Root::Vector2>& points, const Root::Color& color, bool pairs = false) override;
    void Func_DrawPolygon(
        const QEN::Array<Root::Vector2>& points, const Root::Color& lineColor, const Root::Color& fillColor) override;
    void Func_DrawUnfilledPolygon(const QEN::Array<Root::Vector2>& points, const Root::Color& color) override;
    void Func_DrawFilledPolygon(const QEN::Array<Root::Vector2>& points, const Root::Color& color) override;
    void Func_DrawEllipse(const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor) override;
    void Func_DrawUnfilledEllipse(const Root::Rect& area, const Root::Color& color) override;
    void Func_DrawFilledEllipse(const Root::Rect& area, const Root::Color& color) override;
    void Func_DrawRectangle(
        const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor) override;
    void Func_DrawUnfilledRectangle(const Root::Rect& area, const Root::Color& color) override;
    void Func_DrawFilledRectangle(const Root::Rect& area, const Root::Color& color) override;
    void Func_Draw3DPath(
        const QEN::Array<Root::Vector3>& points, const Root::Color& color, bool pairs = false) override;
    void Func_Draw3DPolygon(
        const QEN::Array<Root::Vector3>& points, const Root::Color& lineColor, const Root::Color& fillColor) override;
    void Func_Draw3DEllipse(const Root::Vector3& position, const Root::Vector2& size, const Root::Vector4& rotation,
        int32_t pointCount, const Root::Color& lineColor, const Root::Color& fillColor) override;
    void Func_Draw3DBox(const Root::Vector3& position, const Root::Vector3& size, const Root::Vector4& rotation,
        const Root::Color& lineColor, const Root::Color& fillColor) override;

    // ---- Text (RenderContextText.cpp): the font's glyph atlas, one draw call per atlas page ----
    void Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color,
        const Root::Color& secondColor = Root::Color(0, 0, 0, 0),
        const QEN::StrongPtr<Root::Font>& font = nullptr) override;
    Root::Vector2 Func_GetTextDimensions(
        const String& text, const QEN::StrongPtr<Root::Font>& font = nullptr, int32_t wrapWidth = 0) override;
    // The text from the area's top-left corner, wrapped at its width (0: no wrapping); the top colour on the glyphs'
    // top edges, the bottom colour on their bottom edges. An empty font is the default font.
    void Func_DrawTextEx(const String& text, const Root::Rect& area, const Root::ColorHDR& topColor,
        const Root::ColorHDR& bottomColor = Root::ColorHDR(0, 0, 0, 0),
        const QEN::StrongPtr<Root::Font>& font = nullptr, float lineSpacing = 1.0f, float characterSpacing = 1.0f,
        const QEN::StrongPtr<Shader>& shader = nullptr);

    // ---- Models (RenderContextModel.cpp) ----
    void Func_DrawModel(const QEN::StrongPtr<Root::Model>& model, int32_t animation, double time, double speed,
        int32_t repeat, const Root::ColorHDR& tint = Root::ColorHDR(1, 1, 1, 1)) override;
    void Func_DrawModel(const QEN::StrongPtr<Root::Model>& model, int32_t animation, double time, double speed,
        int32_t repeat, const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular);

    // ---- Meshes (RenderContextMesh.cpp) ----
    // One mesh as indexed triangles with its material from materials, skinned by the bone matrices when the mesh
    // has bone data. A material index outside materials is reported and the mesh drawn with a default material.
    void Func_DrawMesh(const ModelMesh& mesh, const QEN::Array<ModelMaterial>& materials = {},
        const Root::ColorHDR& tintColor = Root::ColorHDR(1.0f, 1.0f, 1.0f, 1.0f),
        const Root::ColorHDR& tintSpecular = Root::ColorHDR(0.0f, 0.0f, 0.0f, 1.0f),
        const QEN::Array<Root::Matrix4x4>& bones = {});
    // DrawMesh on the active renderer, which the caller looked up, with the memo of a caller that draws this mesh again
    // and again (null: none).
    void DrawMeshMemo(Renderer& renderer, const ModelMesh& mesh, const QEN::Array<ModelMaterial>& materials,
        const Root::ColorHDR& tintColor, const Root::ColorHDR& tintSpecular, const QEN::Array<Root::Matrix4x4>& bones,
        MeshDrawMemo* memo);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RenderContext& other) const { return GUI::RenderContext::operator==(other); }

    // The debug flags fixed by the first render window of the process.
    static bool DebugContextFlag();
    static bool DebugLoggingFlag();

protected:
    RenderContext() = default;
    RenderContext(const RenderContext& other) = default;
    RenderContext& operator=(const RenderContext& other) = default;

private:
    void UpdateView();
};

class RFModel;

// DrawMeshModel with a memo, under the world matrix given instead of the renderer's (which the renderer need not hold
// before): the caller puts its own world matrix back afterwards, the draw leaves the mesh node's.
void DrawMeshModelUnder(RenderContext& context, Renderer& renderer, RFModel& model, const Root::Matrix4x4& world,
    int32_t animation, double time, double speed, int32_t repeat, const Root::ColorHDR& tint,
    const Root::ColorHDR& tintSpecular, MeshDrawMemo* memo);

// The memo's snapshot and the mesh when it holds the mesh, compared byte for byte; else empty. A caller that knows
// nothing runs before later draws of that mesh that could change it vouches for the snapshot around those draws
// (VouchHeldMesh): a draw of that mesh with a memo that keeps that snapshot then takes it as holding the mesh instead
// of comparing their bytes. An empty vouch ends it.
HeldMesh HeldSnapshotOf(const MeshDrawMemo& memo, const ModelMesh& mesh);
// The vouch the mesh draws with a memo read, with the test's seam: whether a vouched draw compares the bytes all the
// same, and how many such comparisons found them differing (a check that the callers vouch only for what holds).
struct HeldVouch {
    HeldMesh held;
    bool compare = false;
    size_t differed = 0;
};
extern HeldVouch g_heldVouch;
inline void VouchHeldMesh(const HeldMesh& held)
{
    g_heldVouch.held = held;
}
void CompareVouchedMeshes(bool compare);
size_t VouchedMeshesDiffered();

// The GL debug-output callback: names the severity and logs the message; notifications are dropped.
void LogOpenGLDebugMessage(uint32_t severity, const char* message);

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RenderContext, "class OpenGL::RenderContext")
