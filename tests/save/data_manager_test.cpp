/*
 * Follows the save record through repeated start-ups: each Start() builds a new engine over the
 * same scratch folder, so a run finds what the one before it wrote. A run is judged by its log
 * lines, the decoded file and the state of DataManager::Instance(). Files planted before a start
 * lead to two outcomes: a damaged one is moved aside and replaced, while one that cannot be read
 * stays in place and saving is refused. The bit-flag test needs no engine and calls static
 * functions directly.
 */
#include "save/data_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/services/file_io.h"

#include "game/define_set.h"
#include "save_test_support.h"
#include "support/test_world.h"

namespace pourpaw {

// Reaches the owner's private operations.
struct DataManagerTestAccess {
    static bool Check(std::int32_t nowbit, std::int32_t index) {
        return DataManager::CheckBitFlag(nowbit, index);
    }
    static std::int32_t Set(std::int32_t nowbit, std::int32_t index) {
        return DataManager::SetBitFlag(nowbit, index);
    }
    static std::int32_t Remove(std::int32_t nowbit, std::int32_t index) {
        return DataManager::RemoveBitFlag(nowbit, index);
    }
    static void InitializeDataAll(DataManager& m) { m.InitializeDataAll(); }
};

namespace {

namespace fs = std::filesystem;
using namespace test;
using Access = DataManagerTestAccess;
using engine::TemporaryPathFor;

// The splash scene's persistence object: the store first, then the owner.
const char* kPersistenceScene = R"({"objects": [
  {"name": "DataManager", "components": {
     "DataReaderWriter": {"encryptionKey": "rXq7Lm2Wv9Tz4Kp8Nd3Hs6Gb1Yc5Fj0E", "encryptionIV": "wP5nR8tY2mQ6vB9k"},
     "DataManager": {}}}
]})";

// The info lines expected from a start that finds a good record. Tests compare the full list, so
// an extra line or a "Create" line fails them too.
std::vector<std::string> LoadBlock(bool firstLogin) {
    return {"InitPlayerData:Load",
            "----------------------",
            "[Load Data [MainData]]",
            "version [1]",
            firstLogin ? "firstLogin [True]" : "firstLogin [False]",
            "----------------------"};
}

// GoogleTest builds a new fixture for each test, so tests do not share a folder, while all runs
// inside one test do.
class DataManagerTest : public ::testing::Test {
  protected:
    // One run of the game's start-up: a new engine whose scene holds the store and the owner.
    std::unique_ptr<TestWorld> Start() {
        auto w = std::make_unique<TestWorld>();
        // Must be set before the scene loads: the record is read or created during LoadText, as
        // the log lines checked straight after Start() show.
        w->engine().dataDir = dir.path();
        w->LoadText(kPersistenceScene);
        return w;
    }
    fs::path File() const { return dir.path() / "SaveData" / "MainData.dat"; }

    ScratchDir dir;
};

TEST_F(DataManagerTest, FirstRunCreatesAndSavesTheRecord) {
    auto w = Start();
    EXPECT_EQ(w->log().Infos(), std::vector<std::string>{"[DB]:InitMainData:Create"});
    // Creating the record also writes it to disk; no save call is made here.
    EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":false}");
    ASSERT_NE(DataManager::Instance(), nullptr);
    EXPECT_FALSE(DataManager::Instance()->IsFirstLogin());
    EXPECT_TRUE(w->Find("/DataManager")->survivesSceneChange());
}

TEST_F(DataManagerTest, SecondRunLoadsAndLogsTheRecord) {
    // The returned world is a temporary and is destroyed at the end of this statement, so the
    // first run is over before the second begins and only its file remains.
    Start();
    auto w = Start();
    EXPECT_EQ(w->log().Infos(), LoadBlock(false));
    EXPECT_TRUE(w->log().Errors().empty());
}

TEST_F(DataManagerTest, FirstLoginIsKeptOnlyWhenSaved) {
    {
        // Leaving the block destroys the world and ends the run. That alone saves nothing, so the
        // next start reads false again.
        auto w = Start();
        DataManager::Instance()->SetFirstLogin();
        EXPECT_TRUE(DataManager::Instance()->IsFirstLogin());
    }
    {
        auto w = Start();  // restarted without a save
        EXPECT_FALSE(DataManager::Instance()->IsFirstLogin());
        DataManager::Instance()->SetFirstLogin();
        EXPECT_TRUE(DataManager::Instance()->SaveMainData());
    }
    auto w = Start();
    EXPECT_EQ(w->log().Infos(), LoadBlock(true));
    EXPECT_TRUE(DataManager::Instance()->IsFirstLogin());
}

TEST_F(DataManagerTest, SaveWithStorePutsTheRecordBackFirst) {
    auto w = Start();
    DataManager::Instance()->SetFirstLogin();
    // Empties the store but not the owner, which still holds its record with firstLogin true.
    // SaveMainData then has nothing to write, while SaveMainDataWithStore hands the record over
    // before saving.
    DataReaderWriter::Instance()->Clear();
    EXPECT_FALSE(DataManager::Instance()->SaveMainData()) << "the store no longer holds it";
    EXPECT_TRUE(DataManager::Instance()->SaveMainDataWithStore());
    EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":true}");
}

TEST_F(DataManagerTest, ALaterOwnerDestroysItsOwnObject) {
    auto w = Start();
    DataManager* first = DataManager::Instance();
    DataManager::Instance()->SetFirstLogin();
    // Drops the lines of the first start, so the empty list checked at the end speaks for the late
    // owner alone.
    w->log().Clear();
    w->LoadText(R"({"objects": [{"name": "Late", "components": {"DataManager": {}}}]})");
    // The late object is looked up after one step, by which time it must be gone; Find throws for
    // a path it cannot resolve.
    w->Step();
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_TRUE(first->IsFirstLogin()) << "the first owner keeps its record";
    EXPECT_THROW(w->Find("/Late"), std::runtime_error);
    EXPECT_TRUE(w->log().Infos().empty()) << "the late owner loads nothing";
}

TEST_F(DataManagerTest, InitializeDataAllReadsTheFileAgain) {
    auto w = Start();
    DataManager& m = *DataManager::Instance();
    m.SetFirstLogin();  // stored, not saved
    w->log().Clear();
    // Reading the file again discards the change above: memory says true, the file still says
    // false, and false wins.
    Access::InitializeDataAll(m);
    EXPECT_EQ(w->log().Infos(), LoadBlock(false));
    EXPECT_FALSE(m.IsFirstLogin());
}

TEST_F(DataManagerTest, ForcedInitReplacesAStoredRecord) {
    {
        auto w = Start();
        DataManager::Instance()->SetFirstLogin();
        DataManager::Instance()->SaveMainData();
    }
    // On only while Start() runs. The switch is shared by the whole process, so leaving it on
    // would make later starts replace their records as well.
    DefineSet::DebugSwitch::DB_FORCE_INIT = true;
    auto w = Start();
    DefineSet::DebugSwitch::DB_FORCE_INIT = false;
    EXPECT_EQ(w->log().Infos(), std::vector<std::string>{"[DB]:InitMainData:Create"});
    EXPECT_FALSE(DataManager::Instance()->IsFirstLogin());
    EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":false}");
}

TEST_F(DataManagerTest, ADamagedFileIsKeptAsideAndAFreshRecordStartsTheGame) {
    const std::string good = EncodeSaveText("{\"version\":1,\"firstLogin\":true}");
    // The cases fail at different layers. Cutting 16 bytes removes one cipher block, the garbage
    // is a whole number of blocks (64 bytes), "not GZip" is encrypted but never compressed, and
    // "bad JSON" is packed correctly around text that stops early.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 16)},
        {"wrong key", EncodeSaveText("{\"version\":1,\"firstLogin\":true}", "not the scene's key")},
        {"garbage", std::string(64, '\x7f')},
        {"empty", ""},
        {"not GZip", ToText(DataCryptor::Encrypt(ToBytes("{\"version\":1}"), kSceneKey, kSceneIv))},
        {"bad JSON", EncodeSaveText("{\"version\":1,")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's fresh record and its ".damaged" copy, so neither can satisfy
        // the checks below.
        fs::remove_all(dir.path() / "SaveData");
        WriteBytes(File(), c.bytes);
        auto w = Start();
        ASSERT_EQ(w->log().Errors().size(), 1u);
        const std::string line = w->log().Errors()[0];
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        EXPECT_NE(line.find("damaged ("), std::string::npos) << line;
        EXPECT_EQ(w->log().Infos(), std::vector<std::string>{"[DB]:InitMainData:Create"});
        EXPECT_EQ(ReadText(File().string() + ".damaged"), c.bytes) << "the damaged file is kept as it was";
        EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":false}");
        EXPECT_FALSE(DataManager::Instance()->IsFirstLogin());
        // Ends this run before the next one starts, since Instance() is shared by the process and
        // two live worlds would compete for it.
        w.reset();
        auto next = Start();
        EXPECT_EQ(next->log().Infos(), LoadBlock(false)) << "the next run loads the fresh record";
    }
}

TEST_F(DataManagerTest, LinksFifosAndDeeplyNestedRecordsAreDamagedAndKeptAside) {
    const fs::path outside = dir.path() / "elsewhere.dat";
    // Holds true where a fresh record holds false, so following the link would show up in
    // IsFirstLogin().
    const std::string outsideSave = EncodeSaveText("{\"version\":1,\"firstLogin\":true}");
    struct Case {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        // 224 bytes on disk that once crashed every start.
        {"deep JSON", [&] { WriteBytes(File(), EncodeSaveText("{\"x\":" + std::string(87500, '[') + std::string(87500, ']') + ",\"v\":1}")); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }},
        {"a link to a file outside", [&] { fs::create_symlink(outside, File()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "SaveData");
        fs::create_directories(File().parent_path());
        WriteBytes(outside, outsideSave);
        c.plant();
        // symlink_status looks at the link itself and not at its target, so the type recorded is a
        // link, a FIFO or a regular file. The same type must turn up under the ".damaged" name.
        const auto planted = fs::symlink_status(File()).type();
        auto w = Start();
        ASSERT_EQ(w->log().Errors().size(), 1u);
        EXPECT_NE(w->log().Errors()[0].find("is damaged ("), std::string::npos) << w->log().Errors()[0];
        EXPECT_EQ(w->log().Infos(), std::vector<std::string>{"[DB]:InitMainData:Create"});
        EXPECT_FALSE(DataManager::Instance()->IsFirstLogin()) << "nothing was read through the link";
        EXPECT_EQ(fs::symlink_status(File().string() + ".damaged").type(), planted) << "kept aside as it was";
        EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":false}");
        // The fresh save must take the link's place and not be written through it, so the outside
        // file keeps its bytes.
        EXPECT_EQ(ReadText(outside), outsideSave);
    }
}

TEST_F(DataManagerTest, AFileThatCannotBeReadIsReportedOnceAndNeverOverwritten) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"a folder in its place", [&] { fs::create_directories(File()); }, "Is a directory"},
        {"over the size cap",
         [&] {
             WriteBytes(File(), "");
             // Growing an empty file sets its size to one byte over the cap without building that
             // much data in memory.
             fs::resize_file(File(), DataReaderWriter::MAX_FILE_SIZE + 1);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "SaveData");
        c.plant();
        const auto before = fs::symlink_status(File()).type();
        auto w = Start();
        ASSERT_EQ(w->log().Errors().size(), 1u);
        const std::string line = w->log().Errors()[0];
        for (const std::string& part : {File().string(), std::string("cannot be read"), std::string(c.reason),
                                       std::string("Fix or move the file away and start again")})
            EXPECT_NE(line.find(part), std::string::npos) << line;
        DataManager& m = *DataManager::Instance();
        EXPECT_FALSE(m.IsFirstLogin()) << "the game plays on a new record";
        // Gives the refused saves below a real change to write, so false cannot mean that there
        // was nothing to do.
        m.SetFirstLogin();
        EXPECT_FALSE(m.SaveMainData());
        EXPECT_FALSE(m.SaveMainDataWithStore());
        // The same refusal reaches the caller in two ways: the owner's methods return false, the
        // store's own Save throws.
        EXPECT_THROW(DataReaderWriter::Instance()->Save(DataManager::MAIN_DATA_KEY), SaveDataError);
        w->Step();
        // Three refused saves and a step later, the error from the start is still the only one.
        EXPECT_EQ(w->log().Errors().size(), 1u) << "reported once";
        EXPECT_EQ(fs::symlink_status(File()).type(), before);
        EXPECT_FALSE(fs::exists(File().string() + ".damaged"));
        // The size is compared for the oversized file alone; in the other case the path is a
        // folder.
        if (fs::is_regular_file(File())) {
            EXPECT_EQ(fs::file_size(File()), DataReaderWriter::MAX_FILE_SIZE + 1);
        }
    }
}

TEST_F(DataManagerTest, ATemporaryFileLeftByAKilledSaveIsRemovedAtTheNextStart) {
    // Leaves a good record behind, so the next start can load it while it clears up.
    Start();
    WriteBytes(TemporaryPathFor(File()), "half a save");
    WriteBytes(dir.path() / "SaveData" / "Other.dat.tmp", "another half");
    // The clean-up goes by the ending: Other.dat.tmp is removed although no such record is loaded
    // here, while notes.tmp lacks the ".dat" part and stays.
    WriteBytes(dir.path() / "SaveData" / "notes.tmp", "not ours");
    auto w = Start();
    EXPECT_EQ(w->log().Infos(), LoadBlock(false));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(File())));
    EXPECT_FALSE(fs::exists(dir.path() / "SaveData" / "Other.dat.tmp"));
    EXPECT_TRUE(fs::exists(dir.path() / "SaveData" / "notes.tmp"));
}

TEST_F(DataManagerTest, WithoutAStoreTheOwnerSaysWhatIsMissing) {
    // Start() cannot be used here because its scene includes the store.
    TestWorld w;
    w.engine().dataDir = dir.path();
    w.LoadText(R"({"objects": [{"name": "Lonely", "components": {"DataManager": {}}}]})");
    ASSERT_EQ(w.log().Errors().size(), 1u);
    EXPECT_NE(w.log().Errors()[0].find("needs a DataReaderWriter"), std::string::npos) << w.log().Errors()[0];
}

TEST(DataManagerBitFlagTest, MaskIsOneShiftedInThirtyTwoBits) {
    // Each row follows from one mask. Index 2 gives 4, so 5 has the bit, setting it leaves 5 and
    // removing it leaves 1. A negative index gives 1, the same as index 0. Index 31 gives the sign
    // bit, hence INT32_MIN when set on 0 and INT32_MAX when removed from -1. From 32 upwards the
    // mask is 0, so setting and removing change nothing.
    struct Case {
        std::int32_t nowbit, index;
        // True when all bits of the mask are present, which also holds for the mask 0: that is why
        // 0 with index 40 expects true.
        bool check;
        std::int32_t set, removed;
    } cases[] = {
        {5, 2, true, 5, 1},
        {5, 1, false, 7, 5},
        {5, 0, true, 5, 4},
        {0, -3, false, 1, 0},
        {1, -3, true, 1, 0},
        {0, 31, false, INT32_MIN, 0},
        {-1, 31, true, -1, INT32_MAX},
        {5, 32, true, 5, 5},
        {0, 40, true, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Access::Check(c.nowbit, c.index), c.check) << c.nowbit << " " << c.index;
        EXPECT_EQ(Access::Set(c.nowbit, c.index), c.set) << c.nowbit << " " << c.index;
        EXPECT_EQ(Access::Remove(c.nowbit, c.index), c.removed) << c.nowbit << " " << c.index;
    }
}

}  // namespace
}  // namespace pourpaw
