#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cat/allocation_counter.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "ui/fps_counter.h"
#include "ui/count_down_timer.h"
#include "ui/qo_fps_display.h"

namespace pourpaw {
namespace {

class QoFPSDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* go = engine.CreateObject("Fps");
        text = go->AddComponent<engine::Text>();
        display = go->AddComponent<QoFPSDisplay>();
    }

    // Runs frames of dt and returns the frame numbers (1-based, counted here) in which the text
    // changed, with the texts shown then.
    std::vector<std::pair<int, std::string>> Run(int frames, float dt) {
        std::vector<std::pair<int, std::string>> changes;
        for (int i = 0; i < frames; ++i) {
            text->text.clear();
            engine.Frame(dt);
            ++frameNumber;
            if (!text->text.empty()) changes.emplace_back(frameNumber, text->text);
        }
        return changes;
    }

    engine::Engine engine;
    engine::Text* text = nullptr;
    QoFPSDisplay* display = nullptr;
    int frameNumber = 0;
};

TEST_F(QoFPSDisplayTest, SteadySixtyShowsSixtyEveryHalfSecond) {
    auto changes = Run(300, 1.0f / 60);
    ASSERT_EQ(changes.size(), 10u);
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].first, static_cast<int>(30 * (i + 1)));
        EXPECT_EQ(changes[i].second, "60.00 FPS (16.7 ms)");
    }
    EXPECT_FLOAT_EQ(display->CurrentFPS(), 60);
    // The average after ten intervals: 60 × (1 − 0.9^10).
    EXPECT_NEAR(display->FPSAverage(), 60 * (1 - std::pow(0.9f, 10.0f)), 1e-3f);
}

TEST_F(QoFPSDisplayTest, TheRateIsRealFramesPerSecondWhateverTheTimeScale) {
    // 64 fps keeps the sums exact: at half speed an interval of 0.5 s of game time is 64 frames.
    engine.SetTimeScale(0.5f);
    auto changes = Run(128, 1.0f / 64);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, 64);
    EXPECT_EQ(changes[1].first, 128);
    EXPECT_EQ(changes[0].second, "64.00 FPS (15.6 ms)");
}

TEST_F(QoFPSDisplayTest, MedianClimbsFromZeroByAtMostFivePercentOfTheAverage) {
    display->showMedian = true;
    auto first = Run(30, 1.0f / 60);
    ASSERT_EQ(first.size(), 1u);
    // Average 0 + (60 − 0) × 0.1 = 6; the median moves by 6 × 0.05.
    EXPECT_EQ(first[0].second, "0.30 FPS (3333.3 ms)");
    EXPECT_FLOAT_EQ(display->FPSMedian(), 0.3f);

    float previous = display->FPSMedian();
    for (int interval = 0; interval < 200; ++interval) {
        auto changes = Run(30, 1.0f / 60);
        ASSERT_EQ(changes.size(), 1u);
        const float median = display->FPSMedian();
        EXPECT_GE(median, previous);
        EXPECT_LE(median, 60.0f);
        EXPECT_LE(median - previous, display->FPSAverage() * 0.05f + 1e-4f);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f FPS", median);
        EXPECT_EQ(changes[0].second.rfind(expected, 0), 0u) << changes[0].second;
        previous = median;
    }
    EXPECT_GT(previous, 59.9f);

    display->ResetMedianAndAverage();
    EXPECT_EQ(display->FPSMedian(), 0);
    EXPECT_EQ(display->FPSAverage(), 0);
}

TEST_F(QoFPSDisplayTest, ASingleSlowIntervalMovesTheMedianLittle) {
    display->showMedian = true;
    Run(32 * 300, 1.0f / 64);
    ASSERT_NEAR(display->FPSMedian(), 64, 0.01f);
    auto slow = Run(4, 0.125f);  // one interval at 8 fps
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_FLOAT_EQ(display->CurrentFPS(), 8);
    EXPECT_GT(display->FPSMedian(), 64 - 0.05f * 64);
    EXPECT_LT(display->FPSMedian(), 64);
}

TEST_F(QoFPSDisplayTest, FramesOfStoppedTimeAreLeftOut) {
    auto before = Run(10, 1.0f / 60);
    EXPECT_TRUE(before.empty());
    engine.SetTimeScale(0);
    auto stopped = Run(500, 1.0f / 60);
    EXPECT_TRUE(stopped.empty());
    EXPECT_TRUE(std::isfinite(display->accum));
    EXPECT_EQ(display->frames, 10);
    engine.SetTimeScale(1);
    // The interval goes on where it stood: 20 more frames finish it.
    auto after = Run(30, 1.0f / 60);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].first, 10 + 500 + 20);
    EXPECT_EQ(after[0].second, "60.00 FPS (16.7 ms)");
}

TEST(QoFPSDisplayStartTest, WithoutATextItReportsOnceAndStillMeasures) {
    engine::Engine engine;
    engine::LogCapture log;
    auto* display = engine.CreateObject("Bare")->AddComponent<QoFPSDisplay>();
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(display->CurrentFPS(), 60);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("'Bare'"), std::string::npos) << log.Errors()[0];
}

class FPSCounterTest : public ::testing::Test {
protected:
    void SetUp() override { counter = engine.CreateObject("Counter")->AddComponent<FPSCounter>(); }

    const engine::GuiLabel& Label() {
        const auto& labels = engine::Gui::Labels();
        EXPECT_EQ(labels.size(), 1u);
        return labels.at(0);
    }

    engine::Engine engine;
    FPSCounter* counter = nullptr;
};

TEST_F(FPSCounterTest, FirstValueAfterOneFrameThenEveryHalfSecond) {
    engine.Frame(1.0f / 60);
    EXPECT_EQ(Label().text, "FPS: 60.00");
    EXPECT_EQ(Label().fontSize, 40);
    EXPECT_EQ(Label().rect.x, 10);
    EXPECT_EQ(Label().rect.y, 10);
    EXPECT_EQ(Label().rect.width, 300);
    EXPECT_EQ(Label().rect.height, 50);

    // At 32 fps the shown value stays until a whole interval (16 frames) has passed.
    for (int i = 1; i < 16; ++i) {
        engine.Frame(1.0f / 32);
        EXPECT_EQ(Label().text, "FPS: 60.00") << i;
    }
    engine.Frame(1.0f / 32);
    EXPECT_EQ(Label().text, "FPS: 32.00");
}

TEST_F(FPSCounterTest, SteadySixtyFourAcrossAStretchOfStoppedTime) {
    // Powers of two keep the sums exact. One frame ends the first interval; ten more frames
    // are 10/64 s into the next one.
    for (int i = 0; i < 11; ++i) engine.Frame(1.0f / 64);
    EXPECT_EQ(Label().text, "FPS: 64.00");
    engine.SetTimeScale(0);
    for (int i = 0; i < 200; ++i) {
        engine.Frame(1.0f / 64);
        ASSERT_EQ(Label().text, "FPS: 64.00") << i;  // still drawn every frame, never nan or inf
    }
    engine.SetTimeScale(1);
    // The interval resumes where it stood: 22/64 s are left, eleven frames at 32 fps. The
    // stopped frames count neither as frames nor as rates: (10 × 64 + 11 × 32) ÷ 21.
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 32);
    EXPECT_EQ(Label().text, "FPS: 64.00");
    engine.Frame(1.0f / 32);
    EXPECT_EQ(Label().text, "FPS: 47.24");
}

TEST(WidgetFramesTest, RunningWidgetsAllocateNothingPerFrame) {
    engine::Engine engine;
    engine::GameObject* go = engine.CreateObject("Widgets");
    go->AddComponent<engine::Text>();
    go->AddComponent<QoFPSDisplay>()->showMedian = true;
    go->AddComponent<FPSCounter>();
    engine::GameObject* timerGo = engine.CreateObject("Timer");
    auto* timer = timerGo->AddComponent<CountDownTimer>();
    timer->textTimer = engine.CreateObject("TimerText", timerGo->transform())->AddComponent<engine::Text>();
    timer->progressBarMem = engine.CreateObject("Bar", timerGo->transform())->AddComponent<engine::Image>();
    timer->SetTimer(100, true, true, 2);
    timer->SetSpecificTimePer(0.01f);
    timer->StartTimer();
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);  // warm up: texts and label list at size

    testing::AllocationCounter count;
    for (int i = 0; i < 600; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_TRUE(timer->timerEnabled());
    EXPECT_EQ(timer->textTimer->text, "89.00");
}

}  // namespace
}  // namespace pourpaw
