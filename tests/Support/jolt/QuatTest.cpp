/*
 * Compares Quat's products, rotations and axis-angle results with the same operations in glm, and
 * sFromTo with worked values and with glm. Results pass through ToGlm and ExpectQuat, which bridge
 * the different component orders.
 */
#include "Support/jolt/Quat.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Support::Jolt;

// The glm constructor takes W first, while Quat's own takes it last.
glm::quat ToGlm(QuatArg q)
{
    return glm::quat(q.GetW(), q.GetX(), q.GetY(), q.GetZ());
}

// Compares component by component, so q and -q count as different although they turn vectors
// alike. The expected sign matters.
void ExpectQuat(QuatArg actual, const glm::quat& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.GetX(), expected.x, tolerance);
    EXPECT_NEAR(actual.GetY(), expected.y, tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.z, tolerance);
    EXPECT_NEAR(actual.GetW(), expected.w, tolerance);
}

TEST(Quat, ProductsAndRotationsMatchGlm)
{
    const Quat a = Quat::sRotation(Vec3(1, 2, 3).Normalized(), 0.9f),
               b = Quat::sRotation(Vec3(-1, 0, 2).Normalized(), 2.2f);
    ExpectQuat(a, glm::angleAxis(0.9f, glm::normalize(glm::vec3(1, 2, 3))));
    ExpectQuat(a * b, ToGlm(a) * ToGlm(b));
    // Products of unnormalised quaternions are not normalised again.
    Quat c(1, 2, 3, 4);
    ExpectQuat(c * a, ToGlm(c) * ToGlm(a));
    // The vector is about 8.8 long, so rounding errors grow with it and the tolerance below is ten
    // times wider than for quaternions.
    Vec3 turned = a * Vec3(4, -5, 6);
    glm::vec3 oracle = ToGlm(a) * glm::vec3(4, -5, 6);
    EXPECT_NEAR(turned.GetX(), oracle.x, 1e-4f);
    EXPECT_NEAR(turned.GetY(), oracle.y, 1e-4f);
    EXPECT_NEAR(turned.GetZ(), oracle.z, 1e-4f);
    Vec3 axis;
    float angle;
    // The conjugate turns the other way, which comes out as the same positive angle about the
    // reversed axis: Z goes from 2 / sqrt(5) to -2 / sqrt(5).
    b.Conjugated().GetAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 2.2f, 1e-5f);
    EXPECT_NEAR(axis.GetZ(), -2 / std::sqrt(5.0f), 1e-5f);
}

TEST(Quat, FromToTurnsTheFirstDirectionOntoTheSecond)
{
    struct Case {
        Vec3 from, to;
        Quat expected;
    };
    // The sine and cosine of 45 degrees: a quarter turn from Y to X goes backwards about Z, hence
    // (0, 0, -half, half).
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        { Vec3(0, 1, 0), Vec3(0, 1, 0), Quat::sIdentity() },
        { Vec3(0, 1, 0), Vec3(1, 0, 0), Quat(0, 0, -half, half) },
        // Opposite directions: a half turn about a perpendicular axis, (0, 0, -1) for both of these.
        { Vec3(0, 1, 0), Vec3(0, -1, 0), Quat(0, 0, -1, 0) },
        { Vec3(2, 0, 0), Vec3(-3, 0, 0), Quat(0, 0, -1, 0) },
        { Vec3(0, 0, 0), Vec3(1, 0, 0), Quat::sIdentity() },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.to.GetX() << "," << test.to.GetY() << "," << test.to.GetZ());
        Quat q = Quat::sFromTo(test.from, test.to);
        ExpectQuat(q, ToGlm(test.expected));
        // A zero vector has no direction to normalise, so that row checks only for the identity.
        if (test.from.LengthSq() > 0) {
            EXPECT_TRUE((q * test.from.Normalized()).IsClose(test.to.Normalized(), 1e-10f));
        }
    }
    // Vectors of arbitrary length go into sFromTo as they are, while glm gets them normalised; the
    // result must depend on direction alone.
    Vec3 from(1, 2, -1), to(-3, 0.5f, 2);
    ExpectQuat(Quat::sFromTo(from, to),
        glm::quat(glm::normalize(glm::vec3(1, 2, -1)), glm::normalize(glm::vec3(-3, 0.5f, 2))));
}

} // namespace
