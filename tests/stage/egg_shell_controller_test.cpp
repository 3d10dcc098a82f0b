/*
 * Runs EggShellController through its cycle: SetInitPos places and shows the closed egg, then
 * StartCrackEgg opens the shells, moves the base to its end height and hides it. The tests advance
 * a TestWorld's clock and read the transforms part-way and at the end. One test loads a scene with
 * a part left out and expects the load itself to fail.
 */
#include "stage/egg_shell_controller.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

class EggShellControllerTest : public ::testing::Test {
  protected:
    TestWorld w;
    EggShellController* egg = nullptr;
    Transform* base = nullptr;
    Transform* left = nullptr;
    Transform* right = nullptr;
    void SetUp() override {
        w.LoadText(R"({"objects": [
          { "name": "Main", "components": { "EggShellController": {
              "_eggShellBase": "/Egg", "_eggShellLeft": "/Egg/Left", "_eggShellRight": "/Egg/Right" } } },
          { "name": "Egg", "active": false, "children": [ { "name": "Left" }, { "name": "Right" } ] } ]})");
        w.Step();
        egg = w.Get<EggShellController>("/Main");
        base = w.Find("/Egg")->transform();
        left = w.Find("/Egg/Left")->transform();
        right = w.Find("/Egg/Right")->transform();
    }
};

TEST_F(EggShellControllerTest, OpensRisesAndHidesAfterTwoPointThreeSeconds) {
    egg->SetInitPos({1, 2, 3});
    EXPECT_TRUE(base->gameObject()->activeSelf());
    // The egg sits at the given point plus (0, 4.4, 1.23): 2 + 4.4 = 6.4 and 3 + 1.23 = 4.23.
    EXPECT_EQ(base->localPosition(), Vector3(1, 6.4f, 4.23f));
    egg->StartCrackEgg();
    double start = w.time();
    w.StepSeconds(1.05f);
    EXPECT_NEAR(left->localEulerAngles().y, 40, 1e-3f);
    // The right shell mirrors the left: -40° reads back as 320°.
    EXPECT_NEAR(right->localEulerAngles().y, 320, 1e-3f);
    EXPECT_NEAR(base->localPosition().y, 6.4f, 1e-4f);  // the rise waits 0.3 s
    ASSERT_TRUE(w.StepUntil([&] { return !base->gameObject()->activeSelf(); }, 200));
    // The tolerance is two and a half frames, as hiding can only be seen on a frame boundary.
    EXPECT_NEAR(w.time() - start, 2.3, 2.5 / 60);
    EXPECT_FLOAT_EQ(base->localPosition().y, 17);
}

TEST(EggShellControllerContentTest, AMissingPartIsAClearErrorAtLoad) {
    TestWorld w;  // _eggShellLeft is not set: the scene is refused before the egg could use it
    try {
        w.LoadText(R"({"objects": [
          { "name": "Main", "components": { "EggShellController": { "_eggShellBase": "/Egg", "_eggShellRight": "/Egg/Right" } } },
          { "name": "Egg", "children": [ { "name": "Left" }, { "name": "Right" } ] } ]})");
        ADD_FAILURE() << "an egg without its left shell was loaded";
    } catch (const engine::SceneLoadError& e) {
        // The message must name the component, its object's path and the field, so that a scene's
        // author can find the gap.
        EXPECT_NE(std::string(e.what()).find("EggShellController on '/Main': _eggShellLeft is not set"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(EggShellControllerTest, RiseGoesToSeventeenEvenFromAbove) {
    egg->SetInitPos({0, 20, 0});
    egg->StartCrackEgg();
    w.StepSeconds(1.8f);
    float mid = base->localPosition().y;
    // The egg starts at 20 + 4.4 = 24.4, above the end height, so the move runs downwards and is
    // still under way at 1.8 s.
    EXPECT_LT(mid, 24.4f);
    EXPECT_GT(mid, 17);
    w.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(base->localPosition().y, 17);
}

TEST_F(EggShellControllerTest, SetInitPosShowsAnOpenedEggClosedAgain) {
    egg->SetInitPos({0, 0, 0});
    egg->StartCrackEgg();
    w.StepSeconds(3);
    // Three seconds is past the 2.3 s cycle, so the egg is hidden with its shells turned, and
    // SetInitPos has to undo both.
    ASSERT_FALSE(base->gameObject()->activeSelf());
    egg->SetInitPos({5, 1, -2});
    EXPECT_TRUE(base->gameObject()->activeSelf());
    EXPECT_EQ(base->localPosition(), Vector3(5, 5.4f, -0.77f));
    EXPECT_EQ(left->localRotation(), Quaternion::identity());
    EXPECT_EQ(right->localRotation(), Quaternion::identity());
}

}  // namespace
}  // namespace pourpaw
