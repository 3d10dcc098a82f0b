// Replays of whole runs of the program: the automatic player plays live and the run is recorded;
// the replay, run headless with no player, must log exactly what the live run logged (the
// player's and the replay's own lines aside), and the kept attempts must replay too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>


#include "e2e/game_scene_stages.h"
#include "e2e/program_run.h"
#include "replay/replay_file.h"
#include "replay/replay_keeper.h"

namespace pourpaw {
namespace {

namespace fs = std::filesystem;

// The log without the lines only one side writes.
std::string GameLines(const std::string& out) {
    std::istringstream in(out);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("[AutoPlay]", 0) != 0 && line.rfind("[Replay]", 0) != 0) kept += line + "\n";
    return kept;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ReplayRunBase : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pourpaw_replay_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Live(const std::string& args) {
        return test::RunPourpaw("--headless --autoplay --data-dir \"" + (dir / "live").string() + "\" --record \"" +
                                (dir / "run.replay").string() + "\" " + args);
    }
    std::string Replay(const fs::path& file, const std::string& args = "") {
        return test::RunPourpaw("--headless --data-dir \"" + (dir / "replay").string() + "\" --replay \"" +
                                file.string() + "\" " + args);
    }

    // Plays live for `seconds`, replays, and compares; returns the live output.
    std::string LiveAndReplayAgree(const std::string& args) {
        const std::string live = Live(args);
        EXPECT_EQ(live.find("(exit status"), std::string::npos) << live;
        const std::string replay = Replay(dir / "run.replay");
        EXPECT_EQ(replay.find("(exit status"), std::string::npos) << replay;
        EXPECT_NE(replay.find("[Replay] end after"), std::string::npos);
        EXPECT_EQ(GameLines(replay), GameLines(live));
        return live;
    }

    fs::path dir;
};

class ReplayRunShort : public ReplayRunBase {};

TEST_F(ReplayRunShort, StageOnePlayedByTheAutomaticPlayerReplaysToTheSameLogAndKeepsItsAttempt) {
    const std::string live = LiveAndReplayAgree("--scene GameScene --seconds 90");
    ASSERT_NE(live.find("[AutoPlay] stage 1 cleared"), std::string::npos) << live;

    // The cleared attempt is kept as the last and the best, and replays to the same stars.
    const fs::path best = dir / "live" / ReplayKeeper::FileName(1, true);
    ASSERT_TRUE(fs::exists(best));
    ASSERT_TRUE(fs::exists(dir / "live" / ReplayKeeper::FileName(1, false)));
    const ReplayFile kept = ReplayFile::Load(best.string());
    ASSERT_TRUE(kept.attempt);
    EXPECT_EQ(kept.attempt->stage, 1);
    EXPECT_EQ(kept.attempt->outcome, "cleared");
    EXPECT_EQ(kept.attempt->stars, 4);
    EXPECT_LT(fs::file_size(best), 20000u);
    const std::string again = Replay(best);
    EXPECT_NE(again.find("1:Show Result Star Count=3"), std::string::npos) << again;
    EXPECT_EQ(Count(GameLines(again), "Goal!"), 1);

    // --seconds cuts a replay after that much of its own run: the start of the same log, no goal.
    const std::string cut = Replay(best, "--seconds 20");
    EXPECT_EQ(cut.find("(exit status"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("[Replay] end after"), std::string::npos) << cut;
    EXPECT_EQ(Count(GameLines(cut), "Goal!"), 0);
    EXPECT_FALSE(GameLines(cut).empty());
    EXPECT_EQ(GameLines(again).rfind(GameLines(cut), 0), 0u) << cut;
}

TEST_F(ReplayRunShort, ADamagedOrForeignReplayIsRefusedWithTheReason) {
    const fs::path foreign = dir / "notes.txt";
    { std::ofstream(foreign) << "shopping: eggs, bacon\n"; }
    std::string out = Replay(foreign);
    EXPECT_NE(out.find("pourpaw: replay " + foreign.string() + ": not a Pourpaw replay"), std::string::npos) << out;
    EXPECT_NE(out.find("(exit status 2)"), std::string::npos) << out;
    out = Replay(dir / "missing.replay");
    EXPECT_NE(out.find("missing.replay: there is no such file"), std::string::npos) << out;
    EXPECT_NE(test::RunPourpaw("--headless --autoplay --replay x").find("drop --autoplay"), std::string::npos);
}

// Every stage, from the splash, live and replayed: a long run (the whole game played live and
// then replayed, at headless speed).
class ReplayRunLong : public ReplayRunBase {};

TEST_F(ReplayRunLong, EveryStagePlayedByTheAutomaticPlayerReplaysToTheSameLog) {
    // 100 s of game time a stage covers every stage with room for a retry or two: a stage takes at
    // most 90 s from its set-up to its result, and about 5 s more to the next set-up.
    const int stages = test::GameSceneStageCount();
    ASSERT_GE(stages, 10);
    const std::string live = LiveAndReplayAgree("--seed 3 --seconds " + std::to_string(10 + 100 * stages));
    // Every stage cleared with all its food ("stage 3 cleared: 3 of 3 food, …").
    for (int s = 1; s <= stages; ++s) {
        const std::string cleared = "[AutoPlay] stage " + std::to_string(s) + " cleared: ";
        const size_t at = live.find(cleared);
        ASSERT_NE(at, std::string::npos) << "stage " << s;
        int food = -1, total = -2;
        std::sscanf(live.c_str() + at + cleared.size(), "%d of %d food", &food, &total);
        EXPECT_EQ(food, total) << "stage " << s;
    }
}

}  // namespace
}  // namespace pourpaw
