#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    TweenTest() { engine.tweens().defaultEase = Ease::Linear; }
    Engine engine;
    Transform* t = engine.CreateObject("T")->transform();
    void Run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
};

TEST_F(TweenTest, DelayThenMoveCapturingTheStartWhenTheDelayEnds) {
    int completions = 0;
    Tweens::LocalMoveY(t, 10, 1).SetDelay(0.5f).OnComplete([&] { ++completions; });
    Run(3);  // 0.3 s: still waiting
    EXPECT_FLOAT_EQ(t->localPosition().y, 0);
    t->SetLocalPosition({0, 2, 0});  // moved before the delay ended: the tween starts from here
    Run(3);                          // 0.6 s: 0.1 s into the move
    EXPECT_NEAR(t->localPosition().y, 2 + 8 * 0.1f, 1e-4);
    Run(20);
    EXPECT_FLOAT_EQ(t->localPosition().y, 10);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, SequenceAppendJoinAndLoopsRestart) {
    int done = 0;
    auto s = Tweens::NewSequence();
    s.Append(Tweens::LocalMoveX(t, 1, 1)).Append(Tweens::LocalMoveZ(t, 2, 1)).Join(Tweens::LocalMoveY(t, 3, 0.5f));
    s.OnComplete([&] { ++done; });
    Run(15);  // 1.5 s: first done; second half-way; the joined one just finished
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
    EXPECT_NEAR(t->localPosition().z, 1, 1e-4);
    EXPECT_NEAR(t->localPosition().y, 3, 1e-4);
    EXPECT_EQ(done, 0);
    Run(6);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0);

    // A full turn about the world's up axis, three times: back at the start after each loop.
    int loopsDone = 0;
    Tweens::Rotate(t, {0, 360, 0}, 0.6f, RotateMode::WorldAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(3)
        .OnComplete([&] { ++loopsDone; });
    Run(9);  // 0.9 s: half-way through the second turn
    EXPECT_NEAR(t->eulerAngles().y, 180, 0.1);
    EXPECT_EQ(loopsDone, 0);
    Run(10);
    EXPECT_EQ(loopsDone, 1);
}

TEST_F(TweenTest, RotationModesShortestOrLiteral) {
    GameObject* other = engine.CreateObject("U");
    Tweens::LocalRotate(t, {0, -40, 0}, 1, RotateMode::FastBeyond360);
    Tweens::LocalRotate(other->transform(), {0, 350, 0}, 1, RotateMode::Fast);
    Run(5);
    // Literal: half of -40; shortest: half of -10 (350 is -10 away).
    EXPECT_NEAR(t->localEulerAngles().y, 340, 0.1);
    EXPECT_NEAR(other->transform()->localEulerAngles().y, 355, 0.1);
}

TEST_F(TweenTest, FixedStepIndependentClockAndDestroyedTarget) {
    engine.time().fixedDeltaTime = 0.02f;
    Tweens::LocalMoveX(t, 1, 1).SetUpdate(TweenUpdate::Fixed, true);
    engine.SetTimeScale(0.5f);
    Run(11);  // 1.1 s real, 0.55 s scaled: ~27 fixed steps of 0.04 s unscaled each
    EXPECT_NEAR(t->localPosition().x, 1, 1e-4);

    GameObject* doomed = engine.CreateObject("Doomed");
    bool called = false;
    Tweens::LocalMoveX(doomed->transform(), 5, 1).OnComplete([&] { called = true; });
    Run(1);
    Destroy(doomed);
    Run(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0);

    // A sequence goes with the objects its tweens move (a scene change), callback and all.
    GameObject* item = engine.CreateObject("Item");
    auto s = Tweens::NewSequence();
    s.Append(Tweens::LocalMoveY(item->transform(), 5, 1)).Join(Tweens::LocalMoveX(t, 3, 1));
    s.OnComplete([&] { called = true; });
    Run(2);
    Destroy(item);
    Run(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, FadeAndThrowingCallbackIsLogged) {
    auto* group = engine.CreateObject("G")->AddComponent<CanvasGroup>();
    group->alpha = 0;
    Tweens::Fade(group, 1, 1).OnComplete([] { throw std::runtime_error("callback broke"); });
    LogCapture log;
    Run(5);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4);
    Run(10);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("callback broke"), std::string::npos);
}

}  // namespace
}  // namespace engine
