// The cat's juice in the real game scene: a landing splashes and squashes the drawn body, a size
// change wobbles it, both hold while paused, and none of it moves a particle.
#include "cat/cat_juice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/render/fluid_renderer.h"
#include "platform/render/particle_effect.h"
#include "stage/floor_controller.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

Vector3 Shape(TestWorld& w) { return w.Get<FluidRenderer>("/CatSolver/Body")->shapeScale; }

// The cat's particles after `seconds` of stage 1, with or without the juice.
std::vector<Vector4> BodyAfter(float seconds, bool juice) {
    TestWorld w;
    w.LoadScene("GameScene");
    w.Get<CatJuice>("/CatEffects")->SetEnabled(juice);
    w.StepSeconds(seconds);
    auto positions = w.Get<FluidSolver>("/CatSolver")->positions();
    return {positions.begin(), positions.end()};
}

TEST(CatJuice, ALandingSplashesAndSquashesTheDrawnBodyOnly) {
    {
        TestWorld w;
        w.LoadScene("GameScene");
        auto* juice = w.Get<CatJuice>("/CatEffects");
        auto* splash = w.Get<ParticleEffect>("/CatEffects/Splash");
        ASSERT_TRUE(w.StepUntil([&] { return juice->landings() > 0; }, 4 * 60)) << "the cat drops onto floor 1";
        w.Step();
        EXPECT_TRUE(splash->isPlaying());
        EXPECT_LT(Shape(w).y, 0.95f) << "flattened";
        EXPECT_GT(Shape(w).x, 1.0f) << "and wider";
        // The drops are the coat's colour, lit a third of the way to the rim colour.
        const auto* look = w.Get<FluidRenderer>("/CatSolver/Body");
        EXPECT_NEAR(splash->color.r, Mathf::Lerp(look->color.r, look->rimColor.r, 0.35f), 1e-4f);
        EXPECT_NEAR(splash->color.b, Mathf::Lerp(look->color.b, look->rimColor.b, 0.35f), 1e-4f);
        w.StepSeconds(1.5f);
        EXPECT_EQ(Shape(w), Vector3(1, 1, 1)) << "back in shape";
    }
    // The simulation is the same bit for bit with the juice switched off.
    const auto with = BodyAfter(3, true), without = BodyAfter(3, false);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_EQ(std::memcmp(with.data(), without.data(), with.size() * sizeof(Vector4)), 0);
}

TEST(CatJuice, ASizeChangeWobblesAndTheEffectsHoldWhilePaused) {
    TestWorld w;
    w.LoadScene("GameScene");
    ASSERT_TRUE(w.StepUntil([&] { return w.Get<FloorController>("/Main")->moveEnabled(); }, 6 * 60));
    w.StepSeconds(1.5f);  // past the landing's squash
    ASSERT_EQ(Shape(w), Vector3(1, 1, 1));

    w.Get<ParticleEffect>("/CatEffects/Add")->Play();
    w.StepSeconds(0.08f);
    EXPECT_GT(Shape(w).y, 1.02f) << "a grow stretches up first";
    // Paused: the wobble and the burst stand still.
    w.engine().SetPaused(true);
    const Vector3 held = Shape(w);
    const int alive = w.Get<ParticleEffect>("/CatEffects/Add")->aliveCount();
    w.StepSeconds(1);
    EXPECT_EQ(Shape(w), held);
    EXPECT_EQ(w.Get<ParticleEffect>("/CatEffects/Add")->aliveCount(), alive);
    w.engine().SetPaused(false);
    w.StepSeconds(1.5f);
    EXPECT_EQ(Shape(w), Vector3(1, 1, 1));

    w.Get<ParticleEffect>("/CatEffects/Reduce")->Play();
    w.StepSeconds(0.08f);
    EXPECT_LT(Shape(w).y, 0.98f) << "a shrink squeezes down first";
}

TEST(CatJuice, TheShapeKeepsItsVolumeAndNeverFolds) {
    for (float t = 0; t < 1.5f; t += 0.05f) {
        const Vector3 s = CatJuice::ShapeScale(t, 0.32f, t, -0.2f);
        EXPECT_NEAR(s.x * s.y * s.z, 1, 1e-4f) << t;
        EXPECT_GE(s.y, 0.4f);
    }
    EXPECT_EQ(CatJuice::ShapeScale(-1, 0.3f, -1, 0.2f), Vector3(1, 1, 1));
}

}  // namespace
}  // namespace pourpaw
