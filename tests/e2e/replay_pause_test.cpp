// The keys and the focus reach replays: a run of stage 1 paused from the keyboard (Escape, P)
// and by focus losses (one of them lost and back before a single frame), recorded and played
// back with nobody at the controls, pauses where the run paused and ends with the same log,
// result and fluid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cat/cat_fluid_controller.h"
#include "e2e/play_world.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/input.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "ui/pause_menu.h"
#include "ui/ui_controller.h"

namespace pourpaw::test {
namespace {

using engine::KeyCode;

constexpr float kCoarseCat = 0.28f;

struct EndState {
    std::vector<std::string> log;  // the game's lines: the player's and the replay's own left out
    double time = 0;
    int stage = 0, stars = 0;
    std::vector<bool> items;
    std::vector<float> particles;
};

EndState Capture(PlayWorld& w) {
    EndState s;
    for (const engine::LogLine& line : w.log().lines())
        if (line.text.rfind("[AutoPlay]", 0) != 0 && line.text.rfind("[Replay]", 0) != 0)
            s.log.push_back((line.level == engine::LogLevel::Error ? "E " : "I ") + line.text);
    s.time = w.time();
    GameController* hub = w.hub();
    s.stage = hub->NowStage();
    s.items = hub->stageItemGetList();
    for (const engine::GameObject* star : w.OnHub<UIController>()->resultList) s.stars += star->activeInHierarchy();
    for (const engine::Vector4& p : w.OnHub<CatFluidController>()->solver()->positions())
        s.particles.insert(s.particles.end(), {p.x, p.y, p.z, p.w});
    return s;
}

bool Paused(PlayWorld& w) {
    for (const auto& go : w.engine().objects())
        if (const auto* m = go->GetComponent<PauseMenu>(); m && go->activeInHierarchy()) return m->isPaused();
    return false;
}

TEST(ReplayPauses, AnAttemptPausedWithEscapeAndByFocusLossesReplaysToTheSameLogAndResult) {
    ReplayRecorder recorder(1, "GameScene");
    EndState live;
    {
        PlayWorld w(1, &recorder);
        w.UseCoarseCat(kCoarseCat);
        w.Load("GameScene");
        ASSERT_TRUE(w.StepUntil([&] { return w.OnHub<UIController>() && w.hub()->isAttemptBegun(); }, 10));
        w.Step(60);
        // Escape pauses; the player taps Continue a second later.
        w.PressKey(KeyCode::Escape);
        w.Step();
        ASSERT_TRUE(Paused(w));
        ASSERT_TRUE(w.StepUntil([&] { return !Paused(w); }, 3));
        // Escape pauses and P goes on.
        w.Step(90);
        w.PressKey(KeyCode::Escape);
        w.Step(20);
        w.PressKey(KeyCode::P);
        w.Step();
        ASSERT_FALSE(Paused(w));
        // The focus lost for half a second; the menu stays until Continue.
        w.Step(120);
        w.engine().SetFocused(false);
        w.Step(30);
        w.engine().SetFocused(true);
        ASSERT_TRUE(Paused(w));
        ASSERT_TRUE(w.StepUntil([&] { return !Paused(w); }, 3));
        // Lost and back between two frames.
        w.Step(60);
        w.engine().SetFocused(false);
        w.engine().SetFocused(true);
        w.Step();
        ASSERT_TRUE(Paused(w));
        ASSERT_TRUE(w.StepUntil([&] { return w.OnHub<UIController>()->buttonNext->activeInHierarchy(); }, 150));
        live = Capture(w);  // the result, before the player taps Next
    }
    ASSERT_EQ(live.stage, 1);
    ASSERT_GT(live.stars, 0) << "the run ended without its result";

    const ReplayFile file = ReplayFile::Decode(recorder.Encode());
    std::vector<KeyCode> keys;
    std::vector<bool> focus;
    for (const ReplayFile::Change& c : file.changes) {
        keys.insert(keys.end(), c.input.keys.begin(), c.input.keys.end());
        focus.insert(focus.end(), c.input.focusChanges.begin(), c.input.focusChanges.end());
    }
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Escape, KeyCode::Escape, KeyCode::P}));
    EXPECT_EQ(focus, (std::vector<bool>{false, true, false, true}));

    ReplayPlayer player(file, false);
    PlayWorld r(file.seed, &player, false);
    r.UseCoarseCat(kCoarseCat);
    r.Load(file.scene);
    r.Step(static_cast<int>(file.frames));
    ASSERT_TRUE(player.ended());
    const EndState replayed = Capture(r);
    EXPECT_EQ(replayed.log, live.log);
    EXPECT_EQ(replayed.time, live.time);
    EXPECT_EQ(replayed.stage, live.stage);
    EXPECT_EQ(replayed.stars, live.stars);
    EXPECT_EQ(replayed.items, live.items);
    ASSERT_EQ(replayed.particles.size(), live.particles.size());
    EXPECT_EQ(std::memcmp(replayed.particles.data(), live.particles.data(), live.particles.size() * sizeof(float)), 0)
        << "the fluid ended elsewhere";
}

}  // namespace
}  // namespace pourpaw::test
