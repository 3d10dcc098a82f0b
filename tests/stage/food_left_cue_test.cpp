// The cue before the cat leaves a floor with food left: near the floor's drain with food
// still on the floor, one warning sounds (once for that floor); far from it, none.
#include "stage/food_left_cue.h"

#include <gtest/gtest.h>

#include "cat/cat_fluid_controller.h"
#include "game/game_controller.h"
#include "platform/audio/audio_recorder.h"
#include "stage/floor_controller.h"
#include "stage/obstacle.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

TEST(FoodLeftCue, WarnsOnceWhenTheCatNearsTheDrainWithFoodLeft) {
    TestWorld w;
    auto recorder = std::make_unique<AudioRecorder>();
    AudioRecorder* audio = recorder.get();
    w.engine().audio().SetDevice(std::move(recorder));
    w.LoadScene("GameScene");
    w.Step();
    auto* fc = w.Get<FloorController>("/Main");
    auto* cue = w.Get<FoodLeftCue>("/Main");
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
    w.StepSeconds(1);
    EXPECT_EQ(cue->warnings(), 0) << "at the start, far from the drain";

    const Vector3 drain = w.Find("/Stage1/Floor1/Blocks/FloorEnd")->transform()->position();
    w.Get<CatFluidController>("/Main")->ShowFluid(drain + Vector3(-1.2f, 0.6f, -1.2f));
    ASSERT_TRUE(w.StepUntil([&] { return cue->warnings() > 0; }, 2 * 60)) << "no warning near the drain";
    EXPECT_EQ(audio->Count("warn"), 1);
    w.StepSeconds(1.5f);
    EXPECT_EQ(cue->warnings(), 1) << "once for the floor";
}

}  // namespace
}  // namespace pourpaw
