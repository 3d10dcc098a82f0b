// A waypoint that waits for a sliding block lets the player go on only in its window of the
// block's run (a window may wrap round the run's end); without a block it never holds.
#include "autoplay/auto_play_waypoint.h"

#include <gtest/gtest.h>

#include "stage/stage_slider.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

TEST(AutoPlayWaypoint, GoesOnOnlyInItsWindowOfTheSlidersRun) {
    test::TestWorld w;
    w.LoadText(R"({"objects": [
      {"name": "Slider", "components": {"StageSlider": {"period": 4, "_block": "Block"}}, "children": [{"name": "Block"}]},
      {"name": "Free", "components": {"AutoPlayWaypoint": {}}},
      {"name": "Inside", "components": {"AutoPlayWaypoint": {"waitSlider": "/Slider", "waitFrom": 0.4, "waitTo": 0.6}}},
      {"name": "Wrapped", "components": {"AutoPlayWaypoint": {"waitSlider": "/Slider", "waitFrom": 0.9, "waitTo": 0.1}}}
    ]})");
    auto* slider = w.Get<StageSlider>("/Slider");
    const auto* free = w.Get<AutoPlayWaypoint>("/Free");
    const auto* inside = w.Get<AutoPlayWaypoint>("/Inside");
    const auto* wrapped = w.Get<AutoPlayWaypoint>("/Wrapped");
    struct Case {
        float seconds;  // into the 4 s run
        bool inside, wrapped;
    };
    for (const Case c : {Case{0.0f, false, true}, Case{0.3f, false, true}, Case{1.0f, false, false},
                         Case{2.0f, true, false}, Case{2.5f, false, false}, Case{3.8f, false, true}}) {
        slider->ResetMove();
        slider->Step(c.seconds);
        SCOPED_TRACE(c.seconds);
        EXPECT_TRUE(free->MayGoOn());
        EXPECT_EQ(inside->MayGoOn(), c.inside);
        EXPECT_EQ(wrapped->MayGoOn(), c.wrapped);
    }
}

}  // namespace
}  // namespace pourpaw
