// OpenGL::Renderer: renders canvases through the shared OpenGL context and keeps the matrices,
// built-in shaders, lights and hit-test state of the frame. Its GUI base class is not built yet.
#pragma once

#include "API/GUI/Renderer.h"
#include "API/OpenGL/OpenGLEnums.h"
#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/Color.h"
#include "API/Root/MapSymbolVariant.h"
#include "API/Root/Matrix4x4.h"
#include "API/Root/MatrixProjectionInfo.h"
#include "API/Root/Rect.h"
#include "API/Root/Vector2.h"
#include "API/Root/Vector3.h"
#include "API/Root/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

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
    QEN::WeakPtr<Surface> CurrentSurface;
    Root::Color CurrentHitTestColor;
    Root::Vector2 CurrentCanvasSize;
    Root::Rect CurrentRenderViewport;
    int32_t CurrentSpriteTrack = 0;
    int32_t CurrentSubObjectIndex = 0;
    int32_t CurrentLightShadowIndex = 0;
    bool CurrentProcessRenderObjects = false;
    bool CurrentDepth = false;
    bool CurrentVREnabled = false;
    bool CurrentVREmulated = false;
    int32_t CurrentVREyeIndex = 0;
    Root::Vector3 CurrentVREyePosition;
    Root::Vector4 CurrentVREyeOrientation;
    Root::Rect CurrentVREyeFOV;
    float CurrentVRScale = 1.0f;
    Root::Vector3 CurrentVROffset;
    QEN::Array<Root::Vector3> CurrentVRPositions;
    QEN::Array<Root::Vector4> CurrentVROrientations;
    Root::Rect Viewport;
    float ViewportMinZ = 1.0f;
    float ViewportMaxZ = 10000.0f;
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

    void Constructor() { GUI::Renderer::Constructor(); }
    // Registers the frame tick through the base.
    void PostInit() { GUI::Renderer::PostInit(); }
    // The per-frame tick; the renderer's frame comes with its drawing code.
    void Func_Tick() override { }

    // Makes the window current and its GL context current on it; an empty window or one without a context only
    // becomes the current window.
    void Set_CurrentRenderWindow(const QEN::WeakPtr<RendererWindow>& window);
    // The view matrix every context draws with next.
    void Set_MatrixView(const Root::Matrix4x4& matrix);

    // Computed on each read from the projection and the viewport; it comes with the matrices.
    Root::MatrixProjectionInfo Get_ProjectionInfo() const { return {}; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Renderer& other) const;
    bool operator!=(const Renderer& other) const { return !(*this == other); }
    Renderer& operator=(const Renderer& other) = default;

protected:
    Renderer() = default;
    Renderer(const Renderer& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Renderer, "class OpenGL::Renderer")
