// The narrow gate on the real fluid solver: the game's cat (its body and particle spacing),
// pressed against the gate by a tilted floor, stays behind it at full size and squeezes
// through at the gate's pass size. The gate lays its posts out from its opening.
#include "stage/shrink_gate.h"

#include <gtest/gtest.h>

#include <string>

#include "cat/cat_fluid_controller.h"
#include "cat/cat_scene.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/transform.h"

namespace pourpaw {
namespace {

using engine::Vector3;

// A floor tilted towards −z with the gate across it at z = 0 (walls on either side end at its
// posts); the cat starts on the high side.
std::string GateScene() {
    std::string json = test::WithObjects(test::CatSceneJson(), R"(
      {"name": "Floor", "rotation": [-12, 0, 0], "children": [
        {"name": "Slab", "position": [0, -0.2, 0], "components": {"BoxCollider": {"size": [8, 0.4, 12]}}},
        {"name": "WallLeft", "position": [-4.15, 0.8, 0], "components": {"BoxCollider": {"size": [0.3, 1.6, 12]}}},
        {"name": "WallRight", "position": [4.15, 0.8, 0], "components": {"BoxCollider": {"size": [0.3, 1.6, 12]}}},
        {"name": "WallNear", "position": [0, 0.8, -6.15], "components": {"BoxCollider": {"size": [8.6, 1.6, 0.3]}}},
        {"name": "DividerLeft", "position": [-2.25, 0.4, 0], "components": {"BoxCollider": {"size": [3.5, 0.8, 0.25]}}},
        {"name": "DividerRight", "position": [2.25, 0.4, 0], "components": {"BoxCollider": {"size": [3.5, 0.8, 0.25]}}},
        {"prefab": "stage_shrink_gate", "name": "Gate", "position": [0, 0.4, 0]}
      ]},)");
    auto replace = [&json](const std::string& from, const std::string& to) {
        json.replace(json.find(from), from.size(), to);
    };
    // The game's own cat: its body and its particle spacing.
    replace(R"("blobShape": "box", "blobSize": [0.3, 0.3, 0.3])", R"("blobShape": "sphere", "blobSize": [0.6, 0.6, 0.6])");
    replace(R"("particleSpacing": 0.1)", R"("particleSpacing": 0.095)");
    return json;
}

// Share of the body past the gate after `seconds` at a size.
float ShareThrough(float scale, float seconds) {
    test::TestWorld w;
    w.LoadText(GateScene());
    auto* cat = w.Get<CatFluidController>("/Main");
    w.Step();
    cat->ShowFluid({0, -2.5f, 3.0f});
    w.Find("/Solver")->transform()->SetLocalScale({scale, scale, scale});
    cat->ResetAndAdjustSolvePos();
    w.StepSeconds(seconds);
    engine::FluidSolver* solver = cat->solver();
    int through = 0;
    for (const engine::Vector4& p : solver->positions()) through += solver->ToWorld(p).z < -0.3f ? 1 : 0;
    return static_cast<float>(through) / static_cast<float>(solver->particleCount());
}

TEST(ShrinkGate, PutsItsPostsOpeningApart) {
    test::TestWorld w;
    w.LoadText(GateScene());
    const auto* gate = w.Get<ShrinkGate>("/Floor/Gate");
    const float half = 0.5f * w.Get<engine::BoxCollider>("/Floor/Gate/PostLeft")->size.x;
    EXPECT_FLOAT_EQ(w.Find("/Floor/Gate/PostLeft")->transform()->localPosition().x, -(0.5f * gate->opening + half));
    EXPECT_FLOAT_EQ(w.Find("/Floor/Gate/PostRight")->transform()->localPosition().x, 0.5f * gate->opening + half);
}

TEST(ShrinkGate, StopsTheCatAtFullSizeAndLetsItThroughAtItsPassSize) {
    EXPECT_LT(ShareThrough(1.0f, 8.0f), 0.1f) << "a full-size cat stays behind the gate";
    EXPECT_GT(ShareThrough(0.7f, 6.0f), 0.95f) << "a cat shrunk to the pass size goes through";
}

}  // namespace
}  // namespace pourpaw
