// The game scene itself: it loads, opens stage 1 as designed, and its first stage can be
// played by swiping the floors.
#include <gtest/gtest.h>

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
    EXPECT_EQ(fc->GetStageNum(), 2);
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
    // Hold an up swipe (finger 200 px above where it went down) ...
    w.TouchDown({300, 500});
    w.Step();
    w.TouchMove({300, 700});
    bool lower = w.StepUntil([&] { return gc->nowFloor() == 2; }, 3 * 60);
    // ... then up and right, towards the hole in the far right corner.
    if (!lower) {
        w.TouchMove({560, 700});
        lower = w.StepUntil([&] { return gc->nowFloor() == 2; }, 8 * 60);
    }
    EXPECT_TRUE(lower) << "cat at " << CatCentre();
    EXPECT_GE(gc->GetStarCount(), 1);
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

}  // namespace
}  // namespace pourpaw
