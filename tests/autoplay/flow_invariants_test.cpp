/*
 * Feeds hand-made snapshots of the game's flow to FindFlowViolations, which returns one line of
 * text for each rule a snapshot breaks. Three builders give consistent states (in play, fallen,
 * result), the latter two derived from the first, and Paused lays the pause menu over any of them.
 * The first test expects no lines at all from these; the second breaks a state in one respect at a
 * time and looks for the matching line. A change to InPlay therefore reaches nearly every case
 * below.
 */
#include "autoplay/flow_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera/camera_controller.h"

namespace pourpaw {
namespace {

using engine::Vector3;

// Floor 2 of three floors (heights 10, 0, -10) in play: tilting, the camera on floor 2's
// view, two foods of which the first is collected, one spare slot and check mark.
FlowState InPlay() {
    FlowState s;
    s.tilting = true;
    s.attemptBegun = true;
    s.nowFloor = 2;
    // nowFloor counts from 1, so floor 2 is the entry 0 here. The view stands 19 above its floor:
    // y is 19 on floor 2, 29 on floor 1 and 9 on floor 3, which are the heights the cases below
    // use.
    s.floorY = {10, 0, -10};
    s.cameraPos = {CameraController::MAIN_POS_DIFF.x, CameraController::MAIN_POS_DIFF.y + 0,
                   CameraController::MAIN_POS_DIFF.z};
    s.cameraAngles = CameraController::MAIN_ANGLE;
    // Fallen() builds its camera position from this same point; change both together.
    s.fallPositions = {{3, -5, 2}};
    s.counterShown = true;
    s.expectedSlotSprites = {"food_bagel", "food_cheese"};
    // The spare third slot must be an empty string, as the stage expects two foods.
    s.slotSprites = {"food_bagel", "food_cheese", ""};
    s.collected = {true, false};
    s.checkShown = {true, false, false};
    return s;
}

// The attempt stays begun after a fall; it is the fall flag that makes tilting illegal here.
FlowState Fallen() {
    FlowState s = InPlay();
    s.tilting = false;
    s.fall = true;
    s.retryShown = s.oopsShown = true;
    s.counterShown = false;
    s.cameraPos = Vector3{3, -5, 2} + CameraController::FALL_POS_DIFF;
    s.cameraAngles = CameraController::PAN_ANGLE;
    return s;
}

// The camera is at rest on the dish view, which the result and Next both require.
FlowState Result() {
    FlowState s = InPlay();
    s.tilting = false;
    s.goal = s.onPan = true;
    s.resultShown = s.nextShown = true;
    s.counterShown = false;
    s.cameraPos = CameraController::DISH_POS;
    s.cameraAngles = CameraController::DISH_ANGLE;
    return s;
}

// The same with the pause menu up over it.
FlowState Paused(FlowState s) {
    // The pause button is judged just for states that have a pause menu, which is why InPlay() may
    // leave the button hidden without breaking a rule.
    s.hasPauseMenu = true;
    s.paused = s.menuShown = true;
    return s;
}

TEST(FlowInvariants, TheStatesOfAStageKeepEveryRule) {
    for (const FlowState& s : {InPlay(), Fallen(), Result(), Paused(InPlay()), Paused(Fallen()), Paused(Result())})
        EXPECT_EQ(FindFlowViolations(s), std::vector<std::string>{});
    FlowState moving = InPlay();  // on its way down from floor 1
    moving.cameraMoving = true;
    // The target must be taken before cameraPos is overwritten below: the move ends at floor 2's
    // view (y 19) while the camera is still at 25, coming from 29.
    moving.moveTargetPos = moving.cameraPos;
    moving.moveTargetAngles = CameraController::MAIN_ANGLE;
    moving.cameraPos = {0, 25, -15.66f};
    EXPECT_EQ(FindFlowViolations(moving), std::vector<std::string>{});
}

// Breaking one field can break several rules at once, so a case passes if any of the returned
// lines starts with its text; further lines are allowed.
TEST(FlowInvariants, EachBrokenRuleIsNamed) {
    struct Case {
        const char* rule;  // the start of the expected line
        std::function<FlowState()> state;
    };
    const Case cases[] = {
        {"tilting is on with no attempt in play (before play began or while leaving)",
         [] {
             FlowState s = InPlay();
             s.attemptBegun = false;
             return s;
         }},
        {"tilting is on with no attempt in play (after a fall)",
         [] {
             FlowState s = Fallen();
             s.tilting = true;
             return s;
         }},
        {"in play on floor 2 the camera moves to (-3.3, -6.5, -3)",
         [] {
             FlowState s = InPlay();
             s.cameraMoving = true;
             // This is the (-3.3, -6.5, -3) of the expected text.
             s.moveTargetPos = CameraController::DISH_POS;
             s.moveTargetAngles = CameraController::DISH_ANGLE;
             return s;
         }},
        {"in play on floor 2 the camera stands at (0, 9, -15.66)",  // floor 3's view, below the cat
         [] {
             FlowState s = InPlay();
             s.cameraPos.y = 9;
             return s;
         }},
        {"in play the food counter is hidden",
         [] {
             FlowState s = InPlay();
             s.counterShown = false;
             return s;
         }},
        {"Retry or the fall message is shown without a fall",
         [] {
             FlowState s = InPlay();
             s.oopsShown = true;
             return s;
         }},
        {"Retry is shown while the camera stands at (0, 19, -15.66)",
         [] {
             FlowState s = Fallen();
             s.cameraPos = InPlay().cameraPos;
             s.cameraAngles = CameraController::MAIN_ANGLE;
             return s;
         }},
        {"the result or Next is shown without a serve",
         [] {
             FlowState s = Fallen();
             s.nextShown = true;
             // Hidden so that Next is the one thing on show that the fall does not explain.
             s.retryShown = s.oopsShown = false;
             return s;
         }},
        {"the result or Next is shown while the camera is not at the dish",
         [] {
             FlowState s = Result();
             // The position still equals the dish view; moving alone is enough for the camera not
             // to count as being there.
             s.cameraMoving = true;
             return s;
         }},
        {"food slot 3 shows \"food_tomato\", the stage has \"\"",
         [] {
             FlowState s = InPlay();
             // Index 2 is slot 3 in the message. It lies past the two expected sprites, so the
             // stage's side reads as empty.
             s.slotSprites[2] = "food_tomato";
             return s;
         }},
        {"food slot 2 shows \"food_bagel\", the stage has \"food_cheese\"",
         [] {
             FlowState s = InPlay();
             s.slotSprites[1] = "food_bagel";
             return s;
         }},
        {"check mark 1 is missing for a food collected",
         [] {
             FlowState s = InPlay();
             s.checkShown[0] = false;
             return s;
         }},
        {"check mark 3 is shown for a food not collected",
         [] {
             FlowState s = InPlay();
             // There is no third entry in collected; a mark without a food counts as one not
             // collected.
             s.checkShown[2] = true;
             return s;
         }},
        {"the game is paused with no menu up",
         [] {
             FlowState s = Paused(InPlay());
             s.menuShown = false;
             return s;
         }},
        {"the pause menu is up while the game runs",
         [] {
             FlowState s = Paused(InPlay());
             s.paused = false;
             // The button belongs on screen while the game runs, so showing it keeps the
             // hidden-button rule out of this case.
             s.pauseButtonShown = true;
             return s;
         }},
        {"the pause button is shown while paused",
         [] {
             FlowState s = Paused(Result());
             s.pauseButtonShown = true;
             return s;
         }},
        {"the pause button is hidden while the game runs",
         [] {
             FlowState s = InPlay();
             s.hasPauseMenu = true;
             return s;
         }},
        {"a non-finite transform on Head",
         [] {
             FlowState s = InPlay();
             s.nanObject = "Head";
             return s;
         }},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = FindFlowViolations(c.state());
        bool named = false;
        std::string all;
        // rfind from position 0 can match only at the start of the line, which makes it a prefix
        // test. The loop also gathers every line for the failure message.
        for (const std::string& l : lines) named = named || l.rfind(c.rule, 0) == 0, all += l + "\n";
        EXPECT_TRUE(named) << c.rule << "\ngot:\n" << all;
    }
}

}  // namespace
}  // namespace pourpaw
