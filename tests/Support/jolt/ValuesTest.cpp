/*
 * Checks the quaternion, matrix, body id and reference-counting types of Support::Jolt. The maths
 * cases build the same rotation or transform in both libraries and take glm's result as the
 * expected one, with ToGlm and ExpectQuat bridging the two. The remaining cases need no oracle:
 * they read back packed ids, and count destructor calls to see when a reference frees its object.
 */
#include "Support/jolt/Jolt.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Support::Jolt;

// Quat lists its components as x, y, z, w, while this glm constructor takes w first, so the order
// changes here.
glm::quat ToGlm(QuatArg q)
{
    return glm::quat(q.GetW(), q.GetX(), q.GetY(), q.GetZ());
}

// Components are compared one by one, so q and -q count as different although they turn a vector
// the same way. An expected value must therefore have the right sign too.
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
    // c has length sqrt(30), about 5.48, and a has length 1, so the product keeps length 5.48. A
    // result scaled back to 1 would fail here.
    ExpectQuat(c * a, ToGlm(c) * ToGlm(a));
    Vec3 turned = a * Vec3(4, -5, 6);
    glm::vec3 oracle = ToGlm(a) * glm::vec3(4, -5, 6);
    // The turned vector is about 8.8 long, so rounding errors are larger than in a unit quaternion
    // and the tolerance is wider.
    EXPECT_NEAR(turned.GetX(), oracle.x, 1e-4f);
    EXPECT_NEAR(turned.GetY(), oracle.y, 1e-4f);
    EXPECT_NEAR(turned.GetZ(), oracle.z, 1e-4f);
    Vec3 axis;
    float angle;
    // Conjugating negates x, y and z and keeps w. The angle stays 2.2 and the axis (-1, 0, 2) /
    // sqrt(5) flips, which makes its z -2 / sqrt(5), about -0.894.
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
    // Sine and cosine of 45 degrees. The quarter turn from +y to +x goes about -z, and a
    // quaternion holds half the angle, hence (0, 0, -half, half).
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
        // A zero vector has no direction to normalise, so that row checks only that the result is
        // the identity.
        if (test.from.LengthSq() > 0) {
            EXPECT_TRUE((q * test.from.Normalized()).IsClose(test.to.Normalized(), 1e-10f));
        }
    }
    // Neither vector has unit length and their dot product is -4, so this covers an obtuse turn
    // about a skew axis.
    Vec3 from(1, 2, -1), to(-3, 0.5f, 2);
    ExpectQuat(Quat::sFromTo(from, to),
        glm::quat(glm::normalize(glm::vec3(1, 2, -1)), glm::normalize(glm::vec3(-3, 0.5f, 2))));
}

TEST(Mat44, IsStoredColumnAfterColumnAsGlmIs)
{
    Quat rotation = Quat::sRotation(Vec3(0, 0, 1), 0.4f);
    // The rightmost factor acts first: scale, then rotate, then translate. The oracle multiplies
    // in the same order.
    Mat44 m = Mat44::sRotationTranslation(rotation, Vec3(1, 2, 3)) * Mat44::sScale(Vec3(2, 3, 4));
    glm::mat4 oracle = glm::translate(glm::mat4(1), glm::vec3(1, 2, 3)) * glm::mat4_cast(ToGlm(rotation))
        * glm::scale(glm::mat4(1), glm::vec3(2, 3, 4));
    Float4 stored[4];
    m.StoreFloat4x4(stored);
    const float* values = glm::value_ptr(oracle);
    // Reads the four columns as one run of 16 floats, where element i is row i % 4 of column i /
    // 4. The translation is thus at 12, 13 and 14.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&stored[0].x)[i], values[i], 1e-5f) << i;
    // Row comes first, then column: row 0 of column 3 is the x translation. With the arguments
    // swapped this would read the bottom row, which holds 0.
    EXPECT_EQ(m(0, 3), 1.0f);
    EXPECT_EQ(m.GetTranslation(), Vec3(1, 2, 3));
    Vec3 point = m * Vec3(1, 1, 1);
    glm::vec4 expected = oracle * glm::vec4(1, 1, 1, 1);
    EXPECT_TRUE(point.IsClose(Vec3(expected.x, expected.y, expected.z), 1e-8f));
}

TEST(BodyID, PacksIndexAndSequenceNumber)
{
    EXPECT_TRUE(BodyID().IsInvalid());
    BodyID id(0x12345, 0x7f);
    EXPECT_EQ(id.GetIndex(), 0x12345u);
    EXPECT_EQ(id.GetSequenceNumber(), 0x7f);
    EXPECT_EQ(BodyID(id.GetIndexAndSequenceNumber()), id);
    // A high index with the highest sequence number must still not be taken for the invalid id.
    EXPECT_FALSE(BodyID(BodyID::cMaxBodyIndex - 1, BodyID::cMaxSequenceNumber).IsInvalid());
    EXPECT_TRUE(SubShapeID().IsEmpty());
}

class Counted final : public RefTarget<Counted> {
public:
    explicit Counted(int& destroyed)
        : m_Destroyed(destroyed)
    {
    }
    ~Counted() { ++m_Destroyed; }

private:
    // Refers to the test's counter, which must outlive the object because the destructor writes to
    // it.
    int& m_Destroyed;
};

TEST(Ref, TheLastReferenceFreesAndEmbeddedObjectsAreNeverFreed)
{
    int destroyed = 0;
    {
        Ref<Counted> first = new Counted(destroyed);
        RefConst<Counted> second = first;
        EXPECT_EQ(first->GetRefCount(), 2u);
        // Drops the count from 2 to 1, so nothing is freed yet. The object goes when second leaves
        // the scope.
        first = nullptr;
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    {
        Counted embedded(destroyed);
        // Has to come before a Ref takes the object, or releasing the last reference would delete
        // something on the stack. held is declared after embedded and so lets go before the object
        // dies.
        embedded.SetEmbedded();
        Ref<Counted> held = &embedded;
    }
    // Only the stack object's own destructor ran.
    EXPECT_EQ(destroyed, 2);

    // Settings handed to a compound live as long as the compound.
    BodyCreationSettings settings;
    settings.SetShapeSettings(new StaticCompoundShapeSettings);
    EXPECT_EQ(settings.GetShapeSettings()->GetRefCount(), 1u);
}

} // namespace
