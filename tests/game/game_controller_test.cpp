/*
 * Runs a hub scene in a simulated world at 60 steps per second and checks when the camera, cat,
 * pan, egg and UI change. Most tests share a fixture that loads the scene, takes one step and
 * borrows pointers to the controllers; the goal, fall, floor-end and button handlers are then
 * called by hand. Helpers step the world until a condition holds and return that time, so a
 * timeline is checked as differences between such times. Because simulated time only moves
 * forward, the waits in a test must follow the order in which the events occur. The later tests
 * restart at chosen moments and then watch for anything left over from the old attempt.
 */
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera/camera_controller.h"
#include "cat/cat_fluid_controller.h"
#include "game/define_set.h"
#include "game/hub_scene.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/particle_effect.h"
#include "platform/ui.h"
#include "stage/egg_shell_controller.h"
#include "stage/floor_controller.h"
#include "stage/flying_pan.h"
#include "stage/obstacle.h"
#include "support/test_world.h"
#include "ui/ui_controller.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

// The small 1e-6 added to the tolerances below absorbs rounding in times that are differences of
// accumulated doubles.
constexpr double kFrame = 1.0 / 60;
// A frame's worth of slack for waits and camera moves; tweens start on the next tween step.
constexpr double kOneFrame = kFrame + 1e-6;
constexpr double kTweenSlack = 2 * kFrame + 1e-6;

// Fixture for a loaded scene. The world owns everything in it, and the raw pointers are only
// borrowed from it, so they must not be used past its lifetime.
class GameControllerTest : public ::testing::Test {
  protected:
    TestWorld w;
    GameController* gc = nullptr;
    FloorController* fc = nullptr;
    CameraController* cc = nullptr;
    UIController* ui = nullptr;
    CatFluidController* cat = nullptr;
    FlyingPan* pan = nullptr;
    Transform* cam = nullptr;
    double t0 = 0;  // the first frame, in which the hub sets up stage 1

    // Takes one step after loading, because the stage is set up in that first frame. The time is
    // read after the step, so the opening's delays are measured from the frame that did the
    // set-up.
    void Load(int stages = 2) {
        w.LoadText(test::HubSceneJson(stages));
        w.Step();
        t0 = w.time();
        gc = w.Get<GameController>("/Main");
        fc = w.Get<FloorController>("/Main");
        cc = w.Get<CameraController>("/Main");
        ui = w.Get<UIController>("/Main");
        cat = w.Get<CatFluidController>("/Main");
        pan = w.Get<FlyingPan>("/Pan");
        cam = w.Find("/Camera")->transform();
    }
    void SetUp() override { Load(); }

    // Asks for activity in the hierarchy, so an object that is itself switched on still reads as
    // inactive while a parent is hidden.
    bool Active(const char* path) { return w.Find(path)->activeInHierarchy(); }
    // Steps until pred holds and returns that frame's time (fails the test after `seconds`).
    double When(const std::function<bool()>& pred, double seconds = 20) {
        // The limit is turned into whole steps: the default 20 s allows 20 * 60 = 1200 of them.
        bool held = w.StepUntil(pred, static_cast<int>(seconds * 60));
        // A non-fatal check is needed because the function returns a value. After a timeout the
        // caller still gets a time, and its own comparisons then fail as well.
        EXPECT_TRUE(held) << "condition not reached within " << seconds << " s";
        return w.time();
    }
    // Waits for either state: pass false to get the moment an object disappears.
    double WhenActive(const char* path, bool active = true) {
        return When([=, this] { return Active(path) == active; });
    }
    // Steps through the whole opening until tilting is switched on. A failed assertion leaves only
    // this helper, not the test that called it.
    void ToPlaying() {
        When([this] { return fc->moveEnabled(); });
        ASSERT_TRUE(fc->moveEnabled());
    }
    // The camera's place above a floor: x and z are the same for all floors and only the height
    // follows it. The tests pass 10 for floor 1, 0 for floor 2 and -10 for floor 3.
    Vector3 FloorView(float floorY) {
        return {CameraController::MAIN_POS_DIFF.x, CameraController::MAIN_POS_DIFF.y + floorY,
                CameraController::MAIN_POS_DIFF.z};
    }
    Vector3 FallView(const char* fallPos) {
        return w.Find(fallPos)->transform()->position() + CameraController::FALL_POS_DIFF;
    }
    Vector3 SolverPos() { return w.Find("/Solver")->transform()->position(); }
    // Counts the visible stars, adding each bool as 0 or 1. One star is shown even without items,
    // so n items give n + 1.
    int Stars() {
        int n = 0;
        for (const char* s : {"/UI/Star0", "/UI/Star1", "/UI/Star2", "/UI/Star3", "/UI/Star4"})
            n += Active(s);
        return n;
    }
    // Goal, drop onto the pan and the serve up to the shown result.
    void PlayToResult() {
        // The contact may be reported only once the camera has reached the pan view, so the two
        // handlers are separated by a wait. The result then appears about 10.3 s after the
        // contact, within the default limit.
        gc->OnGoal();
        When([this] { return cam->localPosition() == CameraController::PAN_POS; });
        gc->OnFlyingPan();
        WhenActive("/UI/FinishMessage");
    }
};

// --- the opening --------------------------------------------------------------------------------

TEST_F(GameControllerTest, StageOneIsSetUpBeforeTheFirstFrame) {
    EXPECT_EQ(gc->NowStage(), 1);
    EXPECT_EQ(gc->nowFloor(), 1);
    EXPECT_EQ(gc->stageItemGetList().size(), 4u);
    EXPECT_TRUE(Active("/Stage1"));
    EXPECT_FALSE(Active("/Stage2"));
    EXPECT_TRUE(Active("/Dish1"));
    EXPECT_FALSE(Active("/Dish1/F1"));
    EXPECT_TRUE(Active("/Egg"));
    // No further step has been taken since loading, so the egg must stand at its exact offset from
    // the start point.
    EXPECT_EQ(w.Find("/Egg")->transform()->position(),
              fc->GetStartPosition() + EggShellController::START_POS_DIFF);
    EXPECT_TRUE(Active("/UI/Game"));
    EXPECT_FALSE(Active("/UI/Title"));
    EXPECT_TRUE(Active("/UI/Counter"));
    EXPECT_EQ(w.Get<Image>("/UI/DayNum")->sprite.name, "number_1");
    EXPECT_EQ(w.Get<Image>("/UI/Counter/Slot2")->sprite.name, "food_cheese");
    EXPECT_FALSE(Active("/UI/Counter/Slot5"));  // beyond the stage's food
    EXPECT_FALSE(fc->moveEnabled());
    EXPECT_TRUE(cc->isMoveEnabled());  // flying to the start view
    // A count of exactly one also shows that the set-up logged its obstacles once and did not run
    // twice.
    EXPECT_EQ(w.log().Count("障害物数:8"), 1);
}

// A slot that showed a food of a larger stage before is hidden when a stage with fewer
// foods is set up.
TEST_F(GameControllerTest, FoodSlotsBeyondTheStagesFoodAreHidden) {
    // Switches the slot on by hand to stand for what a larger stage would have left behind; the
    // set-up of the next stage has to turn it off.
    w.Find("/UI/Counter/Slot5")->SetActive(true);
    gc->NextStage();
    EXPECT_FALSE(Active("/UI/Counter/Slot5"));
    for (const char* slot : {"/UI/Counter/Slot1", "/UI/Counter/Slot4"}) EXPECT_TRUE(Active(slot)) << slot;
}

// Measured from the first frame, the opening goes: cat shown at 1.0 s, camera leaves at 3.0 s, egg
// gone at 3.3 s, play starts at 3.5 s.
TEST_F(GameControllerTest, OpeningTimelineAtSixtyFramesPerSecond) {
    Vector3 start = fc->GetStartPosition();
    // Camera at the start view after 1 s: the cat is shown and the egg opens.
    double shown = When([this] { return cat->isStartFluid(); });
    EXPECT_NEAR(shown - t0, 1.0, kOneFrame);
    EXPECT_EQ(cam->position(), start + CameraController::START_POS_DIFF);
    EXPECT_NEAR(cam->eulerAngles().x, 50, 1e-3f);
    // The camera must have stopped here, otherwise the next wait would be met by the first flight
    // instead of the second.
    EXPECT_FALSE(cc->isMoveEnabled());
    // After a 2 s pause the camera moves 0.5 s to floor 1 and the parts turn with the body.
    double moving = When([this] { return cc->isMoveEnabled(); });
    EXPECT_NEAR(moving - shown, 2.0, kOneFrame);
    EXPECT_TRUE(cat->isPartsAngleToVelocity());
    EXPECT_TRUE(Active("/Egg"));
    // The egg is gone 2.3 s after it started to open.
    double eggGone = WhenActive("/Egg", false);
    EXPECT_NEAR(eggGone - shown, 2.3, kTweenSlack);
    double playing = When([this] { return fc->moveEnabled(); });
    EXPECT_NEAR(playing - moving, 0.5, kOneFrame);
    EXPECT_EQ(cam->position(), FloorView(10));
    EXPECT_NEAR(cam->eulerAngles().x, 60, 1e-3f);
}

// --- floors -----------------------------------------------------------------------------------

TEST_F(GameControllerTest, FloorEndMovesTheCameraDownAFloorAfterOneSecond) {
    ToPlaying();
    gc->OnEndFloor();
    double f = w.time();
    // The floor number changes at once, while hiding the old floor and moving the camera wait a
    // second.
    EXPECT_EQ(gc->nowFloor(), 2);
    double hidden = WhenActive("/Stage1/Floor1", false);
    EXPECT_NEAR(hidden - f, 1.0, kOneFrame);
    EXPECT_TRUE(cc->isMoveEnabled());
    double arrived = When([this] { return !cc->isMoveEnabled(); });
    EXPECT_NEAR(arrived - f, 1.5, kOneFrame);
    EXPECT_EQ(cam->position(), FloorView(0));
    // Tilting stays on through a floor change, unlike at a goal or a fall.
    EXPECT_TRUE(fc->moveEnabled());
}

// Each routine looks up the current floor when its wait ends, not when it was started. The second
// call raises the number to 3 at 0.5 s, so the routines firing at 1.0 s and 1.5 s both hide floor
// 3 - 1 = 2.
TEST_F(GameControllerTest, TwoFloorEndsWithinASecondBothGoToTheLastFloor) {
    ToPlaying();
    gc->OnEndFloor();
    w.StepSeconds(0.5f);
    gc->OnEndFloor();
    // Reaches 3.0 s after the first call, past the end of the second camera move at 0.5 + 1.0 +
    // 0.5 = 2.0 s.
    w.StepSeconds(2.5f);
    EXPECT_EQ(gc->nowFloor(), 3);
    EXPECT_TRUE(Active("/Stage1/Floor1"));  // both routines hid floor 2
    EXPECT_FALSE(Active("/Stage1/Floor2"));
    EXPECT_EQ(cam->position(), FloorView(-10));
}

// --- goal, pan, serve, result, next --------------------------------------------------------------

TEST_F(GameControllerTest, GoalToNextStageTimeline) {
    ToPlaying();
    // Two distinct items are collected, which the result later shows as three stars.
    gc->OnGetItem(1);
    gc->OnGetItem(3);
    gc->OnGoal();
    double g = w.time();
    EXPECT_TRUE(w.log().Contains("Goal!"));
    EXPECT_FALSE(fc->moveEnabled());
    double atPan = When([this] { return cam->localPosition() == CameraController::PAN_POS; });
    EXPECT_NEAR(atPan - g, 1.0, kOneFrame);
    EXPECT_EQ(SolverPos(), CatFluidController::FALL_PAN_POS);

    // Called by hand in place of the physics contact; the times up to the result are measured from
    // here.
    gc->OnFlyingPan();
    double p = w.time();
    EXPECT_TRUE(Active("/UI/PanMessage"));
    const Vector3 rest = pan->initPos();
    // The first movement of the pan is caught by a tiny offset from rest. The roll begins by
    // moving towards positive z, one second after the contact.
    double rollStart = When([&] { return pan->transform()->localPosition().z > rest.z + 1e-4f; });
    EXPECT_NEAR(rollStart - p, 1.0, kTweenSlack);
    // The message goes when the roll ends: 1.0 s of waiting plus 3.3 s of rolling make 4.3 s. The
    // counter is hidden in the same frame.
    double rollEnd = WhenActive("/UI/PanMessage", false);
    EXPECT_NEAR(rollEnd - p, 4.3, kTweenSlack);
    EXPECT_FALSE(Active("/UI/Counter"));
    EXPECT_EQ(pan->transform()->localPosition(), rest);
    // The roll keeps the pan's height, so a drop in y marks the start of the serve, one second
    // after the roll has ended.
    double serve = When([&] { return pan->transform()->localPosition().y < rest.y - 1e-4f; });
    EXPECT_NEAR(serve - p, 5.3, kTweenSlack);
    double dishMove = When([this] { return cc->isMoveEnabled(); });
    EXPECT_NEAR(dishMove - p, 6.3, kOneFrame);
    double result = WhenActive("/UI/FinishMessage");
    EXPECT_NEAR(result - p, 10.3, kOneFrame);
    EXPECT_EQ(cam->position(), CameraController::DISH_POS);
    EXPECT_FALSE(cat->isPartsAngleToVelocity());
    EXPECT_TRUE(w.log().Contains("1:Show Result Star Count=2"));

    double next = WhenActive("/UI/Next");
    // With two items the wait is 3.5 + 0.5 * 2 = 4.5 s after the result.
    EXPECT_NEAR(next - result, 3.5 + 0.5 * 2, kOneFrame);
    EXPECT_EQ(Stars(), 3);
    EXPECT_EQ(w.Get<ParticleEffect>("/Success/A")->playCount(), 1u);
    EXPECT_EQ(w.Get<ParticleEffect>("/Success/B")->playCount(), 1u);
    // The pan is back at rest, level, once its return has run.
    w.StepSeconds(2.0f);
    EXPECT_EQ(pan->transform()->localPosition(), rest);
    EXPECT_EQ(pan->transform()->localRotation(), Quaternion::identity());

    gc->OnButtonNext();
    double n = w.time();
    EXPECT_FALSE(Active("/UI/FinishMessage"));
    EXPECT_FALSE(Active("/UI/Next"));
    EXPECT_EQ(Stars(), 0);
    // The next stage is set up halfway through the camera's 3 s flight back, so the new stage
    // number shows before the camera arrives.
    double setUp = When([this] { return gc->NowStage() == 2; });
    EXPECT_NEAR(setUp - n, 1.5, kOneFrame);
    EXPECT_TRUE(Active("/Stage2"));
    EXPECT_FALSE(Active("/Stage1"));
    EXPECT_TRUE(cc->isMoveEnabled());  // still on its way back
    EXPECT_EQ(w.Get<Image>("/UI/DayNum")->sprite.name, "number_2");
    double back = When([this] { return !cc->isMoveEnabled(); });
    EXPECT_NEAR(back - n, 3.0, kOneFrame);
    EXPECT_EQ(cam->position(), FloorView(10));
    // After a one-second pause the camera flies to the start view, which it reaches about 5 s
    // after the button. From there the opening runs as for the first stage.
    double approach = When([this] { return cc->isMoveEnabled(); });
    EXPECT_NEAR(approach - n, 4.0, kOneFrame);
    double shown = When([this] { return !cc->isMoveEnabled(); });
    EXPECT_NEAR(shown - approach, 1.0, kOneFrame);
    EXPECT_EQ(cam->position(), fc->GetStartPosition() + CameraController::START_POS_DIFF);
    EXPECT_EQ(fc->GetStartPosition(), Vector3(2, 10.5f, -1));
}

// Calls the UI directly, without a goal. With no items the star comes at 1.5 s and Next at 3.5 s;
// with three, the stars come at 1.5, 2.0, 2.5 and 3.0 s and Next at 5.0 s. Next thus follows the
// last star by 2 s.
TEST_F(GameControllerTest, StarRoutineTimingForNoItemsAndThreeItems) {
    for (int items : {0, 3}) {
        // Keeps the first round's lines out of the second round's comparison.
        w.log().Clear();
        ui->ShowResult(items);
        double r = w.time();
        std::vector<double> starTimes;
        for (int i = 0; i <= items; ++i) {
            std::string path = "/UI/Star" + std::to_string(i);
            starTimes.push_back(WhenActive(path.c_str()) - r);
        }
        double next = WhenActive("/UI/Next") - r;
        for (int i = 0; i <= items; ++i)
            EXPECT_NEAR(starTimes[static_cast<size_t>(i)], 1.5 + 0.5 * i, kOneFrame);
        EXPECT_NEAR(next, 3.5 + 0.5 * items, kOneFrame);
        EXPECT_EQ(Stars(), items + 1);
        std::vector<std::string> expected = {"1:Show Result Star Count=" + std::to_string(items)};
        for (int i = 0; i <= items; ++i) expected.push_back("2:Show Result Star index=" + std::to_string(i));
        std::vector<std::string> got;
        // Only the result's own lines are compared, in order, so other logging does not disturb
        // the check.
        for (const std::string& line : w.log().Infos())
            if (line.find("Show Result Star") != std::string::npos) got.push_back(line);
        EXPECT_EQ(got, expected);
        // The stars and Next must be hidden before the second round, or its waits would be met by
        // the first round's objects.
        ui->HideResult();
    }
    // One play for each of the two results, whatever the number of stars.
    EXPECT_EQ(w.Get<ParticleEffect>("/Success/A")->playCount(), 2u);
}

TEST_F(GameControllerTest, PanTellsTheHubOnceThreePointThreeSecondsAfterTheRoll) {
    ToPlaying();
    // Setting the flag directly bypasses the contact handler and its one-second wait, so the time
    // below is that of the roll alone.
    gc->isOnFlyingPan = true;  // an attempt on the pan
    const Vector3 rest = pan->initPos();
    pan->StartRollAction();
    double s = w.time();
    float maxOffset = 0, maxDy = 0;
    // The predicate also records the largest offsets as it is evaluated, so the path of the roll
    // is checked as well as its end. The hidden counter is the sign that the hub has been told.
    double told = When([&] {
        Vector3 p = pan->transform()->localPosition();
        maxOffset = std::max({maxOffset, std::fabs(p.x - rest.x), std::fabs(p.z - rest.z)});
        maxDy = std::max(maxDy, std::fabs(p.y - rest.y));
        return !Active("/UI/Counter");
    });
    EXPECT_NEAR(told - s, 3.3, kTweenSlack);
    EXPECT_LE(maxOffset, 1.0f + 1e-4f);
    // The lower bound proves that the pan really moved; without it a pan at rest would pass the
    // other two limits.
    EXPECT_GT(maxOffset, 0.5f);
    EXPECT_LT(maxDy, 1e-4f);
    // Shown again by hand: a second call would hide it again.
    ui->SetFoodCounterVisible(true);
    // Longer than a whole roll of 3.3 s, so a repeated roll would have ended and hidden the
    // counter by now.
    w.StepSeconds(4.0f);
    EXPECT_TRUE(Active("/UI/Counter"));
}

// --- fall and retry ---------------------------------------------------------------------------

TEST_F(GameControllerTest, FallShowsTheFallViewThenRetry) {
    ToPlaying();
    // Collects a food first, so that Retry has a check mark, a dish item and a count to clear.
    gc->OnGetItem(2);
    gc->OnFall(2);
    double x = w.time();
    EXPECT_TRUE(w.log().Contains("OnFall:2"));
    EXPECT_FALSE(fc->moveEnabled());
    double view = When([this] { return cam->localPosition() == FallView("/FallPos2"); });
    EXPECT_NEAR(view - x, 0.3, kOneFrame);
    Vector3 spot = w.Find("/FallPos2")->transform()->position();
    EXPECT_EQ(SolverPos(), Vector3(spot.x, spot.y + 20, spot.z));
    double oops = WhenActive("/UI/Oops");
    // The view is reached after 0.3 s and held for 2 s before the message and the Retry button
    // appear.
    EXPECT_NEAR(oops - x, 2.3, kOneFrame);
    EXPECT_TRUE(Active("/UI/Retry"));
    EXPECT_FALSE(Active("/UI/Counter"));

    gc->OnButtonRetry();
    // No step is taken after the button, so everything down to the camera's jump must happen
    // inside the call.
    EXPECT_FALSE(Active("/UI/Oops"));
    EXPECT_FALSE(Active("/UI/Retry"));
    EXPECT_TRUE(Active("/UI/Counter"));
    EXPECT_FALSE(Active("/UI/Counter/Check2"));
    EXPECT_FALSE(Active("/Dish1/F2"));
    EXPECT_EQ(gc->GetStarCount(), 0);
    EXPECT_TRUE(fc->moveEnabled());
    EXPECT_EQ(cam->localPosition(), FloorView(10));
    EXPECT_EQ(gc->NowStage(), 1);
}

// --- guards ---------------------------------------------------------------------------------------

TEST_F(GameControllerTest, GoalAndFallLockEachOtherOut) {
    ToPlaying();
    gc->OnFall(1);
    // With the log emptied, a single line from either call below would show that it was not
    // ignored.
    w.log().Clear();
    gc->OnGoal();
    gc->OnFall(2);
    EXPECT_TRUE(w.log().Infos().empty());
    EXPECT_FALSE(gc->isGoal());
    // Outlasts both the 0.3 s move to the fall view and the 1 s move to the pan, so a goal wrongly
    // let through would show in the camera's place.
    w.StepSeconds(1.5f);
    EXPECT_EQ(cam->localPosition(), FallView("/FallPos1"));

    // A reset clears the lock, so the same check can be made with the goal coming first.
    gc->OnButtonReset();
    gc->OnGoal();
    w.log().Clear();
    gc->OnFall(1);
    gc->OnGoal();
    EXPECT_TRUE(w.log().Infos().empty());
    EXPECT_FALSE(gc->isFall());
    w.StepSeconds(1.5f);
    EXPECT_EQ(cam->localPosition(), CameraController::PAN_POS);
}

TEST_F(GameControllerTest, PanContactCountsOncePerAttempt) {
    ToPlaying();
    gc->OnGoal();
    // The camera needs 1 s to reach the pan, so this is just after its arrival.
    w.StepSeconds(1.1f);
    gc->OnFlyingPan();
    w.StepSeconds(0.5f);
    gc->OnFlyingPan();  // the dispatcher reports every step with a pan contact
    double rollEnd = WhenActive("/UI/PanMessage", false);
    // Both are shown again by hand. A second roll from the contact 0.5 s later would end 0.5 s
    // after the first, within the second stepped below, and hide them.
    ui->SetFoodCounterVisible(true);
    ui->SetFryingPanMessageVisible(true);
    w.StepSeconds(1.0f);
    // One roll only: nothing hid the counter or the message a second time.
    EXPECT_TRUE(Active("/UI/Counter"));
    EXPECT_TRUE(Active("/UI/PanMessage"));
    EXPECT_GT(rollEnd, 0);

    // Clearing the flag is what lets the next contact count again.
    gc->ResetStage();
    EXPECT_FALSE(gc->isOnFlyingPan);
    gc->OnFlyingPan();
    EXPECT_TRUE(gc->isOnFlyingPan);
    EXPECT_TRUE(Active("/UI/PanMessage"));
}

TEST_F(GameControllerTest, StarsCountDistinctItemsOfThisAttempt) {
    ToPlaying();
    gc->OnGetItem(1);
    gc->OnGetItem(3);
    EXPECT_EQ(gc->GetStarCount(), 2);
    gc->OnGetItem(2);
    // A repeated item is logged again but not counted again: items 1, 3 and 2 give a count of 3.
    gc->OnGetItem(2);
    EXPECT_EQ(gc->GetStarCount(), 3);
    EXPECT_EQ(w.log().Count("Get Item=2"), 2);
    EXPECT_TRUE(w.log().Contains("Get Item=3"));
    EXPECT_TRUE(Active("/UI/Counter/Check2"));
    EXPECT_FALSE(Active("/UI/Counter/Check4"));
    EXPECT_TRUE(Active("/Dish1/F3"));
    EXPECT_FALSE(Active("/Dish1/F4"));
    gc->OnButtonReset();
    EXPECT_EQ(gc->GetStarCount(), 0);
    // A reset clears the entries but keeps one for each of the stage's four foods.
    EXPECT_EQ(gc->stageItemGetList().size(), 4u);
    gc->OnGetItem(4);
    EXPECT_EQ(gc->GetStarCount(), 1);
}

TEST_F(GameControllerTest, NumbersOutOfRangeFailWhereTheListIsIndexed) {
    ToPlaying();
    // The stage has four foods, so 5 is the first number past the end. The log line is written
    // before the list is indexed, so it stays although the call throws.
    EXPECT_THROW(gc->OnGetItem(5), std::out_of_range);
    EXPECT_TRUE(w.log().Contains("Get Item=5"));
    EXPECT_EQ(gc->GetStarCount(), 0);
    EXPECT_FALSE(Active("/UI/Counter/Check5"));
    // The fall flag is set and tilting switched off before the position is looked up, so both
    // remain after the exception. The sequence itself has not begun, and no message follows.
    EXPECT_THROW(gc->OnFall(3), std::out_of_range);
    EXPECT_TRUE(gc->isFall());
    EXPECT_FALSE(fc->moveEnabled());
    w.StepSeconds(3);
    EXPECT_FALSE(Active("/UI/Oops"));
}

// Builds its own world for each stage count. A single stage wraps onto itself and has to stay
// visible; with three, the step from 3 leads to 1 and the next one to 2.
TEST(GameControllerStages, NextWrapsToStageOne) {
    for (int stages : {1, 3}) {
        TestWorld w;
        w.LoadText(test::HubSceneJson(stages));
        w.Step();
        auto* gc = w.Get<GameController>("/Main");
        gc->SetNowStage(stages);
        gc->NextStage();
        EXPECT_EQ(gc->NowStage(), 1) << stages << " stages";
        EXPECT_TRUE(w.Find("/Stage1")->activeSelf());
        if (stages > 1) {
            gc->NextStage();
            EXPECT_EQ(gc->NowStage(), 2);
            EXPECT_FALSE(w.Find("/Stage1")->activeSelf());
        }
    }
}

// --- controls -----------------------------------------------------------------------------------

TEST_F(GameControllerTest, ResetDuringPlayRestartsOnFloorOneAtOnce) {
    ToPlaying();
    w.StepSeconds(1.0f);
    gc->OnEndFloor();
    // The floor change takes 1.5 s in all, so floor 1 is hidden by now and the reset has something
    // to bring back.
    w.StepSeconds(2.0f);
    ASSERT_FALSE(Active("/Stage1/Floor1"));
    // Tilts the floor, so that the level rotation checked after the reset is not simply the one it
    // had before.
    fc->OnSwipeR();
    w.StepSeconds(0.2f);
    gc->OnButtonReset();
    EXPECT_EQ(gc->nowFloor(), 1);
    EXPECT_TRUE(Active("/Stage1/Floor1"));
    EXPECT_EQ(fc->floorTransList()[0]->localRotation(), Quaternion::identity());
    EXPECT_EQ(cam->localPosition(), FloorView(10));
    EXPECT_FALSE(cc->isMoveEnabled());
    EXPECT_TRUE(fc->moveEnabled());
    EXPECT_EQ(SolverPos(), fc->GetStartPosition() + Vector3(0, 3, 0));
    // A reset does not replay the opening: the egg stays away and play goes on at once.
    EXPECT_FALSE(Active("/Egg"));
    w.StepSeconds(2.0f);
    EXPECT_EQ(cam->localPosition(), FloorView(10));  // no flight
}

TEST_F(GameControllerTest, GyroControls) {
    ToPlaying();
    gc->OnToggleGyroOn();
    EXPECT_TRUE(w.log().Contains("OnToggleGyroOn"));
    EXPECT_FALSE(fc->swipeEnable());
    gc->OnToggleGyroOff();
    EXPECT_TRUE(w.log().Contains("OnToggleGyroOff"));
    EXPECT_TRUE(fc->swipeEnable());
    // Set before the button is pressed, because the gyro reference is taken from gravity at that
    // moment.
    w.SetGravity({0, -0.6f, -0.8f});
    gc->OnButtonResetGyro();
    EXPECT_FLOAT_EQ(fc->baseGyro().y, -0.6f);
    EXPECT_TRUE(fc->moveEnabled());
}

TEST_F(GameControllerTest, MissingSiblingIsNamed) {
    // A separate world whose hub and pan refer to each other, so those references resolve and the
    // lack of a sibling component is what stops the load.
    TestWorld bare;
    try {
        bare.LoadText(R"({"objects": [
          {"name": "Hub", "components": {"GameController": {"_panScript": "/Pan"}}},
          {"name": "Pan", "components": {"FlyingPan": {"_gcScript": "/Hub"}}}]})");
        // Reached only if the load did not throw. An exception of another type is not caught here
        // and fails the test too.
        ADD_FAILURE() << "a game controller without its siblings was loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("GameController on '/Hub' needs a UIController"), std::string::npos)
            << e.what();
    }
}

// --- a restart ends the replaced attempt's sequences ------------------------------------------

TEST_F(GameControllerTest, ResetRightAfterAFallKeepsTheNewAttemptInPlay) {
    ToPlaying();
    gc->OnFall(1);
    // Still before the fall view is reached at 0.3 s, so the whole sequence is pending when the
    // reset comes.
    w.StepSeconds(0.1f);
    gc->OnButtonReset();
    // Runs past 2.3 s, when the old fall would have shown its message and hidden the counter.
    w.StepSeconds(3.0f);
    EXPECT_EQ(cam->localPosition(), FloorView(10));
    EXPECT_FALSE(Active("/UI/Oops"));
    EXPECT_FALSE(Active("/UI/Retry"));
    EXPECT_TRUE(Active("/UI/Counter"));
    EXPECT_TRUE(fc->moveEnabled());
    // The cat was not sent to the fall spot: it is falling from its start, at full size.
    EXPECT_LT(SolverPos().y, fc->GetStartPosition().y + 3.01f);
    EXPECT_FLOAT_EQ(w.Find("/Solver")->transform()->localScale().x, 1);
}

TEST_F(GameControllerTest, ResetDuringTheGoalSequenceStopsItAtEveryStage) {
    // Reset at a moment of the goal sequence; nothing of it may reach the new attempt.
    struct Case {
        const char* when;
        std::function<void()> reach;
    };
    // Each entry starts right after a goal. Counted from the contact at 1.1 s, the roll lasts from
    // 1.0 to 4.3 s, the serve starts at 5.3 s and the camera leaves at 6.3 s, so stops at 0.5,
    // 2.0, 4.6 and 8.0 s fall into the named phases.
    std::vector<Case> cases = {
        {"before the pan view", [&] { w.StepSeconds(0.5f); }},
        {"before the roll",
         [&] {
             w.StepSeconds(1.1f);
             gc->OnFlyingPan();
             w.StepSeconds(0.5f);
         }},
        {"during the roll",
         [&] {
             w.StepSeconds(1.1f);
             gc->OnFlyingPan();
             w.StepSeconds(2.0f);
         }},
        {"before the serve",
         [&] {
             w.StepSeconds(1.1f);
             gc->OnFlyingPan();
             w.StepSeconds(4.6f);
         }},
        {"during the move to the dish",
         [&] {
             w.StepSeconds(1.1f);
             gc->OnFlyingPan();
             w.StepSeconds(8.0f);
         }},
        {"during the stars",
         [&] {
             w.StepSeconds(1.1f);
             gc->OnFlyingPan();
             When([this] { return Active("/UI/Star0"); });
         }},
    };
    ToPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // Ends whatever the previous case left, since a goal is ignored while the last one still
        // holds.
        gc->OnButtonReset();
        gc->OnGetItem(1);
        gc->OnGoal();
        c.reach();
        // A serve already under way runs to its end; one not yet begun must never begin.
        const bool panAtRest = pan->transform()->localPosition() == pan->initPos();
        const bool cameraMoving = cc->isMoveEnabled();
        // Compared as a difference, because the effect may already have played before the reset,
        // as when the stars are showing.
        unsigned successBefore = w.Get<ParticleEffect>("/Success/A")->playCount();
        gc->OnButtonReset();
        bool counterHidden = false, resultShown = false, nextShown = false, served = false, panView = false;
        // With one item, Next would come 10.3 + 3.5 + 0.5 = 14.3 s after the contact. The earliest
        // reset after a contact is at 0.5 s, which leaves 13.8 s, so 14 s covers the rest of the
        // old sequence.
        for (int i = 0; i < 14 * 60; ++i) {
            w.Step();
            // The flags latch, so an object that shows or hides for a single frame is noticed too.
            counterHidden = counterHidden || !Active("/UI/Counter");
            resultShown = resultShown || Active("/UI/FinishMessage") || Stars() > 0;
            nextShown = nextShown || Active("/UI/Next");
            // The half-unit threshold ignores small differences in height and reacts only to a
            // real drop of the pan.
            served = served || pan->transform()->localPosition().y < pan->initPos().y - 0.5f;
            panView = panView || cam->localPosition() == CameraController::PAN_POS;
        }
        EXPECT_FALSE(counterHidden);
        EXPECT_FALSE(resultShown);
        EXPECT_FALSE(nextShown);
        if (panAtRest) {
            EXPECT_FALSE(served);
        }
        EXPECT_EQ(w.Get<ParticleEffect>("/Success/A")->playCount(), successBefore);
        EXPECT_TRUE(fc->moveEnabled());
        EXPECT_FALSE(gc->isGoal());
        EXPECT_FALSE(panView);
        // Even the move to the dish, under way at the reset, gives way to floor 1's view.
        EXPECT_EQ(cam->localPosition(), FloorView(10)) << (cameraMoving ? "the camera was moving" : "");
        EXPECT_FALSE(cc->isMoveEnabled());
    }
}

// The floor change still pending at a restart belongs to the old attempt: no camera move to
// floor 1 again, and play does not start a second time (which would take the gyro reference
// anew in the middle of play).
// A restart puts back everything the attempt changed, as the stage's set-up left it: the
// head's collider (switched off at the goal) included.
TEST_F(GameControllerTest, ARestartRestoresTheStageAsItsSetUpLeftIt) {
    ToPlaying();
    auto* head = w.Get<SphereCollider>("/PartsBase/Head");
    ASSERT_TRUE(head->enabled());
    // The calls up to the goal alter the items, the current floor, the cat and the camera, so that
    // the checks after the reset have something to find restored.
    gc->OnGetItem(1);
    gc->OnEndFloor();
    w.StepSeconds(2.0f);
    cat->OnCollisionReduceCube();
    gc->OnGoal();
    w.StepSeconds(1.2f);  // at the pan, the cat dropped over it
    // Without this the later check on the collider would prove nothing, as it would never have
    // been off.
    ASSERT_FALSE(head->enabled());
    gc->OnButtonReset();
    EXPECT_TRUE(head->enabled());
    EXPECT_FLOAT_EQ(w.Find("/Solver")->transform()->localScale().x, DefineSet::Setting::catMaxScale);
    EXPECT_EQ(SolverPos(), fc->GetStartPosition() + Vector3(0, 3, 0));
    for (const Transform* floor : fc->floorTransList()) {
        EXPECT_TRUE(floor->gameObject()->activeSelf());
        EXPECT_EQ(floor->localRotation(), Quaternion::identity());
    }
    for (const Obstacle* o : fc->obstacleList()) EXPECT_TRUE(o->gameObject()->activeSelf());
    EXPECT_EQ(gc->nowFloor(), 1);
    EXPECT_EQ(gc->GetStarCount(), 0);
    EXPECT_FALSE(gc->isGoal() || gc->isFall() || gc->isOnFlyingPan);
    EXPECT_EQ(cam->localPosition(), FloorView(10));
    EXPECT_TRUE(fc->moveEnabled());
}

// The old floor change would fire 0.5 s after the reset, and its camera move would end 0.5 s
// later. The 90 frames watched are 1.5 s, which covers both.
TEST_F(GameControllerTest, FloorChangeAcrossARestartHidesNothingAndMovesNothing) {
    ToPlaying();
    gc->OnEndFloor();
    w.StepSeconds(0.5f);
    w.SetGravity({0, -0.6f, -0.8f});
    gc->OnButtonReset();
    ASSERT_FLOAT_EQ(fc->baseGyro().y, -0.6f);
    // Gravity changes after the reset has taken its reference, so a second start of play would
    // replace -0.6 with -0.2 and be seen.
    w.SetGravity({0, -0.2f, -0.98f});
    bool moved = false;
    for (int i = 0; i < 90; ++i) {
        w.Step();
        moved = moved || cc->isMoveEnabled();
    }
    EXPECT_TRUE(w.log().Errors().empty());
    EXPECT_TRUE(Active("/Stage1/Floor1"));
    EXPECT_EQ(cam->position(), FloorView(10));
    EXPECT_FALSE(moved);
    EXPECT_FLOAT_EQ(fc->baseGyro().y, -0.6f);
    EXPECT_TRUE(fc->moveEnabled());
}

// The end of an attempt wins over a floor change still pending from just before it: a fall
// shows its fall view (and Retry over it), a goal the pan view.
TEST_F(GameControllerTest, FallOrGoalSoonAfterAFloorEndKeepsItsOwnView) {
    struct Case {
        const char* what;
        float after;  // seconds after the floor end
        bool fall;
    };
    ToPlaying();
    // A floor change waits for 1.0 s and then moves the camera until 1.5 s, so the chosen times
    // put the fall or goal once in each phase.
    for (const Case c : {Case{"fall during the wait", 0.5f, true}, Case{"fall during the move", 1.05f, true},
                         Case{"goal during the wait", 0.3f, false}, Case{"goal during the move", 1.1f, false}}) {
        SCOPED_TRACE(c.what);
        gc->OnButtonReset();
        gc->OnEndFloor();
        w.StepSeconds(c.after);
        if (c.fall) {
            gc->OnFall(1);
            WhenActive("/UI/Retry");
            EXPECT_EQ(cam->localPosition(), FallView("/FallPos1"));
        } else {
            gc->OnGoal();
            // Even for the earliest goal this reaches 0.3 + 1.5 = 1.8 s after the floor end, when
            // the old camera move would be over.
            w.StepSeconds(1.5f);
            EXPECT_EQ(cam->localPosition(), CameraController::PAN_POS);
        }
        EXPECT_FALSE(cc->isMoveEnabled());
        // A further second shows that no late move starts once the view has settled.
        w.StepSeconds(1.0f);
        EXPECT_FALSE(cc->isMoveEnabled());
    }
}

// Tilting is on only while an attempt is in play: a restart pressed while the camera flies
// back after Next changes nothing, and the next stage opens with its egg as usual.
TEST_F(GameControllerTest, ResetWhileLeavingForTheNextStageKeepsTiltingOffUntilPlay) {
    ToPlaying();
    PlayToResult();
    WhenActive("/UI/Next");
    // The next stage is set up 1.5 s after the button, so the two waits put the presses on either
    // side of it.
    for (float wait : {0.5f, 2.0f}) {  // before and after the next stage is set up
        SCOPED_TRACE(wait);
        const int stage = gc->NowStage();
        gc->OnButtonNext();
        const double n = w.time();
        w.StepSeconds(wait);
        // All three buttons are pressed while tilting is off, and none of them may switch it on or
        // shorten the opening.
        gc->OnButtonReset();
        gc->OnButtonResetGyro();
        gc->OnButtonRetry();
        const double playing = When([this] { return fc->moveEnabled(); }, 10);
        // The scene has two stages, so 1 % 2 + 1 = 2 and 2 % 2 + 1 = 1.
        EXPECT_EQ(gc->NowStage(), stage % 2 + 1);
        // The flight back and its pause take 4.0 s and the opening 1.0 + 2.0 + 0.5 = 3.5 s, so
        // play starts 7.5 s after Next. A button that took effect would make it start early.
        EXPECT_NEAR(playing - n, 4.0 + 3.5, 2 * kOneFrame);
        EXPECT_EQ(cam->position(), FloorView(10));
        // Plays the new stage through to Next, which is the state the following round starts from.
        PlayToResult();
        WhenActive("/UI/Next");
    }
}

}  // namespace
}  // namespace pourpaw
