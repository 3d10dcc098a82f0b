// The onboarding hint in the game scene: it appears on stage 1 once the floors can be
// tilted, moves, stays through taps, goes with the first drag (or device tilt in gyro mode)
// and does not come back, not even when the scene is loaded again (Restart stage); a player
// whose kept progress has stage 1 cleared does not see it.
#include "ui/swipe_hint.h"

#include <gtest/gtest.h>

#include "game/game_controller.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "stage/floor_controller.h"
#include "support/test_world.h"
#include "ui/localization.h"
#include "ui/pause_menu.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

class SwipeHintTest : public ::testing::Test {
protected:
    TestWorld w;
    SwipeHint* hint = nullptr;
    FloorController* fc = nullptr;
    void SetUp() override {
        w.SetScreen(450, 800);
        w.LoadScene("GameScene");
        w.Step();
        hint = w.Get<SwipeHint>("/Canvas/Game/Hint");
        fc = w.Get<FloorController>("/Main");
    }
    bool FingerShown() { return w.Find("/Canvas/Game/Hint/Finger")->activeInHierarchy(); }
    Vector2 FingerAt() { return w.Get<RectTransform>("/Canvas/Game/Hint/Finger")->anchoredPosition; }
};

TEST_F(SwipeHintTest, ShowsFromTheFirstTiltableFrameUntilTheFirstDrag) {
    EXPECT_FALSE(FingerShown()) << "not during the intro";
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
    w.Step();
    EXPECT_TRUE(FingerShown());
    EXPECT_EQ(w.Get<Text>("/Canvas/Game/Hint/Label")->text, pourpaw::Localization::Get().Text(hint->swipeTextKey));
    const Vector2 a = FingerAt();
    w.StepSeconds(0.3f);
    EXPECT_NE(FingerAt(), a) << "the finger drags";

    // A tap without travel is not a swipe.
    w.TouchDown({225, 420});
    w.Step();
    w.TouchUp();
    w.Step(2);
    EXPECT_TRUE(FingerShown());
    // A drag is.
    w.TouchDown({200, 400});
    w.Step();
    w.TouchMove({300, 400});
    w.Step(2);
    EXPECT_FALSE(FingerShown());
    EXPECT_TRUE(hint->done());
    w.TouchUp();
    w.StepSeconds(1);
    EXPECT_FALSE(FingerShown()) << "gone for good";

    // Restart stage loads the scene again: the opening, play again on stage 1, and no hint.
    w.Get<PauseMenu>("/Canvas/PauseMenu")->OnButtonRestart();
    w.Step(2);
    fc = w.Get<FloorController>("/Main");
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
    w.Step(2);
    EXPECT_FALSE(FingerShown()) << "back after Restart stage";
}

TEST(SwipeHintKept, APlayerWhoClearedTheFirstStageDoesNotSeeIt) {
    TestWorld w;
    ProgressManager::Ensure().RecordResult(1, 3, 2);
    w.LoadScene("GameScene");
    w.Step();
    auto* fc = w.Get<FloorController>("/Main");
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
    w.Step(2);
    EXPECT_FALSE(w.Find("/Canvas/Game/Hint/Finger")->activeInHierarchy());
}

TEST_F(SwipeHintTest, InGyroModeTiltingTheDeviceDismissesIt) {
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
    fc->SetSwipeMode(false);
    w.Step(2);
    ASSERT_TRUE(FingerShown());
    EXPECT_EQ(w.Get<Text>("/Canvas/Game/Hint/Label")->text, pourpaw::Localization::Get().Text(hint->gyroTextKey));
    w.SetGravity({0.3f, 0, -0.95f});
    w.Step(2);
    EXPECT_FALSE(FingerShown());
}

}  // namespace
}  // namespace pourpaw
