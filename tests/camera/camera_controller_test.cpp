/*
 * Drives a CameraController in a small test world, through its instant snaps and its timed moves.
 * A snap places the camera within the call, while SetMoveParam only sets up a move that the
 * following frames carry out, ending with a callback. The tests step the world by frames or
 * seconds and compare the camera's pose with the straight-line value for the elapsed time. They
 * also pin what happens when moves, snaps and callbacks overlap.
 */
#include "camera/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

// One controller and one camera without a parent, so its local and world poses agree. Both
// pointers belong to the world w.
class CameraControllerTest : public ::testing::Test {
  protected:
    TestWorld w;
    CameraController* cc = nullptr;
    Transform* cam = nullptr;
    int calls = 0;
    // The world's frame number at the latest callback.
    std::uint64_t callFrame = 0;

    void SetUp() override {
        w.LoadText(R"({"objects": [
          { "name": "Main", "components": { "CameraController": { "_mainCamera": "/Camera" } } },
          { "name": "Camera", "tag": "MainCamera", "components": { "Camera": {} } } ]})");
        w.Step();
        cc = w.Get<CameraController>("/Main");
        cam = w.Find("/Camera")->transform();
    }
    // The callback writes to the fixture through this, so it must not be called after the test
    // ends.
    std::function<void()> Counter() {
        return [this] {
            ++calls;
            callFrame = w.frame();
        };
    }
    // Maps angles of 0 to 360 to -180 to 180: 350 becomes -10.
    static float Signed(float a) { return a > 180 ? a - 360 : a; }
};

TEST_F(CameraControllerTest, SnapsPlaceTheFixedViews) {
    // The view stands 19 above the floor: -4 + 19 = 15.
    cc->SetFloorPosition(-4);
    EXPECT_EQ(cam->localPosition(), Vector3(0, 15, -15.66f));
    EXPECT_EQ(cam->localRotation(), Quaternion::Euler(60, 0, 0));
    cc->SetPanPos();
    EXPECT_EQ(cam->localPosition(), Vector3(7.8f, -4.2f, -1.0f));
    EXPECT_EQ(cam->localRotation(), Quaternion::Euler(52.64f, 0, 0));
    cc->SetFallPos({1, 2, 3});
    EXPECT_EQ(cam->localPosition(), Vector3(1, 25.6f, -6.3f));
    EXPECT_EQ(cam->localRotation(), Quaternion::Euler(52.64f, 0, 0));
}

TEST_F(CameraControllerTest, MoveEndsExactlyOnTargetInTheFrameTheTimeIsReached) {
    cc->SetFloorPosition(0);
    cc->SetMoveParam({3, -1, 2}, {50, 0, 0}, 0.5f, Counter());
    // The frame in which the frame times, added up as the rig adds them, first reach 0.5 s.
    float sum = 0;
    std::uint64_t expected = w.frame();
    while (sum / 0.5f < 1) {
        sum += TestWorld::kFrame;
        ++expected;
    }
    // 29 frames of 1/60 s are 0.483 s, short of the end. The ten after it go well past it, which
    // also shows that the callback does not repeat.
    w.Step(29);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(cc->isMoveEnabled());
    w.Step(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callFrame, expected);
    EXPECT_FALSE(cc->isMoveEnabled());
    // Compared exactly: the final pose has to be the target itself, free of rounding left by
    // interpolation.
    EXPECT_EQ(cam->position(), Vector3(3, -1, 2));
    EXPECT_NEAR(cam->eulerAngles().x, 50, 1e-3f);
}

TEST_F(CameraControllerTest, MoveIsLinearInTime) {
    cam->SetPosition({0, 0, 0});
    cam->SetEulerAngles({0, 0, 0});
    cc->SetMoveParam({6, 0, 0}, {0, 0, 0}, 1.0f, Counter());
    // 15 of the move's 60 frames are a quarter of the way: 6 × 0.25 = 1.5.
    w.Step(15);
    EXPECT_NEAR(cam->position().x, 1.5f, 1e-3f);
    w.Step(15);
    EXPECT_NEAR(cam->position().x, 3.0f, 1e-3f);
}

TEST_F(CameraControllerTest, MoveToTheSameViewStillTakesItsTimeAndCallsBack) {
    cc->SetFloorPosition(0);
    Vector3 p = cam->position();
    cc->SetMoveParam(p, {60, 0, 0}, 3, Counter());
    w.StepSeconds(2.9f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cam->position(), p);
    w.StepSeconds(0.2f);
    EXPECT_EQ(calls, 1);
}

TEST_F(CameraControllerTest, OnlyTheDifferingAngleIsInterpolated) {
    cam->SetEulerAngles({30, 20, 10});
    Vector3 start = cam->eulerAngles();
    // y and z are passed as read back from the camera, not as 20 and 10, so rounding cannot make
    // them differ from the start.
    cc->SetMoveParam(cam->position(), {60, start.y, start.z}, 1, Counter());
    w.StepSeconds(0.5f);
    Vector3 e = cam->eulerAngles();
    EXPECT_NEAR(e.x, 45, 0.05f);
    EXPECT_NEAR(e.y, 20, 1e-3f);
    EXPECT_NEAR(e.z, 10, 1e-3f);
}

TEST_F(CameraControllerTest, YawTakesTheShorterWayThroughZero) {
    cam->SetEulerAngles({0, 350, 0});
    cc->SetMoveParam(cam->position(), {0, 10, 0}, 1, Counter());
    float farthest = 0;
    // 59 frames stop just short of the end. From 350 to 10 the short way stays within 10 degrees
    // of zero; the long way would pass 180.
    for (int i = 0; i < 59; ++i) {
        w.Step();
        farthest = std::max(farthest, std::fabs(Signed(cam->eulerAngles().y)));
    }
    EXPECT_LE(farthest, 10.01f);
    w.Step(2);
    EXPECT_NEAR(cam->eulerAngles().y, 10, 1e-3f);
}

TEST_F(CameraControllerTest, ReplacedMoveNeverCallsBack) {
    int firstCalls = 0;
    cam->SetPosition({0, 0, 0});
    cc->SetMoveParam({10, 0, 0}, {0, 0, 0}, 1, [&] { ++firstCalls; });
    w.StepSeconds(0.5f);
    Vector3 halfway = cam->position();
    EXPECT_NEAR(halfway.x, 5, 0.01f);
    // The second move starts from the pose reached so far, about (5, 0, 0), and drops the first
    // one's callback.
    cc->SetMoveParam({0, 4, 0}, {0, 0, 0}, 1, Counter());
    w.Step();
    // From the intermediate pose, one frame along the new move.
    EXPECT_NEAR(cam->position().x, 5 - 5.0f / 60, 0.01f);
    EXPECT_NEAR(cam->position().y, 4.0f / 60, 0.01f);
    w.StepSeconds(2);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cam->position(), Vector3(0, 4, 0));
}

TEST_F(CameraControllerTest, SnapDuringAMoveIsOverwrittenNextFrame) {
    cam->SetPosition({0, 0, 0});
    cc->SetMoveParam({10, 0, 0}, {60, 0, 0}, 1, Counter());
    w.StepSeconds(0.5f);
    cc->SetPanPos();
    EXPECT_EQ(cam->localPosition(), CameraController::PAN_POS);
    w.Step();
    // A move works from its own stored start, not from where the camera is now, so it carries on
    // at 5 + 10 / 60 = 5.167 as if the snap had not happened.
    EXPECT_NEAR(cam->position().x, 5 + 10.0f / 60, 0.01f);
    EXPECT_TRUE(cc->isMoveEnabled());
}

TEST_F(CameraControllerTest, MoveOfNoLengthEndsInItsFirstFrame) {
    // With time stopped, elapsed time and length are both 0 and their quotient is undefined; the
    // move must still finish.
    w.engine().SetTimeScale(0);
    cc->SetMoveParam({1, 2, 3}, {10, 0, 0}, 0, Counter());
    w.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cam->position(), Vector3(1, 2, 3));
}

TEST_F(CameraControllerTest, CallbackMayStartTheNextMove) {
    cam->SetPosition({0, 0, 0});
    int second = 0;
    cc->SetMoveParam({1, 0, 0}, {0, 0, 0}, 0.5f, [&] {
        ++calls;
        // The finished move has to be cleared before its callback runs, or clearing it afterwards
        // would wipe out this new one.
        cc->SetMoveParam({2, 0, 0}, {0, 0, 0}, 0.5f, [&] { ++second; });
    });
    // Two moves of 0.5 s, with 0.1 s to spare for the frames in which they end.
    w.StepSeconds(1.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(cam->position(), Vector3(2, 0, 0));
}

}  // namespace
}  // namespace pourpaw
