/*
 * Exercises coroutine routines owned by components: when they resume, what stops them and what
 * happens when they throw. Most tests share an engine and one component whose routines leave a
 * trace in its fields, and they advance time only by calling frames, so resume times can be
 * counted exactly. A separate test runs many endless routines and tweens together and demands that
 * stepping them allocates no memory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace engine {
namespace {

// Each routine here writes its result after a wait, so the fields show whether and when it was
// resumed.
class Waiter : public Component {
public:
    std::vector<std::uint64_t> resumedFrames;
    std::vector<double> resumedTimes;
    int counter = 0;

    Routine WaitThenMark(float seconds) {
        co_await WaitSeconds(seconds);
        resumedFrames.push_back(Time::frameCount());
        resumedTimes.push_back(Engine::Get().time().sinceStart);
    }
    // The caller keeps out alive until the routine has resumed or been stopped.
    Routine ReadsFieldOnResume(int* out) {
        co_await WaitSeconds(0.1f);
        *out = counter;  // the field's value when it resumes, not when it started
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    Routine StopsItself() {
        co_await NextFrame{};
        // The routine switches off the object it belongs to while it is itself running. The next
        // wait must be its last, so 999 must not turn up in the list.
        gameObject()->SetActive(false);
        co_await NextFrame{};
        resumedFrames.push_back(999);
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine;
    // Initialised from the engine member, which has to be declared first because members are
    // constructed in that order.
    Waiter* w = engine.CreateObject("W")->AddComponent<Waiter>();
    void Run(int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
};

TEST_F(RoutineTest, ResumesInTheFirstFrameAfterTheWaitHasPassed) {
    Run(1);  // frame 1, t = 1/60
    w->StartRoutine(w->WaitThenMark(1.0f));
    Run(120);
    ASSERT_EQ(w->resumedFrames.size(), 1u);
    // Started at t = 1/60: wakes at 61/60, which is frame 61.
    EXPECT_EQ(w->resumedFrames[0], 61u);
}

TEST_F(RoutineTest, ZeroWaitStillWaitsForTheNextFrame) {
    Run(1);
    // Starting runs the routine up to its first wait at once; even a wait of zero suspends there,
    // so nothing is recorded yet.
    w->StartRoutine(w->WaitThenMark(0));
    EXPECT_TRUE(w->resumedFrames.empty());
    Run(1);
    EXPECT_EQ(w->resumedFrames, (std::vector<std::uint64_t>{2}));
}

TEST_F(RoutineTest, TimeScaleZeroFreezesAndResumeUsesFieldsAtThatTime) {
    int seen = -1;
    w->StartRoutine(w->ReadsFieldOnResume(&seen));
    engine.SetTimeScale(0);
    // At normal scale 100 frames would be about 1.67 seconds, far past the 0.1 second wait, so
    // only the frozen clock keeps the routine asleep.
    Run(100);
    EXPECT_EQ(seen, -1);
    w->counter = 7;
    engine.SetTimeScale(1);
    // Ten frames are about 0.167 seconds, enough to finish the 0.1 second wait once time runs
    // again.
    Run(10);
    EXPECT_EQ(seen, 7);
}

TEST_F(RoutineTest, InactiveObjectStopsItsRoutinesForGood) {
    w->StartRoutine(w->WaitThenMark(0.5f));
    Run(5);
    w->gameObject()->SetActive(false);
    // Switching the object back on straight away must not revive the routine; the 60 frames that
    // follow would more than cover its half second.
    w->gameObject()->SetActive(true);
    Run(60);
    EXPECT_TRUE(w->resumedFrames.empty());
    // A routine that deactivates its own object ends there, safely.
    w->StartRoutine(w->StopsItself());
    Run(3);
    EXPECT_TRUE(w->resumedFrames.empty());
}

TEST_F(RoutineTest, StopByIdAndExceptionsAreLogged) {
    // Two identical waits are started and only the first is stopped, so the single entry expected
    // at the end proves that stopping by id leaves the other one alone.
    RoutineId a = w->StartRoutine(w->WaitThenMark(0.1f));
    w->StartRoutine(w->WaitThenMark(0.1f));
    EXPECT_TRUE(w->IsRoutineRunning(a));
    w->StopRoutine(a);
    EXPECT_FALSE(w->IsRoutineRunning(a));
    LogCapture log;
    w->StartRoutine(w->Throws());
    Run(10);
    EXPECT_EQ(w->resumedFrames.size(), 1u);
    ASSERT_EQ(log.Errors().size(), 1u);
    // The exception does not reach the code that runs the frame; its text arrives in the log.
    EXPECT_NE(log.Errors()[0].find("routine failed"), std::string::npos);
}

}  // namespace
}  // namespace engine

#include "cat/allocation_counter.h"

namespace engine {
namespace {

// Holds a routine that never finishes by itself, so every wake goes through the same suspended
// coroutine and no new one is started.
class Looper : public Component {
public:
    int wakes = 0;
    Routine Loop() {
        for (;;) {
            co_await WaitSeconds(0.05f);
            ++wakes;
        }
    }
};

TEST(RoutineAllocationTest, SteppingRoutinesAndTweensAllocatesNothingOnceStarted) {
    Engine engine;
    std::vector<Looper*> loopers;
    for (int i = 0; i < 10; ++i) {
        GameObject* go = engine.CreateObject("L");
        Looper* l = go->AddComponent<Looper>();
        l->StartRoutine(l->Loop());
        // A loop count of -1 repeats without end, so nothing completes or is removed during the
        // measurement.
        Tweens::LocalMoveY(go->transform(), 3, 0.4f).SetLoops(-1);
        auto seq = Tweens::NewSequence();
        // Join runs the z move alongside the x move, so the sequence lasts as long as the longer
        // one, 0.3 seconds.
        seq.Append(Tweens::LocalMoveX(go->transform(), 1, 0.2f)).Join(Tweens::LocalMoveZ(go->transform(), 1, 0.3f));
        seq.SetLoops(-1);
        loopers.push_back(l);
    }
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);  // first steps capture start values
    // Counting starts only after creation and the first steps, whose allocations are allowed.
    pourpaw::testing::AllocationCounter count;
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(count.Allocations(), 0u);
    // A wait of 0.05 seconds is 3 frames, or 4 if rounding pushes it over. The 120 frames then
    // give at least 30 wakes.
    EXPECT_GE(loopers[0]->wakes, 30);  // the routines really ran
    // Each of the ten objects has one lone tween and one sequence; the moves inside a sequence are
    // not counted separately.
    EXPECT_EQ(engine.tweens().ActiveCount(), 20);
}

}  // namespace
}  // namespace engine
