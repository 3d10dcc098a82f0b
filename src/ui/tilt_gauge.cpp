/*
 * Places the gauge's ball from the rotation of the first floor in the floor controller's list, on
 * every update. BallOffset works out the position from the rotation, range and fullTilt alone, and
 * OnUpdate writes it to the ball's RectTransform.
 */
#include "ui/tilt_gauge.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/floor_controller.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(TiltGauge)

void TiltGauge::Describe(TypeBuilder<TiltGauge>& t) {
    t.Field("_floorScript", &TiltGauge::_floorScript)
        .Field("_ball", &TiltGauge::_ball)
        .Field("range", &TiltGauge::range)
        .Field("fullTilt", &TiltGauge::fullTilt);
}

Vector2 TiltGauge::BallOffset(Quaternion floorRotation) const {
    // Gravity in the floor's own axes: its x and z parts point downhill along the floor.
    const Vector3 down = Quaternion::Inverse(floorRotation) * Vector3(0, -1, 0);
    Vector2 slope{down.x, down.z};
    const float full = std::sin(fullTilt * Mathf::Deg2Rad);
    // With the defaults a 10 degree slope gives 0.174 * 38 / 0.342, about 19 units, or half way
    // out. A fullTilt near 0 divides by 1 instead of by almost nothing.
    Vector2 offset = slope * (range / (full > 1e-4f ? full : 1.0f));
    const float len = offset.magnitude();
    // Past full tilt the offset is shortened but keeps its direction.
    if (len > range) offset = offset * (range / len);
    return offset;
}

void TiltGauge::OnUpdate() {
    if (!_floorScript || _floorScript->floorTransList().empty() || !_ball) return;
    if (auto* rt = _ball->GetComponent<RectTransform>())
        rt->anchoredPosition = BallOffset(_floorScript->floorTransList().front()->rotation());
}

}  // namespace pourpaw
