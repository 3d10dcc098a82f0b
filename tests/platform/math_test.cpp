/*
 * Fixes the conventions of the vector, quaternion and matrix types: rotation order, direction of
 * positive angles, angle ranges and tolerances. Most expectations are small cases worked out by
 * hand, compared through a helper with a tolerance per component. Rotations are compared by the
 * angle between them where several sets of Euler angles can describe the same one.
 */
#include "platform/math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectVec(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAppliesZThenXThenY) {
    // Built by hand: about z first, then x, then y (all extrinsic).
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // The rightmost factor acts on a vector first, so this product turns 50 degrees about z, then
    // 30 about x, then 40 about y.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(q == manual);
    // A positive pitch tips the forward axis down; a positive heading turns it to the right.
    ExpectVec(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
    // Forward is +z and right is +x, so a heading of 90 degrees has to give (1, 0, 0).
    ExpectVec(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
}

TEST(MathTest, EulerReadBackIsInZeroTo360AndRebuildsTheRotation) {
    const Vector3 cases[] = {{0, 0, 0},     {10, 20, 30},   {-10, -20, -30}, {80, 359, 1},
                             {0, 180, 0},   {45, -135, 90}, {300, 10, 200},  {-89, 0, 0}};
    for (Vector3 e : cases) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The range is half open: 0 is allowed, 360 is not, and -10 has to come back as 350.
            EXPECT_GE(back[i], 0.0f) << e;
            EXPECT_LT(back[i], 360.0f) << e;
        }
        // Compares the rotations and not the angles, since the triple read back may differ from
        // the one put in and still be correct.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0.05f) << e << " -> " << back;
    }
    ExpectVec(Quaternion::Euler(-10, 0, 0).eulerAngles(), {350, 0, 0});
    // Gimbal lock: straight down still rebuilds the same rotation.
    Quaternion down = Quaternion::Euler(90, 30, 20);
    // At a pitch of 90 degrees heading and roll turn about the same axis, so 30 and 20 cannot be
    // told apart. Only the combined rotation is checked, with a wider tolerance.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(down.eulerAngles()), down), 0.1f);
}

TEST(MathTest, RotateTowardsStopsAtTheTargetAndStepsByTheGivenAngle) {
    Quaternion from = Quaternion::identity(), to = Quaternion::Euler(15, 0, 0);
    Quaternion step = Quaternion::RotateTowards(from, to, 0.5f);
    EXPECT_NEAR(Quaternion::Angle(from, step), 0.5f, 1e-3f);
    // The full turn is 15 degrees, so a step of 0.5 must leave 14.5; this also shows that the step
    // went the right way.
    EXPECT_NEAR(Quaternion::Angle(step, to), 14.5f, 1e-3f);
    EXPECT_TRUE(Quaternion::RotateTowards(from, to, 20.0f) == to);
    // The angle is taken the short way through 0, giving 20 and not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0)), 20.0f, 1e-3f);
}

TEST(MathTest, VectorHelpers) {
    // Vector equality has a tolerance: a difference of about 1e-6 counts as equal, one of 1e-3
    // does not.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.001f));
    ExpectVec(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // Only 1 unit is left and the step is 3, so the move ends on the target without overshooting.
    ExpectVec(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
    // A zero vector has no direction; the result has to be 0 and not the NaN that dividing by its
    // length would give.
    EXPECT_EQ(Vector3::Angle({0, 0, 0}, {0, 1, 0}), 0.0f);
    EXPECT_FLOAT_EQ(Vector4::Distance({0, 0, 0, 0}, {0, 0, 3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
    // The result is signed: going from 10 to 350 the short way is 20 degrees backwards.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
}

TEST(MathTest, MatrixInverseUndoesTrs) {
    // Rotation combined with a different scale on each axis means the inverse cannot simply
    // transpose the upper 3x3 part.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{0.5f, -1, 7};
    ExpectVec(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
}

}  // namespace
}  // namespace engine
