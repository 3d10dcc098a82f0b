// Pausing changes nothing but the wall clock: the automatic player plays stage 1 (a fall on
// purpose first, then through the goal, the pan, the serve and the stars to the result) once
// straight and once with the game paused from the keyboard every 1.3 s of game time for a
// while and at the start of every phase, and both runs must log the same lines and end in the
// same state at the same game time. The test checks that the pauses fell in every phase.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "cat/cat_fluid_controller.h"
#include "e2e/play_world.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "stage/floor_controller.h"
#include "ui/pause_menu.h"
#include "ui/ui_controller.h"

namespace pourpaw::test {
namespace {

struct EndState {
    std::vector<std::string> log;
    int stage = 0, floor = 0;
    std::vector<bool> items;
    std::vector<float> particles;  // every solver position, x y z w
    engine::Vector3 camera;
};

EndState Capture(PlayWorld& w) {
    EndState s;
    for (const engine::LogLine& line : w.log().lines())
        s.log.push_back((line.level == engine::LogLevel::Error ? "E " : "I ") + line.text);
    GameController* hub = w.hub();
    s.stage = hub->NowStage();
    s.floor = hub->nowFloor();
    s.items = hub->stageItemGetList();
    engine::FluidSolver* solver = w.OnHub<CatFluidController>()->solver();
    for (const engine::Vector4& p : solver->positions()) s.particles.insert(s.particles.end(), {p.x, p.y, p.z, p.w});
    s.camera = engine::Camera::main()->transform()->position();
    return s;
}

// What the player would call the moment of the stage.
std::string Phase(PlayWorld& w) {
    GameController* hub = w.hub();
    auto* ui = w.OnHub<UIController>();
    auto shown = [](const engine::GameObject* go) { return go && go->activeInHierarchy(); };
    if (shown(ui->buttonNext)) return "result";
    if (ui->isShowingResult()) return "stars";
    if (hub->isOnFlyingPan) return shown(ui->fryingPanMessage) ? "pan" : "serve";
    if (hub->isGoal()) return "pan";  // on its way onto the pan
    if (hub->isFall()) return "fall";
    if (w.OnHub<FloorController>()->moveEnabled()) return "play";
    return "opening";
}

PauseMenu* Menu(PlayWorld& w) {
    for (const auto& go : w.engine().objects())
        if (auto* m = go->GetComponent<PauseMenu>(); m && go->activeInHierarchy()) return m;
    return nullptr;
}

TEST(PauseResumeLong, PausingInEveryPhaseChangesNeitherTheLogNorTheEndState) {
    constexpr double kPauseEvery = 1.3;
    constexpr int kPausedFrames = 12;

    // Straight: to a moment a little after the result shows.
    double end = 0;
    EndState expected;
    {
        PlayWorld straight;
        straight.player()->fallOnStage = 1;
        straight.Load("GameScene");
        ASSERT_TRUE(straight.StepUntil(
            [&] { return straight.OnHub<UIController>()->buttonNext->activeInHierarchy(); }, 150))
            << "stage 1 never showed its result";
        straight.Step(30);
        end = straight.time();
        expected = Capture(straight);
    }

    PlayWorld paused;
    paused.player()->fallOnStage = 1;
    paused.player()->continueAfterSeconds = 0;  // the test continues, from the keyboard
    paused.Load("GameScene");
    std::set<std::string> phases;
    double nextPause = kPauseEvery;
    int pauses = 0;
    std::string lastPhase;
    while (paused.time() < end - 1e-6) {
        // At the start of every phase and every 1.3 s, between the player's taps: a tap half
        // done when the game pauses would be finished by the menu's pointer handling.
        const std::string phase = paused.hub() ? Phase(paused) : "";
        if ((paused.time() >= nextPause || phase != lastPhase) && !paused.player()->isTapping()) {
            nextPause = paused.time() + kPauseEvery;
            lastPhase = phase;
            phases.insert(phase);
            const double at = paused.time();
            paused.PressKey(engine::KeyCode::Escape);
            paused.Step();
            ASSERT_TRUE(Menu(paused)->isPaused());
            paused.Step(kPausedFrames);
            ASSERT_EQ(paused.time(), at + PlayWorld::kFrame) << "game time moved while paused";
            paused.PressKey(engine::KeyCode::Escape);
            ++pauses;
        }
        paused.Step();
    }
    ASSERT_NEAR(paused.time(), end, 1e-6);
    EXPECT_GT(pauses, 40);
    EXPECT_EQ(phases, (std::set<std::string>{"opening", "play", "fall", "pan", "serve", "stars", "result"}));

    const EndState actual = Capture(paused);
    EXPECT_EQ(actual.log, expected.log);
    EXPECT_EQ(actual.stage, expected.stage);
    EXPECT_EQ(actual.floor, expected.floor);
    EXPECT_EQ(actual.items, expected.items);
    ASSERT_EQ(actual.particles.size(), expected.particles.size());
    EXPECT_EQ(std::memcmp(actual.particles.data(), expected.particles.data(), actual.particles.size() * sizeof(float)), 0)
        << "the fluid ended elsewhere";
    EXPECT_TRUE(actual.camera == expected.camera);
}

// With a person at the window, the automatic player leaves the person's own pause (Escape, P,
// the pause button) alone until the person continues; a lost focus and the player's own
// pauses it still continues after its second. Headless (nobody else there) it continues all.
TEST(AutoPlayerPause, InAWindowAPersonsPauseWaitsForThePersonOthersGoOn) {
    struct Case {
        const char* name;
        bool window;
        bool focusLost;  // else Escape or the pause button
        bool button;
        bool waits;
    };
    for (const Case c : {Case{"window, Escape", true, false, false, true},
                         Case{"window, pause button", true, false, true, true},
                         Case{"window, focus lost", true, true, false, false},
                         Case{"headless, Escape", false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        PlayWorld w;
        w.UseCoarseCat(0.2f);
        w.player()->pressByEvent = c.window;
        w.player()->leavesPersonsPause = c.window;
        w.Load("GameScene");
        ASSERT_TRUE(w.StepUntil([&] { return w.OnHub<FloorController>()->moveEnabled(); }, 10));
        w.Step(60);  // steering: the finger held, not just going down
        PauseMenu* menu = Menu(w);
        if (c.focusLost) {
            w.engine().SetFocused(false);
            w.Step();
            w.engine().SetFocused(true);
        } else if (c.button) {
            menu->pauseButton->GetComponent<engine::Button>()->onClick.Invoke();  // the person's click
        } else {
            w.PressKey(engine::KeyCode::Escape);
        }
        w.Step();
        ASSERT_TRUE(menu->isPaused());
        w.Step(180);  // three seconds
        EXPECT_EQ(menu->isPaused(), c.waits);
        if (c.waits) {
            menu->OnButtonContinue();  // the person goes on
            w.Step();
            const double at = w.time();
            w.Step(60);
            EXPECT_GT(w.time(), at + 0.9);
        }
    }
}

// A pause in the very frame the steering finger goes down: the menu comes up under that finger,
// and when the automatic player goes on, the finger is called off, not lifted, so it taps
// nothing on the menu (the Stages button lies under the screen's centre). The pause comes a
// frame or two before the game first sees the finger down (which frame the player writes it in
// depends on the order the frame's components run in).
TEST(AutoPlayerPause, AFingerGoingDownAsTheGamePausesTapsNothingOnTheMenu) {
    auto goingDown = [](PlayWorld& w) {
        const auto& touches = w.engine().input().touches;
        return w.OnHub<FloorController>()->moveEnabled() && !touches.empty() &&
               touches[0].phase == engine::TouchPhase::Began;
    };
    int downAt = 0;
    {
        PlayWorld w;
        w.UseCoarseCat(0.2f);
        w.Load("GameScene");
        while (!goingDown(w) && downAt < 1200) w.Step(), ++downAt;
        ASSERT_LT(downAt, 1200) << "the finger never went down";
    }
    for (const int early : {1, 2}) {
        for (const bool focusLost : {false, true}) {
            SCOPED_TRACE(std::to_string(early) + " frames early, " + (focusLost ? "focus lost" : "Escape"));
            PlayWorld w;
            w.UseCoarseCat(0.2f);
            w.Load("GameScene");
            w.Step(downAt - early);
            PauseMenu* menu = Menu(w);
            if (focusLost) w.engine().SetFocused(false);
            else w.PressKey(engine::KeyCode::Escape);
            w.Step();
            if (focusLost) w.engine().SetFocused(true);
            w.Step();
            ASSERT_TRUE(menu->isPaused());
            ASSERT_TRUE(w.StepUntil([&] { return !menu->isPaused() || menu->isStageListOpen(); }, 5));
            EXPECT_FALSE(menu->isStageListOpen()) << "the finger tapped Stages";
            w.Step(60);
            EXPECT_FALSE(menu->isPaused());
            EXPECT_TRUE(w.OnHub<FloorController>()->moveEnabled()) << "the game did not go on";
        }
    }
}

// The random player's own press of the pause button is its own to continue, in a window too.
TEST(AutoPlayerPause, InAWindowThePlayersOwnPauseGoesOn) {
    PlayWorld w;
    w.UseCoarseCat(0.2f);
    w.player()->pressByEvent = true;
    w.player()->leavesPersonsPause = true;
    w.player()->randomSeconds = 120;
    w.player()->randomSeed = 3;
    w.Load("GameScene");
    PauseMenu* menu = nullptr;
    ASSERT_TRUE(w.StepUntil([&] { return (menu = Menu(w)) && menu->isPaused(); }, 120))
        << "the random player never paused";
    ASSERT_TRUE(w.StepUntil([&] { return !Menu(w) || !Menu(w)->isPaused(); }, 30)) << "its pause stayed";
}

}  // namespace
}  // namespace pourpaw::test
