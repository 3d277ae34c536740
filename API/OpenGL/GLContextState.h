// The module's process-wide GL state that its GL calls and its draws share: whether GL objects may be deleted now,
// the shared vertex array, the merged runs waiting for their draw call, the texel-on-pixel switch, the bare-texel
// program and the counts of draws that took a shortcut. It calls none of the files that use it, so the GL calls
// below the draws find here what the draws above them left.
#pragma once

#include "Base/Ptr.h"

#include <cstdint>

namespace OpenGL {

class Shader;

// Whether GL objects may be deleted now: a GL context exists while the active renderer holds a render window, and GL
// is only called with one current.
bool GLObjectContextExists();

// A core context draws no vertex attributes without a vertex array object: the shared context gets one, made and bound
// when its first render window is made.
void BindSharedVertexArray();

// ---- Merged runs waiting for their draw call ----
// A run of meshes (RenderContextMesh.cpp) or of image quads (ImmediateGeometry.cpp) waits for one draw call while
// like draws join it; at most one of each waits. The file that keeps a run hands over here how to draw it while it
// waits, and takes it back when it is drawn.
struct WaitingMeshRun {
    void (*draw)() = nullptr;
    // Told of the switches the module's functions set while the run waits (GL names and values): the run outlives
    // them and is drawn under those it began with.
    void (*noteSwitch)(uint32_t name, int32_t value) = nullptr;
    void (*noteBlendFunc)(uint32_t source, uint32_t destination) = nullptr;
};
// An empty one: no mesh run waits.
void MeshRunWaits(const WaitingMeshRun& run);
// Null: no image quads wait.
void ImageQuadsWait(void (*draw)());
// Draws what waits, the mesh run first: every GL call of the module but the switches below does so before it calls GL.
void DrawWaitingRuns();
// The switches a mesh run outlives (depth test, face culling, blending and their modes) draw only the image quads
// first, and tell the mesh run what they set.
void DrawWaitingImageQuads();
void NoteRunSwitch(uint32_t name, int32_t value);
void NoteRunBlendFunc(uint32_t source, uint32_t destination);

// The GL switches a merged run outlives, read from GL itself when a run begins (code outside the module functions sets
// some of them) and followed through the module's switch functions while it is pending; the run is drawn under those
// it began with.
struct RunSwitches {
    uint8_t depthTest = 0;
    uint8_t cullFace = 0;
    uint8_t blend = 0;
    uint8_t depthMask = 1;
    int32_t values[8] = {};

    static RunSwitches Read();
    void Apply() const;
    bool operator==(const RunSwitches& other) const;
};

// The switches as they are while a run is pending, so that a draw joining it need not read them back from GL: read
// when the run begins, then kept as the module's switch functions tell the waiting run. Any other GL call of the module
// draws the run first, which ends the mirror.
struct SwitchMirror {
    bool valid = false;
    RunSwitches switches;
    // The depth range once asked for while the mirror is valid: no switch function changes it, and a call that does
    // draws the run first.
    bool depthRangeKnown = false;
    float depthRange[2] = { 0.0f, 1.0f };
};
SwitchMirror& Mirror();
// What a switch function (a GL name and value) or a blend function set, into the mirror while it is valid.
void MirrorSwitch(uint32_t name, int32_t value);
void MirrorBlendFunc(uint32_t source, uint32_t destination);

// ---- Draws that take a shortcut ----
// The bare-texel permutation that TexelShader (ImmediateGeometry.h) keeps, or null: a draw call compares the program
// it runs with its program.
Shader* KeptTexelShader();
void KeepTexelShader(const QEN::StrongPtr<Shader>& shader);

// Draw calls made with blending switched off because it would have left every pixel as the draw gives it.
uint64_t UnblendedDrawCount();
void NoteUnblendedDraw();

// While set, draw calls sample the 2-D texture of unit 0 with nearest filtering where both its filters are linear,
// and leave its filters as they were after. For quads that place one texel on each pixel
// (Renderer::PlacesTexelsOnPixels) the pixels are the same, and a software rasterizer fetches one texel, not four.
void SetTexelsOnPixels(bool on);
bool TexelsOnPixels();
// Draw calls made with nearest filtering in the place of linear (SetTexelsOnPixels).
uint64_t NearestDrawCount();
void NoteNearestDraw();
// Draw calls that drew a stretch of a mesh run's squares as point sprites.
uint64_t PointSpriteDrawCount();
void NotePointSpriteDraw();

} // namespace OpenGL
