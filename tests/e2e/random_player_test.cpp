// The random player against the real game scene: from a seed it presses any control shown,
// swipes, tilts and waits at random moments through every phase of the stages, and after
// every frame the flow's rules must hold (FindFlowViolations) and no error may be logged.
// When its time is up the automatic player takes over and must clear the stage it is on.
//
// A failing seed prints the seed, the broken rules and the press log. To replay one seed:
//   POURPAW_RANDOM_SEED=17 ./build/release/tests/pourpaw_tests --gtest_filter='RandomPlayer.*'
// and one of the long run (on its own stage, with its longer time to clear):
//   POURPAW_RANDOM_SEED=1155 ./build/release/tests/pourpaw_tests --gtest_filter='Shards/RandomPlayerLong.*/0'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/flow_invariants.h"
#include "e2e/game_scene_stages.h"
#include "e2e/play_world.h"

namespace pourpaw {
namespace {

using test::PlayWorld;

struct SeedRun {
    std::vector<std::string> broken;  // "12.35 s: rule", the first few
    std::string pressLog;
    bool cleared = false;
    double seconds = 0;  // game time played
    int presses = 0;
};

struct RunConfig {
    float randomSeconds;
    double clearWithin;  // game seconds after the random phase
    float particleSpacing;  // 0: the game's cat
    bool everyStage = false;  // seed s starts on stage 1 + s % stages (as the stages list starts it), else stage 1
};

SeedRun PlaySeed(std::uint64_t seed, const RunConfig& config) {
    PlayWorld w(seed);
    if (config.particleSpacing > 0) w.UseCoarseCat(config.particleSpacing);
    AutoPlayer* player = w.player();
    player->randomSeconds = config.randomSeconds;
    player->randomSeed = static_cast<int>(seed);
    if (config.everyStage) {
        static const int stages = test::GameSceneStageCount();
        GameController::RequestStartStage(1 + static_cast<int>(seed % static_cast<std::uint64_t>(stages)));
    }
    w.Load("GameScene");
    SeedRun run;
    size_t logSeen = 0;
    engine::Ref<GameController> hub;
    std::vector<std::string> seen;  // each broken rule is told once, at its first frame
    auto broke = [&](const std::string& what) {
        if (std::find(seen.begin(), seen.end(), what) != seen.end()) return;
        seen.push_back(what);
        char at[32];
        std::snprintf(at, sizeof at, "%.2f s: ", w.time());
        run.broken.push_back(at + what);
    };
    auto check = [&] {
        const auto& lines = w.log().lines();
        for (; logSeen < lines.size(); ++logSeen)
            if (lines[logSeen].level != engine::LogLevel::Info) broke("logged " + lines[logSeen].text);
        // Looked up once per scene: choosing a stage in the pause menu loads the scene again.
        if (!hub) hub = w.hub();
        if (const GameController* gc = hub.get())
            for (const std::string& rule : FindFlowViolations(FlowState::Read(*gc))) broke(rule);
    };
    size_t resultsBefore = 0;
    const long randomFrames = std::lround(config.randomSeconds / PlayWorld::kFrame);
    for (long f = 0; f < randomFrames && run.broken.size() < 5; ++f) {
        w.Step();
        check();
    }
    resultsBefore = player->results().size();
    const long clearFrames = std::lround(config.clearWithin / PlayWorld::kFrame);
    for (long f = 0; f < clearFrames && run.broken.size() < 5 && !run.cleared; ++f) {
        w.Step();
        check();
        run.cleared = player->results().size() > resultsBefore;
    }
    run.seconds = w.time();
    run.pressLog = player->randomPlayer().LogText();
    for (const std::string& line : player->randomPlayer().log()) run.presses += line.find(": press ") != std::string::npos;
    return run;
}

// Seeds from POURPAW_RANDOM_SEED when set (one seed, to replay it), else `first` … `first + count - 1`.
std::vector<std::uint64_t> Seeds(std::uint64_t first, int count) {
    if (const char* env = std::getenv("POURPAW_RANDOM_SEED")) return {std::strtoull(env, nullptr, 10)};
    std::vector<std::uint64_t> seeds;
    for (int i = 0; i < count; ++i) seeds.push_back(first + static_cast<std::uint64_t>(i));
    return seeds;
}

void ExpectSeedsHold(const std::vector<std::uint64_t>& seeds, const RunConfig& config) {
    double seconds = 0;
    int presses = 0;
    for (std::uint64_t seed : seeds) {
        const SeedRun run = PlaySeed(seed, config);
        seconds += run.seconds;
        presses += run.presses;
        std::ostringstream why;
        for (const std::string& b : run.broken) why << "  " << b << "\n";
        EXPECT_TRUE(run.broken.empty()) << "seed " << seed << " broke the flow:\n"
                                        << why.str() << "press log of seed " << seed << ":\n"
                                        << run.pressLog;
        EXPECT_TRUE(run.cleared || !run.broken.empty())
            << "seed " << seed << ": the automatic player did not clear the stage within " << config.clearWithin
            << " s after the random phase\npress log of seed " << seed << ":\n"
            << run.pressLog;
    }
    ::testing::Test::RecordProperty("gameSeconds", std::to_string(seconds));
    ::testing::Test::RecordProperty("presses", std::to_string(presses));
}

// The coarse cat: about a thirtieth of the game's particles (spacing 0.28 instead of 0.095).
// It runs the same flow, rolls, drops and splits as the game's cat, at a fraction of the cost.
constexpr float kCoarseCat = 0.28f;

// A few seeds in every run, the sanitizer's included, on the coarse cat.
TEST(RandomPlayer, AFewSeedsKeepTheFlowAndTheStageIsClearedAfterwards) {
    ExpectSeedsHold(Seeds(1, 3), {60, 240, kCoarseCat});
}

// One seed on the game's own cat (about 100 s of game time).
TEST(RandomPlayerOwnCatLong, OneSeedKeepsTheFlow) {
    ExpectSeedsHold(Seeds(4, 1), {30, 200, 0});
}

// At least 200 seeds of at least three minutes each on average: 155 s of random play, then
// the stage cleared. Each seed starts on a stage of its own (seed modulo the number of stages),
// so that every stage of the list is played at random. The coarse cat shrunk crawls, and a
// later stage after a reset and a retry can take it more than seven minutes (with 420 s six
// seeds on stages 12 and 15 ran out), hence ten minutes to clear. Eight shards, run as tests
// of their own and so in parallel, keep it within a few minutes on two cores.
class RandomPlayerLong : public ::testing::TestWithParam<int> {};

constexpr int kShards = 8, kSeedsPerShard = 25;

TEST_P(RandomPlayerLong, TwoHundredSeedsKeepTheFlow) {
    ExpectSeedsHold(Seeds(1000 + static_cast<std::uint64_t>(GetParam()) * kSeedsPerShard, kSeedsPerShard),
                    {155, 600, kCoarseCat, true});
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomPlayerLong, ::testing::Range(0, kShards));

}  // namespace
}  // namespace pourpaw
