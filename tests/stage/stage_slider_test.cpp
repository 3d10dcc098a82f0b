// The sliding block as the stage runs it: the floor controller finds it on a floor, runs it
// on the fixed step only while the floors take tilting (never while paused) and puts it back
// at its start when the stage is built or restarted; its track covers the whole run.
#include "stage/stage_slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/game_object.h"
#include "platform/render/mesh_filter.h"
#include "platform/transform.h"
#include "stage/dish_food.h"
#include "stage/floor_controller.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using engine::Vector3;

constexpr const char* kStage = R"({
  "settings": { "fixedStep": 0.02 },
  "objects": [
    { "name": "Main", "components": { "FloorController": { "_StageList": ["/Stage1"] } } },
    { "name": "Stage1", "children": [
      { "name": "Floor1", "tag": "Floor", "children": [
        { "name": "Start", "tag": "StartFloor", "children": [ { "name": "Marker", "tag": "StartFloor", "position": [1, 1, 1] } ] },
        { "prefab": "stage_slider", "name": "Slider", "position": [-1, 0.6, 2],
          "components": { "StageSlider": { "travel": [2, 0, 0], "period": 2 } } } ] } ] }
  ]
})";

class StageSliderTest : public ::testing::Test {
  protected:
    test::TestWorld w;
    FloorController* fc = nullptr;
    StageSlider* slider = nullptr;
    engine::Transform* block = nullptr;
    std::vector<DishFood*> foods;

    void SetUp() override {
        w.LoadText(kStage);
        w.Step();
        fc = w.Get<FloorController>("/Main");
        slider = w.Get<StageSlider>("/Stage1/Floor1/Slider");
        block = w.Find("/Stage1/Floor1/Slider/Block")->transform();
        fc->SetStage(1, foods);
    }
    float BlockX() const { return block->localPosition().x; }
};

TEST_F(StageSliderTest, RunsOnlyWhileTiltingIsOnAndHoldsWhilePaused) {
    ASSERT_EQ(fc->sliderList(), std::vector<StageSlider*>{slider});
    w.StepSeconds(1.0f);
    EXPECT_EQ(BlockX(), 0.0f) << "still in the opening: tilting is off";

    fc->SetTouchEnabled(true);
    w.StepSeconds(0.5f);  // a quarter of its run: halfway out, eased
    EXPECT_NEAR(slider->runTime(), 0.5f, 0.03f);
    EXPECT_NEAR(BlockX(), 1.0f, 0.1f);
    EXPECT_EQ(block->position(), Vector3(-1, 0.6f, 2) + Vector3(BlockX(), 0, 0));

    w.engine().SetPaused(true);
    const float held = BlockX();
    w.StepSeconds(1.0f);
    EXPECT_EQ(BlockX(), held) << "paused";
    w.engine().SetPaused(false);

    w.StepSeconds(0.5f);  // the far end, then back home after the whole period
    EXPECT_NEAR(BlockX(), 2.0f, 0.02f);
    w.StepSeconds(1.0f);
    EXPECT_NEAR(BlockX(), 0.0f, 0.02f);

    fc->SetTouchEnabled(false);  // a goal or a fall
    w.StepSeconds(0.3f);
    const float stopped = BlockX();
    w.StepSeconds(0.5f);
    EXPECT_EQ(BlockX(), stopped);
}

TEST_F(StageSliderTest, ARestartOrANewBuildPutsItBackAtItsStart) {
    fc->SetTouchEnabled(true);
    w.StepSeconds(0.7f);
    ASSERT_GT(BlockX(), 0.5f);
    fc->ResetFloor();
    EXPECT_EQ(BlockX(), 0.0f);
    EXPECT_EQ(slider->runTime(), 0.0f);
    // The same moment of the next attempt finds it at the same place.
    w.StepSeconds(0.7f);
    const float again = BlockX();
    fc->SetStage(1, foods);
    EXPECT_EQ(BlockX(), 0.0f);
    w.StepSeconds(0.7f);
    EXPECT_EQ(BlockX(), again);
}

TEST_F(StageSliderTest, ItsTrackCoversTheWholeRun) {
    const auto* track = w.Get<engine::MeshFilter>("/Stage1/Floor1/Slider/Track");
    const auto* blockMesh = w.Get<engine::MeshFilter>("/Stage1/Floor1/Slider/Block");
    EXPECT_FLOAT_EQ(track->size.x, 2.0f + blockMesh->size.x);
    EXPECT_FLOAT_EQ(track->size.z, blockMesh->size.z);
    EXPECT_FLOAT_EQ(track->transform()->localPosition().x, 1.0f);
    for (float phase : {0.0f, 0.25f, 0.5f, 0.75f}) {
        const float x = slider->OffsetAt(phase).x;
        EXPECT_GE(x - 0.5f * blockMesh->size.x, track->transform()->localPosition().x - 0.5f * track->size.x - 1e-5f);
        EXPECT_LE(x + 0.5f * blockMesh->size.x, track->transform()->localPosition().x + 0.5f * track->size.x + 1e-5f);
    }
}

}  // namespace
}  // namespace pourpaw
