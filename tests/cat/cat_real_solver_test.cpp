// The cat on the real fluid solver and rigid-body physics: it drops through a shrink block
// and a grow block (triggers) onto a floor, the head meets a wall, and a fall trigger switches
// the parts to their fall mode. Every contact comes from the solver's report and the head's
// rigid body, dispatched by the real CollisionController to the real hub.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cat/cat_fluid_controller.h"
#include "cat/cat_scene.h"
#include "cat/cats_parts.h"
#include "cat/collision_controller.h"
#include "game/hub_scene.h"
#include "game/game_controller.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/render/particle_effect.h"
#include "stage/obstacle.h"

namespace pourpaw {
namespace {

using engine::Vector3;

std::string RealScene() {
    // Blocks below the start; each stays idle for a while after an episode so that the body,
    // re-formed a little higher by a size change, falls through it without a second event.
    const std::string stage = R"(
      {"name": "Shrink", "tag": "ReduceCube", "position": [0, 1.6, 0],
       "components": {"BoxCollider": {"isTrigger": true, "size": [3, 0.3, 3]}, "Obstacle": {"type": 1, "idleTime": 4}}},
      {"name": "Grow", "tag": "AddCube", "position": [0, 0.7, 0],
       "components": {"BoxCollider": {"isTrigger": true, "size": [3, 0.3, 3]}, "Obstacle": {"type": 0, "idleTime": 4}}},
      {"name": "Ground", "tag": "Floor", "position": [0, -0.25, 0], "components": {"BoxCollider": {"size": [6, 0.5, 6]}}},
      {"name": "Wall", "tag": "InWall", "position": [10, 0, 0], "components": {"BoxCollider": {"size": [0.3, 0.3, 0.3]}}},
      {"name": "FallTrigger", "tag": "FallTriggerCube", "position": [20, 0, 0],
       "components": {"BoxCollider": {"isTrigger": true, "size": [2, 1, 2]}, "Obstacle": {"type": 6}}},)";
    std::string json = test::WithObjects(test::HubSceneJson(1), stage);
    // The head rides on the body as a rigid body that walls push away.
    const std::string collider = R"("SphereCollider": {"radius": 0.3, "affectsFluid": false},)";
    json.replace(json.find(collider), collider.size(),
                 R"("SphereCollider": {"radius": 0.15, "affectsFluid": false}, "RigidBody": {"useGravity": false},)");
    // A smaller, finer body than the game's, so that a few seconds of simulation stay quick.
    const std::string blob = R"("blobShape": "box", "blobSize": [0.3, 0.3, 0.3])";
    json.replace(json.find(blob), blob.size(), R"("blobShape": "sphere", "blobSize": [0.35, 0.35, 0.35])");
    return json;
}

TEST(CatRealSolverTest, BlocksWallAndFallTriggerDriveTheCat) {
    test::TestWorld w;
    w.LoadText(RealScene());
    auto* gc = w.Get<GameController>("/Main");
    gc->SetEnabled(false);  // the hub's events run, but it does not play its own stage
    auto* cat = w.Get<CatFluidController>("/Main");
    auto* col = w.Get<CollisionController>("/Main");
    std::vector<Obstacle*> obstacles = {w.Get<Obstacle>("/Shrink"), w.Get<Obstacle>("/Grow"),
                                        w.Get<Obstacle>("/FallTrigger")};
    col->SetObstacleList(obstacles);
    engine::Transform* solverT = w.Find("/Solver")->transform();
    auto* add = w.Get<engine::ParticleEffect>("/Effects/Add");
    auto* reduce = w.Get<engine::ParticleEffect>("/Effects/Reduce");
    w.Step(1);

    cat->ShowFluid({0, 0, 0});
    ASSERT_NEAR(solverT->position().y, 3.0f, 1e-6f);

    // Through the shrink block: one step smaller.
    ASSERT_TRUE(w.StepUntil([&] { return reduce->playCount() > 0; }, 120)) << "never reached the shrink block";
    EXPECT_NEAR(solverT->localScale().x, 0.9f, 1e-5f);
    // Through the grow block: back to full size.
    ASSERT_TRUE(w.StepUntil([&] { return add->playCount() > 0; }, 180)) << "never reached the grow block";
    EXPECT_NEAR(solverT->localScale().x, 1.0f, 1e-5f);

    // Settled on the floor: the parts ride on the body, above the floor, at full size.
    w.StepSeconds(1.5f);
    EXPECT_EQ(reduce->playCount(), 1u);
    EXPECT_EQ(add->playCount(), 1u);
    const engine::Vector4 c = cat->GetCenterOfMass();
    const Vector3 body = solverT->position() + Vector3(c) * solverT->localScale().x;
    EXPECT_GT(body.y, 0.0f);
    EXPECT_LT(body.y, 0.6f);
    engine::Transform* base = w.Find("/PartsBase")->transform();
    EXPECT_NEAR(base->position().x, body.x + 0.1f, 0.05f);
    EXPECT_GT(base->position().y, body.y);
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());

    // A wall moved onto the head: the head's contacts switch the pull to rest off and on.
    engine::Transform* head = w.Find("/PartsBase/Head")->transform();
    engine::Transform* wall = w.Find("/Wall")->transform();
    wall->SetPosition(head->position());
    w.Step(3);
    EXPECT_FALSE(cat->isHeadRigidBodyPosAdjust());
    EXPECT_EQ(w.Get<CatsParts>("/PartsBase/Head")->collisionNum(), 1);
    wall->SetPosition({10, 0, 0});
    w.Step(3);
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
    EXPECT_EQ(w.Get<CatsParts>("/PartsBase/Head")->collisionNum(), 0);

    // A fall trigger under the body: the parts switch to the fall mode, the head is at rest.
    EXPECT_FALSE(cat->isStartFall());
    w.Find("/FallTrigger")->transform()->SetPosition(body);
    w.Step(3);
    EXPECT_TRUE(cat->isStartFall());
    w.Step(2);
    EXPECT_EQ(head->localPosition(), cat->partsInitPos());
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

}  // namespace
}  // namespace pourpaw
