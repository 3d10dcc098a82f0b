// The tilt gauge's ball rolls downhill: towards the floor's lower edge, as far as the tilt,
// clamped at the rim.
#include "ui/tilt_gauge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pourpaw {
namespace {

using namespace engine;

TEST(TiltGauge, TheBallSitsTowardsTheLowerEdgeAsFarAsTheTilt) {
    TiltGauge g;
    g.range = 40;
    g.fullTilt = 20;
    EXPECT_LT(g.BallOffset(Quaternion::identity()).magnitude(), 1e-4f) << "level: centred";
    const Vector3 tilts[] = {{0, 0, 10}, {0, 0, -10}, {10, 0, 0}, {-10, 0, 0}, {6, 0, -8}, {-20, 0, 20}};
    for (Vector3 e : tilts) {
        SCOPED_TRACE(testing::Message() << e);
        const Quaternion q = Quaternion::Euler(e);
        const Vector2 ball = g.BallOffset(q);
        // Which edges of the floor are lower in the world.
        const float dx = (q * Vector3(-1, 0, 0)).y - (q * Vector3(1, 0, 0)).y;  // > 0: the +x edge is lower
        const float dz = (q * Vector3(0, 0, -1)).y - (q * Vector3(0, 0, 1)).y;  // > 0: the far edge is lower
        if (std::abs(dx) > 1e-3f) {
            EXPECT_EQ(ball.x > 0, dx > 0);
        }
        if (std::abs(dz) > 1e-3f) {
            EXPECT_EQ(ball.y > 0, dz > 0);
        }
        EXPECT_LE(ball.magnitude(), g.range + 1e-3f);
    }
    // 10° of slope is about half way out; 20° and more reach the rim.
    EXPECT_NEAR(g.BallOffset(Quaternion::Euler({0, 0, 10})).magnitude(), 40 * std::sin(0.1745f) / std::sin(0.349f), 0.05f);
    EXPECT_NEAR(g.BallOffset(Quaternion::Euler({35, 0, 0})).magnitude(), 40, 1e-3f);
}

}  // namespace
}  // namespace pourpaw
