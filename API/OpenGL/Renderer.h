// OpenGL::Renderer: draws every OpenGL canvas once per frame through the shared context, and keeps the per-frame
// state the rest of the module reads and writes: current window, surface and phase, viewport, matrices with their
// cached products, VR eye state, built-in shaders and global shader values.
#pragma once

#include "API/GUI/Renderer.h"
#include "API/OpenGL/HitTestResult.h"
#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/resources/Image.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/MatrixProjectionInfo.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "API/Root/variant/MapSymbolVariant.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"
#include "OpenGL/OpenGLEnums.gen.h"

#include <cstdint>

namespace GUI {
class Canvas;
} // namespace GUI

namespace OpenGL {

class Renderer : public GUI::Renderer, public RendererEnums {
    QEN_OBJECT(Renderer)

public:
    QEN::StrongPtr<Shader> ShaderColor;
    QEN::StrongPtr<Shader> ShaderLit;
    QEN::StrongPtr<Shader> ShaderLine;
    QEN::StrongPtr<Shader> ShaderModel;
    QEN::StrongPtr<Shader> ShaderModelAnimated;
    QEN::StrongPtr<Shader> ShaderGeneral;
    int32_t EmptyTexture = 0;
    QEN::Array<QEN::StrongPtr<RendererWindow>> RendererWindows;
    QEN::WeakPtr<RendererWindow> CurrentRenderWindow;
    bool CurrentRendering = false;
    Enum_RenderPhase CurrentPhase = Enum_RenderPhase::E_Draw;
    QEN::WeakPtr<Shader> CurrentShader;
    QEN::WeakPtr<Shader> CurrentShaderBase;
    // The key of the last shader change that bound or confirmed a program.
    const void* ShaderStateKey = nullptr;
    QEN::WeakPtr<Surface> CurrentSurface;
    Root::Color CurrentHitTestColor { 0, 0, 0, 255 };
    Root::Vector2 CurrentCanvasSize;
    Root::Rect CurrentRenderViewport;
    // Set and cleared by the scene objects and views around their drawing; not owned.
    void* CurrentDrawObject = nullptr;
    int32_t CurrentSpriteTrack = 0;
    int32_t CurrentSubObjectIndex = 0;
    int32_t CurrentLightShadowIndex = 0;
    // The lights last turned into shader defines, by identity: the scene's draw empties it, so that its first object
    // publishes its lights again.
    QEN::Array<const void*> CurrentLightList;
    void* CurrentView = nullptr;
    // The camera in use: weak, since a script may draw a scene after the view that set it is gone.
    QEN::WeakPtr<QEN::Abstract> CurrentViewObject;
    bool CurrentProcessRenderObjects = false;
    bool CurrentDepth = false;
    bool CurrentVREnabled = false;
    bool CurrentVREmulated = false;
    int32_t CurrentVREyeIndex = 0;
    Root::Vector3 CurrentVREyePosition;
    Root::Vector4 CurrentVREyeOrientation;
    Root::Rect CurrentVREyeFOV;
    float CurrentVRScale = 100.0f;
    Root::Vector3 CurrentVROffset;
    QEN::Array<Root::Vector3> CurrentVRPositions;
    QEN::Array<Root::Vector4> CurrentVROrientations;
    // In canvas units; applied in pixels of the current pass by Set_Viewport.
    Root::Rect Viewport;
    float ViewportMinZ = 0.0f;
    float ViewportMaxZ = 0.0f;
    Root::Matrix4x4 MatrixWorld;
    Root::Matrix4x4 MatrixView;
    Root::Matrix4x4 MatrixProjection;
    Root::Matrix4x4 MatrixMVP;
    Root::Matrix4x4 MatrixMV;
    Root::Matrix4x4 MatrixNMV;
    Root::Matrix4x4 MatrixNV;
    // Set when the cached product of the same suffix must be made again.
    bool MatrixDirtyMVP = true;
    bool MatrixDirtyMV = true;
    bool MatrixDirtyNMV = true;
    bool MatrixDirtyNV = true;
    // Defines and uniforms for every shader.
    Root::MapSymbolVariant GlobalShaderDefines;
    bool GlobalShaderDefinesChanged = false;
    Root::MapSymbolVariant GlobalShaderUniforms;
    bool GlobalShaderUniformsChanged = false;

    static QEN::StrongPtr<Renderer> Func__New();
    // Windows first, then the shared context once no window context is left, then the base removes the tick.
    ~Renderer() override;

    // Builds the built-in shaders and sizes the VR pose arrays.
    void Constructor();
    // Registers the frame tick through the base.
    void PostInit() { GUI::Renderer::PostInit(); }

    // ---- The frame (RendererFrame.cpp) ----
    // One frame of every render window.
    void Func_Tick() override;
    // One pass of the canvas of the current render window.
    void Func_Render(const QEN::StrongPtr<GUI::Canvas>& canvas, int32_t phase);
    // The 2-D state of a pass: blend, viewport, Z range, orthographic projection, identity view and world.
    void Func_Prepare();
    const QEN::WeakPtr<RendererWindow>& Get_CurrentRenderWindow() const { return CurrentRenderWindow; }
    // Makes the window current and, when it is alive, its GL context current on its canvas's window.
    void Set_CurrentRenderWindow(const QEN::WeakPtr<RendererWindow>& window);
    const QEN::WeakPtr<Shader>& Get_CurrentShader() const { return CurrentShader; }
    // The shader whose program is bound; a merged run drawn under another one ends.
    void Set_CurrentShader(const QEN::WeakPtr<Shader>& shader);
    const QEN::WeakPtr<Surface>& Get_CurrentSurface() const { return CurrentSurface; }
    // Binds the surface's framebuffer, or the window's own (the eye's in a VR pass) for none.
    void Set_CurrentSurface(const QEN::WeakPtr<Surface>& surface);
    // The render window of the current canvas; the null-pointer stop without one.
    RendererWindow& GetRendererWindow() const;

    // ---- Matrices and viewport ----
    Root::Matrix4x4& Get_MatrixWorld() { return MatrixWorld; }
    Root::Matrix4x4& Get_MatrixView() { return MatrixView; }
    Root::Matrix4x4& Get_MatrixProjection() { return MatrixProjection; }
    Root::Matrix4x4& Get_MatrixMV();
    Root::Matrix4x4& Get_MatrixMVP();
    Root::Matrix4x4& Get_MatrixNMV();
    Root::Matrix4x4& Get_MatrixNV();
    void Set_MatrixWorld(const Root::Matrix4x4& matrix);
    void Set_MatrixView(const Root::Matrix4x4& matrix);
    void Set_MatrixProjection(const Root::Matrix4x4& matrix);
    // Plain stores into the caches: no flag changes.
    void Set_MatrixMV(const Root::Matrix4x4& matrix) { MatrixMV = matrix; }
    void Set_MatrixMVP(const Root::Matrix4x4& matrix) { MatrixMVP = matrix; }
    void Set_MatrixNMV(const Root::Matrix4x4& matrix) { MatrixNMV = matrix; }
    void Set_MatrixNV(const Root::Matrix4x4& matrix) { MatrixNV = matrix; }
    Root::Rect& Get_Viewport() { return Viewport; }
    // Stores the rectangle and applies it, mapped into the current render viewport, as GL viewport and scissor.
    void Set_Viewport(const Root::Rect& rect);
    Root::MatrixProjectionInfo Get_ProjectionInfo();
    // The colour of the object being drawn; opaque black, with a warning, while the window has no results.
    Root::Color& Get_CurrentHitTestColor();
    void Set_CurrentHitTestColor(const Root::Color& color) { CurrentHitTestColor = color; }

    // ---- Shaders, lights and textures ----
    // Makes the permutation of shader for the global defines current (the hit-test one in a hit-test pass), binds
    // its program and uploads the matrices, and the global uniforms when new or changed. Returns the program when
    // the caller must specify its vertex data and per-draw uniforms again: always for an empty key, else when the
    // program or the key changed. A shader without a program unbinds it and returns nothing.
    virtual QEN::StrongPtr<RFShader> ChangeShader(const QEN::StrongPtr<Shader>& shader, const void* key);
    // Binds the image's texture (the empty texture for none) on the unit, points the sampler at location (-1: no
    // sampler) and applies the texture's filters where they changed.
    virtual void Func_ChangeTexture(int32_t unit, int32_t location, const QEN::StrongPtr<Root::Image>& image);
    // Stores one light's uniforms in GlobalShaderUniforms under the element names of the light arrays; lights come
    // in slot order from 0, and slot 0 restarts the shadow count. Needs no GL context.
    virtual void Func_ChangeLight(int32_t index, int32_t type, int32_t shadow, const Root::Vector3& position,
        const Root::Vector4& orientation, float range, const Root::ColorHDR& color, float attenuation, float spotOuter,
        float spotInner, const QEN::Array<Root::Matrix4x4>& shadowMatrices,
        const QEN::Array<QEN::StrongPtr<Root::Image>>& shadowTextures);
    // After the last ChangeLight of a set: publishes the light and shadow counts in GlobalShaderDefines (no light
    // at all switches the light loop off) and marks the defines changed. At most the first kLitLightLimit lights
    // light; sceneLights, the lights the set was taken from, names how many are left out.
    void PublishLights(int32_t lightCount, int32_t sceneLights = 0);
    // Uploads the values to the current shader's program by the reflected type of each name; images go to texture
    // units from 2 on.
    void Func_ApplyUniforms(const Root::MapSymbolVariant& uniforms);
    // Moves the far end of the depth range in by bias / 65535 of a quarter.
    void Func_ChangeZBias(int32_t bias);
    // Whether an image quad over area, sampling the uvs part of a texture of the given size in texels, puts one texel
    // on each pixel: the pass maps canvas units to pixels as they are (MapsUnitsToPixels) and the quad lies on whole
    // pixels with as many pixels as texels each way, mirrored or not (QuadMatchesTexels). Each pixel centre then
    // samples a texel centre, where nearest filtering gives linear filtering's pixels.
    bool PlacesTexelsOnPixels(
        const Root::Rect& area, const Root::Rect& uvs, int32_t textureWidth, int32_t textureHeight)
    {
        return MapsUnitsToPixels() && QuadMatchesTexels(area, uvs, textureWidth, textureHeight);
    }
    // World and view are the identity, projection and viewport the pass's own, and a canvas unit is a pixel: a run of
    // quads under the same matrices asks once.
    bool MapsUnitsToPixels();
    // The viewport is the canvas's whole pixels as they are, at a whole pixel of the surface.
    bool ViewportIsCanvasPixels() const;
    static bool QuadMatchesTexels(
        const Root::Rect& area, const Root::Rect& uvs, int32_t textureWidth, int32_t textureHeight);

    // ---- Hit testing (HitTest.cpp) ----
    // Gives the object drawn next the next colour of the current window's hit-test pass and records it.
    void Func_CreateHitTestResult(const QEN::WeakPtr<QEN::Abstract>& object, int32_t tag = 0);
    // The record of the object drawn at the point of the canvas, searched out to range pixels around it; the
    // canvas's hit-test image is drawn first when it is not current. Nothing found: the empty record.
    HitTestResult Func_HitTest(const QEN::StrongPtr<GUI::Canvas>& canvas, const Root::Vector2& position,
        bool inPixels = false, int32_t range = 0);

    // ---- Stored form and copies ----
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Renderer& other) const;
    Renderer& operator=(const Renderer& other) = default;

    // The shader an image quad of the Draw phase is drawn with: ShaderLit, or the built-in ShaderColor while
    // ShaderLit, ShaderColor and ShaderGeneral are the built-in ones and no global uniform sets the tint. Such a quad
    // has a black specular, a white tint and a black tint specular, which ShaderLit adds and multiplies to no effect,
    // so both give the same pixels; the software rasterizer shades ShaderColor's fragments markedly faster.
    const QEN::StrongPtr<Shader>& ImageQuadShader() const;
    // Whether ShaderModel, ShaderColor and ShaderGeneral are the built-in ones, so that a mesh whose lighting and
    // tint leave the texel as it is may be drawn through ShaderColor instead of ShaderModel.
    bool BuiltinModelShaders() const;

protected:
    Renderer() = default;
    Renderer(const Renderer& other) = default;

private:
    // The built-in shaders as the constructor made them (held weakly, so that a replaced one is told apart).
    QEN::WeakPtr<Shader> m_builtinColor;
    QEN::WeakPtr<Shader> m_builtinLit;
    QEN::WeakPtr<Shader> m_builtinGeneral;
    QEN::WeakPtr<Shader> m_builtinModel;
    // The base ChangeShader last made and the shader it was asked for.
    QEN::WeakPtr<Shader> m_madeShaderBase;
    QEN::WeakPtr<Shader> m_shaderBaseFor;
    // The most lights PublishLights has said it left out: said once, and again only when more are left out.
    int32_t m_lightsLeftOut = 0;
    // The pass's projection for the canvas size and depth range it was last made for (MapsUnitsToPixels).
    Root::Matrix4x4 m_pixelProjection;
    Root::Vector2 m_pixelCanvas;
    float m_pixelMinZ = 0.0f;
    float m_pixelMaxZ = 0.0f;

    // The steps of the tick for one render window, and the raise of a canvas's Draw event.
    void TickWindow(const QEN::WeakPtr<RendererWindow>& entry);
    void RaiseDraw(GUI::Canvas& canvas);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Renderer, "class OpenGL::Renderer")
