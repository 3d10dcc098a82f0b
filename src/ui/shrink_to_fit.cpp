/*
 * Measures the card and its parent on screen each update, works out the scale at which the card
 * fits and sets it when it differs.
 */
#include "ui/shrink_to_fit.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(ShrinkToFit)

void ShrinkToFit::Describe(TypeBuilder<ShrinkToFit>& t) { t.Field("margin", &ShrinkToFit::margin); }

float ShrinkToFit::FittingScale() const {
    const Transform* parent = transform()->parent();
    Rect own, room;
    if (!parent || !Ui::ScreenRect(gameObject(), own) || !Ui::ScreenRect(parent->gameObject(), room)) return 1;
    const Vector3 scale = transform()->localScale();
    // Dividing by the current scale gives the unshrunk size; otherwise a card already shrunk would
    // seem to fit and grow back.
    if (scale.x <= 0 || scale.y <= 0) return 1;
    // The card's size at scale 1, and the room left inside the margins.
    const float width = own.width / scale.x, height = own.height / scale.y;
    const float free = 2 * std::clamp(margin, 0.0f, 0.25f) * std::min(room.width, room.height);
    if (width <= 0 || height <= 0 || room.width <= free || room.height <= free) return 1;
    // In a 1000 x 500 parent with margin 0.02, 20 is kept free; an 800 x 600 card gets min(1,
    // 1.225, 0.8) = 0.8.
    return std::min({1.0f, (room.width - free) / width, (room.height - free) / height});
}

void ShrinkToFit::Fit() {
    const float fit = FittingScale();
    if (transform()->localScale().x != fit || transform()->localScale().y != fit)
        transform()->SetLocalScale({fit, fit, 1});
}

}  // namespace pourpaw
