// The frustum of the camera in use, against a second formula: a point is seen when, in the camera's own axes, it lies
// between the near and far distances and within the half extents (growing with the distance for a perspective).
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/objects/Camera.h"
#include "API/Game/view/ViewDraw.h"

#include <cmath>

namespace {

using Root::Vector3;

class GameFrustum : public GameTest::GameObjectFixture { };

float Dot(const Vector3& a, const Vector3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TEST_F(GameFrustum, PlanesAgreeWithTheCameraAxesFormula)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Game::Enum_CameraProjection projection;
        Vector3 source, forward, up;
    };
    const Case cases[] = {
        { "orthographic along +X", Game::Enum_CameraProjection::E_Orthogonal, { -600, 0, 0 }, { 1, 0, 0 },
            { 0, 0, 1 } },
        { "perspective along +X", Game::Enum_CameraProjection::E_Perspective, { -600, 0, 0 }, { 1, 0, 0 },
            { 0, 0, 1 } },
        { "perspective looking down", Game::Enum_CameraProjection::E_Perspective, { 0, 0, 300 }, { s, 0, -s },
            { s, 0, s } },
        { "orthographic along -Y, up not yet perpendicular", Game::Enum_CameraProjection::E_Orthogonal, { 0, 50, 0 },
            { 0, -1, 0 }, { 0, 0.3f, 1 } },
    };
    const Root::Rect viewport(0, 0, 320, 200);
    const float farZ = 1024;
    uint32_t seed = 99;
    auto random = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return (float((seed >> 8) & 0xffff) / 65535.0f * 2 - 1) * range;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Camera> camera = Game::Camera::Func__New();
        camera->Projection = c.projection;
        camera->FieldOfView = 1.2f;
        camera->Scale = Vector3(2, 2, 1);
        camera->VectorSource = c.source;
        camera->VectorForward = c.forward;
        camera->VectorUp = c.up;
        const Game::FrustumPlanes planes = Game::CameraFrustum(*camera, viewport, farZ);
        // The camera's axes, the up axis made perpendicular to the front.
        const Vector3 front = c.forward.Normalized();
        Vector3 up = c.up.Normalized();
        up = Vector3::Subtract(
            up, Vector3(front.X * Dot(up, front), front.Y * Dot(up, front), front.Z * Dot(up, front)))
                 .Normalized();
        const Vector3 right(
            front.Y * up.Z - front.Z * up.Y, front.Z * up.X - front.X * up.Z, front.X * up.Y - front.Y * up.X);
        const bool perspective = c.projection == Game::Enum_CameraProjection::E_Perspective;
        const float tanV = std::tan(1.2f / 2), tanH = tanV * 320 / 200;
        int seen = 0, checked = 0;
        for (int i = 0; i < 4000; ++i) {
            // Around the volume, so that both answers come up often.
            const float depth = 550 + random(650);
            const float spreadX = perspective ? std::fabs(depth) * tanH * 1.5f + 5 : 120;
            const float spreadY = perspective ? std::fabs(depth) * tanV * 1.5f + 5 : 75;
            const float px = random(spreadX), py = random(spreadY);
            const Vector3 point(c.source.X + front.X * depth + right.X * px + up.X * py,
                c.source.Y + front.Y * depth + right.Y * px + up.Y * py,
                c.source.Z + front.Z * depth + right.Z * px + up.Z * py);
            const Vector3 d = Vector3::Subtract(point, c.source);
            const float z = Dot(d, front), x = Dot(d, right), y = Dot(d, up);
            float margin;
            bool inside;
            if (perspective) {
                inside = z >= 1 && z <= farZ && std::fabs(x) <= z * tanH && std::fabs(y) <= z * tanV;
                margin = std::fmin(
                    std::fmin(z - 1, farZ - z), std::fmin(z * tanH - std::fabs(x), z * tanV - std::fabs(y)));
            } else {
                // The orthographic volume starts far behind the eye: 10000 back, to 10000 past the far distance.
                inside = z >= -9999 && z <= farZ && std::fabs(x) <= 80 && std::fabs(y) <= 50;
                margin = std::fmin(std::fmin(z + 9999, farZ - z), std::fmin(80 - std::fabs(x), 50 - std::fabs(y)));
            }
            // Points within a hair of a plane are left out: float rounding may put them either side.
            if (std::fabs(margin) < 0.01f)
                continue;
            ++checked;
            seen += inside;
            const Game::CullResult result = Game::CullTest(planes, Root::Box(point.X, point.Y, point.Z, 0, 0, 0));
            ASSERT_EQ(result != Game::CullResult::Outside, inside)
                << "point " << point.X << " " << point.Y << " " << point.Z;
        }
        EXPECT_GT(seen, 500);
        EXPECT_GT(checked - seen, 500);
    }
}

} // namespace
