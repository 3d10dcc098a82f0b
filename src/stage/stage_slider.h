// A block that slides back and forth along a straight track on its floor: from its start (the
// object's own place) to `travel` away and back, eased at both ends, once every `period`
// seconds. It runs on the attempt's clock: the floor controller steps it only while the
// floors take tilting (so it stands still while paused, in the opening and after a goal or a
// fall) and puts it back at its start when the stage is built or restarted, so every attempt
// meets it at the same moment of its run.
//
// Scene content: the object holds the moving part `_block` (solid, it pushes the cat) and a
// flat `_track` on the floor, which it stretches over the block's whole run so the player sees
// where it goes.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class StageSlider : public engine::Component {
  public:
    engine::Vector3 travel{2, 0, 0};  // from the start to the far end, in the floor's axes
    float period = 4.0f;              // seconds for a run there and back

    void Step(float dt);  // advances the run by dt seconds of game time
    void ResetMove();     // back at the start of its run
    // Where in its run it is: 0 at the start, 0.5 at the far end, back to 1.
    float Phase() const;
    // The block's offset from the start at a phase (0 … 1) of its run.
    engine::Vector3 OffsetAt(float phase) const;
    float runTime() const { return _time; }
    engine::GameObject* block() const { return _block; }
    engine::GameObject* track() const { return _track; }

    static void Describe(engine::TypeBuilder<StageSlider>& t);

  protected:
    void OnCreate() override;

  private:
    void PlaceBlock();
    void LayTrack();

    engine::GameObject* _block = nullptr;
    engine::GameObject* _track = nullptr;
    float _time = 0;
};

}  // namespace pourpaw
