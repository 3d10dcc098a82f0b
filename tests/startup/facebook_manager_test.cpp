/*
 * Drives FacebookManager against the SocialSdk test double and reads the results from the log, the
 * SDK's counters and the engine's time scale. Init only sends a request; the answer arrives some
 * frames later and, when it succeeds, leads to the activation. The tests therefore step frames
 * between a call or report and its check.
 */
#include "startup/facebook_manager.h"

#include <gtest/gtest.h>

#include "platform/social/social_sdk.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using engine::SocialSdk;
using test::TestWorld;

class FacebookManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The SDK state is static and shared by the tests in this process, so it is reset on both
        // sides of a test; leftover counts or a finished start would change what Init does.
        SocialSdk::Reset();
        w.LoadText(R"({"objects": [{"name": "FacebookManager", "components": {"FacebookManager": {}}}]})");
        fb = w.Get<FacebookManager>("/FacebookManager");
    }
    void TearDown() override { SocialSdk::Reset(); }
    TestWorld w;
    FacebookManager* fb = nullptr;
};

TEST_F(FacebookManagerTest, InitAnswersAsynchronouslyThenActivates) {
    EXPECT_TRUE(w.Find("/FacebookManager")->survivesSceneChange());
    fb->Init();
    EXPECT_EQ(w.log().Infos(), std::vector<std::string>{"[Facebook]Init"});
    w.Step(1);
    EXPECT_EQ(w.log().Infos().size(), 1u) << "the answer comes later";
    w.Step(5);
    EXPECT_EQ(w.log().Infos(), (std::vector<std::string>{"[Facebook]Init", "[Facebook]InitCallback",
                                                         "[Facebook]ActivateApp"}));
    EXPECT_EQ(SocialSdk::activations(), 1);

    w.log().Clear();
    fb->Init();  // already started: only the activation
    w.Step(5);
    EXPECT_EQ(w.log().Infos(), std::vector<std::string>{"[Facebook]ActivateApp"});
    // The request count stays at 1 while activations go to 2, so a repeated Init skips the start
    // but not the activation.
    EXPECT_EQ(SocialSdk::initRequests(), 1);
    EXPECT_EQ(SocialSdk::activations(), 2);
}

TEST_F(FacebookManagerTest, AFailedStartIsReportedAndNotRetried) {
    // The ten frames stepped below are well beyond the two-frame answer, so a retry would have
    // time to show up as a second request.
    SocialSdk::Configure({.initFrames = 2, .initSucceeds = false});
    fb->Init();
    w.Step(10);
    EXPECT_EQ(w.log().Infos(), (std::vector<std::string>{"[Facebook]Init", "[Facebook]InitCallback",
                                                         "[Facebook]Failed to Initialize the Facebook SDK"}));
    EXPECT_EQ(SocialSdk::activations(), 0);
    EXPECT_EQ(SocialSdk::initRequests(), 1);
}

TEST_F(FacebookManagerTest, HiddenGamePausesAndShownGameRunsAtExactlyOne) {
    fb->Init();
    w.Step(5);
    w.log().Clear();
    SocialSdk::ReportGameVisibility(false);
    w.Step(1);
    EXPECT_EQ(w.engine().time().timeScale, 0.0f);
    const double frozen = w.time();
    w.Step(30);
    EXPECT_EQ(w.time(), frozen) << "scaled time stands still";
    // A scale other than 1 is set while hidden to show that becoming visible sets exactly 1 and
    // does not bring back an earlier value.
    w.engine().SetTimeScale(0.5f);
    SocialSdk::ReportGameVisibility(true);
    w.Step(1);
    EXPECT_EQ(w.engine().time().timeScale, 1.0f);
    EXPECT_EQ(w.log().Infos(),
              (std::vector<std::string>{"[Facebook]OnHideZorvi:[False]", "[Facebook]OnHideZorvi:[True]"}));
}

TEST_F(FacebookManagerTest, AnAnswerAfterTheManagerIsGoneIsDropped) {
    fb->Init();
    // The answer is still pending here; when it comes it must not reach the destroyed manager, so
    // no InitCallback line may follow.
    engine::Destroy(w.Find("/FacebookManager"));
    w.Step(10);
    EXPECT_EQ(w.log().Infos(), std::vector<std::string>{"[Facebook]Init"});
    EXPECT_TRUE(w.log().Errors().empty());
}

}  // namespace
}  // namespace pourpaw
