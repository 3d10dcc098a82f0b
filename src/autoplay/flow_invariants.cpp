// Sections: reading the game · the rules
#include "autoplay/flow_invariants.h"

#include <cmath>
#include <sstream>

#include "camera/camera_controller.h"
#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/dish_food.h"
#include "stage/dish_food_controller.h"
#include "stage/floor_controller.h"
#include "ui/all_cleared_card.h"
#include "ui/pause_menu.h"
#include "ui/ui_controller.h"

namespace pourpaw {

using namespace engine;

namespace {

// A null object counts as hidden, and so does an active one under an inactive parent.
bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Poses are set exactly at the end of a move or a snap; the slack covers Euler round trips.
bool Near(Vector3 a, Vector3 b, float slack = 1e-3f) {
    // The bounds are strict and any comparison with NaN is false, so a non-finite position is near
    // nothing and the camera rules below report it.
    return std::fabs(a.x - b.x) < slack && std::fabs(a.y - b.y) < slack && std::fabs(a.z - b.z) < slack;
}

// Angles in [0, 360) against a view's angles, the same way round.
bool SameAngles(Vector3 a, Vector3 b) {
    for (int i = 0; i < 3; ++i) {
        // The difference is taken around the circle: 359.98 against 0.01 gives d = 359.97, and 360
        // - d = 0.03 is within the 0.05 degrees allowed. Without the second half of the min, two
        // views on either side of zero would count as almost a full turn apart.
        float d = std::fmod(std::fabs(a[i] - b[i]), 360.0f);
        if (std::min(d, 360.0f - d) > 0.05f) return false;
    }
    return true;
}

std::string Text(Vector3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

}  // namespace

// --- reading the game -------------------------------------------------------------------------

FlowState FlowState::Read(const GameController& hub) {
    FlowState s;
    // These components are used below without a null check, so the hub's object must carry all
    // four before a state is read.
    const FloorController* fc = hub.GetComponent<FloorController>();
    const CameraController* cc = hub.GetComponent<CameraController>();
    const UIController* ui = hub.GetComponent<UIController>();
    DishFoodController* dish = hub.GetComponent<DishFoodController>();

    s.tilting = fc->moveEnabled();
    s.attemptBegun = hub.isAttemptBegun();
    s.goal = hub.isGoal();
    s.fall = hub.isFall();
    s.onPan = hub.isOnFlyingPan;
    s.nowFloor = hub.nowFloor();
    // Heights are stored in list order, so floor number n is at index n - 1; the camera rule
    // relies on this.
    for (const Transform* floor : fc->floorTransList()) s.floorY.push_back(floor->position().y);

    const Transform* cam = cc->camTrans();
    s.cameraPos = cam->position();
    s.cameraAngles = cam->eulerAngles();
    s.cameraMoving = cc->isMoveEnabled();
    s.moveTargetPos = cc->moveTargetPos();
    s.moveTargetAngles = cc->moveTargetAngles();
    // The list is looked up by its field name. If the lookup gives null, fallPositions gets no
    // entries, and a Retry on screen is then reported because no fall's view can match.
    if (const auto* falls = FieldValue<std::vector<GameObject*>>(hub, "_fallPositionList"))
        for (const GameObject* f : *falls)
            if (f) s.fallPositions.push_back(f->transform()->position());

    s.retryShown = Shown(ui->buttonRetry);
    s.oopsShown = Shown(ui->OopesMessage);
    s.nextShown = Shown(ui->buttonNext);
    s.resultShown = Shown(ui->finishMessage);
    // The message, a single star or the all-cleared card is each enough to count as a result on
    // screen.
    for (const GameObject* star : ui->resultList) s.resultShown = s.resultShown || Shown(star);
    s.resultShown = s.resultShown || (ui->allClearedCard && ui->allClearedCard->isShown());
    s.counterShown = Shown(ui->foodCounterBack);
    for (const DishFood* food : dish->dishFoodList()) {
        // The cast to an unsigned type turns a negative food type into a huge number, so one bound
        // test catches both ends. Such a food expects a sprite named "?", which shows up as a slot
        // mismatch instead of reading outside the list.
        const size_t type = static_cast<size_t>(food->_foodType);
        s.expectedSlotSprites.push_back(type < ui->foodSpriteList.size() ? ui->foodSpriteList[type].name : "?");
    }
    for (const Image* slot : ui->foodSlotList)
        s.slotSprites.push_back(slot->gameObject()->activeSelf() ? slot->sprite.name : "");
    s.collected = hub.stageItemGetList();
    for (const GameObject* check : ui->foodCheckList) s.checkShown.push_back(check->activeSelf());

    s.paused = Engine::Get().paused();
    // The loop does not stop at the first menu; with several active ones, the last sets menuShown
    // and pauseButtonShown.
    for (const auto& go : Engine::Get().objects()) {
        const PauseMenu* menu = go->GetComponent<PauseMenu>();
        if (!menu || !go->activeInHierarchy()) continue;
        s.hasPauseMenu = true;
        // The open stage list counts as the menu being up, since the game may stay paused there
        // with the panel itself hidden.
        s.menuShown = Shown(menu->menuPanel) || menu->isStageListOpen();
        s.pauseButtonShown = Shown(menu->pauseButton);
    }
    for (const auto& go : Engine::Get().objects()) {
        const Transform* t = go->transform();
        if (!Finite(t->localPosition()) || !Finite(t->localRotation()) || !Finite(t->localScale())) {
            s.nanObject = go->name;
            // One name is enough for the report, so the scan ends at the first bad object.
            break;
        }
    }
    return s;
}

// --- the rules --------------------------------------------------------------------------------

std::vector<std::string> FindFlowViolations(const FlowState& s) {
    std::vector<std::string> out;
    // The rules read only the snapshot, never the live game, and each broken one adds a line; an
    // empty result means none was broken.
    const bool inPlay = s.attemptBegun && !s.goal && !s.fall;
    if (s.tilting && !inPlay)
        out.push_back(std::string("tilting is on with no attempt in play (") +
                      (!s.attemptBegun ? "before play began or while leaving" : s.goal ? "after the goal" : "after a fall") +
                      ")");

    // In play the camera is on a floor's view, or on its way to one: the current floor's, or
    // one above it while a floor change waits its second.
    if (inPlay && s.tilting) {
        // During a move the destination is judged, because the positions on the way match no
        // floor's view.
        const Vector3 pos = s.cameraMoving ? s.moveTargetPos : s.cameraPos;
        const Vector3 angles = s.cameraMoving ? s.moveTargetAngles : s.cameraAngles;
        bool onFloor = false;
        // With nowFloor 2 the views of floors 1 and 2 pass and that of floor 3 does not. The size
        // test keeps f - 1 inside floorY.
        for (int f = 1; f <= s.nowFloor && f <= static_cast<int>(s.floorY.size()); ++f) {
            const Vector3 view{CameraController::MAIN_POS_DIFF.x,
                               CameraController::MAIN_POS_DIFF.y + s.floorY[static_cast<size_t>(f - 1)],
                               CameraController::MAIN_POS_DIFF.z};
            onFloor = onFloor || Near(pos, view);
        }
        if (!onFloor || !SameAngles(angles, CameraController::MAIN_ANGLE))
            out.push_back("in play on floor " + std::to_string(s.nowFloor) + " the camera " +
                          (s.cameraMoving ? "moves to " : "stands at ") + Text(pos) + " " + Text(angles) +
                          ", not a floor's view");
        if (!s.counterShown) out.push_back("in play the food counter is hidden");
    }

    if (s.retryShown || s.oopsShown) {
        if (!s.fall) out.push_back("Retry or the fall message is shown without a fall");
        bool atFall = false;
        // Any of the stage's fall positions will do, as the snapshot does not say which one the
        // cat fell at.
        for (Vector3 f : s.fallPositions) atFall = atFall || Near(s.cameraPos, f + CameraController::FALL_POS_DIFF);
        // A moving camera breaks the rule even when it is already near the spot: Retry belongs
        // after the move has ended.
        if (s.cameraMoving || !atFall || !SameAngles(s.cameraAngles, CameraController::PAN_ANGLE))
            out.push_back("Retry is shown while the camera " + std::string(s.cameraMoving ? "moves" : "stands") +
                          " at " + Text(s.cameraPos) + ", not a fall's view");
    }
    if (s.nextShown || s.resultShown) {
        // A serve needs both the goal and the cat on the pan; either flag alone is not enough.
        if (!s.goal || !s.onPan) out.push_back("the result or Next is shown without a serve");
        if (s.cameraMoving || !Near(s.cameraPos, CameraController::DISH_POS))
            out.push_back("the result or Next is shown while the camera is not at the dish, but at " +
                          Text(s.cameraPos));
    }

    // The counter shows exactly the stage's foods, each checked once collected.
    for (size_t i = 0; i < s.slotSprites.size(); ++i) {
        // Slots past the stage's foods must be empty: with three foods and five slots, slots 4 and
        // 5 expect "".
        const std::string want = i < s.expectedSlotSprites.size() ? s.expectedSlotSprites[i] : "";
        if (s.slotSprites[i] != want)
            out.push_back("food slot " + std::to_string(i + 1) + " shows \"" + s.slotSprites[i] + "\", the stage has \"" +
                          want + "\"");
    }
    for (size_t i = 0; i < s.checkShown.size(); ++i) {
        // A check mark with no matching entry in collected must be hidden.
        const bool want = i < s.collected.size() && s.collected[i];
        if (s.checkShown[i] != want)
            out.push_back("check mark " + std::to_string(i + 1) + (want ? " is missing" : " is shown") +
                          " for a food " + (want ? "collected" : "not collected"));
    }

    if (s.hasPauseMenu) {
        // Pause and menu must agree both ways; a scene without an active pause menu skips these
        // two rules.
        if (s.paused != s.menuShown)
            out.push_back(s.paused ? "the game is paused with no menu up" : "the pause menu is up while the game runs");
        // The button must be the opposite of the pause, so equal values are the violation: both
        // true is a button over a paused game, both false a running game with no button.
        if (s.pauseButtonShown == s.paused)
            out.push_back(s.paused ? "the pause button is shown while paused" : "the pause button is hidden while the game runs");
    }

    if (!s.nanObject.empty()) out.push_back("a non-finite transform on " + s.nanObject);
    return out;
}

}  // namespace pourpaw
