// Confetti with the result's stars: each star of the result, as it comes up, bursts a puff of
// confetti out from behind it (the burst is placed in the world, `depth` in front of the camera,
// under the star's place on screen). It only watches the stars; the result's timing is the UI
// controller's. Runs on the game clock, so the confetti holds while the game is paused.
#pragma once

#include <vector>

#include "platform/component.h"

namespace engine {
class GameObject;
class ParticleEffect;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class StarConfetti : public engine::Component {
public:
    std::vector<engine::GameObject*> stars;     // the result's stars, as the UI controller shows them
    engine::ParticleEffect* _effect = nullptr;  // the confetti (keepPrevious, so bursts overlap)
    float depth = 6;                            // world units in front of the camera

    static void Describe(engine::TypeBuilder<StarConfetti>& t);
    int bursts() const { return _bursts; }

protected:
    void OnUpdate() override;

private:
    std::vector<bool> _shown;
    int _bursts = 0;
};

}  // namespace pourpaw
