/*
 * Tests FloorController from stage build to tilt. SetStage selects a stage root and collects its
 * floors, obstacles and start position, and the later calls work on those lists. Tilting then
 * comes either from swipe reports, which set a direction that UpdateMoveFloor applies step by
 * step, or from gravity, which UpdateMoveFloorGyro compares with a stored reference. Both turn the
 * floors only while touch is enabled. Some tests call the update methods directly to count exact
 * steps, and others let the world's fixed step call them.
 */
#include "stage/floor_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cat/allocation_counter.h"
#include "platform/ui.h"
#include "stage/dish_food.h"
#include "stage/obstacle.h"
#include "support/test_world.h"
#include "support/scoped_language.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

// Three stages. Stage 1 exercises every rule of the build; stages 2 and 3 are bare.
constexpr const char* kStages = R"({
  "settings": { "fixedStep": 0.0166666675 },
  "objects": [
    { "name": "Main", "components": { "FloorController": {
        "_StageList": ["/Stage1", "/Stage2", "/Stage3"],
        "_swipeGuide": true,
        "_swipeGuideList": ["/Guides/R", "/Guides/L", "/Guides/U", "/Guides/D"],
        "_textGyro01": "/Canvas/Gyro1", "_textGyro02": "/Canvas/Gyro2" } } },
    { "name": "Guides", "children": [ { "name": "R" }, { "name": "L" }, { "name": "U" }, { "name": "D" } ] },
    { "name": "Canvas", "children": [
        { "name": "Gyro1", "components": { "Text": {} } }, { "name": "Gyro2", "components": { "Text": {} } } ] },
    { "name": "Stage1", "active": false, "children": [
      { "name": "Floor1", "tag": "Floor", "position": [0, 10, 0], "children": [
        { "name": "Start", "tag": "StartFloor", "position": [1, 0, 0], "children": [
          { "name": "MarkerA", "tag": "StartFloor", "position": [0.25, 2, -3] },
          { "name": "Decor" },
          { "name": "MarkerB", "tag": "StartFloor", "position": [0.5, 2, -3] } ] },
        { "name": "Blocks", "tag": "Obstacle", "children": [
          { "name": "Item1", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 1 } } },
          { "name": "Plain", "active": false },
          { "name": "Grow", "tag": "AddCube", "active": false, "components": { "Obstacle": { "type": 0 } } },
          { "name": "FakeItem", "tag": "Item01", "components": { "Obstacle": { "type": 1 } } },
          { "name": "Deep", "tag": "Untagged", "children": [
            { "name": "TooDeep", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 9 } } } ] } ] },
        { "name": "Ungrouped", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } } ] },
      { "name": "Loose", "tag": "Obstacle", "children": [
        { "name": "LooseItem", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 7 } } } ] },
      { "name": "Scenery", "active": false },
      { "name": "Floor2", "tag": "Floor", "active": false, "position": [0, 0, 0], "children": [
        { "name": "Start", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [9, 9, 9] } ] },
        { "name": "Blocks", "tag": "Obstacle", "children": [
          { "name": "Item2", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 2 } } },
          { "name": "End", "tag": "FloorEndCube", "components": { "Obstacle": { "type": 4 } } } ] } ] },
      { "name": "Floor3", "tag": "Floor", "position": [0, -12.5, 0], "children": [
        { "name": "Blocks", "tag": "Obstacle", "children": [
          { "name": "Item3", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 3 } } },
          { "name": "Fall", "tag": "FallCube", "components": { "Obstacle": { "type": 5, "number": 1 } } },
          { "name": "Trigger", "tag": "FallTriggerCube", "components": { "Obstacle": { "type": 6 } } },
          { "name": "Shrink", "tag": "ReduceCube", "components": { "Obstacle": { "type": 1 } } } ] } ] } ] },
    { "name": "Stage2", "children": [
      { "name": "Floor1", "tag": "Floor", "children": [
        { "name": "AtOrigin", "tag": "StartFloor", "children": [ { "name": "Marker", "tag": "StartFloor" } ] },
        { "name": "Second", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [4, 5, 6] } ] } ] } ] },
    { "name": "Stage3", "children": [ { "name": "Floor1", "tag": "Floor" } ] }
  ]
})";

class FloorControllerTest : public ::testing::Test {
  protected:
    TestWorld w;
    FloorController* fc = nullptr;
    // Stays empty: SetStage needs a food list as an argument, but these tests look at floors and
    // obstacles.
    std::vector<DishFood*> foods;

    void SetUp() override {
        w.LoadText(kStages);
        w.Step();
        fc = w.Get<FloorController>("/Main");
    }
    bool Active(const char* path) { return w.Find(path)->activeSelf(); }
    // Keeps the list's own order, so comparing the result checks the build order as well as the
    // content.
    std::vector<std::string> ObstacleNames() {
        std::vector<std::string> names;
        for (Obstacle* o : fc->obstacleList()) names.push_back(o->gameObject()->name);
        return names;
    }
    // Takes a zero-based index, unlike GetFloorY and HideFloor, which count floors from 1. The
    // at() call throws if the stage has no such floor.
    float FloorZ(int floor) { return Signed(fc->floorTransList().at(floor)->localEulerAngles().z); }
    float FloorX(int floor) { return Signed(fc->floorTransList().at(floor)->localEulerAngles().x); }
    // Euler angles read back as 0 to 360, so a tilt of -15 arrives as 345; this maps it to 345 -
    // 360 = -15 and leaves values up to 180 as they are.
    static float Signed(float a) { return a > 180 ? a - 360 : a; }
};

// The scene text starts with stage 1 inactive and stages 2 and 3 active, so SetStage(2) must
// switch stage 3 off and SetStage(1) must switch stage 1 on.
TEST_F(FloorControllerTest, SetStageActivatesOnlyTheCurrentRoot) {
    fc->SetStage(2, foods);
    EXPECT_FALSE(Active("/Stage1"));
    EXPECT_TRUE(Active("/Stage2"));
    EXPECT_FALSE(Active("/Stage3"));
    fc->SetStage(1, foods);
    EXPECT_TRUE(Active("/Stage1"));
    EXPECT_FALSE(Active("/Stage2"));
    EXPECT_FALSE(Active("/Stage3"));
    // This is the length of the stage list, not the current stage, which is 1 here.
    EXPECT_EQ(fc->GetStageNum(), 3);
}

TEST_F(FloorControllerTest, BuildReadsFloorsAndGroupedBlocksOnly) {
    fc->SetStage(1, foods);
    ASSERT_EQ(fc->GetFloorNum(), 3);
    EXPECT_EQ(fc->floorTransList()[0]->gameObject()->name, "Floor1");
    // Floor2 is inactive in the scene text yet is still listed, so the build must look at inactive
    // children too.
    EXPECT_EQ(fc->floorTransList()[1]->gameObject()->name, "Floor2");
    // Floor order, then group and child order; root-level groups, ungrouped blocks and
    // blocks two levels below a group are not obstacles.
    EXPECT_EQ(ObstacleNames(), (std::vector<std::string>{"Item1", "Grow", "FakeItem", "Item2", "End", "Item3",
                                                         "Fall", "Trigger", "Shrink"}));
    // Inactive floors and tagged blocks come up; untagged children and other root children do not.
    EXPECT_TRUE(Active("/Stage1/Floor2"));
    EXPECT_TRUE(Active("/Stage1/Floor1/Blocks/Grow"));
    EXPECT_FALSE(Active("/Stage1/Floor1/Blocks/Plain"));
    EXPECT_FALSE(Active("/Stage1/Scenery"));
    // The build logs its obstacle count: three blocks from Floor1, two from Floor2 and four from
    // Floor3.
    EXPECT_TRUE(w.log().Contains("障害物数:9"));
}

TEST_F(FloorControllerTest, ItemCountFollowsTheObstacleTypeNotTheTag) {
    fc->SetStage(1, foods);
    // Item1, Item2 and Item3 have type 2. LooseItem and TooDeep have it as well, but they never
    // enter the obstacle list and so do not count.
    EXPECT_EQ(fc->GetItemNum(), 3);  // FakeItem is tagged Item01 but is a shrink block
}

TEST_F(FloorControllerTest, StartPositionIsTheLastMarkerOfTheFirstContainer) {
    fc->SetStage(1, foods);
    // Start container at x 1 on a floor at y 10: markers at (1.25, 12, -3) and (1.5, 12, -3).
    EXPECT_EQ(fc->GetStartPosition(), Vector3(1.5f, 12, -3));
    EXPECT_TRUE(w.log().Contains("StartField Pos:(1.3, 12.0, -3.0)"));  // ties round away from zero
    EXPECT_TRUE(w.log().Contains("StartField Pos:(1.5, 12.0, -3.0)"));
    EXPECT_EQ(w.log().Count("StartField Pos:(9.0, 9.0, 9.0)"), 0);  // later floor's container not read
}

TEST_F(FloorControllerTest, AStageSetUpAgainStartsFromItsLevelFloors) {
    fc->SetStage(1, foods);
    fc->SetFloorlocalEulerAngles({12, 0, -15});  // left tilted, as at a goal
    fc->SetStage(2, foods);
    fc->SetStage(1, foods);
    // The start position is read in world space, so the floors must be levelled before the markers
    // are read. On a floor still tilted by (12, 0, -15) the same marker would give another point.
    EXPECT_EQ(fc->GetStartPosition(), Vector3(1.5f, 12, -3));
    // One line for each of the two builds of stage 1; a marker read on a tilted floor would have
    // logged different numbers the second time.
    EXPECT_EQ(w.log().Count("StartField Pos:(1.5, 12.0, -3.0)"), 2);
    for (int floor = 0; floor < fc->GetFloorNum(); ++floor) {
        EXPECT_EQ(FloorX(floor), 0) << floor;
        EXPECT_EQ(FloorZ(floor), 0) << floor;
    }
}

TEST_F(FloorControllerTest, MarkerAtTheOriginLetsTheNextContainerBeRead) {
    fc->SetStage(2, foods);
    // A start position of zero counts as not found yet. The first container's marker lies at the
    // origin, so the search goes on to the second container and takes (4, 5, 6).
    EXPECT_EQ(fc->GetStartPosition(), Vector3(4, 5, 6));
    EXPECT_TRUE(w.log().Contains("StartField Pos:(0.0, 0.0, 0.0)"));
    EXPECT_TRUE(w.log().Contains("StartField Pos:(4.0, 5.0, 6.0)"));
}

TEST_F(FloorControllerTest, StageWithoutMarkerStartsAtTheOrigin) {
    // Stage 1 is built first so that there is an old start position, floor list and obstacle list
    // that the bare stage 3 has to replace.
    fc->SetStage(1, foods);
    fc->SetStage(3, foods);
    EXPECT_EQ(fc->GetStartPosition(), Vector3::zero());
    EXPECT_EQ(fc->GetFloorNum(), 1);
    EXPECT_TRUE(fc->obstacleList().empty());
}

TEST_F(FloorControllerTest, ObstacleListIsTheSameObjectForEveryStage) {
    fc->SetStage(1, foods);
    // The address is kept on purpose: code that holds the list from one stage must see the next
    // stage's content through it.
    const std::vector<Obstacle*>* first = &fc->obstacleList();
    fc->SetStage(2, foods);
    EXPECT_EQ(first, &fc->obstacleList());
    // Stage 2 has no blocks, so the list seen through the old pointer must have been cleared.
    EXPECT_TRUE(first->empty());
}

TEST_F(FloorControllerTest, FloorHeightsAreWorldHeights) {
    fc->SetStage(1, foods);
    EXPECT_FLOAT_EQ(fc->GetFloorY(1), 10);
    EXPECT_FLOAT_EQ(fc->GetFloorY(3), -12.5f);
    // Floor numbers run from 1 to the floor count, here 3, so both 4 and 0 are outside the range
    // and throw.
    EXPECT_THROW(fc->GetFloorY(4), std::out_of_range);
    EXPECT_THROW(fc->HideFloor(0), std::out_of_range);
}

TEST_F(FloorControllerTest, ResetFloorBringsBackTheJustBuiltStage) {
    // Disturbs what ResetFloor has to restore: ten steps tilt the floors by 5° on each axis, both
    // swipe directions stay held, two floors are hidden and three items are switched off.
    fc->SetStage(1, foods);
    fc->SetTouchEnabled(true);
    fc->OnSwipeR();
    fc->OnSwipeU();
    for (int i = 0; i < 10; ++i) fc->UpdateMoveFloor();
    fc->HideFloor(1);
    fc->HideFloor(2);
    for (const char* item :
         {"/Stage1/Floor1/Blocks/Item1", "/Stage1/Floor2/Blocks/Item2", "/Stage1/Floor3/Blocks/Item3"})
        w.Find(item)->SetActive(false);

    fc->ResetFloor();
    EXPECT_TRUE(Active("/Stage1/Floor1"));
    EXPECT_TRUE(Active("/Stage1/Floor2"));
    // activeSelf ignores the parents, so this proves that the item itself was switched back on,
    // not merely the floor above it.
    EXPECT_TRUE(Active("/Stage1/Floor1/Blocks/Item1"));
    EXPECT_TRUE(Active("/Stage1/Floor2/Blocks/Item2"));
    EXPECT_TRUE(Active("/Stage1/Floor3/Blocks/Item3"));
    for (int f = 0; f < 3; ++f) EXPECT_EQ(fc->floorTransList()[f]->localRotation(), Quaternion::identity());
    // The held directions must be dropped too, or the floors would start turning again at the next
    // step.
    EXPECT_EQ(fc->floorHMoveType(), 0);
    EXPECT_EQ(fc->floorVMoveType(), 0);
    EXPECT_EQ(fc->GetStartPosition(), Vector3(1.5f, 12, -3));
    // Still nine: a reset must not append the blocks to the list a second time.
    EXPECT_EQ(fc->obstacleList().size(), 9u);
}

// --- tilting ----------------------------------------------------------------------------------

TEST_F(FloorControllerTest, RightSwipeTurnsHalfADegreePerStepUpToTheLimit) {
    fc->SetStage(1, foods);
    fc->SetTouchEnabled(true);
    fc->OnSwipeR();
    // Thirty steps of 0.5° arrive exactly at the 15° limit. A right swipe turns towards negative
    // z.
    for (int step = 1; step <= 30; ++step) {
        fc->UpdateMoveFloor();
        ASSERT_NEAR(FloorZ(0), -0.5f * static_cast<float>(step), 1e-3f) << "step " << step;
    }
    // Step 31 is past the limit and must not turn the floors further.
    fc->UpdateMoveFloor();
    EXPECT_NEAR(FloorZ(0), -15, 1e-3f);
    fc->OnSwipeHRelease();
    for (int i = 0; i < 5; ++i) fc->UpdateMoveFloor();
    EXPECT_NEAR(FloorZ(0), -15, 1e-3f);  // released: stays tilted
    fc->OnSwipeL();
    // The full swing takes 60 steps: 30 bring the floors from -15 back to level, and the next 30
    // take them to +15.
    for (int i = 0; i < 30; ++i) fc->UpdateMoveFloor();
    EXPECT_NEAR(FloorZ(0), 0, 1e-3f);
    for (int i = 0; i < 30; ++i) fc->UpdateMoveFloor();
    EXPECT_NEAR(FloorZ(0), 15, 1e-3f);
    // Every floor carries the same rotation.
    EXPECT_EQ(fc->floorTransList()[2]->localRotation(), fc->floorTransList()[0]->localRotation());
}

TEST_F(FloorControllerTest, BothAxesTurnInTheSameStep) {
    fc->SetStage(1, foods);
    fc->SetTouchEnabled(true);
    fc->OnSwipeR();
    fc->OnSwipeU();
    for (int i = 0; i < 4; ++i) fc->UpdateMoveFloor();
    // In swipe mode each axis gets its own 0.5° per step, so four steps give 2° on both z and x.
    EXPECT_NEAR(FloorZ(0), -2, 1e-3f);
    EXPECT_NEAR(FloorX(0), 2, 1e-3f);
    fc->OnSwipeD();
    // From +2 down to -15 is 17°, or 34 steps, so 40 are enough. The right swipe is still held and
    // carries z from -2 to its limit meanwhile.
    for (int i = 0; i < 40; ++i) fc->UpdateMoveFloor();
    EXPECT_NEAR(FloorX(0), -15, 1e-3f);
    EXPECT_NEAR(FloorZ(0), -15, 1e-3f);
}

TEST_F(FloorControllerTest, SwipesWhileDisabledAreKeptAndTakeEffectWhenEnabled) {
    fc->SetStage(1, foods);
    w.Step(3);
    fc->OnSwipeL();
    // The report is stored and the guides switch even though touch is off; what waits for touch is
    // the turning. Once it is enabled, ten steps give 10 × 0.5 = 5°.
    EXPECT_EQ(fc->floorHMoveType(), 2);
    EXPECT_TRUE(Active("/Guides/L"));
    EXPECT_FALSE(Active("/Guides/R"));
    w.Step(10);
    EXPECT_NEAR(FloorZ(0), 0, 1e-4f);
    fc->SetTouchEnabled(true);
    w.Step(10);  // one fixed step per frame in this scene
    EXPECT_NEAR(FloorZ(0), 5, 1e-3f);
}

TEST_F(FloorControllerTest, SwipeModeChangeDropsTheSwipeButLeavesTheGuide) {
    fc->SetStage(1, foods);
    fc->SetTouchEnabled(true);
    fc->OnSwipeU();
    fc->UpdateMoveFloor();
    fc->SetSwipeMode(true);
    fc->UpdateMoveFloor();
    // The one step before the call turned 0.5°, and the step after it adds nothing because the
    // held direction is gone. This happens even though swipe steps were already in use before the
    // call.
    EXPECT_NEAR(FloorX(0), 0.5f, 1e-3f);
    EXPECT_EQ(fc->floorVMoveType(), 0);
    EXPECT_TRUE(Active("/Guides/U"));
}

TEST_F(FloorControllerTest, GuidesFollowTheReports) {
    fc->SetStage(1, foods);
    struct Case {
        void (*report)(FloorController&);
        bool r, l, u, d;
    };
    // The rows build on each other, so their order matters. A report changes only its own axis:
    // the up swipe in row 3 leaves the left guide lit, and the horizontal release in row 5 leaves
    // the down guide lit.
    const Case cases[] = {
        {[](FloorController& f) { f.OnSwipeR(); }, true, false, false, false},
        {[](FloorController& f) { f.OnSwipeL(); }, false, true, false, false},
        {[](FloorController& f) { f.OnSwipeU(); }, false, true, true, false},
        {[](FloorController& f) { f.OnSwipeD(); }, false, true, false, true},
        {[](FloorController& f) { f.OnSwipeHRelease(); }, false, false, false, true},
        {[](FloorController& f) { f.OnSwipeVRelease(); }, false, false, false, false},
    };
    for (const Case& c : cases) {
        c.report(*fc);
        // All four guides are active in the scene text, so the first row also checks that the
        // other three are off by then.
        EXPECT_EQ(Active("/Guides/R"), c.r);
        EXPECT_EQ(Active("/Guides/L"), c.l);
        EXPECT_EQ(Active("/Guides/U"), c.u);
        EXPECT_EQ(Active("/Guides/D"), c.d);
    }
}

TEST(FloorControllerGuides, WithoutGuidesSwipesStillTiltAndNoGuideChanges) {
    TestWorld w;
    // The guides start in the opposite state to what a left and a down swipe would set, so any
    // switching would show. The gyro texts are left unset, which the scene load accepts.
    w.LoadText(R"({"objects": [
      { "name": "Main", "components": { "FloorController": {
          "_StageList": ["/Stage"], "_swipeGuide": false, "_swipeGuideList": ["/R", "/L", "/U", "/D"] } } },
      { "name": "R" }, { "name": "L", "active": false }, { "name": "U" }, { "name": "D", "active": false },
      { "name": "Stage", "children": [ { "name": "Floor", "tag": "Floor" } ] } ]})");
    w.Step();
    auto* fc = w.Get<FloorController>("/Main");
    std::vector<DishFood*> foods;
    fc->SetStage(1, foods);
    fc->SetTouchEnabled(true);
    fc->OnSwipeL();
    fc->OnSwipeD();
    fc->UpdateMoveFloor();
    fc->OnSwipeHRelease();
    EXPECT_TRUE(w.Find("/R")->activeSelf());
    EXPECT_FALSE(w.Find("/L")->activeSelf());
    EXPECT_TRUE(w.Find("/U")->activeSelf());
    EXPECT_FALSE(w.Find("/D")->activeSelf());
    // The left swipe was released only after the single step, so its 0.5° remains.
    EXPECT_NEAR(fc->floorTransList()[0]->localEulerAngles().z, 0.5f, 1e-3f);
}

// --- gyro -------------------------------------------------------------------------------------

class FloorControllerGyroTest : public FloorControllerTest {
  protected:
    void SetUp() override {
        FloorControllerTest::SetUp();
        fc->SetStage(1, foods);
        fc->SetSwipeMode(false);
        // Gravity has to be set before touch is enabled, because enabling takes the current x and
        // y as the reference that later tilts are measured from.
        w.SetGravity({0, 0, -1});
        fc->SetTouchEnabled(true);  // reference (0, 0)
    }
    Quaternion Rot() { return fc->floorTransList()[0]->localRotation(); }
    // Runs gyro steps until the floors stop turning; returns the number of steps that turned.
    int Settle(int maxSteps = 200) {
        int moving = 0;
        for (int i = 0; i < maxSteps; ++i) {
            Quaternion before = Rot();
            fc->UpdateMoveFloorGyro();
            // This is the whole turn between two rotations, so the 0.5° limit covers both axes
            // together. Swipe mode, by contrast, allows 0.5° on each axis.
            float turned = Quaternion::Angle(before, Rot());
            // The step that finds the floors at rest ends the loop before it is counted. If they
            // never come to rest, the result is maxSteps.
            if (turned < 1e-4f) break;
            EXPECT_LE(turned, 0.5f + 1e-3f);
            ++moving;
        }
        return moving;
    }
};

TEST_F(FloorControllerGyroTest, HorizontalTargetsFromGravityX) {
    struct Case {
        float gx;
        float targetZ;
    };
    // Dead zone ±0.05 around the reference; 15° at 0.15 beyond its edge; limited to 15°.
    const Case cases[] = {{0.04f, 0}, {0.10f, -5}, {0.30f, -15}, {-0.20f, 15}, {-0.08f, 3}};
    for (const Case& c : cases) {
        // Each case starts level, so that the number of steps depends on its own target alone.
        fc->SetFloorlocalEulerAngles({0, 0, 0});
        w.SetGravity({c.gx, 0, -1});
        int steps = Settle();
        // For gx 0.10 the part beyond the dead zone is 0.05, and 0.05 / 0.15 × 15 gives 5°, with
        // the sign reversed on z. For 0.30 the formula gives 25°, which is cut to 15°.
        EXPECT_NEAR(FloorZ(0), c.targetZ, 0.01f) << "gx " << c.gx;
        EXPECT_NEAR(FloorX(0), 0, 0.01f) << "gx " << c.gx;
        if (c.targetZ != 0) {
            // A 5° target needs 10 steps and a 15° target 30; one step either way is allowed for
            // rounding at the end.
            EXPECT_NEAR(steps, std::ceil(std::fabs(c.targetZ) / 0.5f), 1) << "gx " << c.gx;
        }
    }
}

TEST_F(FloorControllerGyroTest, SmallTargetsLeaveTheFloorsWhereTheyAre) {
    fc->SetFloorlocalEulerAngles({3, 0, -7});
    // 0.058 is 0.8° beyond the dead zone on both axes.
    w.SetGravity({0.058f, 0.058f, -1});
    Quaternion before = Rot();
    for (int i = 0; i < 20; ++i) fc->UpdateMoveFloorGyro();
    // Too small a target on both axes means hold still: the floors neither go to 0.8° nor level
    // out, although 20 steps would have been enough for both.
    EXPECT_EQ(Rot(), before);
}

TEST_F(FloorControllerGyroTest, ATargetOnOneAxisAlsoLevelsTheOther) {
    fc->SetFloorlocalEulerAngles({6, 0, 0});
    // Here z has a real target, so the hold no longer applies and x is driven to its own target of
    // 0 as well.
    w.SetGravity({0.2f, 0, -1});  // z target -15, x target 0
    Settle();
    EXPECT_NEAR(FloorX(0), 0, 0.01f);
    EXPECT_NEAR(FloorZ(0), -15, 0.01f);
}

TEST_F(FloorControllerGyroTest, ReferenceTakenAtResetGyro) {
    w.SetGravity({0, -0.7f, -0.7f});
    fc->ResetGyro();
    EXPECT_FLOAT_EQ(fc->baseGyro().y, -0.7f);
    // The outer two values lie 0.05 from the reference of -0.7, right at the edge of the dead
    // zone, and must not turn the floors.
    for (float gy : {-0.75f, -0.7f, -0.65f}) {
        w.SetGravity({0, gy, -0.7f});
        EXPECT_EQ(Settle(), 0) << "gy " << gy;
    }
    w.SetGravity({0, -0.55f, -0.7f});
    Settle();
    // The gravity y is 0.15 above the reference, 0.10 of it beyond the dead zone, and 0.10 / 0.15
    // × 15 = 10°.
    EXPECT_NEAR(FloorX(0), 10, 0.02f);  // a growing gravity y turns like an up swipe
}

TEST_F(FloorControllerGyroTest, TextsShowReadingsAndStayWhenDisabled) {
    test::ScopedLanguage japanese("ja");
    auto* t1 = w.Get<Text>("/Canvas/Gyro1");
    auto* t2 = w.Get<Text>("/Canvas/Gyro2");
    fc->SetFloorlocalEulerAngles({2, 0, -4});
    w.SetGravity({0.123f, -0.5f, -0.86f});
    fc->UpdateMoveFloorGyro();
    EXPECT_EQ(t1->text, "傾き値:X=0.12, Y=-0.50");
    // X in the text is the floor's z angle and Y its x angle, so they match the horizontal and
    // vertical tilt, not the axes of the same name.
    EXPECT_EQ(t2->text, "角度:X=-4.0度, Y=2.0度");  // the angles read before this step's turn
    fc->SetTouchEnabled(false);
    Quaternion before = Rot();
    w.SetGravity({0.3f, 0.3f, -0.9f});
    fc->UpdateMoveFloorGyro();
    EXPECT_EQ(t1->text, "傾き値:X=0.12, Y=-0.50");
    // With touch off a gyro step does nothing at all: the texts keep the old reading and the
    // floors keep their rotation, despite the new gravity.
    EXPECT_EQ(Rot(), before);
    // In English the same readings, in its words.
    test::ScopedLanguage english("en");
    // Touch is enabled while gravity is still (0.3, 0.3), which becomes the reference. The text
    // shows 0.12 all the same, so it prints the raw reading and not the difference.
    fc->SetTouchEnabled(true);
    w.SetGravity({0.123f, -0.5f, -0.86f});
    fc->UpdateMoveFloorGyro();
    EXPECT_EQ(t1->text, "Tilt: X=0.12, Y=-0.50");
}

TEST_F(FloorControllerGyroTest, StepsAllocateNothing) {
    w.SetGravity({0.3f, -0.2f, -0.9f});
    fc->UpdateMoveFloorGyro();  // the texts grow to their length once
    {
        pourpaw::testing::AllocationCounter count;
        for (int i = 0; i < 50; ++i) fc->UpdateMoveFloorGyro();
        EXPECT_EQ(count.Allocations(), 0u);
    }
    fc->SetSwipeMode(true);
    fc->OnSwipeL();
    fc->OnSwipeU();
    // A second counter made after the mode change and the swipe reports, so that it covers the 50
    // swipe steps and not those calls.
    pourpaw::testing::AllocationCounter count;
    for (int i = 0; i < 50; ++i) fc->UpdateMoveFloor();
    EXPECT_EQ(count.Allocations(), 0u);
}

TEST_F(FloorControllerGyroTest, TheFixedStepRunsTheSelectedMode) {
    w.SetGravity({0.3f, 0, -1});
    w.Step(5);
    // The target is -15, and five fixed steps of 0.5° get the floors to -2.5.
    EXPECT_NEAR(FloorZ(0), -2.5f, 0.01f);
    fc->SetSwipeMode(true);  // swipe mode, no swipe held: nothing turns
    w.Step(5);
    EXPECT_NEAR(FloorZ(0), -2.5f, 0.01f);
}

}  // namespace
}  // namespace pourpaw
