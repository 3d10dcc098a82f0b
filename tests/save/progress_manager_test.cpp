// The progress record: kept across runs in the same store as the player record, a damaged or
// version-less file kept aside for a fresh record, a newer game's file refused and left alone,
// and saves killed at random moments never leaving a file that does not read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "platform/engine.h"
#include "platform/log.h"
#include "save/progress_manager.h"
#include "save/save_test_support.h"

namespace pourpaw {
namespace {

using test::ScratchDir;

// An engine whose data folder is `dir`, with a store and then a progress owner, as the
// splash scene has them.
struct GameRun {
    // Declared before the engine so that it is destroyed after it, and is in place while the
    // engine starts up and shuts down.
    engine::LogCapture log;
    engine::Engine engine;
    ProgressManager* progress = nullptr;
    // The store is added before the progress owner, which needs it to find its file. When the
    // constructor returns, the record has been loaded or refused: tests read the data and the log
    // at once, without running a frame. A file to be tested must therefore be planted first.
    explicit GameRun(const std::filesystem::path& dir) {
        engine.dataDir = dir;
        engine::GameObject* go = engine.CreateObject("DataManager");
        auto store = std::make_unique<DataReaderWriter>();
        store->encryptionKey = test::kSceneKey;
        store->encryptionIV = test::kSceneIv;
        go->AddComponent(std::move(store));
        progress = go->AddComponent<ProgressManager>();
    }
};

std::filesystem::path FileIn(const ScratchDir& dir) { return dir.path() / "SaveData" / "Progress.dat"; }

TEST(ProgressManager, TheRecordSurvivesARestartOfTheProgram) {
    ScratchDir dir;
    {
        GameRun first(dir.path());
        EXPECT_TRUE(first.progress->keepsFile());
        // The arguments are stage, stars and food. Stage 1 keeps its best values, 3 and 2, and
        // counts two clears; stage 3 then stretches the lists and leaves zeros for stage 2. That
        // gives stars [3,0,1], food [2,0,0] and clears [2,0,1].
        first.progress->RecordResult(1, 3, 2);
        first.progress->RecordResult(1, 2, 1);  // a worse result keeps the better one
        first.progress->RecordResult(3, 1, 0);
        first.progress->SetVolume(40);
        first.progress->SetSoundOn(false);
        // The record holds whole seconds, so 61.5 is written as 61.
        first.progress->AddPlayTime(61.5f);
        EXPECT_TRUE(first.log.Errors().empty());
    }  // quitting writes the settings and the play time
    EXPECT_EQ(test::DecodeSaveFile(FileIn(dir)),
              R"({"version":1,"stageStars":[3,0,1],"stageFood":[2,0,0],"stageClears":[2,0,1],"playSeconds":61,)"
              R"("soundOn":false,"volume":40,"language":""})");
    GameRun second(dir.path());
    const ProgressData& d = second.progress->data();
    EXPECT_EQ(d.BestStars(1), 3);
    EXPECT_EQ(d.BestFood(1), 2);
    // A stage opens when the one before it has been cleared: 2 follows the cleared 1, 3 stays shut
    // because 2 has no clears, and 4 opens through 3 even though 3 was itself shut.
    EXPECT_TRUE(d.IsOpen(2));
    EXPECT_FALSE(d.IsOpen(3));
    EXPECT_TRUE(d.IsOpen(4));
    EXPECT_EQ(d.playSeconds, 61);
    EXPECT_FALSE(d.soundOn);
    EXPECT_EQ(d.volume, 40);
    // The kept settings reach the sound at start-up.
    EXPECT_TRUE(second.engine.audio().Muted());
    // The record keeps the volume as a percentage and the sound system takes a fraction, so 40
    // becomes 0.4.
    EXPECT_FLOAT_EQ(second.engine.audio().Volume(), 0.4f);
    EXPECT_TRUE(second.log.Errors().empty());
}

TEST(ProgressManager, ADamagedOrVersionlessFileIsKeptAsideAndAFreshRecordMade) {
    // The third row is well-formed JSON of the right types, but a missing version keeps its
    // default of 0, which is not accepted as a version.
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"garbage", std::string(48, 'x'), "is damaged"},
        {"a list where a number belongs", test::EncodeSaveText(R"({"version":1,"volume":[1]})"), "is damaged"},
        {"no version", test::EncodeSaveText(R"({"stageStars":[3]})"), "has no valid record version (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        test::WriteBytes(FileIn(dir), c.bytes);
        GameRun run(dir.path());
        ASSERT_EQ(run.log.Errors().size(), 1u);
        EXPECT_NE(run.log.Errors()[0].find(c.says), std::string::npos) << run.log.Errors()[0];
        EXPECT_NE(run.log.Errors()[0].find("Progress.dat.damaged"), std::string::npos);
        EXPECT_EQ(test::ReadText(FileIn(dir).string() + ".damaged"), c.bytes) << "the damaged file is kept as it was";
        EXPECT_EQ(run.progress->data().BestStars(1), 0);
        run.progress->RecordResult(1, 2, 1);
        // Compares the first 28 characters, up to the first stage's stars, so fields added later
        // do not matter. It also shows that saving goes on under the original name once the bad
        // file has been moved.
        EXPECT_EQ(test::DecodeSaveFile(FileIn(dir)).substr(0, 28), R"({"version":1,"stageStars":[2)");
    }
}

TEST(ProgressManager, ANewerGamesFileIsRefusedAndNeverOverwritten) {
    ScratchDir dir;
    // The version is the sole reason to refuse this file, yet the other members have types this
    // game cannot read either. The version must be judged first, or the file would be taken for
    // damaged and moved aside.
    const std::string newer = test::EncodeSaveText(R"({"version":2,"stageStars":{"1":3},"playSeconds":"long"})");
    test::WriteBytes(FileIn(dir), newer);
    {
        GameRun run(dir.path());
        ASSERT_EQ(run.log.Errors().size(), 1u);
        EXPECT_NE(run.log.Errors()[0].find("newer version of the game (record version 2, this game reads up to 1)"),
                  std::string::npos)
            << run.log.Errors()[0];
        EXPECT_FALSE(run.progress->keepsFile());
        run.progress->RecordResult(1, 4, 3);  // kept for this run
        EXPECT_EQ(run.progress->data().BestStars(1), 4);
        EXPECT_FALSE(run.progress->Save());
    }
    // Checked after the run has ended, so the save made on quitting is covered as well as the
    // explicit one.
    EXPECT_EQ(test::ReadText(FileIn(dir)), newer);
    EXPECT_FALSE(std::filesystem::exists(FileIn(dir).string() + ".damaged"));
}

TEST(ProgressManager, AFileThatCannotBeReadIsReportedOnceAndNeverOverwritten) {
    // Each row plants its own obstacle. The second makes an empty file and stretches it to one
    // byte over the cap, which avoids writing real data of that size.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        const char* reason;
    } cases[] = {
        {"a folder in its place", [](const auto& file) { std::filesystem::create_directories(file); }, "Is a directory"},
        {"over the size cap",
         [](const auto& file) {
             test::WriteBytes(file, "");
             std::filesystem::resize_file(file, DataReaderWriter::MAX_FILE_SIZE + 1);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.plant(FileIn(dir));
        {
            GameRun run(dir.path());
            ASSERT_EQ(run.log.Errors().size(), 1u);
            EXPECT_NE(run.log.Errors()[0].find("cannot be read"), std::string::npos) << run.log.Errors()[0];
            EXPECT_NE(run.log.Errors()[0].find(c.reason), std::string::npos) << run.log.Errors()[0];
            EXPECT_FALSE(run.progress->keepsFile());
            run.progress->RecordResult(1, 4, 3);  // kept for this run
            EXPECT_EQ(run.progress->data().BestStars(1), 4);
            EXPECT_FALSE(run.progress->Save());
            // Runs a frame after the refused saves to show that neither they nor the update adds a
            // second message.
            run.engine.Frame(1.0f / 60);
            EXPECT_EQ(run.log.Errors().size(), 1u) << "reported once";
        }
        EXPECT_FALSE(std::filesystem::exists(FileIn(dir).string() + ".damaged"));
        // The rows leave different things behind: the oversized file must keep its exact length,
        // and the folder must still be a folder.
        if (std::filesystem::is_regular_file(FileIn(dir)))
            EXPECT_EQ(std::filesystem::file_size(FileIn(dir)), DataReaderWriter::MAX_FILE_SIZE + 1);
        else
            EXPECT_TRUE(std::filesystem::is_directory(FileIn(dir)));
    }
}

TEST(ProgressManager, WithoutAStoreProgressIsKeptInMemoryOnly) {
    ScratchDir dir;
    engine::Engine e;
    e.dataDir = dir.path();
    ProgressManager& p = ProgressManager::Ensure();
    // Ensure creates the owner on the first call and returns the same one afterwards, so callers
    // can use it without checking whether a scene made one.
    EXPECT_EQ(&ProgressManager::Ensure(), &p);
    p.RecordResult(2, 1, 0);
    EXPECT_TRUE(p.data().IsOpen(3));
    EXPECT_FALSE(p.keepsFile());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SaveData"));
}

TEST(ProgressManager, ResultsKilledAtRandomMomentsNeverLeaveAFileThatDoesNotRead) {
    ScratchDir dir;
    std::mt19937 rng(2024);
    for (int round = 0; round < 8; ++round) {
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng));
        ASSERT_TRUE(test::KillChildWhileItSaves(
            [&](auto ready) {
                // The run is built inside the child; the parent opens its own after the child is
                // gone, so the two never use the file at the same time.
                GameRun run(dir.path());
                for (int n = 1;; ++n) {
                    // Cycles through stages 1 to 5. The first call, n = 1, records stage 2 with
                    // one star and one food before ready(), which is why stage 2 must be cleared
                    // in each round.
                    run.progress->RecordResult(1 + n % 5, n % 4, n % 3);
                    if (n == 1) ready();
                }
            },
            delay));
        GameRun after(dir.path());
        // The message is built only if the check fails, so the first error is not asked for when
        // the list is empty.
        EXPECT_TRUE(after.log.Errors().empty()) << "round " << round << ": " << after.log.Errors()[0];
        EXPECT_TRUE(after.progress->data().IsCleared(2)) << "round " << round;
    }
}

}  // namespace
}  // namespace pourpaw
