/*
 * Places a fluid body's particles by hand and checks how the cat's parts follow it. The fixture
 * loads one scene, stops simulated time and steps a frame; tests then write positions and
 * velocities into the solver, step again and compare the parts base with a pose worked out from
 * the centre of mass. Contact reports go straight to the controller and are judged by its log. The
 * last test runs its own world with time running.
 */
#include "cat/cat_parts_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/physics/box_collider.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using engine::Vector3;
using engine::Vector4;

// With the solver at (1, 2, 3) and scale 0.5, a solver-space point s lies at (1, 2, 3) + 0.5 * s
// in the world, so a base position left in solver space does not match.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main", "components": {"CatPartsController": {
     "_actor": "/Solver/Actor", "_catTail": "/Parts/Tail", "_catMimi": "/Parts/Ears", "_catPartsBase": "/Parts"}}},
  {"name": "Solver", "position": [1, 2, 3], "scale": 0.5, "components": {"FluidSolver": {"particleSpacing": 0.1}},
   "children": [{"name": "Actor", "components": {"FluidActor": {"blobShape": "box", "blobSize": [0.3, 0.3, 0.3]}}}]},
  {"name": "Parts", "children": [{"name": "Tail", "position": [0, 0, -0.4]}, {"name": "Ears", "position": [0, 0.3, 0]}]},
  {"name": "Grow", "tag": "AddCube", "components": {"BoxCollider": {"isTrigger": true}}},
  {"name": "Shrink", "tag": "ReduceCube", "components": {"BoxCollider": {"isTrigger": true}}},
  {"name": "Ground", "tag": "Floor", "components": {"BoxCollider": {}}}
]})";

class CatPartsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.LoadText(kScene);
        w.engine().SetTimeScale(0);  // particles are laid by hand; the solver does not step
        w.Step(1);
        parts = w.Get<CatPartsController>("/Main");
        solver = w.Get<engine::FluidSolver>("/Solver");
        actor = w.Get<engine::FluidActor>("/Solver/Actor");
        base = w.Find("/Parts")->transform();
    }
    // All particles at `centre`, the first `up` above it, all moving with `vel`.
    void Lay(Vector3 centre, float up, Vector4 vel) {
        const std::vector<int>& idx = actor->solverIndices();
        for (size_t k = 0; k < idx.size(); ++k) {
            Vector3 p = centre;
            if (k == 0) p.y += up;
            solver->positions()[static_cast<size_t>(idx[k])] = Vector4(p, 0);
            solver->velocities()[static_cast<size_t>(idx[k])] = vel;
        }
    }
    engine::FluidContact Touch(const char* path, float distance) {
        engine::FluidContact c;
        c.colliderIndex = w.Find(path)->GetComponent<engine::Collider>()->index();
        c.distance = distance;
        return c;
    }

    test::TestWorld w;
    CatPartsController* parts = nullptr;
    engine::FluidSolver* solver = nullptr;
    engine::FluidActor* actor = nullptr;
    engine::Transform* base = nullptr;
};

TEST_F(CatPartsControllerTest, PlacesTheBaseWithItsOwnOffsetsAndMovesOnlyTheBase) {
    // The first frame (in SetUp) measured the reference on the body as it was loaded.
    const float reference = parts->topDiffY();
    ASSERT_GE(reference, 0.0f);
    for (float up : {0.3f, 0.8f, 2.5f}) {
        Lay({0.2f, 0.4f, -0.6f}, up, {0, 0, 0, 0});
        w.Step(1);
        const Vector4 c = parts->GetCenterOfMass();
        // The lift is the gap from the centre of mass to the highest particle, capped at 1, less
        // the reference gap. For up = 2.5 the top is at 2.9, so the cap applies while the centre
        // stays below 1.9; 0.3 and 0.8 stay under it.
        const float lift = std::fmin(std::fabs(0.4f + up - c.y), 1.0f) - reference;
        const Vector3 p = base->position();
        EXPECT_NEAR(p.x, 1 + 0.5f * (c.x + 0.1f), 1e-5f) << up;
        EXPECT_NEAR(p.y, 2 + 0.5f * (c.y + 0.6f + lift), 1e-5f) << up;
        EXPECT_NEAR(p.z, 3 + 0.5f * c.z, 1e-5f) << up;
        EXPECT_NEAR(base->localScale().x, 0.5f, 1e-6f);
        EXPECT_EQ(parts->topDiffY(), reference);  // measured once
    }
    EXPECT_EQ(w.Find("/Parts/Tail")->transform()->localPosition(), Vector3(0, 0, -0.4f));
    EXPECT_EQ(w.Find("/Parts/Ears")->transform()->localPosition(), Vector3(0, 0.3f, 0));
}

TEST_F(CatPartsControllerTest, HeadingHasNoWrapAndTurnsTheLongWayAcrossZero) {
    struct Case {
        float from, target, want;
    };
    // The heading moves 0.5 degrees a frame in the direction of the plain difference: 350 - 10 =
    // 340 is positive, so 10 rises to 10.5, while 10 - 350 = -340 takes 350 down to 349.5. A gap
    // of 0.15 degrees does not move it at all.
    const Case cases[] = {{10, 350, 10.5f}, {350, 10, 349.5f}, {100, 100.15f, 100}, {200, 100, 199.5f}};
    for (const Case& k : cases) {
        const float r = k.target * engine::Mathf::Deg2Rad;
        // The heading is read from the velocity as the angle whose cosine is -x and whose sine is
        // z, hence the minus sign.
        Lay({0, 0, 0}, 0.1f, {-std::cos(r), 0, std::sin(r), 0});
        base->SetEulerAngles({0, k.from, 0});
        w.Step(1);
        EXPECT_NEAR(engine::Mathf::DeltaAngle(k.want, base->eulerAngles().y), 0, 2e-3f) << k.from << " -> " << k.target;
    }
}

TEST_F(CatPartsControllerTest, ContactReportLogsGrowAndShrinkTouchesOnly) {
    w.log().Clear();
    // Neither contact may add a line: the grow block has the right tag but is too far away at
    // 0.02, and the ground overlaps but has another tag.
    const std::vector<engine::FluidContact> none = {Touch("/Grow", 0.02f), Touch("/Ground", -0.1f)};
    parts->Solver_OnCollision(solver, engine::FluidCollisionEvent{none});
    EXPECT_EQ(w.log().Infos(), std::vector<std::string>{"Solver_OnCollision"});

    w.log().Clear();
    const std::vector<engine::FluidContact> some = {Touch("/Grow", 0.0f), Touch("/Shrink", -0.2f), Touch("/Grow", 0.005f)};
    parts->Solver_OnCollision(solver, engine::FluidCollisionEvent{some});
    EXPECT_EQ(w.log().Infos(), (std::vector<std::string>{"Solver_OnCollision", "AddCube Collision!",
                                                          "ReduceCube Collision!", "AddCube Collision!"}));
}

TEST_F(CatPartsControllerTest, LoadMeshReformsTheActorAtRest) {
    // The body is first moved off its rest shape and set in motion, since the checks below could
    // otherwise pass without LoadMesh doing anything.
    Lay({0.5f, 0.5f, 0.5f}, 0.2f, {1, 1, 1, 0});
    parts->LoadMesh();
    const std::vector<Vector3>& shape = actor->blueprint().positions;
    for (size_t k = 0; k < shape.size(); ++k) {
        const size_t i = static_cast<size_t>(actor->solverIndices()[k]);
        EXPECT_EQ(Vector3(solver->positions()[i]), actor->OriginInSolver() + shape[k]);
        EXPECT_EQ(solver->velocities()[i], Vector4::zero());
    }
}

TEST(CatPartsControllerSceneTest, TheRealSolverReportReachesIt) {
    test::TestWorld w;
    std::string scene = kScene;
    // A grow block right where the body sits, so that the first solver step reports it.
    const std::string grow = R"("name": "Grow", "tag": "AddCube",)";
    // The searched text must match kScene character for character; if find() fails, replace()
    // throws std::out_of_range.
    scene.replace(scene.find(grow), grow.size(), grow + R"( "position": [1, 2, 3], "scale": 0.5,)");
    w.LoadText(scene);
    w.Step(2);
    EXPECT_GE(w.log().Count("Solver_OnCollision"), 1);
    EXPECT_GE(w.log().Count("AddCube Collision!"), 1);
}

}  // namespace
}  // namespace pourpaw
