/*
 * Feeds hand-made solver reports to the collision dispatcher in a full hub scene and checks the
 * effects on the cat, the hub and the log. Each Report call stands for one solver step: a block
 * touched for the first time starts an episode and raises its event, further touches raise
 * nothing, and a report without the block ends the episode. Many tests read the solver's scale,
 * which a grow or shrink event changes by 0.1.
 */
#include "cat/collision_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cat/allocation_counter.h"
#include "cat/cat_fluid_controller.h"
#include "cat/cat_scene.h"
#include "game/hub_scene.h"
#include "game/game_controller.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/sphere_collider.h"
#include "stage/obstacle.h"

namespace pourpaw {
namespace {

using engine::FluidContact;

// The whole hub (the game's main object with the cat) plus one block of every kind, the pan
// and a few colliders that are not blocks. The dispatch is driven by hand with contact reports
// against the real collider registry.
std::string DispatchScene() {
    const std::string blocks = R"(
      {"name": "Grow", "tag": "AddCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 0}}},
      {"name": "Shrink", "tag": "ReduceCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 1}}},
      {"name": "Food", "tag": "Item01", "children": [{"name": "OnDish"}], "components": {
         "BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 2, "number": 3}, "StageItemFood": {"_dishObject": "OnDish"}}},
      {"name": "Goal", "tag": "GoalCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 3}}},
      {"name": "End", "tag": "FloorEndCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 4}}},
      {"name": "Fall", "tag": "FallCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 5, "number": 2}}},
      {"name": "Trigger", "tag": "FallTriggerCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 6}}},
      {"name": "Odd", "tag": "AddCube", "components": {"BoxCollider": {"isTrigger": true}, "Obstacle": {"type": 9}}},
      {"name": "PanCollider", "tag": "FlyingPan", "components": {"BoxCollider": {}}},
      {"name": "NotPan", "tag": "FryingPan", "components": {"BoxCollider": {}}},
      {"name": "Ground", "tag": "Floor", "components": {"BoxCollider": {}}},)";
    return test::WithObjects(test::HubSceneJson(1), blocks);
}

class CollisionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.LoadText(DispatchScene());
        w.Step(1);  // the hub sets up stage 1 (the cat is not shown yet)
        col = w.Get<CollisionController>("/Main");
        gc = w.Get<GameController>("/Main");
        cat = w.Get<CatFluidController>("/Main");
        solver = w.Get<engine::FluidSolver>("/Solver");
        for (const char* name : {"/Grow", "/Shrink", "/Food", "/Goal", "/End", "/Fall", "/Trigger", "/Odd"})
            obstacles.push_back(w.Get<Obstacle>(name));
        // The dispatcher refers to this vector instead of copying it, so the vector has to stay
        // alive while reports are sent. It is handed over after the first frame, and the log is
        // cleared last so that tests see only their own lines.
        col->SetObstacleList(obstacles);
        w.log().Clear();
    }
    int Index(const char* path) { return w.Find(path)->GetComponent<engine::Collider>()->index(); }
    FluidContact Touch(const char* path, float distance = -0.01f, int particle = 0) {
        FluidContact c;
        c.particle = particle;
        c.colliderIndex = Index(path);
        c.distance = distance;
        return c;
    }
    // One solver step's report.
    void Report(std::vector<FluidContact> contacts) {
        col->Solver_OnCollision(solver, engine::FluidCollisionEvent{contacts});
    }
    float Scale() const { return w.Find("/Solver")->transform()->localScale().x; }

    test::TestWorld w;
    CollisionController* col = nullptr;
    GameController* gc = nullptr;
    CatFluidController* cat = nullptr;
    engine::FluidSolver* solver = nullptr;
    std::vector<Obstacle*> obstacles;
};

TEST_F(CollisionControllerTest, ADistanceCountsBelowTheDoublePrecisionLimit) {
    struct Case {
        float distance;
        bool counts;
    };
    const float limit = 0.01f;  // the nearest float to 0.01 lies just below it
    // As a double, 0.01f is about 0.0099999998, so it passes a "less than 0.01" test made in
    // double precision; compared as a float with 0.01f it would fail. The next float up is about
    // 0.0100000007 and no longer counts.
    const Case cases[] = {
        {limit, true}, {std::nextafter(limit, 1.0f), false}, {-0.5f, true}, {0.0f, true}, {0.02f, false},
    };
    for (const Case& k : cases) {
        // Each case starts from full size, so any drop in scale comes from this case's own report.
        w.Find("/Solver")->transform()->SetLocalScale({1, 1, 1});
        Report({Touch("/Shrink", k.distance)});
        EXPECT_EQ(Scale() < 1.0f, k.counts) << k.distance;
        Report({});  // the episode ends
    }
}

TEST_F(CollisionControllerTest, EveryBlockKindMapsToItsEvent) {
    Report({Touch("/Shrink")});
    EXPECT_NEAR(Scale(), 0.9f, 1e-6f);
    Report({Touch("/Grow")});  // a new episode on another block
    EXPECT_NEAR(Scale(), 1.0f, 1e-6f);

    Report({Touch("/Trigger")});
    EXPECT_TRUE(cat->isStartFall());

    Report({Touch("/Food")});
    EXPECT_TRUE(w.log().Contains("Get Item=3"));
    // Item numbers start at 1 and the list at 0, so item 3 is entry 2.
    EXPECT_TRUE(gc->stageItemGetList().at(2));
    EXPECT_FALSE(w.Find("/Food/OnDish")->activeSelf());  // the item's collect action began

    const int floor = gc->nowFloor();
    Report({Touch("/End")});
    EXPECT_EQ(gc->nowFloor(), floor + 1);

    Report({Touch("/Fall")});
    EXPECT_TRUE(gc->isFall());
    EXPECT_TRUE(w.log().Contains("OnFall:2"));

    // A value outside the kinds does nothing, though its block is an obstacle.
    w.log().Clear();
    // At half size both a grow and a shrink step would show, as 0.6 or 0.4, so an unchanged 0.5
    // rules out either.
    w.Find("/Solver")->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    Report({Touch("/Odd")});
    EXPECT_FLOAT_EQ(Scale(), 0.5f);
    EXPECT_TRUE(w.log().lines().empty());
}

TEST_F(CollisionControllerTest, GoalSwitchesTheHeadColliderOff) {
    Report({Touch("/Goal")});
    EXPECT_TRUE(gc->isGoal());
    EXPECT_TRUE(w.log().Contains("Goal!"));
    EXPECT_FALSE(w.Get<engine::SphereCollider>("/PartsBase/Head")->enabled());
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
}

TEST_F(CollisionControllerTest, ManyParticlesOnOneBlockGiveOneEventPerEpisode) {
    // Three contacts on one block take the scale from 1.0 to 0.9, not 0.7. Over the whole test it
    // goes 0.9 on entry, 0.9 through the two stays and the exit, and 0.8 on the second entry.
    Report({Touch("/Shrink", -0.1f, 0), Touch("/Shrink", 0.0f, 1), Touch("/Shrink", 0.005f, 2)});
    EXPECT_NEAR(Scale(), 0.9f, 1e-6f);
    Report({Touch("/Shrink")});  // still touching: stay, no event
    Report({Touch("/Shrink")});
    EXPECT_NEAR(Scale(), 0.9f, 1e-6f);
    Report({});                  // exit: nothing either
    EXPECT_NEAR(Scale(), 0.9f, 1e-6f);
    Report({Touch("/Shrink")});  // a new episode
    EXPECT_NEAR(Scale(), 0.8f, 1e-6f);
}

TEST_F(CollisionControllerTest, PanContactReachesTheHubInTheSameStepAsTheGoal) {
    // Both contacts share one report, so handling the goal must not cut the dispatch short before
    // the pan is seen.
    Report({Touch("/Goal"), Touch("/PanCollider")});
    EXPECT_TRUE(gc->isOnFlyingPan);
    EXPECT_TRUE(w.Find("/UI/PanMessage")->activeSelf());
    EXPECT_TRUE(gc->isGoal());
}

TEST_F(CollisionControllerTest, CollidersThatAreNotBlocksOrHaveNoOwnerAreIgnored) {
    Report({Touch("/NotPan"), Touch("/Ground")});
    FluidContact unknown;
    // No collider is registered under this index. The distance of -1 would count as a touch, so
    // only the failed lookup can keep the contact out.
    unknown.colliderIndex = 100000;
    unknown.distance = -1;
    Report({unknown});
    EXPECT_FALSE(gc->isOnFlyingPan);
    EXPECT_FALSE(w.Find("/UI/PanMessage")->activeSelf());
    EXPECT_TRUE(w.log().lines().empty());
}

TEST_F(CollisionControllerTest, BeforeTheStageHandsItsListOnlyThePanReports) {
    test::TestWorld fresh;
    fresh.LoadText(DispatchScene());
    auto* c = fresh.Get<CollisionController>("/Main");
    auto* s = fresh.Get<engine::FluidSolver>("/Solver");
    EXPECT_TRUE(c->obstacleList().empty());
    // This world has not been stepped, so no list has been handed over yet. The contacts keep
    // their default distance, which has to count as a touch for the last two checks to hold.
    std::vector<FluidContact> contacts(2);
    contacts[0].colliderIndex = fresh.Find("/Shrink")->GetComponent<engine::Collider>()->index();
    contacts[1].colliderIndex = fresh.Find("/PanCollider")->GetComponent<engine::Collider>()->index();
    c->Solver_OnCollision(s, engine::FluidCollisionEvent{contacts});
    EXPECT_FLOAT_EQ(fresh.Find("/Solver")->transform()->localScale().x, 1.0f);
    EXPECT_TRUE(fresh.Get<Obstacle>("/Shrink")->isFlameCollision());  // marked, never closed
    EXPECT_TRUE(fresh.Get<GameController>("/Main")->isOnFlyingPan);
}

TEST_F(CollisionControllerTest, TheListIsSharedByReference) {
    std::vector<Obstacle*> list;
    col->SetObstacleList(list);
    Report({Touch("/Shrink")});
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Report({});
    // SetObstacleList is not called again. The push may also move the vector's storage, so the
    // dispatcher has to refer to the vector itself and not to its elements or an earlier size.
    list.push_back(w.Get<Obstacle>("/Shrink"));  // the owner refills its list
    Report({Touch("/Shrink")});
    EXPECT_NEAR(Scale(), 0.9f, 1e-6f);
}

TEST_F(CollisionControllerTest, AStepWithoutEventsAllocatesNothing) {
    Report({Touch("/Ground"), Touch("/Shrink")});
    // The contacts are built before the counter starts, and the loop calls the handler directly
    // because Report takes its vector by value and would allocate a copy each time. The report
    // above has already begun the shrink episode, so all five steps are stays.
    const std::vector<FluidContact> steady = {Touch("/Ground"), Touch("/Shrink"), Touch("/Shrink", 0.001f, 3)};
    testing::AllocationCounter count;
    for (int i = 0; i < 5; ++i) col->Solver_OnCollision(solver, engine::FluidCollisionEvent{steady});
    EXPECT_EQ(count.Allocations(), 0u);
}

TEST(CollisionControllerSceneTest, MissingSiblingsOrSolverAreNamedAndNothingIsSubscribed) {
    std::string noSolver = test::HubSceneJson(1);
    const std::string dispatcher = R"("CollisionController": {"_solver": "/Solver"})";
    // Only the dispatcher loses its solver reference; its sibling components remain, so this case
    // reaches a different error from the first one.
    noSolver.replace(noSolver.find(dispatcher), dispatcher.size(), R"("CollisionController": {})");
    struct Case {
        std::string scene;
        const char* message;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "Main", "components": {"CollisionController": {"_solver": "/Solver"}}},
            {"name": "Solver", "components": {"FluidSolver": {}}}]})",
         "needs a GameController"},
        {noSolver, "_solver is not set"},
    };
    for (const Case& k : cases) {
        test::TestWorld w;
        w.LoadText(k.scene);
        bool named = false;
        for (const std::string& e : w.log().Errors()) named = named || e.find(k.message) != std::string::npos;
        EXPECT_TRUE(named) << k.message;
        // The count is taken after loading, so the setup error itself is allowed and only errors
        // added by the two steps fail the test.
        const size_t errors = w.log().Errors().size();
        w.Step(2);  // the solver steps and reports; nobody listens, nothing fails
        EXPECT_EQ(w.log().Errors().size(), errors) << k.message;
    }
}

}  // namespace
}  // namespace pourpaw
