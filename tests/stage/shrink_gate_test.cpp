// The narrow gate on the real fluid solver: the game's cat (its body and particle spacing),
// pressed against the gate by a floor tilted 10° to 15°, on the gap's middle or off it, stays
// behind it at full size and squeezes through at the gate's pass size. The gate lays its
// posts out from its opening.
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
std::string GateScene(float tilt) {
    std::string json = test::WithObjects(test::CatSceneJson(), R"(
      {"name": "Floor", "rotation": [)" + std::to_string(-tilt) + R"(, 0, 0], "children": [
        {"name": "Slab", "position": [0, -0.2, 0], "components": {"BoxCollider": {"size": [8, 0.4, 12]}}},
        {"name": "WallLeft", "position": [-4.15, 0.8, 0], "components": {"BoxCollider": {"size": [0.3, 1.6, 12]}}},
        {"name": "WallRight", "position": [4.15, 0.8, 0], "components": {"BoxCollider": {"size": [0.3, 1.6, 12]}}},
        {"name": "WallNear", "position": [0, 0.8, -6.15], "components": {"BoxCollider": {"size": [8.6, 1.6, 0.3]}}},
        {"name": "DividerLeft", "position": [-2.5, 0.4, 0], "components": {"BoxCollider": {"size": [3.0, 0.8, 0.25]}}},
        {"name": "DividerRight", "position": [2.5, 0.4, 0], "components": {"BoxCollider": {"size": [3.0, 0.8, 0.25]}}},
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

// Share of the body past the gate after `seconds` at a size, dropped `offset` beside the
// gap's middle.
float ShareThrough(float tilt, float scale, float offset, float seconds) {
    test::TestWorld w;
    w.LoadText(GateScene(tilt));
    auto* cat = w.Get<CatFluidController>("/Main");
    w.Step();
    cat->ShowFluid({offset, -1.0f, 3.0f});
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
    w.LoadText(GateScene(12));
    const auto* gate = w.Get<ShrinkGate>("/Floor/Gate");
    const float half = 0.5f * w.Get<engine::BoxCollider>("/Floor/Gate/PostLeft")->size.x;
    EXPECT_FLOAT_EQ(w.Find("/Floor/Gate/PostLeft")->transform()->localPosition().x, -(0.5f * gate->opening + half));
    EXPECT_FLOAT_EQ(w.Find("/Floor/Gate/PostRight")->transform()->localPosition().x, 0.5f * gate->opening + half);
}

TEST(ShrinkGate, StopsTheCatAtFullSizeAndLetsItThroughAtItsPassSize) {
    struct Case {
        float tilt, offset;
    };
    for (const Case c : {Case{10, 0}, Case{15, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << c.tilt << "°, " << c.offset << " off the middle");
        // At full size the body's middle stays behind, however hard it is pressed.
        EXPECT_LT(ShareThrough(c.tilt, 1.0f, c.offset, 10.0f), 0.5f);
        EXPECT_GT(ShareThrough(c.tilt, 0.6f, c.offset, 7.0f), 0.95f);
    }
}

}  // namespace
}  // namespace pourpaw
