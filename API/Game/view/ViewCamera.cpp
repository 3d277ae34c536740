// A view pass's camera: projection from the camera's kind and the viewport, eye and target from the focus, the
// distance and the eye offset, and the virtual-reality eye and joints.
#include "API/Game/view/ViewDraw.h"

#include "API/Root/values/Math.h"
#include "Base/NumberCast.h"

#include <cmath>

namespace Game {

namespace {

// Plain calculations that take values and return values, so nothing here touches the renderer.
// ComputeViewCamera settles the projection first, then places source and target from one rotation,
// and in virtual reality shifts both for the eye before building the view matrix. The remaining
// functions decide how a render image is resized, how large a shadow map becomes, and how many
// whole effect frames have passed.
constexpr float kHalfPi = 1.5707964f;

} // namespace

ViewCameraOutput ComputeViewCamera(const ViewCameraInput& in)
{
    ViewCameraOutput out;
    // A free focus replaces the position and the target offset together; the offset is not added
    // to it.
    Root::Vector3 target = in.focusedFree ? in.focusedPosition : Root::Vector3::Add(in.position, in.targetOffset);
    const bool perspective = in.projection == 1 || (in.vr && in.vrForcePerspective);
    if (perspective && in.vr) {
        // A field of view of half pi gives k = 1 and leaves the eye's angles as they are; a
        // quarter pi halves them before the tangent is taken.
        const float k = in.fieldOfView / kHalfPi;
        Root::Box box;
        box.Set_Left(float(std::tan(double(k * in.vrEyeFOV.Get_Left()))));
        box.Set_Top(float(std::tan(double(k * in.vrEyeFOV.Get_Top()))));
        box.Set_Right(float(std::tan(double(k * in.vrEyeFOV.Get_Right()))));
        box.Set_Bottom(float(std::tan(double(k * in.vrEyeFOV.Get_Bottom()))));
        box.Set_Front(1.0f);
        box.Set_Back(in.farZ);
        out.projection = Root::Matrix4x4::CreatePerspectiveOffCenter(box, in.nearZ, in.farZ);
        out.projectionSet = true;
    } else if (perspective) {
        out.projection = Root::Matrix4x4::CreatePerspectiveFov(
            in.fieldOfView, in.viewportWidth / in.viewportHeight, in.nearZ, in.farZ);
        out.projectionSet = true;
    } else if (in.projection == 0) {
        // Scale acts as zoom: 800 pixels at scale 2 show 400 units.
        out.projection = Root::Matrix4x4::CreateOrtho(
            in.viewportWidth / in.scale.X, in.viewportHeight / in.scale.Y, in.nearZ, in.farZ);
        out.projectionSet = true;
    }
    Root::Vector4 q = in.orientation;
    // Only the turn about Z, the up axis, survives here, so the horizon stays level and the
    // headset supplies the tilt.
    if (in.vr && perspective && in.vrClampOrientation) {
        Root::Vector3 angles = q.AnglesXYZ();
        angles.X = 0;
        angles.Y = 0;
        q = Root::Vector4::CreateAnglesXYZ(angles);
    }
    const Root::Matrix4x4 rotation = Root::Matrix4x4::CreateRotationQuaternion(q);
    const Root::Vector3 back = rotation.TransformPosition(Root::Vector3(in.distance, 0, 0));
    const Root::Vector3 offset = rotation.TransformPosition(in.cameraSourceOffset);
    // With no rotation or offset, distance 600 and target (0, 0, 0) give source (-600, 0, 0). The
    // offset moves the source alone, so outside the perspective eye case the camera turns to keep
    // the target in sight.
    Root::Vector3 source = Root::Vector3::Add(Root::Vector3::Subtract(target, back), offset);
    Root::Vector3 up(0, 0, 1);
    if (in.vr) {
        // Joints the renderer does not report stay at the eye.
        for (size_t j = 0; j < in.vrPositions.size(); ++j)
            out.vrPositions.push_back(Root::Vector3::Add(source, rotation.TransformPosition(in.vrPositions[j])));
        for (size_t j = 0; j < in.vrOrientations.size(); ++j)
            out.vrOrientations.push_back(Root::Vector4::MultiplyQuaternion(q, in.vrOrientations[j]));
    }
    if (in.vr && perspective) {
        const Root::Matrix4x4 eyeRotation
            = Root::Matrix4x4::Multiply(Root::Matrix4x4::CreateRotationQuaternion(in.vrEyeOrientation), rotation);
        // Taken from the source before the eye's shift, because that shift is added to both points
        // below and would otherwise count twice in the target.
        target = Root::Vector3::Add(source, eyeRotation.TransformPosition(Root::Vector3(in.distance, 0, 0)));
        const Root::Vector3 eye = rotation.TransformPosition(in.vrEyePosition);
        source = Root::Vector3::Add(source, eye);
        target = Root::Vector3::Add(target, eye);
        up = eyeRotation.TransformDirection(up);
    } else {
        up = rotation.TransformDirection(up);
    }
    up = up.Normalized();
    out.view = Root::Matrix4x4::CreateLookAt(source, target, up);
    out.source = source;
    out.destination = target;
    out.forward = Root::Vector3::Subtract(target, source).Normalized();
    out.up = up;
    return out;
}

Root::Rect FlippedTextureArea(int32_t width, int32_t height, int32_t textureWidth, int32_t textureHeight)
{
    const float w = textureWidth ? float(width) / float(textureWidth) : 0.0f;
    const float h = textureHeight ? float(height) / float(textureHeight) : 0.0f;
    // The negative height does the flip: 400 × 300 in a 512 × 512 texture gives about (0, 0.586,
    // 0.781, -0.586).
    return Root::Rect(0, h, w, -h);
}

RenderImageAction PlanRenderImage(const RenderImageState& state, int32_t width, int32_t height)
{
    // Compares with the image's size, not the texture's, so an image of 400 × 300 reusing a 512 ×
    // 512 texture gets Keep on the next pass.
    const bool sameSize = state.imageWidth == width && state.imageHeight == height;
    if (state.surfaceOnTexture && state.hasTexture && sameSize)
        return RenderImageAction::Keep;
    if (sameSize)
        return state.hasTexture ? RenderImageAction::NewSurface : RenderImageAction::NewTexture;
    if (state.surfaceOnTexture && state.hasTexture && width <= state.textureWidth && height <= state.textureHeight)
        return RenderImageAction::ReuseLarger;
    return RenderImageAction::NewTexture;
}

int32_t ShadowMapSize(int32_t resolution, int32_t largestTexture)
{
    int32_t size = resolution < 32 ? 32 : resolution;
    // Applied after the lower bound, so a largest texture below 32 wins.
    if (size > largestTexture)
        size = largestTexture;
    return Root::Math::RoundPower2(size);
}

int32_t CreateShadowTexture(int32_t size, const std::function<bool(int32_t)>& create, bool& made)
{
    made = false;
    int32_t attempt = size;
    while (true) {
        if (create(attempt)) {
            made = true;
            return attempt;
        }
        // From 128, failures at 128, 64 and 32 return 16 with made false.
        attempt /= 2;
        if (attempt < 32)
            return attempt;
    }
}

int32_t StepEffectTime(float& time, float interval)
{
    constexpr float kFrame = 0.016666668f;
    time += interval;
    // Time 0.01 plus 0.03 gives 2 frames and leaves about 0.0067 for the next call.
    const int32_t frames = QEN::SaturatingCast<int32_t>(std::floor(double(time) / double(kFrame)));
    time -= float(frames) * kFrame;
    return frames;
}

} // namespace Game
