#include "platform/fluid/fluid_blueprint.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

TEST(FluidBlueprintTest, ABlobPastTheParticleCapIsRefusedBeforeItIsCounted) {
    // Sizes and spacings that once overflowed the lattice count (and made a one-particle blob).
    struct Case {
        const char* shape;
        Vector3 size;
        float spacing;
    } cases[] = {
        {"sphere", {1e30f, 1e30f, 1e30f}, 0.095f},
        {"box", {0.6f, 0.6f, 0.6f}, 1e-30f},
        {"ellipsoid", {3e38f, 0.1f, 0.1f}, 0.095f},
        {"box", {36.3f, 36.3f, 0.095f}, 0.1f},  // 363 x 363 = 131,769: just over the cap
    };
    for (const Case& c : cases) {
        try {
            FluidBlueprint::Sample(c.shape, c.size, c.spacing);
            ADD_FAILURE() << c.shape << " at spacing " << c.spacing << " was sampled";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("more than 131072 lattice points"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(FluidBlueprint::Sample("box", {51.25f, 25.65f, 0.1f}, 0.1f).positions.size(), 512u * 256u)
        << "the cap itself is allowed";
}

}  // namespace
}  // namespace engine
