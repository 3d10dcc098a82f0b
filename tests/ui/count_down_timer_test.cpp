/*
 * Drives a countdown timer component frame by frame and checks its remaining time, its text and
 * bar, and the two events it raises. The fixture builds a timer with both displays and hooks a
 * recorder to each event, so a test configures the timer, starts it, runs frames of a chosen
 * length and compares the recorded events with the displays. Settings are made before StartTimer,
 * which shows the full time at once; later frames count it down. The last tests leave the fixture
 * to bind events from scene text and to check the number formatting alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "support/test_world.h"
#include "ui/count_down_timer.h"

namespace pourpaw {
namespace {

using engine::GameObject;

// A timer with its text and bar; every event raised is recorded with the frame it came in
// and the displays as the listener saw them.
class CountDownTimerTest : public ::testing::Test {
protected:
    struct Raised {
        std::string event;
        // Comparing frame numbers tells two events of one long frame from events raised in
        // separate frames.
        std::uint64_t frame;
        std::string text;
        float fill;
        float remaining;
    };

    // The recorders are added before a test can add its own listeners, so they come first in
    // listener order and note the state before those listeners can change it, for example by
    // restarting the timer.
    void SetUp() override {
        engine.time().fixedDeltaTime = 0.02f;
        GameObject* ui = engine.CreateObject("TimerUi");
        GameObject* textGo = engine.CreateObject("Text", ui->transform());
        text = textGo->AddComponent<engine::Text>();
        bar = engine.CreateObject("Bar", ui->transform())->AddComponent<engine::Image>();
        bar->fillMethod = engine::ImageFill::Horizontal;
        timer = ui->AddComponent<CountDownTimer>();
        timer->textTimer = text;
        timer->progressBarMem = bar;
        timer->TimerSpecificTimeUpHandler.Add([this] { Record("early"); });
        timer->TimerTimeUpHandler.Add([this] { Record("up"); });
    }

    void Record(const std::string& name) {
        // Copies the displays at the moment of the event; reading them after the frame could not
        // show whether they were updated before or after the listeners ran.
        raised.push_back({name, engine::Time::frameCount(), text->text, bar->fillAmount, timer->remainingTime()});
    }

    void Run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& r : raised) out.push_back(r.event);
        return out;
    }

    // The member shares its name with the namespace. Names such as engine::Text still resolve,
    // because lookup before :: ignores objects.
    engine::Engine engine;
    engine::Text* text = nullptr;
    engine::Image* bar = nullptr;
    CountDownTimer* timer = nullptr;
    std::vector<Raised> raised;
};

TEST_F(CountDownTimerTest, TextAndBarFollowTheRemainingTime) {
    timer->SetTimer(3, true, true, 1);
    // Hidden on purpose: StartTimer has to make the text object active again when the text is to
    // be shown.
    text->gameObject()->SetActive(false);
    timer->StartTimer();
    EXPECT_EQ(text->text, "3.0");
    EXPECT_EQ(bar->fillAmount, 1);
    EXPECT_TRUE(text->gameObject()->activeSelf());

    Run(63, 0.02f);  // 1.26 s
    EXPECT_EQ(text->text, "1.7");
    EXPECT_NEAR(bar->fillAmount, 1.74f / 3, 1e-4f);
    EXPECT_TRUE(raised.empty());

    // Another 4 s against the 1.74 s left, so the run ends well inside this call and the remaining
    // time must stop at 0 instead of going negative.
    Run(200, 0.02f);
    EXPECT_EQ(text->text, "0.0");
    EXPECT_EQ(bar->fillAmount, 0);
    EXPECT_EQ(timer->remainingTime(), 0);
    EXPECT_FALSE(timer->timerEnabled());
    ASSERT_EQ(Names(), std::vector<std::string>{"up"});
    // Displays are final before the listeners hear of it.
    EXPECT_EQ(raised[0].text, "0.0");
    EXPECT_EQ(raised[0].fill, 0);
}

TEST_F(CountDownTimerTest, EarlyEventComesInTheFirstFrameBelowTheThresholdOncePerRun) {
    timer->SetTimer(10, true, true, 2);
    // The threshold is a fraction of the total: 0.5 of 10 s is 5 s.
    timer->SetSpecificTimePer(0.5f);
    // The second pass shows that StartTimer rearms the early event after a finished run.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        raised.clear();
        timer->StartTimer();
        bool seen = false;
        while (timer->timerEnabled()) {
            // Comparing the time before and after the frame avoids counting on a fixed frame
            // number: fifty steps of 0.1f need not land exactly on 5.
            const float before = timer->remainingTime();
            engine.Frame(0.1f);
            if (!seen && !raised.empty()) {
                seen = true;
                EXPECT_EQ(raised[0].event, "early");
                EXPECT_GE(before, 5.0f);
                EXPECT_LT(raised[0].remaining, 5.0f);
            }
        }
        ASSERT_EQ(Names(), (std::vector<std::string>{"early", "up"}));
        EXPECT_LT(raised[0].frame, raised[1].frame);
    }
}

TEST_F(CountDownTimerTest, NoEarlyEventWithoutAThreshold) {
    // A threshold of zero or less means no early event, even though the remaining time does reach
    // 0 at the end.
    for (float per : {0.0f, -0.5f}) {
        SCOPED_TRACE(per);
        raised.clear();
        timer->SetTimer(1, true, false, 0);
        timer->SetSpecificTimePer(per);
        timer->StartTimer();
        Run(80, 1.0f / 60);
        EXPECT_EQ(Names(), std::vector<std::string>{"up"});
    }
}

TEST_F(CountDownTimerTest, ALongFrameRaisesBothEventsInItEarlyFirst) {
    timer->SetTimer(0.2f, true, true, 1);
    timer->SetSpecificTimePer(0.5f);
    timer->StartTimer();
    // One 0.3 s frame passes both the 0.1 s threshold and the end of the 0.2 s run. Both listeners
    // must already see the final displays, so the update comes before either event.
    engine.Frame(0.3f);
    ASSERT_EQ(Names(), (std::vector<std::string>{"early", "up"}));
    EXPECT_EQ(raised[0].frame, raised[1].frame);
    for (const auto& r : raised) {
        EXPECT_EQ(r.text, "0.0");
        EXPECT_EQ(r.fill, 0);
    }
    // Three more seconds of frames show that a finished timer does not raise its events again.
    Run(10, 0.3f);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(CountDownTimerTest, StopRaisesNothingAndKeepsTheDisplays) {
    timer->SetTimer(2, true, true, 1);
    timer->SetSpecificTimePer(0.9f);
    timer->StartTimer();
    Run(5, 0.02f);  // 1.9 s left: the early threshold (1.8 s) is not reached yet
    timer->StopTimer();
    const std::string shown = text->text;
    const float fill = bar->fillAmount;
    // Six seconds would be enough to pass the threshold and the end if the timer were still
    // counting.
    Run(300, 0.02f);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(text->text, shown);
    EXPECT_EQ(bar->fillAmount, fill);
    EXPECT_NEAR(timer->remainingTime(), 1.9f, 1e-5f);

    // Starting after a stop begins a full run from 2 s; it does not resume from the 1.9 s left.
    timer->StartTimer();
    EXPECT_EQ(text->text, "2.0");
    EXPECT_EQ(bar->fillAmount, 1);
    Run(200, 0.02f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"early", "up"}));
}

// A decimals value the formatter refuses is no error for the timer: the run goes on, and half of
// the 1 s total leaves the bar at 0.5.
TEST_F(CountDownTimerTest, UnsupportedDecimalsLeaveTheTextWhileTheBarMoves) {
    text->text = "as it was";
    timer->SetTimer(1, true, true, 3);
    timer->StartTimer();
    Run(30, 1.0f / 60);
    EXPECT_EQ(text->text, "as it was");
    EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-4f);
}

// With both display flags off, the run must neither write to the displays nor activate the hidden
// text object, yet time-up is still raised.
TEST_F(CountDownTimerTest, HiddenDisplaysAreNotTouched) {
    text->text = "idle";
    bar->fillAmount = 0.25f;
    timer->SetTimer(1, false, false, 1);
    text->gameObject()->SetActive(false);
    timer->StartTimer();
    Run(100, 1.0f / 60);
    EXPECT_EQ(text->text, "idle");
    EXPECT_EQ(bar->fillAmount, 0.25f);
    EXPECT_FALSE(text->gameObject()->activeSelf());
    EXPECT_EQ(Names(), std::vector<std::string>{"up"});
}

TEST_F(CountDownTimerTest, ATimeUpListenerMayStartTheNextRun) {
    timer->SetTimer(0.5f, true, true, 1);
    int runs = 0;
    timer->TimerTimeUpHandler.Add([this, &runs] {
        // Restarting inside the event works only if the timer has finished ending the old run
        // before it calls listeners; otherwise the new run would be switched off again. The third
        // call does not restart.
        if (++runs < 3) timer->StartTimer();
    });
    timer->StartTimer();
    // Three runs need 1.5 s; the rest leaves room for each run ending on a whole frame and would
    // reveal an unwanted fourth.
    Run(120, 1.0f / 60);  // 2 s: three runs of 0.5 s
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"up", "up", "up"}));
    EXPECT_FALSE(timer->timerEnabled());
}

TEST_F(CountDownTimerTest, ListenersRunInOrderAndCanBeRemovedOneByOne) {
    std::vector<int> order;
    TimerEvent& up = timer->TimerTimeUpHandler;
    auto a = up.Add([&] { order.push_back(1); });
    auto b = up.Add([&] { order.push_back(2); });
    up.Add([&] { order.push_back(3); });
    // The value returned by Add identifies one listener. Removing it a second time returns false
    // and leaves the others in place.
    EXPECT_TRUE(up.Remove(b));
    EXPECT_FALSE(up.Remove(b));
    timer->SetTimer(0.1f, false, false, 0);
    timer->StartTimer();
    Run(10, 1.0f / 60);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(Names(), std::vector<std::string>{"up"});
    EXPECT_TRUE(up.Remove(a));

    TimerEvent empty;
    EXPECT_EQ(empty.ListenerCount(), 0);
    empty.Raise();  // no listener: nothing happens, nothing thrown
}

TEST_F(CountDownTimerTest, AThrowingListenerIsReportedAndTheOthersStillRun) {
    // Must exist before the frames run, so that the error logged for the throwing listener is
    // captured.
    engine::LogCapture log;
    bool after = false;
    timer->TimerTimeUpHandler.Add([] { throw std::runtime_error("listener broke"); });
    timer->TimerTimeUpHandler.Add([&] { after = true; });
    timer->SetTimer(0.1f, false, false, 0);
    timer->StartTimer();
    Run(10, 1.0f / 60);
    EXPECT_TRUE(after);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("listener broke"), std::string::npos);
}

TEST_F(CountDownTimerTest, NonPositiveTotalIsRefusedAndKeepsTheSettings) {
    timer->SetTimer(2, true, true, 1);
    // NaN makes every ordered comparison false, so a plain test for "zero or less" would let it
    // through.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        try {
            // The other arguments differ from the accepted settings. Had a refused call stored
            // them, the text would not read "2.0" after the start below.
            timer->SetTimer(bad, false, false, 0);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("maxsec"), std::string::npos) << e.what();
        }
    }
    timer->StartTimer();
    EXPECT_EQ(text->text, "2.0");
    EXPECT_EQ(timer->remainingTime(), 2);
}

TEST_F(CountDownTimerTest, AMissingDisplayIsAnErrorAndTheTimerDoesNotStart) {
    timer->textTimer = nullptr;
    timer->SetTimer(1, true, true, 1);
    bar->fillAmount = 0.3f;
    EXPECT_THROW(timer->StartTimer(), std::runtime_error);
    EXPECT_FALSE(timer->timerEnabled());
    // The bar is present but keeps 0.3, so the missing text is detected before any display or the
    // remaining time is changed.
    EXPECT_EQ(bar->fillAmount, 0.3f);
    EXPECT_EQ(timer->remainingTime(), 0);
}

TEST_F(CountDownTimerTest, InstanceIsTheTimerCreatedLastUntilItIsDestroyed) {
    EXPECT_EQ(CountDownTimer::Instance(), timer);
    auto* second = engine.CreateObject("Second")->AddComponent<CountDownTimer>();
    EXPECT_EQ(CountDownTimer::Instance(), second);
    engine::Destroy(second->gameObject());
    engine.Frame(1.0f / 60);
    // The first timer still exists, but the instance does not fall back to it: destroying the
    // current one leaves null.
    EXPECT_EQ(CountDownTimer::Instance(), nullptr);
}

TEST(CountDownTimerSceneTest, SceneContentBindsTheEventsAndBadBindingsAreNamed) {
    test::TestWorld world;
    // The first timer's time-up starts the second one.
    world.LoadText(R"({"objects": [
      {"name": "Second", "components": {"CountDownTimer": {}}},
      {"name": "First", "components": {"CountDownTimer": {
         "TimerTimeUpHandler": {"calls": [{"target": "/Second", "component": "CountDownTimer", "method": "StartTimer"}]}}}}]})");
    auto* first = world.Get<CountDownTimer>("/First");
    auto* second = world.Get<CountDownTimer>("/Second");
    // First is listed after Second in the scene, so it is created last and becomes the instance.
    EXPECT_EQ(CountDownTimer::Instance(), first);
    first->SetTimer(0.5f, false, false, 0);
    second->SetTimer(2, false, false, 0);
    first->StartTimer();
    world.StepSeconds(0.6f);
    EXPECT_FALSE(first->timerEnabled());
    EXPECT_TRUE(second->timerEnabled());
    // Second starts when First ends at about 0.5 s, so roughly 0.1 s of its 2 s is gone. Had both
    // started together, about 1.4 s would be left.
    EXPECT_GT(second->remainingTime(), 1.8f);

    test::TestWorld bad;
    try {
        // The event is given as a bare array instead of an object with "calls". Loading must fail,
        // and the message must name both the scene and the field.
        bad.LoadText(R"({"objects": [{"name": "T", "components": {"CountDownTimer": {
            "TimerSpecificTimeUpHandler": [{"target": "/T", "component": "CountDownTimer", "method": "StartTimer"}]}}}]})",
                     "bad_timer");
        ADD_FAILURE() << "loaded";
    } catch (const engine::SceneLoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("bad_timer"), std::string::npos) << what;
        EXPECT_NE(what.find("TimerSpecificTimeUpHandler"), std::string::npos) << what;
    }
}

struct FormatCase {
    float sec;
    int decimals;
    const char* text;
};

TEST(CountDownTimerFormatTest, RoundsHalfAwayFromZeroAtTheShownDigit) {
    // 2.5 and 1.25 are exact ties, which rounding to even would turn into 2 and 1.2. As floats,
    // 0.35, 9.995 and 0.005 lie slightly below the tie yet must still round up. A small negative
    // that rounds to zero, such as -0.04, loses its sign.
    const FormatCase cases[] = {
        {3, 0, "3"},        {3, 1, "3.0"},       {3, 2, "3.00"},     {1.74f, 1, "1.7"},
        {1.25f, 1, "1.3"},  {0.35f, 1, "0.4"},   {2.5f, 0, "3"},     {0.5f, 0, "1"},
        {0.49f, 0, "0"},    {9.995f, 2, "10.00"}, {59.96f, 1, "60.0"}, {0.004f, 2, "0.00"},
        {0.005f, 2, "0.01"}, {0, 1, "0.0"},       {123.456f, 1, "123.5"}, {-1.25f, 1, "-1.3"},
        {-0.04f, 1, "0.0"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(CountDownTimer::FormatSeconds(c.sec, c.decimals, out)) << c.sec;
        EXPECT_EQ(out, c.text) << c.sec << " with " << c.decimals << " decimals";
    }
    std::string out = "untouched";
    // Both sides of the accepted range of 0 to 2 decimals are refused by returning false, with the
    // output string left as it was.
    EXPECT_FALSE(CountDownTimer::FormatSeconds(1.5f, 3, out));
    EXPECT_FALSE(CountDownTimer::FormatSeconds(1.5f, -1, out));
    EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace pourpaw
