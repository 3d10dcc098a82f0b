/*
 * Sets screen sizes on a live engine and checks the shape queries, which take no arguments and
 * follow the engine's current size.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "util/qo_util.h"

namespace pourpaw {
namespace {

struct ScreenCase {
    int width, height;
    bool tall;
};

TEST(QoUtilScreenTest, TallResolutionIsStrictlyTallerThanTheReference) {
    engine::Engine engine;
    // The reference ratio is 1334 / 750 = 1.7787. 1920 / 1080 = 1.7778 falls just below it, and
    // 1335 / 750 = 1.78 just above.
    const ScreenCase cases[] = {
        {750, 1334, false},   // exactly the reference shape
        {1080, 1920, false},  // a hair wider than the reference
        {1536, 2048, false},  // tablet
        {1334, 750, false},   // landscape
        {750, 1335, true},    // one pixel taller
        {1080, 2160, true},
        {1125, 2436, true},
    };
    for (const auto& c : cases) {
        engine.screen().width = c.width;
        engine.screen().height = c.height;
        EXPECT_EQ(QoUtil::IsTallResolution(), c.tall) << c.width << " x " << c.height;
        EXPECT_FALSE(QoUtil::IsIPad()) << c.width << " x " << c.height;
    }
}

TEST(QoUtilScreenTest, AspectIsHeightOverWidthInSinglePrecision) {
    engine::Engine engine;
    engine.screen().width = 1080;
    engine.screen().height = 1920;
    // Exact equality holds only for a float quotient, as 16/9 rounds differently in double.
    EXPECT_EQ(QoUtil::ScreenAspect(), 1920.0f / 1080.0f);
}

}  // namespace
}  // namespace pourpaw
