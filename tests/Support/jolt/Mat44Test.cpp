/*
 * Builds the same product of translation, rotation and scale with Mat44 and with glm, then
 * compares the stored floats and a transformed point.
 */
#include "Support/jolt/Mat44.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Support::Jolt;

// The glm constructor takes w first.
glm::quat QuatToGlm(QuatArg q)
{
    return glm::quat(q.GetW(), q.GetX(), q.GetY(), q.GetZ());
}

TEST(Mat44, IsStoredColumnAfterColumnAsGlmIs)
{
    Quat rotation = Quat::sRotation(Vec3(0, 0, 1), 0.4f);
    Mat44 m = Mat44::sRotationTranslation(rotation, Vec3(1, 2, 3)) * Mat44::sScale(Vec3(2, 3, 4));
    glm::mat4 oracle = glm::translate(glm::mat4(1), glm::vec3(1, 2, 3)) * glm::mat4_cast(QuatToGlm(rotation))
        * glm::scale(glm::mat4(1), glm::vec3(2, 3, 4));
    // Four columns of four floats lie end to end, so element 12 is the x translation, 1, which
    // m(0, 3) reads as row 0, column 3.
    Float4 stored[4];
    m.StoreFloat4x4(stored);
    const float* values = glm::value_ptr(oracle);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&stored[0].x)[i], values[i], 1e-5f) << i;
    EXPECT_EQ(m(0, 3), 1.0f);
    EXPECT_EQ(m.GetTranslation(), Vec3(1, 2, 3));
    Vec3 point = m * Vec3(1, 1, 1);
    glm::vec4 expected = oracle * glm::vec4(1, 1, 1, 1);
    EXPECT_TRUE(point.IsClose(Vec3(expected.x, expected.y, expected.z), 1e-8f));
}

} // namespace
