// The computations of a view's draw that need no GL: the camera's matrices and vectors, the sizing of a render image
// and of shadow depth maps, and the stepping of particle-effect time.
#pragma once

#include "API/Game/scene/RenderEntry.h"
#include "API/Root/values/Box.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Array.h"

#include <cstdint>
#include <functional>

namespace Game {

class Camera;

// What a pass's camera is built from.
struct ViewCameraInput {
    int32_t projection = 0; // Orthogonal 0, Perspective 1; any other value keeps the projection
    float fieldOfView = 1.570796f;
    Root::Vector3 targetOffset;
    float distance = 600.0f;
    bool vrForcePerspective = false;
    bool vrClampOrientation = true;
    Root::Vector3 position;
    Root::Vector4 orientation { 0, 0, 0, 1 };
    Root::Vector3 scale { 1, 1, 1 };
    bool focusedFree = false;
    Root::Vector3 focusedPosition;
    Root::Vector3 cameraSourceOffset;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float nearZ = 0.0f;
    float farZ = 0.0f;
    bool vr = false;
    Root::Rect vrEyeFOV;
    Root::Vector3 vrEyePosition;
    Root::Vector4 vrEyeOrientation { 0, 0, 0, 1 };
    QEN::Array<Root::Vector3> vrPositions;
    QEN::Array<Root::Vector4> vrOrientations;
};

struct ViewCameraOutput {
    bool projectionSet = false;
    Root::Matrix4x4 projection;
    Root::Matrix4x4 view;
    Root::Vector3 source, destination, forward, up;
    QEN::Array<Root::Vector3> vrPositions;
    QEN::Array<Root::Vector4> vrOrientations;
};

// The camera looks along its rotated +X axis from distance away, its rotated +Z axis up.
ViewCameraOutput ComputeViewCamera(const ViewCameraInput& input);

// The texture-coordinate area that shows the lower-left width × height pixels of a texture, flipped vertically.
Root::Rect FlippedTextureArea(int32_t width, int32_t height, int32_t textureWidth, int32_t textureHeight);

// How a view's render image is brought to the view's size before a pass.
enum class RenderImageAction { Keep, ReuseLarger, NewSurface, NewTexture };
struct RenderImageState {
    int32_t imageWidth = 0, imageHeight = 0;
    bool hasTexture = false;
    int32_t textureWidth = 0, textureHeight = 0;
    // The surface exists and renders into the image's texture.
    bool surfaceOnTexture = false;
};
RenderImageAction PlanRenderImage(const RenderImageState& state, int32_t width, int32_t height);

// The depth-map size of a light: clamped to 32..largest, then the next power of two.
int32_t ShadowMapSize(int32_t resolution, int32_t largestTexture);
// Creates a square texture of the size, halving while creation fails and the half is at least 32. Returns the size
// made, or the (failed) half below 32 when every attempt failed; made tells which.
int32_t CreateShadowTexture(int32_t size, const std::function<bool(int32_t)>& create, bool& made);

// The six planes, normals out, of what the camera sees through the viewport up to the far distance.
FrustumPlanes CameraFrustum(const Camera& camera, const Root::Rect& viewport, float farZ);

// Adds the interval to the time and takes whole 1/60 s frames out of it; returns the frames taken.
int32_t StepEffectTime(float& time, float interval);

} // namespace Game
