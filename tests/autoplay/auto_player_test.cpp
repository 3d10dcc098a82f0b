#include "autoplay/auto_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stage/floor_controller.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;

// One stage of one floor, its floor controller in gyro mode.
constexpr const char* kGyroFloor = R"({
  "settings": { "fixedStep": 0.02 },
  "objects": [
    { "name": "Main", "components": {
        "FloorController": { "_StageList": ["/Stage1"], "_swipeEnable": false }, "CollisionController": {} } },
    { "name": "Stage1", "children": [ { "name": "Floor1", "tag": "Floor", "children": [
        { "name": "Start", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [0, 1, 0] } ] } ] } ] }
  ]
})";

float Signed(float a) { return a > 180 ? a - 360 : a; }

// The player's gravity, fed to the real floor controller, turns the floors to the tilt it
// asked for, whatever the reference the controller took.
TEST(AutoPlayer, GravityForTiltTurnsGyroFloorsToTheWantedTilt) {
    struct Case {
        float roll, pitch, baseY;
    };
    for (const Case c : {Case{-6, 8, 0}, Case{12, -4, 0}, Case{-15, -15, -0.4f}, Case{3, 0, -0.7f}, Case{0, 10, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << " pitch " << c.pitch << " base " << c.baseY);
        test::TestWorld w;
        w.LoadText(kGyroFloor);
        w.Step();
        auto* fc = w.Get<FloorController>("/Main");
        std::vector<DishFood*> foods;
        fc->SetStage(1, foods);
        w.SetGravity({0, c.baseY, -std::sqrt(1 - c.baseY * c.baseY)});
        fc->SetTouchEnabled(true);  // takes the reference
        ASSERT_FLOAT_EQ(fc->baseGyro().y, c.baseY);
        w.SetGravity(AutoPlayer::GravityForTilt(c.roll, c.pitch, c.baseY));
        w.StepSeconds(2);  // 100 fixed steps of at most 0.5 degrees
        const Vector3 e = fc->floorTransList()[0]->localEulerAngles();
        EXPECT_NEAR(Signed(e.z), c.roll, 0.3f);
        EXPECT_NEAR(Signed(e.x), c.pitch, 0.3f);
    }
}

}  // namespace
}  // namespace pourpaw
