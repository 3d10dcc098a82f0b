#include "platform/social/social_sdk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace engine {
namespace {

class SocialSdkTest : public ::testing::Test {
  protected:
    void SetUp() override { SocialSdk::Reset(); }
    // Runs while the engine member still exists, because the fixture's members are destroyed only
    // after TearDown. It also drops callbacks that hold references to the finished test's locals.
    void TearDown() override { SocialSdk::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    }
    // Declared before the engine, so it is constructed first and destroyed last, and covers
    // whatever the engine logs over its whole life.
    LogCapture log;
    Engine engine;
};

TEST_F(SocialSdkTest, CompletionArrivesOnALaterFrame) {
    SocialSdk::Configure({.initFrames = 3, .initSucceeds = true});
    // Brings the frame counter to 1, so the request below is made in frame 1.
    Frames(1);
    std::vector<std::uint64_t> calledAt;
    SocialSdk::Init([&] { calledAt.push_back(Time::frameCount()); }, nullptr);
    EXPECT_FALSE(SocialSdk::IsInitialized());
    EXPECT_EQ(SocialSdk::initRequests(), 1);
    // Frames 2 and 3: one short of the answer in frame 4.
    Frames(2);
    EXPECT_TRUE(calledAt.empty());
    EXPECT_FALSE(SocialSdk::IsInitialized());
    Frames(5);
    EXPECT_EQ(calledAt, std::vector<std::uint64_t>{4});  // asked in frame 1, answered in frame 1 + 3
    EXPECT_TRUE(SocialSdk::IsInitialized());
}

TEST_F(SocialSdkTest, AFailedInitialisationReportsNotInitialised) {
    SocialSdk::Configure({.initFrames = 1, .initSucceeds = false});
    bool called = false;
    // The flag turns true only if the callback ran and found the SDK uninitialised, so a failure
    // is reported through the same callback as a success.
    SocialSdk::Init([&] { called = SocialSdk::IsInitialized() ? false : true; }, nullptr);
    Frames(2);
    EXPECT_TRUE(called);
    EXPECT_FALSE(SocialSdk::IsInitialized());
}

TEST_F(SocialSdkTest, CallbacksRunWhileTheGameIsPausedAndInOrder) {
    // With the time scale at 0 game time stands still, so the delivery has to depend on frames and
    // not on scaled time.
    engine.SetTimeScale(0);
    std::vector<std::string> calls;
    SocialSdk::Init([&] { calls.push_back("init"); },
                    [&](bool shown) { calls.push_back(shown ? "shown" : "hidden"); });
    SocialSdk::ReportGameVisibility(false);
    SocialSdk::ReportGameVisibility(true);
    EXPECT_TRUE(calls.empty()) << "nothing is called back inside the caller's frame";
    Frames(3);
    // The visibility reports keep their own order and do not wait for the initialisation, though
    // Init was called before them.
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden", "shown", "init"}));
}

TEST_F(SocialSdkTest, AskingAgainWhilePendingGivesOneCompletionToTheNewestCallback) {
    int first = 0, second = 0;
    SocialSdk::Init([&] { ++first; }, nullptr);
    SocialSdk::Init([&] { ++second; }, nullptr);
    Frames(10);
    // The second request replaces the pending callback instead of adding one, yet both requests
    // are counted.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(SocialSdk::initRequests(), 2);
}

TEST_F(SocialSdkTest, AThrowingCallbackIsLoggedAndTheSdkGoesOn) {
    std::vector<bool> shown;
    SocialSdk::Init([] { throw std::runtime_error("callback failed"); }, [&](bool s) { shown.push_back(s); });
    Frames(5);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("callback failed"), std::string::npos);
    SocialSdk::ReportGameVisibility(true);
    Frames(1);
    // The visibility callback given to the same Init still works after the completion callback has
    // thrown.
    EXPECT_EQ(shown, std::vector<bool>{true});
}

TEST_F(SocialSdkTest, ThePumpSurvivesSceneChangesAndResetForgetsEverything) {
    // Both callbacks may be null; the frames below run past the completion without one to call.
    SocialSdk::Init(nullptr, nullptr);
    GameObject* pump = nullptr;
    for (GameObject* root : engine.Roots())
        if (root->name == "SocialSdk") pump = root;
    // An assertion that stops the test, since the pointer is used on the next line.
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(pump->survivesSceneChange());
    Frames(5);
    SocialSdk::ActivateApp();
    EXPECT_EQ(SocialSdk::activations(), 1);
    SocialSdk::Reset();
    EXPECT_FALSE(SocialSdk::IsInitialized());
    EXPECT_EQ(SocialSdk::activations(), 0);
    EXPECT_EQ(SocialSdk::initRequests(), 0);
}

}  // namespace
}  // namespace engine
