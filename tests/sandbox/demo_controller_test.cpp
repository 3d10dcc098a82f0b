/*
 * Runs the sandbox scene and checks how its floor tilts, how its cat changes size and what its
 * labels and guides show. A swipe call or a held on-screen control sets a direction, each fixed
 * step then turns the floor, and a probe added to the scene records the tilt for the tests to
 * read. The fixture loads the full scene and looks up its parts once, before any test body runs.
 * The content tests at the end build small scenes from text instead, to see what happens when
 * parts are absent and whether tilting allocates memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "cat/allocation_counter.h"
#include "cat/cat_fluid_controller.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "sandbox/demo_controller.h"
#include "sandbox/hold_button.h"
#include "support/scoped_language.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using engine::GameObject;
using engine::Vector3;
using test::TestWorld;

// Maps an angle of 0 to 360 degrees to one around zero, so a tilt of -12 that reads as 348 comes
// back as -12. Exactly 180 stays 180.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// Records the floor's signed tilt after every fixed step (it runs after the scene's own
// components, which come first in the object list).
class TiltProbe : public engine::Component {
public:
    // Has to be set before the first fixed step, which uses it without a check.
    engine::Transform* floor = nullptr;
    std::vector<Vector3> tilts;  // (x, y, z), signed

protected:
    // Adds exactly one entry per fixed step; FixedSteps counts the entries to know how many steps
    // have run.
    void OnFixedUpdate() override {
        Vector3 e = floor->localEulerAngles();
        tilts.push_back({Signed(e.x), Signed(e.y), Signed(e.z)});
    }
};

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("Sandbox");
        demo = world.Get<DemoController>("/Sandbox");
        floor = world.Find("/Floor")->transform();
        label = world.Get<engine::Text>("/Canvas/SizeLabel");
        cat = world.Get<CatFluidController>("/Cat");
        // The order right, left, up, down is the one GuidesShown returns and the expected lists
        // are written in.
        for (const char* name : {"GuideRight", "GuideLeft", "GuideUp", "GuideDown"})
            guides.push_back(world.Find(std::string("/Canvas/") + name));
        // Created after the scene is loaded, which puts it behind the scene's objects: it sees the
        // tilt a step has produced, not the one before it.
        probe = world.engine().CreateObject("Probe")->AddComponent<TiltProbe>();
        probe->floor = floor;
        // Lets the components start before the test body begins.
        world.Step();
    }

    // Runs whole fixed steps and returns the tilts seen in them.
    std::vector<Vector3> FixedSteps(int steps) {
        // Frames and fixed steps do not match one to one: 60 frames make 50 steps, so some frames
        // run none. Stepping until enough entries are there gives whole steps, counted from this
        // call.
        probe->tilts.clear();
        while (static_cast<int>(probe->tilts.size()) < steps) world.Step();
        return probe->tilts;
    }

    std::vector<bool> GuidesShown() const {
        std::vector<bool> out;
        for (GameObject* g : guides) out.push_back(g->activeSelf());
        return out;
    }

    // Presses and lets go of a control of the scene with the primary touch, at its centre.
    engine::Vector2 ControlCentre(const std::string& name) {
        engine::Rect r;
        EXPECT_TRUE(engine::Ui::ScreenRect(world.Find("/Canvas/" + name), r)) << name;
        return r.center();
    }
    // Takes two frames, one with the finger down and one with it lifted, so time passes and a held
    // direction keeps turning the floor meanwhile.
    void Click(const std::string& name) {
        world.TouchDown(ControlCentre(name));
        world.Step();
        world.TouchUp();
        world.Step();
    }

    // Reads the x scale alone as the measure of the body's size.
    float CatScale() const { return cat->solver()->transform()->localScale().x; }

    // Declared before the world, so the language is set before the world is built and restored
    // only after the world is gone.
    test::ScopedLanguage japanese{"ja"};  // the labels are checked in Japanese
    TestWorld world;
    // This pointer and the ones below refer to objects of the world and do not own them.
    DemoController* demo = nullptr;
    engine::Transform* floor = nullptr;
    engine::Text* label = nullptr;
    CatFluidController* cat = nullptr;
    std::vector<GameObject*> guides;
    TiltProbe* probe = nullptr;
};

TEST_F(SandboxTest, OpensWithGuidesHiddenFullSizeLabelAndTheCatShown) {
    EXPECT_EQ(label->text, "サイズ: 10(最大)");
    EXPECT_EQ(GuidesShown(), std::vector<bool>(4, false));
    EXPECT_TRUE(world.log().Contains("Select Cat:2"));
    EXPECT_TRUE(cat->isStartFluid());
    EXPECT_TRUE(cat->actor()->gameObject()->activeSelf());
    const Vector3 start = world.Find("/CatStart")->transform()->position();
    // The cat starts 3 units above the marker and drops from there.
    EXPECT_EQ(cat->startPos(), Vector3(start.x, start.y + 3, start.z));
    EXPECT_EQ(CatScale(), 1.0f);
    EXPECT_TRUE(world.log().Errors().empty()) << world.log().Errors().front();
}

// 12 / 0.3 = 40 steps to the limit. Right is negative z, and tilts[k - 1] is the tilt after k
// steps: -0.3 after the first, -12 after the fortieth and unchanged from then on.
TEST_F(SandboxTest, HoldingRightTurnsThreeTenthsOfADegreePerStepUpToTwelve) {
    demo->OnSwipeR();
    auto tilts = FixedSteps(50);
    for (int k = 1; k <= 40; ++k) EXPECT_NEAR(tilts[k - 1].z, -0.3f * k, 1e-3f) << "step " << k;
    for (int k = 41; k <= 50; ++k) EXPECT_NEAR(tilts[k - 1].z, -12, 1e-4f) << "step " << k;
    for (const Vector3& t : tilts) EXPECT_NEAR(t.x, 0, 1e-4f);

    // Letting go stops the turning but does not level the floor.
    demo->OnSwipeHRelease();
    tilts = FixedSteps(10);
    for (const Vector3& t : tilts) EXPECT_NEAR(t.z, -12, 1e-4f);

    // From -12 it takes 40 steps to reach level (index 39) and 40 more to reach the other limit
    // (index 79).
    demo->OnSwipeL();
    tilts = FixedSteps(80);
    EXPECT_NEAR(tilts[39].z, 0, 1e-3f);
    EXPECT_NEAR(tilts[79].z, 12, 1e-3f);
    EXPECT_NEAR(FixedSteps(5).back().z, 12, 1e-4f);
}

TEST_F(SandboxTest, UpAndDownTurnTheOtherAxisAndBothAxesMoveTogether) {
    demo->OnSwipeU();
    demo->OnSwipeR();
    auto tilts = FixedSteps(20);
    for (int k = 1; k <= 20; ++k) {
        EXPECT_NEAR(tilts[k - 1].x, 0.3f * k, 1e-3f) << "step " << k;
        EXPECT_NEAR(tilts[k - 1].z, -0.3f * k, 1e-3f) << "step " << k;
    }
    // With the 20 steps before, 50 in all, so both axes have passed the 40 they need and sit at
    // their limits.
    tilts = FixedSteps(30);
    EXPECT_NEAR(tilts.back().x, 12, 1e-3f);
    EXPECT_NEAR(tilts.back().z, -12, 1e-3f);

    demo->OnSwipeHRelease();
    // Down replaces up with no release between. From 12 the floor is level after 40 steps and at
    // -12 after 80; the last ten show that it stays there.
    demo->OnSwipeD();
    tilts = FixedSteps(90);
    EXPECT_NEAR(tilts[39].x, 0, 1e-3f);
    EXPECT_NEAR(tilts.back().x, -12, 1e-3f);
    EXPECT_NEAR(tilts.back().z, -12, 1e-3f);  // released: keeps its tilt
}

TEST_F(SandboxTest, GuidesFollowTheHeldDirections) {
    struct Case {
        void (*op)(DemoController&);
        std::vector<bool> shown;  // right, left, up, down
    };
    // The cases run in order on one controller, each starting from the directions the earlier ones
    // left held, so they cannot be reordered or run alone.
    const Case cases[] = {
        {[](DemoController& d) { d.OnSwipeR(); }, {true, false, false, false}},
        {[](DemoController& d) { d.OnSwipeU(); }, {true, false, true, false}},
        {[](DemoController& d) { d.OnSwipeL(); }, {false, true, true, false}},  // replaces right without a release
        {[](DemoController& d) { d.OnSwipeD(); }, {false, true, false, true}},
        {[](DemoController& d) { d.OnSwipeHRelease(); }, {false, false, false, true}},
        {[](DemoController& d) { d.OnSwipeVRelease(); }, {false, false, false, false}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].op(*demo);
        // No frame runs between the call and this check: the guides switch inside the call itself.
        EXPECT_EQ(GuidesShown(), cases[i].shown) << "case " << i;
    }
}

TEST_F(SandboxTest, SizeLabelStaysWithinOneToTen) {
    // Already at the largest size, so this must change neither the number nor the label.
    demo->ChangeSize(true);
    EXPECT_EQ(demo->sizeNum(), 10);
    EXPECT_EQ(label->text, "サイズ: 10(最大)");
    const char* expected[] = {"サイズ: 9", "サイズ: 8", "サイズ: 7", "サイズ: 6", "サイズ: 5",
                              "サイズ: 4", "サイズ: 3", "サイズ: 2", "サイズ: 1(最小)"};
    for (const char* text : expected) {
        demo->ChangeSize(false);
        EXPECT_EQ(label->text, text);
    }
    demo->ChangeSize(false);
    EXPECT_EQ(demo->sizeNum(), 1);
    EXPECT_EQ(label->text, "サイズ: 1(最小)");
    demo->ChangeSize(true);
    EXPECT_EQ(label->text, "サイズ: 2");
}

TEST_F(SandboxTest, SizeControlsChangeTheLabelAndTheCatTogether) {
    world.Step(30);  // let the body settle on the floor
    // Nine clicks go from 10 to 1; the tenth checks that the lower end holds.
    for (int i = 0; i < 10; ++i) Click("Smaller");
    EXPECT_EQ(label->text, "サイズ: 1(最小)");
    EXPECT_NEAR(CatScale(), 0.1f, 1e-5f);
    // A click beyond the end is not remembered, so a single one back already gives size 2. The
    // scale is the size divided by ten.
    Click("Bigger");
    EXPECT_EQ(label->text, "サイズ: 2");
    EXPECT_NEAR(CatScale(), 0.2f, 1e-5f);
    // Eight clicks reach 10 from 2, and two more press against the upper end.
    for (int i = 0; i < 10; ++i) Click("Bigger");
    EXPECT_EQ(label->text, "サイズ: 10(最大)");
    EXPECT_NEAR(CatScale(), 1.0f, 1e-5f);
    EXPECT_TRUE(world.log().Errors().empty()) << world.log().Errors().front();
}

TEST_F(SandboxTest, HeldControlsTiltWhileTheFingerIsDown) {
    world.TouchDown(ControlCentre("Right"));
    world.Step();
    // 1 stands for right and 0, checked after the release, for no direction.
    EXPECT_EQ(demo->floorHMoveType(), 1);
    EXPECT_TRUE(guides[0]->activeSelf());
    world.Step(59);  // one second: 50 fixed steps
    EXPECT_NEAR(Signed(floor->localEulerAngles().z), -12, 1e-3f);
    world.TouchUp();
    world.Step();
    EXPECT_EQ(demo->floorHMoveType(), 0);
    EXPECT_FALSE(guides[0]->activeSelf());

    world.TouchDown(ControlCentre("Down"));
    // Ten frames are about eight fixed steps, or 2.4 degrees; the check for -1.5 leaves room for
    // where the steps fall.
    world.Step(10);
    world.TouchUp();
    world.Step();
    // Read after the release frame, so a step that still turned the floor is included and the
    // later comparison can be exact.
    const float x = Signed(floor->localEulerAngles().x);
    EXPECT_LT(x, -1.5f);
    world.Step(20);
    EXPECT_EQ(Signed(floor->localEulerAngles().x), x);
}

TEST_F(SandboxTest, ResetLevelsTheFloorRestoresTheCatAndKeepsTheHeldDirection) {
    demo->OnSwipeR();
    demo->OnSwipeU();
    // Three sizes down give a scale of 0.7, under the 0.75 checked below.
    for (int i = 0; i < 3; ++i) Click("Smaller");
    world.StepSeconds(1);
    ASSERT_LT(CatScale(), 0.75f);
    ASSERT_NE(cat->solver()->transform()->position(), cat->startPos());

    // Everything up to the guides is checked without running a frame, so the reset has to do its
    // work at once.
    demo->OnButtonReset();
    EXPECT_EQ(floor->localEulerAngles(), Vector3(0, 0, 0));
    EXPECT_EQ(demo->sizeNum(), DemoController::INIT_SIZE);
    EXPECT_EQ(label->text, "サイズ: 10(最大)");
    EXPECT_EQ(CatScale(), 1.0f);
    EXPECT_EQ(cat->solver()->transform()->position(), cat->startPos());
    EXPECT_EQ(GuidesShown(), (std::vector<bool>{true, false, true, false}));

    // Still held: the next fixed step turns the level floor again.
    auto tilts = FixedSteps(1);
    EXPECT_NEAR(tilts[0].z, -0.3f, 1e-4f);
    EXPECT_NEAR(tilts[0].x, 0.3f, 1e-4f);
}

TEST_F(SandboxTest, TheCatRunsDownhillAndStaysOnTheTiltedFloor) {
    world.StepSeconds(1.5f);  // dropped from 3 above the start: settled
    engine::FluidSolver* solver = cat->solver();
    // The centre of mass is converted to world space, as the walls and the floor limits below are
    // world positions.
    const float x0 = solver->ToWorld(cat->GetCenterOfMass()).x;
    demo->OnSwipeR();
    world.StepSeconds(3);
    const Vector3 c = solver->ToWorld(cat->GetCenterOfMass());
    EXPECT_GT(c.x, x0 + 1.0f);   // ran to the right, towards the low side
    EXPECT_LT(c.x, 2.6f);        // held by the right wall
    EXPECT_GT(c.y, -0.5f);       // still on the floor, not through it
    // The only check on z; the bounds above cover x and y.
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
}

TEST(SandboxContentTest, MissingGuidesAreNamed) {
    TestWorld world;
    world.LoadText(R"({"objects": [
      {"name": "Floor"},
      {"name": "Label", "components": {"Text": {}}},
      {"name": "G0"}, {"name": "G1"},
      {"name": "Demo", "components": {"DemoController": {
         "_floorObject": "/Floor", "_textSize": "/Label", "_swipeGuideList": ["/G0", "/G1"]}}}]})");
    world.Step();
    // The start reports the missing cat; the controls still work as far as the content allows.
    ASSERT_FALSE(world.log().Errors().empty());
    // Only two guides are listed, so the first absent one has index 2, the place for up. Right
    // uses index 0 and still works, while up throws an error naming the object.
    EXPECT_NE(world.log().Errors()[0].find("_swipeGuideList[2] is missing"), std::string::npos)
        << world.log().Errors()[0];
    auto* demo = world.Get<DemoController>("/Demo");
    demo->OnSwipeR();
    EXPECT_TRUE(world.Find("/G0")->activeSelf());
    try {
        demo->OnSwipeU();
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("'Demo'"), std::string::npos) << e.what();
    }
}

TEST(SandboxContentTest, AHoldButtonNeedsAButton) {
    TestWorld world;
    world.LoadText(R"({"objects": [{"name": "Bare", "components": {"HoldButton": {}}}]})");
    // Reported while the scene loads, before any frame runs.
    ASSERT_EQ(world.log().Errors().size(), 1u);
    EXPECT_NE(world.log().Errors()[0].find("HoldButton on 'Bare': the object has no Button"), std::string::npos)
        << world.log().Errors()[0];
    world.Step(3);  // and nothing breaks afterwards
}

TEST(SandboxContentTest, TiltingAllocatesNothingPerStep) {
    TestWorld world;
    world.LoadText(R"({"objects": [
      {"name": "Floor"},
      {"name": "Label", "components": {"Text": {}}},
      {"name": "G0"}, {"name": "G1"}, {"name": "G2"}, {"name": "G3"},
      {"name": "Demo", "components": {"DemoController": {
         "_floorObject": "/Floor", "_textSize": "/Label", "_swipeGuideList": ["/G0", "/G1", "/G2", "/G3"]}}}]})");
    world.Step();  // the start reports the missing cat; the floor controls do not need it
    auto* demo = world.Get<DemoController>("/Demo");
    demo->OnSwipeL();
    demo->OnSwipeD();
    // Made after the loading, the start and the swipes, so what those allocate is not counted.
    testing::AllocationCounter count;
    // Two seconds are 100 fixed steps, which covers the 40 that turn the floor and those spent at
    // the limit.
    world.Step(120);
    EXPECT_EQ(count.Allocations(), 0u);
    const Vector3 e = world.Find("/Floor")->transform()->localEulerAngles();
    // Shows that the floor did tilt; a count of zero would mean nothing had the controller been
    // idle.
    EXPECT_NEAR(Signed(e.z), 12, 1e-3f);
    EXPECT_NEAR(Signed(e.x), -12, 1e-3f);
}

}  // namespace
}  // namespace pourpaw
