#include "stage/obstacle.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_world.h"

namespace pourpaw {
namespace {

using test::TestWorld;

// Counts the callbacks of EndFlame.
struct Episode {
    int enter = 0, stay = 0, exit = 0;
    std::function<void()> onEnter = [this] { ++enter; };
    std::function<void()> onStay = [this] { ++stay; };
    std::function<void()> onExit = [this] { ++exit; };
};

class ObstacleTest : public ::testing::Test {
  protected:
    TestWorld w;
    Obstacle* o = nullptr;
    Episode ep;

    void Load(float idleTime) {
        w.LoadText(R"({"objects": [ { "name": "Block", "tag": "Item01",
            "components": { "Obstacle": { "type": 2, "number": 1, "idleTime": )" +
                   std::to_string(idleTime) + R"( } } } ]})");
        w.Step();
        o = w.Get<Obstacle>("/Block");
    }
    // One solver step with `contacts` contact marks.
    void SolverStep(int contacts) {
        for (int i = 0; i < contacts; ++i) o->SetCollision();
        o->EndFlame(ep.onEnter, ep.onStay, ep.onExit);
    }
};

TEST_F(ObstacleTest, SceneSettingsReachTheFields) {
    Load(0.5f);
    EXPECT_EQ(o->type, Obstacle::ObstacleType::Item01);
    EXPECT_EQ(o->number, 1);
    EXPECT_FLOAT_EQ(o->idleTime, 0.5f);
}

TEST_F(ObstacleTest, OneStepContactGivesEnterThenExit) {
    Load(0);
    SolverStep(1);
    EXPECT_EQ(ep.enter, 1);
    EXPECT_EQ(ep.exit, 0);
    SolverStep(0);
    EXPECT_EQ(ep.enter, 1);
    EXPECT_EQ(ep.stay, 0);
    EXPECT_EQ(ep.exit, 1);
}

TEST_F(ObstacleTest, LongContactGivesOneEnterStaysAndOneExit) {
    Load(0);
    for (int i = 0; i < 5; ++i) SolverStep(3);  // several marks per step count once
    SolverStep(0);
    SolverStep(0);
    EXPECT_EQ(ep.enter, 1);
    EXPECT_EQ(ep.stay, 4);
    EXPECT_EQ(ep.exit, 1);
}

TEST_F(ObstacleTest, UntouchedBlockCallsNothing) {
    Load(1);
    for (int i = 0; i < 10; ++i) SolverStep(0);
    EXPECT_EQ(ep.enter + ep.stay + ep.exit, 0);
}

TEST_F(ObstacleTest, WithoutIdleTimeANewEpisodeStartsAtOnce) {
    Load(0);
    SolverStep(1);
    SolverStep(0);
    SolverStep(1);
    EXPECT_EQ(ep.enter, 2);
    EXPECT_FALSE(o->isCollisionIdle());
}

TEST_F(ObstacleTest, ContactsDuringTheIdlePeriodAreDropped) {
    Load(0.5f);
    SolverStep(1);
    SolverStep(0);  // exit; idle for 0.5 s
    EXPECT_TRUE(o->isCollisionIdle());
    for (int i = 0; i < 20; ++i) {  // 20 frames = 0.33 s
        SolverStep(1);
        w.Step();
    }
    EXPECT_EQ(ep.enter, 1);
    EXPECT_EQ(ep.stay, 0);
    EXPECT_EQ(ep.exit, 1);
    // The dropped contacts did not extend the idle period.
    ASSERT_TRUE(w.StepUntil([&] { return !o->isCollisionIdle(); }, 60));
    EXPECT_NEAR(w.time(), 1.0 / 60 + 0.5, 1.5 / 60);
    SolverStep(1);
    EXPECT_EQ(ep.enter, 2);
}

TEST_F(ObstacleTest, EndFlameWithoutCallbacksStillChangesState) {
    Load(0);
    o->SetCollision();
    o->EndFlame(nullptr, nullptr, nullptr);
    EXPECT_TRUE(o->isCollisionning());
    o->EndFlame(nullptr, nullptr, nullptr);
    EXPECT_FALSE(o->isCollisionning());
}

// A collected item hides its own object while its idle period runs; after a retry shows it
// again it must be collectable again.
TEST_F(ObstacleTest, IdlePeriodEndsWhileTheBlockIsHidden) {
    Load(0.5f);
    SolverStep(1);
    SolverStep(0);
    o->gameObject()->SetActive(false);  // the collect animation hides the item
    w.StepSeconds(1.0f);
    o->Reset();  // retry
    EXPECT_TRUE(o->gameObject()->activeSelf());
    EXPECT_FALSE(o->isCollisionIdle());
    SolverStep(1);
    EXPECT_EQ(ep.enter, 2);
}

TEST_F(ObstacleTest, IdlePeriodThatBeginsWhileHiddenAlsoEnds) {
    Load(0.5f);
    SolverStep(1);
    o->gameObject()->SetActive(false);
    SolverStep(0);  // the hidden block's contact ends: the idle period starts while it is hidden
    EXPECT_EQ(ep.exit, 1);
    EXPECT_TRUE(o->isCollisionIdle());
    w.StepSeconds(1.0f);
    o->Reset();
    EXPECT_FALSE(o->isCollisionIdle());
    SolverStep(1);
    EXPECT_EQ(ep.enter, 2);
}

TEST_F(ObstacleTest, IdlePeriodGoesOnForWhatIsLeftWhenShownEarly) {
    Load(1.0f);
    SolverStep(1);
    SolverStep(0);
    double idleStart = w.time();
    o->gameObject()->SetActive(false);
    w.StepSeconds(0.4f);
    o->Reset();
    EXPECT_TRUE(o->isCollisionIdle());
    ASSERT_TRUE(w.StepUntil([&] { return !o->isCollisionIdle(); }, 120));
    EXPECT_NEAR(w.time() - idleStart, 1.0, 1.5 / 60);
    SolverStep(1);
    EXPECT_EQ(ep.enter, 2);
}

}  // namespace
}  // namespace pourpaw
