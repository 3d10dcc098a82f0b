#include "input/touch_controller.h"

#include <gtest/gtest.h>

#include "cat/allocation_counter.h"
#include "input/touch_util.h"
#include "stage/floor_controller.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

// A touch dispatcher feeding a floor controller, and one button in the middle of the screen
// (canvas laid out by width: 288 px square on a 1080-wide screen).
constexpr const char* kScene = R"({"objects": [
  { "name": "Main", "components": {
      "FloorController": { "_StageList": ["/Stage"] },
      "TouchController": { "_floorScript": "/Main" } } },
  { "name": "Stage", "children": [ { "name": "Floor", "tag": "Floor" } ] },
  { "name": "Canvas", "components": { "Canvas": {}, "CanvasScaler": {}, "RectTransform": {} }, "children": [
    { "name": "Button", "components": {
        "RectTransform": { "anchoredPosition": [0, 0], "sizeDelta": [200, 200] }, "Image": {}, "Button": {} } } ] } ]})";

class TouchControllerTest : public ::testing::Test {
  protected:
    TestWorld w;
    TouchController* tc = nullptr;
    FloorController* fc = nullptr;
    void SetUp() override {
        w.SetScreen(1080, 1920);
        w.LoadText(kScene);
        w.Step();
        tc = w.Get<TouchController>("/Main");
        fc = w.Get<FloorController>("/Main");
    }
    // Touch down at `from`, then hold at `from + offset` for a frame.
    void Drag(Vector2 from, Vector2 offset) {
        w.TouchDown(from);
        w.Step();
        w.TouchMove(from + offset);
        w.Step();
    }
    int H() { return fc->floorHMoveType(); }
    int V() { return fc->floorVMoveType(); }
};

TEST_F(TouchControllerTest, ThresholdIsATenthOfTheWidthOn1080Pixels) {
    struct Case {
        Vector2 offset;
        int h, v;
    };
    const Case
        cases[] =
            {
                {{100, 0}, 0, 0}, {{108, 0}, 0, 0},  {{109, 0}, 1, 0},  {{-109, 0}, 2, 0},
                {{0, 109}, 0, 1}, {{0, -108}, 0, 0}, {{0, -109}, 0, 2}, {{150, -150}, 1, 2},
                {{0, 120}, 0, 1},  // on a 1920-high screen the width still sets the vertical threshold
            };
    for (const Case& c : cases) {
        Drag({200, 300}, c.offset);
        EXPECT_EQ(H(), c.h) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(V(), c.v) << c.offset.x << "," << c.offset.y;
        w.TouchUp();
        w.Step();
        EXPECT_EQ(H(), 0);
        EXPECT_EQ(V(), 0);
    }
}

TEST_F(TouchControllerTest, DownFrameStoresTheOriginWithoutReporting) {
    fc->OnSwipeR();
    w.TouchDown({400, 500});
    w.Step();
    EXPECT_EQ(tc->touchPos(), Vector3(400, 500, 0));
    EXPECT_EQ(H(), 1);  // nothing reported in the touch-down frame
    w.Step();           // held still: Stationary reports a release
    EXPECT_EQ(H(), 0);
}

TEST_F(TouchControllerTest, MovingBackReleasesWhileTheFingerIsDown) {
    Drag({200, 300}, {300, 0});
    ASSERT_EQ(H(), 1);
    w.TouchMove({250, 300});
    w.Step();
    EXPECT_EQ(H(), 0);
    EXPECT_TRUE(w.touching());
}

TEST_F(TouchControllerTest, CancelReleasesNothing) {
    Drag({200, 300}, {-300, 300});
    w.TouchCancel();
    w.Step(3);
    EXPECT_EQ(H(), 2);
    EXPECT_EQ(V(), 1);
}

TEST_F(TouchControllerTest, LiftReleasesBothAxes) {
    Drag({200, 300}, {300, 10});
    fc->OnSwipeD();  // held by someone else on the other axis
    w.TouchUp();
    w.Step();
    EXPECT_EQ(H(), 0);
    EXPECT_EQ(V(), 0);
}

TEST_F(TouchControllerTest, TouchesOverInterfaceElementsAreIgnored) {
    Drag({540, 960}, {40, 0});  // starts and stays on the button
    w.TouchMove({540, 960});
    w.Step();
    EXPECT_EQ(tc->touchPos(), Vector3(540, 960, 0));  // its own origin all the same
    EXPECT_EQ(H(), 0);
    w.TouchUp();
    w.Step();
    // A drag that ends on the button: the frame over it reports nothing.
    Drag({100, 960}, {150, 0});
    ASSERT_EQ(H(), 1);
    w.TouchMove({540, 960});
    w.Step();
    EXPECT_EQ(H(), 1);
}

// A touch that went down on a button belongs to the button: sliding off it, however far,
// never tilts, and it leaves no origin behind for the next touch.
TEST_F(TouchControllerTest, ATouchThatBeganOnAButtonNeverBecomesASwipe) {
    Drag({100, 300}, {0, 0});  // an earlier touch, far from the button
    w.TouchUp();
    w.Step();
    for (Vector2 off : {Vector2{800, 960}, Vector2{540, 1500}, Vector2{900, 1600}}) {
        Drag({540, 960}, off - Vector2{540, 960});
        EXPECT_EQ(H(), 0) << off.x << "," << off.y;
        EXPECT_EQ(V(), 0) << off.x << "," << off.y;
        w.TouchUp();
        w.Step();
    }
    // The next touch on the game view swipes from its own origin.
    Drag({700, 400}, {150, 0});
    EXPECT_EQ(H(), 1);
    EXPECT_EQ(V(), 0);
}

TEST_F(TouchControllerTest, DisabledOrFinishReportsNothing) {
    tc->SetTouchEnabled(false);
    Drag({200, 300}, {300, 300});
    EXPECT_EQ(H(), 0);
    EXPECT_EQ(V(), 0);
    w.TouchUp();
    w.Step();
    tc->SetTouchType(DefineSet::ScreenType::Finish);
    EXPECT_TRUE(tc->isTouchEnabled());
    Drag({200, 300}, {300, 300});
    EXPECT_EQ(H(), 0);
    EXPECT_EQ(V(), 0);
}

TEST_F(TouchControllerTest, TitleTouchLeavesForTheGameAndSwitchesTouchOff) {
    tc->SetTouchType(DefineSet::ScreenType::Title);
    Drag({200, 300}, {300, 0});
    EXPECT_EQ(tc->touchType(), DefineSet::ScreenType::Game);
    EXPECT_FALSE(tc->isTouchEnabled());
    EXPECT_EQ(H(), 0);
}

TEST_F(TouchControllerTest, HeldTouchAllocatesNothingPerFrame) {
    Drag({200, 300}, {300, -200});
    pourpaw::testing::AllocationCounter count;
    for (int i = 0; i < 50; ++i) tc->ManageTouch();
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(H(), 1);
}

TEST(TouchUtil, ReadsThePrimaryTouch) {
    TestWorld w;
    EXPECT_EQ(TouchUtil::GetTouch(), TouchUtil::TouchInfo::None);
    w.TouchDown({12, 34});
    EXPECT_EQ(TouchUtil::GetTouch(), TouchUtil::TouchInfo::Began);
    EXPECT_EQ(TouchUtil::GetTouchPosition(), Vector3(12, 34, 0));
    w.Step();
    EXPECT_EQ(TouchUtil::GetTouch(), TouchUtil::TouchInfo::Stationary);
    w.TouchMove({20, 34});
    EXPECT_EQ(TouchUtil::GetTouch(), TouchUtil::TouchInfo::Moved);
    EXPECT_EQ(TouchUtil::GetTouchPosition(), Vector3(20, 34, 0));
    w.TouchUp();
    EXPECT_EQ(TouchUtil::GetTouch(), TouchUtil::TouchInfo::Ended);
    w.Step();
    EXPECT_EQ(TouchUtil::GetTouch(), TouchUtil::TouchInfo::None);
    // Without a touch the position reads as zero and the last one is kept.
    EXPECT_EQ(TouchUtil::GetTouchPosition(), Vector3::zero());
    EXPECT_EQ(TouchUtil::TouchPosition, Vector3(20, 34, 0));
}

}  // namespace
}  // namespace pourpaw
