// Renderer: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/Renderer.h"

#include "API/OpenGL/GLWindowContext.h"
#include "API/Root/ObjectArrays.h"

namespace OpenGL {

QEN::StrongPtr<Renderer> Renderer::Func__New()
{
    QEN::StrongPtr<Renderer> object = QEN::NewPtr<Renderer>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void Renderer::Set_CurrentRenderWindow(const QEN::WeakPtr<RendererWindow>& window)
{
    CurrentRenderWindow = window;
    if (QEN::StrongPtr<RendererWindow> current = window.lock()) {
        if (current->WindowContext)
            current->WindowContext->MakeCurrent();
    }
}

void Renderer::Set_MatrixView(const Root::Matrix4x4& matrix)
{
    MatrixView = matrix;
    MatrixDirtyMVP = true;
    MatrixDirtyMV = true;
    MatrixDirtyNMV = true;
    MatrixDirtyNV = true;
}

void Renderer::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    GUI::Renderer::Serialize(serial);
}

bool Renderer::operator==(const Renderer& other) const
{
    return Root::ObjectEquals(ShaderColor, other.ShaderColor) && Root::ObjectEquals(ShaderLit, other.ShaderLit)
        && Root::ObjectEquals(ShaderLine, other.ShaderLine) && Root::ObjectEquals(ShaderModel, other.ShaderModel)
        && Root::ObjectEquals(ShaderModelAnimated, other.ShaderModelAnimated)
        && Root::ObjectEquals(ShaderGeneral, other.ShaderGeneral) && EmptyTexture == other.EmptyTexture
        && Root::ArrayObjectEquals(RendererWindows, other.RendererWindows, -1)
        && CurrentRenderWindow.lock().Ptr() == other.CurrentRenderWindow.lock().Ptr()
        && CurrentRendering == other.CurrentRendering && CurrentPhase == other.CurrentPhase
        && CurrentShader.lock().Ptr() == other.CurrentShader.lock().Ptr()
        && CurrentShaderBase.lock().Ptr() == other.CurrentShaderBase.lock().Ptr()
        && CurrentSurface.lock().Ptr() == other.CurrentSurface.lock().Ptr()
        && CurrentHitTestColor == other.CurrentHitTestColor && CurrentCanvasSize == other.CurrentCanvasSize
        && CurrentRenderViewport == other.CurrentRenderViewport && CurrentSpriteTrack == other.CurrentSpriteTrack
        && CurrentSubObjectIndex == other.CurrentSubObjectIndex
        && CurrentLightShadowIndex == other.CurrentLightShadowIndex
        && CurrentProcessRenderObjects == other.CurrentProcessRenderObjects && CurrentDepth == other.CurrentDepth
        && CurrentVREnabled == other.CurrentVREnabled && CurrentVREmulated == other.CurrentVREmulated
        && CurrentVREyeIndex == other.CurrentVREyeIndex && CurrentVREyePosition == other.CurrentVREyePosition
        && CurrentVREyeOrientation == other.CurrentVREyeOrientation && CurrentVREyeFOV == other.CurrentVREyeFOV
        && CurrentVRScale == other.CurrentVRScale && CurrentVROffset == other.CurrentVROffset
        && CurrentVRPositions == other.CurrentVRPositions && CurrentVROrientations == other.CurrentVROrientations
        && Viewport == other.Viewport && ViewportMinZ == other.ViewportMinZ && ViewportMaxZ == other.ViewportMaxZ
        && MatrixWorld == other.MatrixWorld && MatrixView == other.MatrixView
        && MatrixProjection == other.MatrixProjection && MatrixMVP == other.MatrixMVP && MatrixMV == other.MatrixMV
        && MatrixNMV == other.MatrixNMV && MatrixNV == other.MatrixNV && MatrixDirtyMVP == other.MatrixDirtyMVP
        && MatrixDirtyMV == other.MatrixDirtyMV && MatrixDirtyNMV == other.MatrixDirtyNMV
        && MatrixDirtyNV == other.MatrixDirtyNV && GlobalShaderDefines == other.GlobalShaderDefines
        && GlobalShaderDefinesChanged == other.GlobalShaderDefinesChanged
        && GlobalShaderUniforms == other.GlobalShaderUniforms
        && GlobalShaderUniformsChanged == other.GlobalShaderUniformsChanged && MatchEntries(other);
}

} // namespace OpenGL
