// The rules of the game's flow that hold after every frame, whatever the player pressed and
// when: tilting only while an attempt is in play, the camera on the current floor while it
// is, Retry only over a fall's view, the result and Next only after a serve, a food counter
// that shows exactly the stage's foods, the game paused exactly while its menu is up, and no
// NaN in any transform.
//
// The rules read a plain snapshot of the game (`FlowState`), so they can be checked on the
// real scene after each frame and tried on hand-made states. A new phase of the game (a
// pause, a menu) adds its fields to FlowState, fills them in Read and adds its rules to
// FindFlowViolations.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace pourpaw {

class GameController;

struct FlowState {
    // The hub and the floors.
    bool tilting = false;       // the floors follow swipes or the device
    bool attemptBegun = false;  // play of the stage has begun and it is not being left
    bool goal = false, fall = false, onPan = false;
    int nowFloor = 1;
    std::vector<float> floorY;  // world height of each floor of the stage

    // The camera: its pose, and the pose its move goes to while one is under way.
    engine::Vector3 cameraPos, cameraAngles;
    bool cameraMoving = false;
    engine::Vector3 moveTargetPos, moveTargetAngles;
    std::vector<engine::Vector3> fallPositions;  // world positions of the fall spots

    // The interface.
    bool retryShown = false, oopsShown = false, nextShown = false, resultShown = false;
    bool counterShown = false;
    std::vector<std::string> expectedSlotSprites;  // the stage's foods, in order
    std::vector<std::string> slotSprites;          // every slot of the counter ("" when hidden)
    std::vector<bool> collected;                   // per food item of the stage
    std::vector<bool> checkShown;                  // every check mark of the counter

    // The pause menu.
    bool paused = false;            // the game clock holds
    bool menuShown = false;         // the pause menu or the stages list is up
    bool pauseButtonShown = false;
    bool hasPauseMenu = false;

    // The first object with a non-finite position, rotation or scale ("" when none).
    std::string nanObject;

    // The state of the game scene whose hub this is, after a frame.
    static FlowState Read(const GameController& hub);
};

// One line per broken rule; empty when every rule holds.
std::vector<std::string> FindFlowViolations(const FlowState& s);

}  // namespace pourpaw
