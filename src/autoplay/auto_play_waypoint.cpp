/*
 * Registers the waypoint's fields by name and decides from a sliding block's phase whether the
 * player may leave the point.
 */
#include "autoplay/auto_play_waypoint.h"

#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "stage/stage_slider.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(AutoPlayWaypoint)

void AutoPlayWaypoint::Describe(engine::TypeBuilder<AutoPlayWaypoint>& t) {
    t.Field("stage", &AutoPlayWaypoint::stage)
        .Field("floor", &AutoPlayWaypoint::floor)
        .Field("order", &AutoPlayWaypoint::order)
        .Field("radius", &AutoPlayWaypoint::radius)
        .Field("fallRoute", &AutoPlayWaypoint::fallRoute)
        .Field("waitSlider", &AutoPlayWaypoint::waitSlider)
        .Field("waitFrom", &AutoPlayWaypoint::waitFrom)
        .Field("waitTo", &AutoPlayWaypoint::waitTo);
}

bool AutoPlayWaypoint::MayGoOn() const {
    const StageSlider* slider = waitSlider ? waitSlider->GetComponent<StageSlider>() : nullptr;
    // An object without a StageSlider holds nobody back, just like none at all.
    if (!slider) return true;
    const float p = slider->Phase();
    // Both ends count: 0.8 to 0.2 accepts 0.9 and 0.1 but not 0.5.
    return waitFrom <= waitTo ? p >= waitFrom && p <= waitTo : p >= waitFrom || p <= waitTo;
}

}  // namespace pourpaw
