// The GL-free parts of a view's draw: camera projection and vectors, render-image sizing and texture areas, shadow
// depth-map sizes with the halving retry, and particle-effect time.
#include "API/Game/view/ViewDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Game::ViewCameraInput;
using Root::Vector3;

// Each component is checked on its own with an absolute tolerance, and a miss is not fatal, so one
// run reports all the wrong axes together with the label in what.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f) << what;
}

// Fields not set here keep the struct's defaults, and the tests rely on them: an unturned camera
// looks along +X with +Z up, the projection is orthographic, and the VR clamp is on.
ViewCameraInput Camera(float distance, Vector3 position)
{
    ViewCameraInput in;
    in.distance = distance;
    in.position = position;
    in.viewportWidth = 800;
    in.viewportHeight = 600;
    in.nearZ = 32;
    in.farZ = 8192;
    return in;
}

TEST(GameViewCamera, EyeTargetForwardAndUp)
{
    // The square root of a half serves twice: as the components of a unit vector at 45 degrees,
    // and as the sine and cosine of the half angle in a quarter-turn quaternion.
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        ViewCameraInput in;
        Vector3 source, destination, forward, up;
    };
    std::vector<Case> cases;
    // The eye sits the distance behind the target along the forward vector, so X is 1 - 10 = -9.
    cases.push_back({ "identity", Camera(10, { 1, 2, 3 }), { -9, 2, 3 }, { 1, 2, 3 }, { 1, 0, 0 }, { 0, 0, 1 } });
    {
        ViewCameraInput in = Camera(10, { 1, 2, 3 });
        // The target offset shifts eye and target together, which leaves the direction unchanged.
        in.targetOffset = Vector3(0, 1, 0);
        cases.push_back({ "target offset", in, { -9, 3, 3 }, { 1, 3, 3 }, { 1, 0, 0 }, { 0, 0, 1 } });
    }
    {
        ViewCameraInput in = Camera(10, { 1, 2, 3 });
        in.focusedFree = true;
        in.focusedPosition = Vector3(50, 0, 0);
        cases.push_back(
            { "free focus ignores the position", in, { 40, 0, 0 }, { 50, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } });
    }
    {
        ViewCameraInput in = Camera(5, { 0, 0, 0 });
        // This offset moves the eye alone, from (-5, 0, 0) to (-5, 0, 5). Forward becomes (5, 0,
        // -5) normalised, while up stays +Z and is not made perpendicular to it.
        in.cameraSourceOffset = Vector3(0, 0, 5);
        cases.push_back({ "source offset raises the eye", in, { -5, 0, 5 }, { 0, 0, 0 }, { s, 0, -s }, { 0, 0, 1 } });
    }
    {
        // A quarter turn about Z: the camera looks along +Y.
        ViewCameraInput in = Camera(10, { 0, 0, 0 });
        in.orientation = Root::Vector4(0, 0, s, s);
        cases.push_back({ "turned about Z", in, { 0, -10, 0 }, { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Game::ViewCameraOutput out = Game::ComputeViewCamera(c.in);
        ExpectNear(out.source, c.source, "source");
        ExpectNear(out.destination, c.destination, "destination");
        ExpectNear(out.forward, c.forward, "forward");
        ExpectNear(out.up, c.up, "up");
        // The view matrix puts the eye at the origin and the target straight ahead at the distance.
        ExpectNear(out.view.TransformPosition(out.source), { 0, 0, 0 }, "eye in view space");
        const Vector3 ahead = out.view.TransformPosition(out.destination);
        EXPECT_NEAR(std::hypot(ahead.X, ahead.Y), 0.0f, 1e-3f);
    }
}

TEST(GameViewCamera, ProjectionFollowsTheKindAndTheViewport)
{
    ViewCameraInput ortho = Camera(10, {});
    // The scale acts as a zoom that divides the viewport: 800 / 2 and 600 / 2 give the 400 by 300
    // extent expected below.
    ortho.scale = Vector3(2, 2, 1);
    Game::ViewCameraOutput out = Game::ComputeViewCamera(ortho);
    EXPECT_TRUE(out.projectionSet);
    EXPECT_EQ(out.projection, Root::Matrix4x4::CreateOrtho(400, 300, 32, 8192));
    // An orthographic projection maps a point at half the extent to the viewport's edge.
    EXPECT_NEAR(out.projection.TransformPosition({ 200, 150, -100 }).X, 1.0f, 1e-5f);

    // The scale of 2 is still set here, but being equal in X and Y it cancels out of the aspect
    // ratio. The expected field of view is a right angle in radians.
    ViewCameraInput perspective = ortho;
    perspective.projection = 1;
    out = Game::ComputeViewCamera(perspective);
    EXPECT_EQ(out.projection, Root::Matrix4x4::CreatePerspectiveFov(1.570796f, 800.0f / 600.0f, 32, 8192));

    ViewCameraInput other = ortho;
    // A kind that is neither orthographic nor perspective yields no matrix, so callers have to
    // look at projectionSet before using projection.
    other.projection = 7;
    EXPECT_FALSE(Game::ComputeViewCamera(other).projectionSet);

    // In VR an orthographic camera that forces perspective takes the eye's off-centre frustum.
    ViewCameraInput vr = ortho;
    vr.vr = true;
    vr.vrForcePerspective = true;
    // Read as x, y, width and height, this spans -0.7 to 0.8 across and 0.6 to -0.6 down. The
    // uneven left and right sides keep the result from equalling a symmetric projection.
    vr.vrEyeFOV = Root::Rect(-0.7f, 0.6f, 1.5f, -1.2f);
    out = Game::ComputeViewCamera(vr);
    ASSERT_TRUE(out.projectionSet);
    EXPECT_NE(out.projection, Root::Matrix4x4::CreateOrtho(400, 300, 32, 8192));
    EXPECT_NE(out.projection, Root::Matrix4x4::CreatePerspectiveFov(1.570796f, 800.0f / 600.0f, 32, 8192));
}

TEST(GameViewCamera, VRClampKeepsOnlyTheTurnAboutZ)
{
    ViewCameraInput in = Camera(10, {});
    in.projection = 1;
    in.vr = true;
    // The orientation tilts about X and Y with no angle about Z, so the clamp leaves the axes of
    // an unturned camera.
    in.orientation = Root::Vector4::CreateAnglesXYZ(Vector3(0.4f, 0.3f, 0.0f));
    // Joint positions are relative to the eye: the eye at (-10, 0, 0) plus (1, 0, 0) gives the
    // expected -9.
    in.vrPositions = { Vector3(1, 0, 0) };
    in.vrOrientations = { Root::Vector4(0, 0, 0, 1) };
    Game::ViewCameraOutput out = Game::ComputeViewCamera(in);
    ExpectNear(out.up, { 0, 0, 1 }, "up");
    ExpectNear(out.forward, { 1, 0, 0 }, "forward");
    ASSERT_EQ(out.vrPositions.size(), 1u);
    ExpectNear(out.vrPositions[0], { -9, 0, 0 }, "joint");
    // With the clamp off the tilt reaches the up vector, which proves that the input above was
    // really tilted.
    in.vrClampOrientation = false;
    out = Game::ComputeViewCamera(in);
    EXPECT_GT(std::fabs(out.up.X) + std::fabs(out.up.Y), 0.1f);
}

TEST(GameRenderImage, SizesDecideWhatIsMadeAgain)
{
    using A = Game::RenderImageAction;
    struct Case {
        const char* name;
        Game::RenderImageState state;
        int32_t w, h;
        A action;
    };
    // A false last flag leads to two results: a new surface if the requested size equals the
    // image's, a new texture if it differs. Reuse needs both dimensions to fit, and an exact fit
    // counts, whereas 300 by 50 fails on width alone.
    const Case cases[] = {
        { "first draw", {}, 200, 100, A::NewTexture },
        { "same size, same surface", { 200, 100, true, 200, 100, true }, 200, 100, A::Keep },
        { "shrinking reuses the larger texture", { 200, 100, true, 200, 100, true }, 100, 50, A::ReuseLarger },
        { "growing past the texture", { 100, 50, true, 200, 100, true }, 300, 50, A::NewTexture },
        { "growing within the texture", { 100, 50, true, 200, 100, true }, 200, 100, A::ReuseLarger },
        { "sized image with a texture but no surface", { 200, 100, true, 512, 512, false }, 200, 100, A::NewSurface },
        { "sized image without a texture", { 200, 100, false, 0, 0, false }, 200, 100, A::NewTexture },
        { "a surface on another texture", { 100, 50, true, 200, 100, false }, 50, 50, A::NewTexture },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Game::PlanRenderImage(c.state, c.w, c.h), c.action);
    }
    EXPECT_EQ(Game::FlippedTextureArea(200, 100, 200, 100), Root::Rect(0, 1, 1, -1));
    // The image fills only part of the larger texture: 100 / 200 and 50 / 100 are both 0.5.
    // Starting at the far edge with a negative height turns it upside down.
    EXPECT_EQ(Game::FlippedTextureArea(100, 50, 200, 100), Root::Rect(0, 0.5f, 0.5f, -0.5f));
}

TEST(GameShadowMap, SizesAndTheHalvingRetry)
{
    struct Case {
        int32_t resolution, largest, expected;
    };
    // The resolution is rounded up to a power of two, then held between 32 and the largest size:
    // 3000 becomes 4096, which a limit of 2048 cuts down.
    const Case sizes[] = { { 3000, 2048, 2048 }, { 3000, 8192, 4096 }, { 10, 8192, 32 }, { 4096, 4096, 4096 },
        { 33, 8192, 64 }, { 32, 16384, 32 } };
    for (const Case& c : sizes)
        EXPECT_EQ(Game::ShadowMapSize(c.resolution, c.largest), c.expected) << c.resolution << " " << c.largest;

    // A fake factory that refuses sizes above a limit, recording every attempt.
    auto run = [](int32_t size, int32_t limit, bool& made, std::vector<int32_t>& tried) {
        return Game::CreateShadowTexture(
            size,
            [&](int32_t attempt) {
                // Recorded before the answer, so refused sizes show up in the list too.
                tried.push_back(attempt);
                return attempt <= limit;
            },
            made);
    };
    bool made = false;
    std::vector<int32_t> tried;
    EXPECT_EQ(run(4096, 1024, made, tried), 1024);
    EXPECT_TRUE(made);
    EXPECT_EQ(tried, (std::vector<int32_t> { 4096, 2048, 1024 }));
    tried.clear();
    // Nothing is accepted, so the size halves past the last attempt at 32 and comes back as 16, a
    // size never tried. The result means something only when made is true.
    EXPECT_EQ(run(128, 0, made, tried), 16);
    // The flag was still true from the run before, so this also shows that a failed call clears
    // it.
    EXPECT_FALSE(made);
    EXPECT_EQ(tried, (std::vector<int32_t> { 128, 64, 32 }));
}

TEST(GameEffectTime, SteppingConsumesWholeFrames)
{
    struct Case {
        float time, interval;
        int32_t frames;
        float left;
    };
    // The frame constant lies just above 1/60, so half a second is 29 frames with almost a frame left.
    const Case cases[] = { { 0.01f, 0.01f, 1, 0.0033333f }, { 0, 0.5f, 29, 0.0166667f }, { 0, 0.01f, 0, 0.01f },
        { 0.016f, 0.0f, 0, 0.016f } };
    for (const Case& c : cases) {
        // StepEffectTime changes its first argument: it adds the interval and leaves the remainder
        // after whole frames. For example, 0.01 + 0.01 gives one frame and 0.0033333 left.
        float time = c.time;
        EXPECT_EQ(Game::StepEffectTime(time, c.interval), c.frames) << c.time << " + " << c.interval;
        EXPECT_NEAR(time, c.left, 1e-5f);
        // The remainder must stay strictly below one frame, which the tolerance above would not
        // catch for the half-second case.
        EXPECT_LT(time, 0.016666668f);
    }
    // A step no frame count holds takes the most frames there are; NaN takes none.
    float time = 0;
    // C++ leaves converting an out-of-range float or NaN to an integer undefined, so these limits
    // have to be handled explicitly. Time is reset before each call because the previous one wrote
    // to it.
    EXPECT_EQ(Game::StepEffectTime(time, 1e30f), INT32_MAX);
    time = 0;
    EXPECT_EQ(Game::StepEffectTime(time, std::numeric_limits<float>::quiet_NaN()), 0);
    time = 0;
    EXPECT_EQ(Game::StepEffectTime(time, -1e30f), INT32_MIN);
}

} // namespace
