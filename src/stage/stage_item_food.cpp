/*
 * Plays the collect animation of a food item, then hides the item and puts it back in its starting
 * pose, ready to be shown again.
 */
#include "stage/stage_item_food.h"

#include "game/sounds.h"
#include "platform/game_object.h"
#include "platform/render/particle_effect.h"
#include "platform/tween.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(StageItemFood)

void StageItemFood::Describe(TypeBuilder<StageItemFood>& t) {
    t.Field("_dishObject", &StageItemFood::_dishObject);
    t.Method("StartGetAction", &StageItemFood::StartGetAction);
}

// The pose at creation is the one every reset returns to.
void StageItemFood::OnCreate() {
    _trans = transform();
    _initPos = _trans->localPosition();
    _initAngle = _trans->localEulerAngles();
}

void StageItemFood::StartGetAction() {
    if (_dishObject) _dishObject->SetActive(false);
    Sounds::Play(Sounds::kCollect);
    StartParticleFoodRing();
    float y = _trans->localPosition().y;
    // Three whole turns about the world vertical while rising along the item's own up axis.
    Sequence s = Tweens::NewSequence();
    // Three loops of 0.6 s last 1.8 s, the same as the joined rise, so spin and rise end together.
    s.Append(Tweens::Rotate(_trans, {0, 360, 0}, 0.6f, RotateMode::WorldAxisAdd)
                 .SetEase(Ease::Linear)
                 .SetLoops(3));
    s.Join(Tweens::LocalMoveY(_trans, y + 5, 1.8f));
    s.OnComplete([this] {
        // Hidden first, so the jump back to the start isn't seen; whoever reactivates the object
        // finds it already in place.
        gameObject()->SetActive(false);
        ResetFood();
    });
}

// The ring is a sibling of the item, so the local position carries over directly and hiding the
// item doesn't hide the effect. A missing parent, ring or effect just skips it.
void StageItemFood::StartParticleFoodRing() {
    Transform* parent = _trans->parent();
    if (!parent) return;
    Transform* ring = parent->Find("magic_ring_06");
    if (!ring) return;
    ring->SetLocalPosition(_trans->localPosition());
    if (auto* effect = ring->gameObject()->GetComponent<ParticleEffect>()) effect->Play();
}

void StageItemFood::ResetFood() {
    _trans->SetLocalPosition(_initPos);
    _trans->SetLocalEulerAngles(_initAngle);
    if (_dishObject) _dishObject->SetActive(true);
}

}  // namespace pourpaw
