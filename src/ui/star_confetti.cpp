/*
 * Polls the star objects on every update and fires the one confetti effect when a star goes from
 * hidden to shown. _shown holds each star's state from the previous update, so a star that stays
 * up bursts once and may burst again after it has been hidden.
 */
#include "ui/star_confetti.h"

#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/particle_effect.h"
#include "platform/transform.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(StarConfetti)

void StarConfetti::Describe(TypeBuilder<StarConfetti>& t) {
    t.Field("stars", &StarConfetti::stars).Field("_effect", &StarConfetti::_effect).Field("depth", &StarConfetti::depth);
}

void StarConfetti::OnUpdate() {
    // New entries start as hidden, so a star already up at the first update counts as just shown.
    _shown.resize(stars.size(), false);
    for (size_t i = 0; i < stars.size(); ++i) {
        const bool shown = stars[i] && stars[i]->activeInHierarchy();
        if (shown && !_shown[i]) {
            Rect rect;
            Camera* camera = Camera::main();
            if (_effect && camera && Ui::ScreenRect(stars[i], rect)) {
                const Vector2 c = rect.center();
                _effect->transform()->SetPosition(camera->ScreenToWorldPoint({c.x, c.y, depth}));
                _effect->Play();
                ++_bursts;
            }
        }
        // Recorded even if no burst could be placed, so that star is not tried again while it
        // stays up.
        _shown[i] = shown;
    }
}

}  // namespace pourpaw
