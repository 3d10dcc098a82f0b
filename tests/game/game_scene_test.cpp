// The game scene itself: it loads, opens stage 1 as designed, and its first stage can be
// played by swiping the floors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "cat/cat_fluid_controller.h"
#include "game/game_controller.h"
#include "platform/fluid/fluid_actor.h"
#include "stage/floor_controller.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

class GameSceneTest : public ::testing::Test {
  protected:
    TestWorld w;
    GameController* gc = nullptr;
    FloorController* fc = nullptr;
    CatFluidController* cat = nullptr;
    void SetUp() override {
        w.SetScreen(1080, 1920);
        w.LoadScene("GameScene");
        w.Step();
        gc = w.Get<GameController>("/Main");
        fc = w.Get<FloorController>("/Main");
        cat = w.Get<CatFluidController>("/Main");
    }
    // The cat's centre in world space.
    Vector3 CatCentre() {
        Vector4 c = cat->GetCenterOfMass();
        Transform* s = w.Find("/CatSolver")->transform();
        return s->position() + Vector3(c.x, c.y, c.z) * s->localScale().x;
    }
};

TEST_F(GameSceneTest, OpensStageOneAndStartsPlayWithoutErrors) {
    EXPECT_EQ(gc->NowStage(), 1);
    EXPECT_GE(fc->GetStageNum(), 10);  // the stage curve; later stages may follow
    EXPECT_EQ(fc->GetItemNum(), 3);
    EXPECT_EQ(fc->GetFloorNum(), 2);
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 5 * 60));
    EXPECT_NEAR(w.time(), 3.5 + 1.0 / 60, 1.5 / 60);
    w.StepSeconds(2);
    // The cat came out of the egg and rests on floor 1.
    Vector3 c = CatCentre();
    EXPECT_GT(c.y, fc->GetFloorY(1));
    EXPECT_LT(c.y, fc->GetFloorY(1) + 2);
    EXPECT_FALSE(w.Find("/Egg")->activeSelf());
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

TEST_F(GameSceneTest, SwipingUpAndRightRunsTheCatThroughTheFirstFloor) {
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 5 * 60));
    // The finger held 200 px up and right of where it went down: the floors tilt towards
    // the hole in the far right corner, and the cat collects the foods on the way.
    w.TouchDown({300, 500});
    w.Step();
    w.TouchMove({500, 700});
    EXPECT_TRUE(w.StepUntil([&] { return gc->nowFloor() == 2; }, 10 * 60)) << "cat at " << CatCentre();
    EXPECT_EQ(gc->GetStarCount(), 2);
    EXPECT_FALSE(w.Find("/Stage1/Floor1/Blocks/Item1")->activeSelf() &&
                 w.Find("/Stage1/Floor1/Blocks/Item2")->activeSelf());
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

// A food item hides itself while its idle period runs; after the Reset button the same item
// can be collected again.
TEST_F(GameSceneTest, ItemCollectedBeforeAResetCanBeCollectedAgain) {
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 5 * 60));
    auto runDiagonal = [&](int times) {
        w.TouchDown({300, 500});
        w.Step();
        w.TouchMove({500, 700});
        return w.StepUntil([&] { return w.log().Count("Get Item=1") == times; }, 8 * 60);
    };
    ASSERT_TRUE(runDiagonal(1));
    w.StepSeconds(2.5f);  // the item has spun away and hidden itself
    ASSERT_FALSE(w.Find("/Stage1/Floor1/Blocks/Item1")->activeSelf());
    w.TouchUp();
    w.Step();
    // The Reset button, bottom left (canvas scaled by width: 1080 / 750).
    w.TouchDown({180, 130});
    w.Step();
    w.TouchUp();
    w.Step();
    ASSERT_TRUE(w.Find("/Stage1/Floor1/Blocks/Item1")->activeSelf());
    EXPECT_EQ(gc->GetStarCount(), 0);
    EXPECT_TRUE(runDiagonal(2)) << "cat at " << CatCentre();
    EXPECT_EQ(gc->stageItemGetList()[0], true);
}

// Off the left edge of floor 2 through the gap in its far left wall: the fall view, then the Retry
// button, which puts the cat back on floor 1 at once.
TEST_F(GameSceneTest, FallingOffFloorTwoEndsInRetry) {
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 5 * 60));
    const Vector2 origin{540, 700};
    w.TouchDown(origin);
    w.Step();
    auto hold = [&](Vector2 offset, const std::function<bool()>& until, float seconds) {
        w.TouchMove(origin + offset);
        return w.StepUntil(until, static_cast<int>(seconds * 60));
    };
    ASSERT_TRUE(hold({200, 200}, [&] { return gc->nowFloor() == 2; }, 10)) << "cat at " << CatCentre();
    w.StepSeconds(2);
    ASSERT_TRUE(hold({-200, 0}, [&] { return gc->isFall(); }, 10)) << "cat at " << CatCentre();
    EXPECT_TRUE(w.log().Contains("OnFall:1"));
    EXPECT_FALSE(gc->isGoal());
    w.TouchUp();
    ASSERT_TRUE(w.StepUntil([&] { return w.Find("/Canvas/Game/Retry")->activeSelf(); }, 3 * 60));
    EXPECT_TRUE(w.Find("/Canvas/Game/OopsMessage")->activeSelf());
    // The Retry button in the middle of the screen (canvas scaled by width: 1080 / 750).
    w.TouchDown({540, 874});
    w.Step();
    w.TouchUp();
    w.Step();
    EXPECT_FALSE(w.Find("/Canvas/Game/Retry")->activeSelf());
    EXPECT_FALSE(gc->isFall());
    EXPECT_TRUE(fc->moveEnabled());
    EXPECT_EQ(gc->nowFloor(), 1);
    w.StepSeconds(1);
    Vector3 c = CatCentre();
    EXPECT_NEAR(c.y, fc->GetFloorY(1) + 0.5f, 1.0f) << "cat at " << c;
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

// Stage 1 from the egg to the dish: up and right into the hole of floor 1, down and left
// onto the goal of floor 2; then the pan, the serve, the stars and Next.
TEST_F(GameSceneTest, StageOneCanBePlayedToTheDishAndOnToStageTwo) {
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 5 * 60));
    const Vector2 origin{540, 900};
    w.TouchDown(origin);
    w.Step();
    auto hold = [&](Vector2 offset, const std::function<bool()>& until, float seconds) {
        w.TouchMove(origin + offset);
        return w.StepUntil(until, static_cast<int>(seconds * 60));
    };
    ASSERT_TRUE(hold(
        {200, 200}, [&] { return gc->nowFloor() == 2; }, 10))
        << "cat at " << CatCentre();
    w.StepSeconds(2);  // let it land
    ASSERT_TRUE(hold(
        {-200, -200}, [&] { return gc->isGoal(); }, 10))
        << "cat at " << CatCentre();
    w.TouchUp();
    EXPECT_FALSE(gc->isFall());
    int stars = gc->GetStarCount();
    // Dropped onto the pan, rolled, served and scored.
    ASSERT_TRUE(w.StepUntil([&] { return gc->isOnFlyingPan; }, 4 * 60)) << "cat at " << CatCentre();
    ASSERT_TRUE(w.StepUntil([&] { return w.Find("/Canvas/Game/Next")->activeSelf(); }, 20 * 60));
    EXPECT_TRUE(w.log().Contains("1:Show Result Star Count=" + std::to_string(stars)));
    // The served cat lies on the dish.
    Vector3 c = CatCentre();
    Vector3 dish = w.Find("/Dish")->transform()->position();
    EXPECT_LT(std::hypot(c.x - dish.x, c.z - dish.z), 3.0f) << "cat at " << c;
    EXPECT_NEAR(c.y, dish.y + 0.5f, 1.0f) << "cat at " << c;

    gc->OnButtonNext();
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 12 * 60));
    EXPECT_EQ(gc->NowStage(), 2);
    EXPECT_EQ(fc->GetItemNum(), 4);
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

}  // namespace
}  // namespace pourpaw
