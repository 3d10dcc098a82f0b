#include "autoplay/auto_play_waypoint.h"

#include "platform/type_registry.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(AutoPlayWaypoint)

void AutoPlayWaypoint::Describe(engine::TypeBuilder<AutoPlayWaypoint>& t) {
    t.Field("stage", &AutoPlayWaypoint::stage)
        .Field("floor", &AutoPlayWaypoint::floor)
        .Field("order", &AutoPlayWaypoint::order)
        .Field("radius", &AutoPlayWaypoint::radius)
        .Field("fallRoute", &AutoPlayWaypoint::fallRoute);
}

}  // namespace pourpaw
