// Renderer: creation and destruction, the matrix cache, the viewport mapping, the stored form, copies and equality.
#include "API/OpenGL/Renderer.h"

#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <cmath>
#include <utility>

namespace OpenGL {

// Keeps the three source matrices and the viewport, and derives the rest from them on demand. Each
// matrix setter stores its value and marks dirty the products made from it; the getters rebuild a
// product only when its flag is set. Set_Viewport maps a canvas rectangle to GL pixels through
// CurrentCanvasSize and CurrentRenderViewport, which a pass must set first. The texel tests
// compare that same state with the plain one-unit-per-pixel setup. Reading a stored form goes
// through the setters, while Overwrite copies the fields directly and then announces the change
// itself.
QEN::StrongPtr<Renderer> Renderer::Func__New()
{
    QEN::StrongPtr<Renderer> object = QEN::NewPtr<Renderer>();
    QEN::CheckPointer(object)->Constructor();
    // Registers the frame tick, so it follows Constructor: a tick must find the built-in shaders
    // already made.
    QEN::CheckPointer(object)->PostInit();
    return object;
}

Renderer::~Renderer()
{
    // A window's destruction looks for another window of the active renderer: the list is empty before the first
    // one goes, so no window is visited while it is being released.
    QEN::Array<QEN::StrongPtr<RendererWindow>> windows = std::move(RendererWindows);
    // A moved-from container need not be empty in general, so the member is emptied explicitly.
    RendererWindows.clear();
    while (!windows.empty())
        windows.pop_back();
    // A clone shares the windows of its original: the context they draw with stays while any of them lives.
    if (GLWindowContext::LiveCount() == 0 && Platform::GLHasSharedContext()) {
        DeleteSharedGLContext();
        NoteSharedContextGone();
    }
}

// ---- Matrices ----

Root::Matrix4x4& Renderer::Get_MatrixMV()
{
    // The result is a reference to the cache. A value written through it, or by Set_MatrixMV,
    // lasts only while the flag is clear: the first read after a matrix setter overwrites it.
    if (MatrixDirtyMV) {
        MatrixMV = Root::Matrix4x4::Multiply(MatrixWorld, MatrixView);
        MatrixDirtyMV = false;
    }
    return MatrixMV;
}

Root::Matrix4x4& Renderer::Get_MatrixMVP()
{
    if (MatrixDirtyMVP) {
        // Taking MV through its getter refreshes it first when needed. The factors run world,
        // view, projection, and swapping them would give a different transform.
        MatrixMVP = Root::Matrix4x4::Multiply(Get_MatrixMV(), MatrixProjection);
        MatrixDirtyMVP = false;
    }
    return MatrixMVP;
}

// Inverse transpose of the world matrix alone, so a view change leaves it valid. A world scale of
// 2 along x gives 0.5 along x here, which keeps normals perpendicular to a surface stretched that
// way.
Root::Matrix4x4& Renderer::Get_MatrixNMV()
{
    if (MatrixDirtyNMV) {
        // A singular world matrix gives what the inversion leaves: the zero matrix.
        MatrixNMV = MatrixWorld.Inverted().Transposed();
        MatrixDirtyNMV = false;
    }
    return MatrixNMV;
}

// Plain inverse of the view matrix, with no transpose. It depends on nothing else, so
// Set_MatrixView is the one setter that marks it.
Root::Matrix4x4& Renderer::Get_MatrixNV()
{
    if (MatrixDirtyNV) {
        MatrixNV = MatrixView.Inverted();
        MatrixDirtyNV = false;
    }
    return MatrixNV;
}

// The matrices change no GL state: a merged run compares those it was begun under, and the next draw uploads them.
void Renderer::Set_MatrixWorld(const Root::Matrix4x4& matrix)
{
    // The same matrix again leaves a merged run of image quads going.
    if (!SameMatrix(MatrixWorld, matrix))
        RendererWorldChanged();
    // Stored after the notice above, which therefore goes out while the old matrix is still in
    // place. The flags below are set even for an equal matrix, which costs a recomputation but
    // never leaves a stale product.
    MatrixWorld = matrix;
    MatrixDirtyMVP = true;
    MatrixDirtyMV = true;
    MatrixDirtyNMV = true;
}

void Renderer::Set_MatrixView(const Root::Matrix4x4& matrix)
{
    if (!SameMatrix(MatrixView, matrix))
        RendererStateChanged();
    MatrixView = matrix;
    MatrixDirtyMVP = true;
    MatrixDirtyMV = true;
    MatrixDirtyNV = true;
}

void Renderer::Set_MatrixProjection(const Root::Matrix4x4& matrix)
{
    if (!SameMatrix(MatrixProjection, matrix))
        RendererStateChanged();
    MatrixProjection = matrix;
    // MV does not depend on the projection; it is marked all the same, as the cache always has been.
    MatrixDirtyMVP = true;
    MatrixDirtyMV = true;
}

// ---- Viewport ----

void Renderer::Set_Viewport(const Root::Rect& rect)
{
    // Quads still waiting in the batch belong to the old viewport and must be drawn before it
    // changes.
    FlushImageBatch();
    Viewport = rect;
    // Before any canvas was drawn there is no size to take the rectangle in: it is kept for the next pass.
    if (CurrentCanvasSize.X == 0.0f || CurrentCanvasSize.Y == 0.0f)
        return;
    // Fractions of the canvas let one rectangle fit render viewports of other sizes. On a canvas
    // 1600 wide, an emulated eye is 800 wide: a rectangle 400 wide becomes 0.25 and covers 200
    // pixels.
    const Root::Vector2 position(rect.X / CurrentCanvasSize.X, rect.Y / CurrentCanvasSize.Y);
    const Root::Vector2 size(rect.Width / CurrentCanvasSize.X, rect.Height / CurrentCanvasSize.Y);
    const Root::Rect& area = CurrentRenderViewport;
    const Root::Rect pixels = area.Portioned(Root::Rect::_New3(position, size));
    const auto x = QEN::SaturatingCast<int32_t>(pixels.X);
    // GL counts rows from the bottom.
    const auto y = QEN::SaturatingCast<int32_t>(area.Height - pixels.Y - pixels.Height);
    const auto width = QEN::SaturatingCast<int32_t>(pixels.Width);
    const auto height = QEN::SaturatingCast<int32_t>(pixels.Height);
    Func_Viewport(x, y, width, height);
    // The scissor follows the viewport because glClear ignores the viewport and is limited by the
    // scissor box alone. The direct GL call needs a current context; without one the stored
    // rectangle still stands.
    if (Platform::GLIsCurrent())
        glScissor(x, y, width, height);
}

namespace {

bool Whole(float value)
{
    // The finite test is needed because infinity equals its own floor and would pass as whole.
    return std::isfinite(value) && std::floor(value) == value;
}

} // namespace

// All comparisons are exact. An emulated VR eye fails here, since its render viewport is half as
// wide as the canvas.
bool Renderer::ViewportIsCanvasPixels() const
{
    const Root::Vector2 canvas = CurrentCanvasSize;
    const Root::Rect& pixels = CurrentRenderViewport;
    return canvas.X > 0.0f && canvas.Y > 0.0f && pixels.Width == canvas.X && pixels.Height == canvas.Y
        && Whole(pixels.X) && Whole(pixels.Y) && Viewport == Root::Rect(0.0f, 0.0f, canvas.X, canvas.Y);
}

bool Renderer::MapsUnitsToPixels()
{
    const Root::Vector2 canvas = CurrentCanvasSize;
    if (!ViewportIsCanvasPixels())
        return false;
    // The projection is rebuilt only when the canvas size or depth range it was made for differs,
    // so repeated calls cost only comparisons. A new input to CreateOrthoRect would have to join
    // this key.
    if (!(m_pixelCanvas == canvas) || m_pixelMinZ != ViewportMinZ || m_pixelMaxZ != ViewportMaxZ) {
        m_pixelProjection
            = Root::Matrix4x4::CreateOrthoRect(Root::Rect(0.0f, 0.0f, canvas.X, canvas.Y), ViewportMinZ, ViewportMaxZ);
        m_pixelCanvas = canvas;
        m_pixelMinZ = ViewportMinZ;
        m_pixelMaxZ = ViewportMaxZ;
    }
    const Root::Matrix4x4 identity;
    // Exact equality works because Func_Prepare builds the pass's projection with the same call
    // and arguments. Any other projection, or a world or view matrix that is not the identity,
    // answers false.
    return MatrixProjection == m_pixelProjection && MatrixWorld == identity && MatrixView == identity;
}

bool Renderer::QuadMatchesTexels(
    const Root::Rect& area, const Root::Rect& uvs, int32_t textureWidth, int32_t textureHeight)
{
    // Without the zero tests, an empty area with empty uvs would count as a match.
    if (textureWidth <= 0 || textureHeight <= 0 || area.Width == 0.0f || area.Height == 0.0f)
        return false;
    const float width = float(textureWidth);
    const float height = float(textureHeight);
    // For a 64 x 64 texture, uvs (0.25, 0, 0.5, 1) start at texel 16 and span 32 x 64 texels, so
    // an area of 32 x 64 at (10, 20) matches and one 33 wide does not. The absolute values admit
    // mirrored quads, whose width or height is negative.
    return Whole(area.X) && Whole(area.Y) && Whole(area.Width) && Whole(area.Height) && Whole(uvs.X * width)
        && Whole(uvs.Y * height) && std::fabs(area.Width) == std::fabs(uvs.Width * width)
        && std::fabs(area.Height) == std::fabs(uvs.Height * height);
}

Root::MatrixProjectionInfo Renderer::Get_ProjectionInfo()
{
    Root::MatrixProjectionInfo info;
    // Read through the getter, since the MVP field may be out of date. The viewport copied next is
    // in canvas units, not pixels.
    info.Matrix = Get_MatrixMVP();
    info.Viewport = Viewport;
    info.ViewportMinZ = ViewportMinZ;
    info.ViewportMaxZ = ViewportMaxZ;
    return info;
}

Root::Color& Renderer::Get_CurrentHitTestColor()
{
    // Scripts read it between frames too: without a live window the answer is the warned black, not a stop.
    static Root::Color black(0, 0, 0, 255);
    QEN::StrongPtr<RendererWindow> window = CurrentRenderWindow.lock();
    // A hit-test pass empties the results as it starts, so the fallback also answers until the
    // pass records its first object.
    if (window && !window->HitTestResults.empty())
        return CurrentHitTestColor;
    QEN::LogWarning("No hit-test color provided!");
    // A script may have written through the last answer.
    black = Root::Color(0, 0, 0, 255);
    // One static object serves all callers, so a held reference is reset by the next call that
    // ends here.
    return black;
}

// ---- Stored form ----

void Renderer::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("CurrentRendering", &CurrentRendering, false);
    // The serializer works on an int32_t, so the phase travels through a local and is converted
    // back, which changes nothing when writing.
    int32_t phase = int32_t(CurrentPhase);
    serial->Serialize("CurrentPhase", EnumNames_RenderPhase, &phase, 0);
    CurrentPhase = Enum_RenderPhase(phase);
    // Read values go through their setters only when they differ, so that GL and the dirty flags follow.
    const Root::Rect noRect;
    const Root::Matrix4x4 identity;
    // Reading into a copy keeps the old rectangle in the field for the comparison. Reading
    // straight into the field would make the two equal, and Set_Viewport would never run.
    Root::Rect viewport = Viewport;
    serial->SerializeMember("Viewport", &viewport, &noRect);
    if (!serial->IsWriting() && viewport != Viewport)
        Set_Viewport(viewport);
    serial->Serialize("ViewportMinZ", &ViewportMinZ, 0.0f);
    serial->Serialize("ViewportMaxZ", &ViewportMaxZ, 0.0f);
    struct MatrixEntry {
        const char* name;
        Root::Matrix4x4* field;
        void (Renderer::*setter)(const Root::Matrix4x4&);
    };
    const MatrixEntry matrices[] = {
        { "MatrixWorld", &MatrixWorld, &Renderer::Set_MatrixWorld },
        { "MatrixView", &MatrixView, &Renderer::Set_MatrixView },
        { "MatrixProjection", &MatrixProjection, &Renderer::Set_MatrixProjection },
    };
    // Only the source matrices are stored. The products are not: a matrix that differs goes
    // through its setter, which marks them for rebuilding.
    for (const MatrixEntry& entry : matrices) {
        Root::Matrix4x4 value = *entry.field;
        serial->SerializeMember(entry.name, &value, &identity);
        if (!serial->IsWriting() && value != *entry.field)
            (this->*entry.setter)(value);
    }
    const Root::MapSymbolVariant noValues;
    serial->SerializeMember("GlobalShaderDefines", &GlobalShaderDefines, &noValues);
    serial->Serialize("GlobalShaderDefinesChanged", &GlobalShaderDefinesChanged, false);
    serial->SerializeMember("GlobalShaderUniforms", &GlobalShaderUniforms, &noValues);
    serial->Serialize("GlobalShaderUniformsChanged", &GlobalShaderUniformsChanged, false);
    GUI::Renderer::Serialize(serial);
}

void Renderer::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    // An object of another type gives null from the cast and leaves this renderer unchanged, as
    // does overwriting it with itself.
    const auto* source = dynamic_cast<const Renderer*>(QEN::CheckPointer(other));
    if (source && source != this) {
        *this = *source;
        // The assignment bypasses the setters, so the change is announced here. Cached products
        // stay consistent because their dirty flags are copied with them; the windows are shared,
        // not cloned.
        RendererStateChanged();
    }
}

bool Renderer::operator==(const Renderer& other) const
{
    // Weak references are compared by the object they lock to, so two expired ones are equal.
    // Caches and dirty flags count too: of two renderers with the same source matrices, one that
    // has already computed its MVP differs from one that has not. The private members take no
    // part.
    return GUI::Renderer::operator==(other) && Root::ObjectEquals(ShaderColor, other.ShaderColor)
        && Root::ObjectEquals(ShaderLit, other.ShaderLit) && Root::ObjectEquals(ShaderLine, other.ShaderLine)
        && Root::ObjectEquals(ShaderModel, other.ShaderModel)
        && Root::ObjectEquals(ShaderModelAnimated, other.ShaderModelAnimated)
        && Root::ObjectEquals(ShaderGeneral, other.ShaderGeneral) && EmptyTexture == other.EmptyTexture
        && Root::ArrayObjectEquals(RendererWindows, other.RendererWindows, -1)
        && CurrentRenderWindow.lock().Ptr() == other.CurrentRenderWindow.lock().Ptr()
        && CurrentRendering == other.CurrentRendering && CurrentPhase == other.CurrentPhase
        && CurrentShader.lock().Ptr() == other.CurrentShader.lock().Ptr()
        && CurrentShaderBase.lock().Ptr() == other.CurrentShaderBase.lock().Ptr()
        && ShaderStateKey == other.ShaderStateKey && CurrentSurface.lock().Ptr() == other.CurrentSurface.lock().Ptr()
        && CurrentHitTestColor == other.CurrentHitTestColor && CurrentCanvasSize == other.CurrentCanvasSize
        && CurrentRenderViewport == other.CurrentRenderViewport && CurrentDrawObject == other.CurrentDrawObject
        && CurrentSpriteTrack == other.CurrentSpriteTrack && CurrentSubObjectIndex == other.CurrentSubObjectIndex
        && CurrentLightShadowIndex == other.CurrentLightShadowIndex && CurrentLightList == other.CurrentLightList
        && CurrentView == other.CurrentView && CurrentViewObject == other.CurrentViewObject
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
        && GlobalShaderUniformsChanged == other.GlobalShaderUniformsChanged;
}

} // namespace OpenGL
