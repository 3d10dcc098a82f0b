// A point on a floor that the automatic player steers the cat through. Placed as a (deep)
// child of a stage's floor, it belongs to that floor and tilts with it; placed anywhere else
// it names its stage and floor and its position is read with the floors level. The player
// visits a floor's waypoints in `order`, then heads for the floor's end (or the goal). A
// waypoint with a sliding block to wait for holds the cat there until the block is in the
// part of its run given by `waitFrom` … `waitTo` (phases 0 … 1; from > to wraps round).
#pragma once

#include "platform/component.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class AutoPlayWaypoint : public engine::Component {
public:
    int stage = 0;          // 0: the stage whose floor holds this object
    int floor = 0;          // with `stage`: the floor number
    int order = 0;          // visiting order on its floor
    float radius = 1.0f;    // reached when the cat's centre is this close in the floor plane
    bool fallRoute = false; // only used when the player means to fall off
    engine::GameObject* waitSlider = nullptr;  // a StageSlider's object, or none
    float waitFrom = 0.0f, waitTo = 1.0f;

    // Whether the player may go on from here now (always, without a slider to wait for).
    bool MayGoOn() const;

    static void Describe(engine::TypeBuilder<AutoPlayWaypoint>& t);
};

}  // namespace pourpaw
