/*
 * Plays the collect animation of a StageItemFood and checks its pose over time: StartGetAction
 * hides the look, the item spins and rises, and after about 1.8 s it is hidden and put back at its
 * start. The tilted group keeps local and world vertical apart, so a rise along one can be told
 * from a turn about the other. A second item without an effect beside it covers the case where
 * there is nothing to play.
 */
#include "stage/stage_item_food.h"

#include <gtest/gtest.h>

#include "platform/render/particle_effect.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

// An item on a group that is tilted 20° (as on a tilted floor), with its collect effect beside it.
constexpr const char* kItem = R"({"objects": [
  { "name": "Group", "rotation": [0, 0, 20], "children": [
    { "name": "Item", "position": [2, 1, 3], "rotation": [0, 30, 0],
      "components": { "StageItemFood": { "_dishObject": "Look" } },
      "children": [ { "name": "Look" } ] },
    { "name": "magic_ring_06", "components": { "ParticleEffect": {} } } ] },
  { "name": "Lonely", "position": [0, 1, 0], "components": { "StageItemFood": { "_dishObject": "Look" } },
    "children": [ { "name": "Look" } ] } ]})";

class StageItemFoodTest : public ::testing::Test {
  protected:
    TestWorld w;
    void SetUp() override {
        w.LoadText(kItem);
        w.Step();
    }
};

TEST_F(StageItemFoodTest, CollectSpinsRisesVanishesAndIsPutBack) {
    auto* item = w.Get<StageItemFood>("/Group/Item");
    Transform* t = item->transform();
    Quaternion startRot = t->rotation();
    auto* ring = w.Get<ParticleEffect>("/Group/magic_ring_06");

    item->StartGetAction();
    EXPECT_FALSE(w.Find("/Group/Item/Look")->activeSelf());
    EXPECT_EQ(ring->playCount(), 1u);
    // The ring has no position in the scene, so it was moved here by the action; item and ring
    // share a parent, which makes their local positions comparable.
    EXPECT_EQ(ring->transform()->localPosition(), Vector3(2, 1, 3));

    w.StepSeconds(0.9f);
    ASSERT_TRUE(item->gameObject()->activeSelf());
    // Rising along the local vertical only.
    EXPECT_FLOAT_EQ(t->localPosition().x, 2);
    EXPECT_FLOAT_EQ(t->localPosition().z, 3);
    EXPECT_GT(t->localPosition().y, 1.5f);
    EXPECT_LT(t->localPosition().y, 6);
    // Turned about the world's vertical axis: the added turn keeps world up where it was.
    Quaternion added = t->rotation() * Quaternion::Inverse(startRot);
    // Multiplying by the inverse start rotation leaves the turn in world space. A turn about the
    // group's own up, 20° off, would swing world up away.
    EXPECT_LT(Vector3::Angle(added * Vector3::up(), Vector3::up()), 0.05f);
    EXPECT_GT(Quaternion::Angle(t->rotation(), startRot), 5);

    // 54 frames and then 57 make 1.85 s, just past the end at 1.8 s.
    w.StepSeconds(0.95f);
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_EQ(t->localPosition(), Vector3(2, 1, 3));
    EXPECT_LT(Quaternion::Angle(t->rotation(), startRot), 0.01f);
    EXPECT_TRUE(w.Find("/Group/Item/Look")->activeSelf());
}

TEST_F(StageItemFoodTest, HiddenAfterOnePointEightSeconds) {
    auto* item = w.Get<StageItemFood>("/Group/Item");
    item->StartGetAction();
    double start = w.time();
    ASSERT_TRUE(w.StepUntil([&] { return !item->gameObject()->activeSelf(); }, 200));
    // Hiding shows only at frame ends, hence a tolerance of one and a half frames, 0.025 s.
    EXPECT_NEAR(w.time() - start, 1.8, 1.5 / 60);
}

TEST_F(StageItemFoodTest, WithoutAnEffectBesideItTheItemStillAnimates) {
    auto* item = w.Get<StageItemFood>("/Lonely");
    item->StartGetAction();
    w.StepSeconds(2.0f);
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_TRUE(w.log().Errors().empty());
}

}  // namespace
}  // namespace pourpaw
