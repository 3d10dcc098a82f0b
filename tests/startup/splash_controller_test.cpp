/*
 * Runs the splash sequence on scaled time and checks its moments: a wait, the logo's fade-in, the
 * start of the social SDK, a second of display, the fade-out and the load of the game scene. Most
 * tests load the real splash scene from a scratch asset folder, where a one-object GameScene marks
 * the end; the others build a small splash from text to leave out the SDK wrapper, the automatic
 * start or the CanvasGroup. SDK state is static, so it is reset around each test, and again for
 * each simulated program start.
 */
#include "startup/splash_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/social/social_sdk.h"
#include "platform/ui.h"
#include "save/save_test_support.h"
#include "startup/facebook_manager.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

namespace fs = std::filesystem;
using engine::SocialSdk;
using test::ScratchDir;
using test::TestWorld;

// A copy of the game's splash scene next to a tiny stand-in for the game scene.
class SplashControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SocialSdk::Reset();
        fs::create_directories(dir.path() / "scenes");
        fs::copy_file(fs::path(POURPAW_ASSET_DIR) / "scenes" / "Splash.json",
                      dir.path() / "scenes" / "Splash.json");
        test::WriteBytes(dir.path() / "scenes" / "GameScene.json", R"({"objects": [{"name": "StandIn"}]})");
        // Both folders must be set before a scene is loaded: the scenes are read from the first,
        // and the save record goes into the second, which starts out absent.
        w.engine().assetDir = dir.path();
        w.engine().dataDir = dir.path() / "data";
    }
    void TearDown() override { SocialSdk::Reset(); }
    float LogoAlpha() { return w.Get<engine::CanvasGroup>("/Canvas/Logo")->alpha; }
    bool InGame() { return w.engine().sceneName() == "GameScene"; }
    // The scaled time at which the game scene was reached.
    double RunUntilGame(int maxFrames = 600) {
        EXPECT_TRUE(w.StepUntil([this] { return InGame(); }, maxFrames));
        return w.time();
    }

    ScratchDir dir;
    TestWorld w;
};

TEST_F(SplashControllerTest, FadesInStartsTheSdkFadesOutAndLoadsTheGameScene) {
    w.LoadScene("Splash");
    EXPECT_EQ(LogoAlpha(), 0.0f);
    w.StepSeconds(1.2f);
    EXPECT_EQ(LogoAlpha(), 0.0f) << "0.2 s wait and 1 s delay";
    EXPECT_FALSE(w.log().Contains("[Facebook]Init"));
    // Now at 1.7 s, half a second into the fade that began after 1.2 s.
    w.StepSeconds(0.5f);
    EXPECT_GT(LogoAlpha(), 0.0f);
    EXPECT_LT(LogoAlpha(), 1.0f);
    ASSERT_TRUE(w.StepUntil([this] { return w.log().Contains("[Facebook]Init"); }, 120));
    // 0.2 s wait, 1 s delay and 1 s fade make 2.2 s; the rest is a couple of frames between the
    // steps.
    EXPECT_NEAR(w.time(), 2.23, 0.05) << "the SDK starts when the fade-in completes";
    EXPECT_EQ(LogoAlpha(), 1.0f);
    w.StepSeconds(0.9f);
    EXPECT_EQ(LogoAlpha(), 1.0f) << "shown for 1 s";
    // 0.9 s after the fade-in the logo is still in its full second; 0.5 s more is about 0.4 s into
    // the fade-out.
    w.StepSeconds(0.5f);
    EXPECT_GT(LogoAlpha(), 0.0f);
    EXPECT_LT(LogoAlpha(), 1.0f);
    // 2.23 s plus 1 s shown and 1 s of fade-out.
    EXPECT_NEAR(RunUntilGame(), 4.23, 0.05);
    // The persistent objects came along; the splash's own did not.
    w.Find("/StandIn");
    w.Find("/DataManager");
    w.Find("/FacebookManager");
    // Find throws for an absent object, so the plain calls above are checks too.
    EXPECT_THROW(w.Find("/Canvas"), std::runtime_error);
    EXPECT_EQ(SocialSdk::initRequests(), 1) << "the SDK is started exactly once";
}

TEST_F(SplashControllerTest, StartUpLinesComeInOrderAndASecondRunLoadsTheRecord) {
    // Each run is a program start of its own: a new engine, the old one gone.
    auto run = [this] {
        // Without the reset the second run would find the SDK already started, and its Init and
        // InitCallback lines would be missing.
        SocialSdk::Reset();
        TestWorld world;
        world.engine().assetDir = dir.path();
        world.engine().dataDir = dir.path() / "data";
        world.LoadScene("Splash");
        EXPECT_TRUE(world.StepUntil([&] { return world.engine().sceneName() == "GameScene"; }, 600));
        EXPECT_TRUE(world.log().Errors().empty());
        return world.log().Infos();
    };
    // The data folder belongs to the fixture and outlives each world, so this run creates the
    // record that the next one loads.
    EXPECT_EQ(run(), (std::vector<std::string>{"[DB]:InitMainData:Create", "[Facebook]Init",
                                               "[Facebook]InitCallback", "[Facebook]ActivateApp"}));
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "SaveData" / "MainData.dat"));
    EXPECT_EQ(run(), (std::vector<std::string>{"InitPlayerData:Load", "----------------------",
                                               "[Load Data [MainData]]", "version [1]", "firstLogin [False]",
                                               "----------------------", "[Facebook]Init",
                                               "[Facebook]InitCallback", "[Facebook]ActivateApp"}));
}

TEST_F(SplashControllerTest, APausedGameHoldsTheSequence) {
    w.LoadScene("Splash");
    w.StepSeconds(1.5f);
    const float alpha = LogoAlpha();
    // At 1.5 s the fade-in is under way, so a sequence that ignored the scale would visibly change
    // the alpha.
    w.engine().SetTimeScale(0);
    w.StepSeconds(10);
    EXPECT_EQ(LogoAlpha(), alpha);
    EXPECT_FALSE(InGame());
    EXPECT_FALSE(w.log().Contains("[Facebook]Init"));
    w.engine().SetTimeScale(1);
    // The 600 paused frames add nothing to scaled time, so the end is still expected at 4.23 s.
    EXPECT_NEAR(RunUntilGame(), 4.23, 0.05) << "scaled time, not wall time";
}

TEST_F(SplashControllerTest, HiddenBySdkScreensTheSplashWaitsUntilShown) {
    w.LoadScene("Splash");
    // The SDK is ready soon after the fade-in, so the hiding falls within the logo's second of
    // display.
    ASSERT_TRUE(w.StepUntil([] { return SocialSdk::IsInitialized(); }, 300));
    SocialSdk::ReportGameVisibility(false);
    w.StepSeconds(5);
    EXPECT_FALSE(InGame());
    SocialSdk::ReportGameVisibility(true);
    EXPECT_NEAR(RunUntilGame(), 4.23, 0.05);
}

const char* kBareSplash = R"({"objects": [
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "Logo", "components": {"RectTransform": {}, "Image": {}, "CanvasGroup": {"alpha": 0}}}]},
  {"name": "Splash", "active": ACTIVE, "components": {"SplashController": {"_Logo": "/Canvas/Logo"}}}
]})";

std::string BareSplash(bool active) {
    std::string s = kBareSplash;
    // The search is case-sensitive and skips the lower-case key "active"; 6 is the length of the
    // placeholder. The result must be a bare true or false to be valid JSON.
    s.replace(s.find("ACTIVE"), 6, active ? "true" : "false");
    return s;
}

TEST_F(SplashControllerTest, WithoutTheSdkWrapperTheSequenceStillRuns) {
    w.LoadText(BareSplash(true));
    EXPECT_NEAR(RunUntilGame(), 4.23, 0.05);
    EXPECT_TRUE(w.log().Infos().empty());
    EXPECT_TRUE(w.log().Errors().empty());
}

TEST_F(SplashControllerTest, TheTrackingAnswerStartsTheSdkAndTheFadeOut) {
    w.LoadText(BareSplash(false));  // the controller's own sequence does not run
    auto* splash = w.Find("/Splash")->GetComponent<SplashController>();
    // This load adds to the world and keeps the objects loaded before, so the splash can be linked
    // to the manager by hand.
    w.LoadText(R"({"objects": [{"name": "FB", "components": {"FacebookManager": {}}}]})", "Fb");
    splash->_FBManager = w.Get<FacebookManager>("/FB");
    // The fade-in never ran, so the logo is made opaque for the fade-out to have something to
    // fade.
    w.Get<engine::CanvasGroup>("/Canvas/Logo")->alpha = 1;
    const double start = w.time();
    splash->CallbackAtTracking(0);
    EXPECT_TRUE(w.log().Contains("[Facebook]Init"));
    EXPECT_NEAR(RunUntilGame() - start, 2.0, 0.05) << "1 s shown, 1 s fade-out";
}

TEST_F(SplashControllerTest, ALogoWithoutCanvasGroupIsReported) {
    w.LoadText(R"({"objects": [
      {"name": "Logo", "components": {"Image": {}}},
      {"name": "Splash", "components": {"SplashController": {"_Logo": "/Logo"}}}]})");
    w.StepSeconds(0.5f);
    // Thirty frames have passed, so a single error also means it is not repeated every frame. The
    // assertion must stop the test here, as the next line reads the first entry.
    ASSERT_EQ(w.log().Errors().size(), 1u);
    EXPECT_NE(w.log().Errors()[0].find("has no CanvasGroup"), std::string::npos) << w.log().Errors()[0];
}

}  // namespace
}  // namespace pourpaw
