/*
 * Exercises both halves of DataReaderWriter: the in-memory table of shared records and the
 * encrypted files it keeps under SaveData. The fixture supplies a fresh folder, a live engine and
 * one store; a test then stores records, saves them, and inspects the files directly as well as
 * through Load. Faults are injected through UseFileOps, which is given a raw pointer, so the
 * parent process resets it to nullptr before the local operations object dies. The crash tests
 * fork, kill the child during a save, and decode what it left behind.
 */
#include "save/data_reader_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "platform/log.h"
#include "platform/services/file_io.h"
#include "save_test_support.h"

namespace pourpaw {
namespace {

namespace fs = std::filesystem;
using namespace test;
using engine::TemporaryPathFor;

struct PlayerRecord {
    std::int32_t version = 0;
    bool firstLogin = false;
    // The order of the Field calls fixes the order of members in the JSON text. Tests compare that
    // text exactly, so reordering the calls breaks the expected strings.
    static void DescribeRecord(RecordFields<PlayerRecord>& f) {
        f.Field("version", &PlayerRecord::version).Field("firstLogin", &PlayerRecord::firstLogin);
    }
};

// Unrelated to PlayerRecord, so that a test can ask the table for an entry under the wrong type.
struct OtherRecord {
    std::string note;
    static void DescribeRecord(RecordFields<OtherRecord>& f) { f.Field("note", &OtherRecord::note); }
};

// Hands out a shared pointer so that a test can keep hold of the very object it stores, change it
// after Store, and compare identities later.
std::shared_ptr<PlayerRecord> Player(int version, bool firstLogin = false) {
    auto r = std::make_shared<PlayerRecord>();
    r->version = version;
    r->firstLogin = firstLogin;
    return r;
}

class DataReaderWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder is set first so that it is in place when the store component is added;
        // fullPath() is expected to lie under it.
        engine.dataDir = dir.path();
        store = AddStore(engine);
    }
    fs::path Folder() const { return dir.path() / "SaveData"; }
    fs::path FileOf(const std::string& key) const { return Folder() / (key + ".dat"); }

    // Members are destroyed in reverse order, so the engine goes, and the store with it, while the
    // scratch folder still exists. Swapping dir and engine would let a late write land in a
    // removed folder.
    ScratchDir dir;
    engine::Engine engine;
    // Not owned here: AddStore moves the component into an object of the engine, and this pointer
    // is valid as long as that object lives.
    DataReaderWriter* store = nullptr;
};

TEST_F(DataReaderWriterTest, FileHoldsTheCompactJsonUnderGzipAndAes) {
    EXPECT_EQ(store->fullPath(), dir.path().string() + "/SaveData");
    store->Store("MainData", Player(1));
    ASSERT_TRUE(store->Save("MainData"));
    const std::string file = ReadText(FileOf("MainData"));
    EXPECT_GT(file.size(), 0u);
    // AES in CBC mode with padding produces whole 16-byte blocks, so any other length would mean a
    // truncated file or extra bytes around the ciphertext.
    EXPECT_EQ(file.size() % 16, 0u);
    EXPECT_EQ(DecodeSaveFile(FileOf("MainData")), "{\"version\":1,\"firstLogin\":false}");
    EXPECT_FALSE(fs::exists(TemporaryPathFor(FileOf("MainData")))) << "no temporary file stays";
}

TEST_F(DataReaderWriterTest, SavingNeedsAnEntryAndMakesNoFolderWithoutOne) {
    EXPECT_FALSE(store->Save("MainData"));
    store->SaveAll();  // empty table: nothing happens
    // The folder is made on the way to writing a file, so neither the refused Save nor the empty
    // SaveAll may leave one behind.
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(DataReaderWriterTest, LoadOfAMissingFileKeepsTheTable) {
    auto kept = Player(4);
    store->Store("MainData", kept);
    EXPECT_FALSE(store->Load<PlayerRecord>("MainData"));
    // Comparing shared pointers compares addresses, so this shows that the very same object is
    // still in the table, not merely an equal one.
    EXPECT_EQ(store->Get<PlayerRecord>("MainData"), kept);
}

TEST_F(DataReaderWriterTest, LoadReplacesTheEntryWithANewObject) {
    auto first = Player(1);
    store->Store("MainData", first);
    store->Save("MainData");
    first->version = 99;  // changed after the save: the file still says 1
    ASSERT_TRUE(store->Load<PlayerRecord>("MainData"));
    auto loaded = store->Get<PlayerRecord>("MainData");
    // Load puts a new object in the table instead of filling the old one. Code that kept the
    // earlier pointer goes on seeing 99 and must call Get again to see the loaded 1.
    EXPECT_NE(loaded, first);
    EXPECT_EQ(loaded->version, 1);
    EXPECT_EQ(first->version, 99);
}

TEST_F(DataReaderWriterTest, TheTableAloneAnswersExistsAndGetAndRemovingDeletesNoFile) {
    store->Store("a", Player(1));
    store->Store("b", Player(2));
    store->SaveAll();
    store->Remove("a");
    EXPECT_FALSE(store->ExistsKey("a"));
    EXPECT_EQ(store->Get<PlayerRecord>("a"), nullptr);
    EXPECT_TRUE(fs::exists(FileOf("a")));
    store->Clear();
    EXPECT_TRUE(store->IsEmpty());
    EXPECT_TRUE(fs::exists(FileOf("b")));
    EXPECT_FALSE(store->ExistsKey("b")) << "a file that was not loaded is not in the table";
    // The file outlived Clear, so Load can bring the entry back without a Store.
    ASSERT_TRUE(store->Load<PlayerRecord>("b"));
    EXPECT_EQ(store->Get<PlayerRecord>("b")->version, 2);
    EXPECT_FALSE(store->IsEmpty());
}

TEST_F(DataReaderWriterTest, KeysAreExactAndGetGivesTheStoredObject) {
    auto r = Player(1);
    store->Store("MainData", r);
    EXPECT_FALSE(store->ExistsKey("maindata"));
    EXPECT_FALSE(store->ExistsKey("MainData "));
    auto got = store->Get<PlayerRecord>("MainData");
    EXPECT_EQ(got, r);
    got->firstLogin = true;  // written by the next save without a new Store
    store->Save("MainData");
    EXPECT_EQ(DecodeSaveFile(FileOf("MainData")), "{\"version\":1,\"firstLogin\":true}");
    // A missing key gives a null pointer, but a key whose record has another type throws, so the
    // two cases cannot be confused.
    EXPECT_THROW(store->Get<OtherRecord>("MainData"), InvalidCastError);
}

// The keys are stored in alphabetical order, so the expected result (a written, c not) fits both
// insertion order and sorted order. Code should not rely on this test to tell which one SaveAll
// follows.
TEST_F(DataReaderWriterTest, SaveAllStopsAtTheFirstFailure) {
    store->Store("a", Player(1));
    store->Store("b", Player(2));
    store->Store("c", Player(3));
    // A file cannot be renamed over a directory, so the save of b gets as far as its temporary
    // file and then fails. The last check shows that this temporary file is cleaned up.
    fs::create_directories(FileOf("b"));  // b's file cannot be replaced
    EXPECT_THROW(store->SaveAll(), SaveDataError);
    EXPECT_TRUE(fs::exists(FileOf("a")));
    EXPECT_FALSE(fs::exists(FileOf("c")));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(FileOf("b"))));
}

TEST_F(DataReaderWriterTest, KeysThatCouldLeaveTheFolderAreRefused) {
    // Two dots are refused anywhere in a key, even in "x..y", which climbs nowhere. The last entry
    // passes its length, 3, because a string built from the bare literal would end at the zero
    // byte and become the valid key "a".
    const std::string bad[] = {"",          "a/b",  "/etc/passwd", "..",
                               "../escape", "x..y", "a\\b",        std::string("a\0b", 3)};
    for (const std::string& key : bad) {
        EXPECT_THROW(store->Store(key, Player(1)), std::invalid_argument) << key;
        EXPECT_THROW(store->Load<PlayerRecord>(key), std::invalid_argument) << key;
        EXPECT_THROW(store->MoveAside(key), std::invalid_argument) << key;
    }
    // The check comes before the table is touched: none of the refused Store calls left an entry.
    EXPECT_TRUE(store->IsEmpty());
    try {
        store->Store("../x", Player(1));
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'../x'"), std::string::npos) << e.what();
    }
    // Unusual but harmless names work.
    for (std::string key : {"Main Data", "a.b", ".hidden", "ねこ", "x.dat"}) {
        // The extension is added whatever the key looks like, so "x.dat" is saved as "x.dat.dat".
        store->Store(key, Player(7));
        EXPECT_TRUE(store->Save(key)) << key;
        EXPECT_TRUE(fs::exists(FileOf(key))) << key;
        EXPECT_TRUE(store->Load<PlayerRecord>(key)) << key;
    }
    EXPECT_THROW(store->Store<PlayerRecord>("MainData", nullptr), std::invalid_argument);
}

TEST_F(DataReaderWriterTest, DamagedFilesRaiseAndLeaveTheTableAsItWas) {
    store->Store("MainData", Player(1));
    store->Save("MainData");
    const std::string good = ReadText(FileOf("MainData"));
    auto kept = Player(5);
    store->Store("MainData", kept);
    // The rows fail at different layers. "cut short" drops exactly one 16-byte block, so the
    // length still looks valid and the fault shows later; "not GZip" decrypts properly but cannot
    // be unpacked; "wrong member type" gets through decryption, unpacking and parsing, and fails
    // when a boolean meets an integer field.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 16)},
        {"empty", ""},
        {"garbage", std::string(48, 'x')},
        {"wrong key", EncodeSaveText("{\"version\":1}", "some other key")},
        {"not GZip", ToText(DataCryptor::Encrypt(ToBytes("{\"version\":1}"), kSceneKey, kSceneIv))},
        {"bad JSON", EncodeSaveText("{\"version\":")},
        {"wrong member type", EncodeSaveText("{\"version\":true}")},
    };
    for (const Case& c : cases) {
        WriteBytes(FileOf("MainData"), c.bytes);
        try {
            store->Load<PlayerRecord>("MainData");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SaveDataError& e) {
            // The kind matters to callers: Damaged means the bytes were read but make no sense,
            // while Io means they could not be read at all.
            EXPECT_EQ(e.kind(), SaveDataError::Kind::Damaged) << c.what;
            EXPECT_EQ(e.path(), FileOf("MainData").string()) << c.what;
            EXPECT_FALSE(e.reason().empty());
        }
        // The table holds version 5 and the good file held version 1, and the pointer is compared,
        // so a half-finished load that swapped the entry would be noticed.
        EXPECT_EQ(store->Get<PlayerRecord>("MainData"), kept) << c.what;
    }
}

// Fails every read with EIO, as a failing disk does.
class FailingReads : public engine::FileOps {
  public:
    long Read(int, void*, std::size_t) override {
        // The error text is taken from errno, so it has to be set along with the -1; the test
        // looks for the system's wording of EIO in the reason.
        errno = EIO;
        return -1;
    }
};

TEST_F(DataReaderWriterTest, UnreadableFilesRaiseAsInputOutputErrorsAndAreNotOverwritten) {
    store->Store("MainData", Player(1));
    store->Save("MainData");
    const std::string saved = ReadText(FileOf("MainData"));
    FailingReads ops;
    store->UseFileOps(&ops);
    try {
        store->Load<PlayerRecord>("MainData");
        ADD_FAILURE() << "no error";
    } catch (const SaveDataError& e) {
        EXPECT_EQ(e.kind(), SaveDataError::Kind::Io);
        EXPECT_NE(e.reason().find("Input/output error"), std::string::npos) << e.reason();
    }
    store->UseFileOps(nullptr);
    // A failed read marks the key, and Save then refuses to replace the file. A later Load that
    // succeeds lifts the mark, which is why the same Save works a few lines below.
    EXPECT_TRUE(store->IsKeptUnread("MainData"));
    EXPECT_THROW(store->Save("MainData"), SaveDataError) << "a file we could not read may hold more progress";
    EXPECT_EQ(ReadText(FileOf("MainData")), saved);
    EXPECT_TRUE(store->Load<PlayerRecord>("MainData")) << "readable again";
    EXPECT_TRUE(store->Save("MainData"));

    fs::remove(FileOf("MainData"));
    // A directory in the file's place can be found but not read as a file. It has to count as Io,
    // not Damaged, since nothing is known about the content.
    fs::create_directories(FileOf("MainData"));
    try {
        store->Load<PlayerRecord>("MainData");
        ADD_FAILURE() << "no error";
    } catch (const SaveDataError& e) {
        EXPECT_EQ(e.kind(), SaveDataError::Kind::Io);
    }
}

TEST_F(DataReaderWriterTest, SettingsAreReadOnceAndTheLastStoreIsTheInstance) {
    EXPECT_EQ(DataReaderWriter::Instance(), store);
    // The settings are taken when the component is created, so the file written next still decodes
    // with the original key and IV.
    store->encryptionKey = "changed later";  // no effect on the cipher
    store->Store("MainData", Player(1));
    store->Save("MainData");
    EXPECT_NO_THROW(DecodeSaveFile(FileOf("MainData"), kSceneKey, kSceneIv));

    DataReaderWriter* second = AddStore(engine, "second key", "second iv", "Store2");
    EXPECT_EQ(DataReaderWriter::Instance(), second);
    store->Save("MainData");  // the cipher strings are process-wide: now the second store's
    EXPECT_NO_THROW(DecodeSaveFile(FileOf("MainData"), "second key", "second iv"));
    engine::Destroy(second->gameObject());
    // The instance is checked after a frame has run following Destroy. It becomes null and does
    // not fall back to the first store, although that one is still alive.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(DataReaderWriter::Instance(), nullptr);
}

TEST_F(DataReaderWriterTest, AStoreWithoutKeySettingsSaysSo) {
    engine::LogCapture log;
    AddStore(engine, "", kSceneIv, "NoKey");
    AddStore(engine, kSceneKey, "", "NoIv");
    // One error for each store that lacks a setting, in creation order and naming its object, so
    // the faulty object can be found from the log.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("'NoKey'"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[1].find("'NoIv'"), std::string::npos) << log.Errors()[1];
    DataReaderWriter* quiet = AddStore(engine, kSceneKey, kSceneIv, "Quiet");
    EXPECT_EQ(DataReaderWriter::Instance(), quiet);
    EXPECT_EQ(log.Errors().size(), 2u) << "a store with both settings is quiet";
}

TEST_F(DataReaderWriterTest, MoveAsideKeepsEveryDamagedCopy) {
    for (int i = 0; i < 3; ++i) {
        WriteBytes(FileOf("MainData"), "copy " + std::to_string(i));
        std::string aside = store->MoveAside("MainData");
        // The first copy gets the plain suffix and later ones a number: i = 0 gives
        // "MainData.dat.damaged", i = 1 gives ".damaged.1" and i = 2 gives ".damaged.2". An
        // earlier copy is not replaced.
        EXPECT_EQ(aside, FileOf("MainData").string() + ".damaged" + (i ? "." + std::to_string(i) : ""));
        EXPECT_EQ(ReadText(aside), "copy " + std::to_string(i));
    }
    EXPECT_FALSE(fs::exists(FileOf("MainData")));
    EXPECT_THROW(store->MoveAside("MainData"), SaveDataError) << "nothing left to move";
}

// --- independent tools ------------------------------------------------------------------------

std::string KeyHex() {
    return Hex(kSceneKey);
}
std::string IvHex() {
    return Hex(kSceneIv);
}

TEST_F(DataReaderWriterTest, OurFileDecodesWithTheOpensslAndGunzipTools) {
    auto r = Player(1, true);
    store->Store("MainData", r);
    store->Save("MainData");
    // The exit code of a shell pipe is that of its last command, gunzip. A failed decryption
    // therefore shows up as gunzip rejecting its input.
    ToolResult out = RunTool("openssl enc -d -aes-256-cbc -K " + KeyHex() + " -iv " + IvHex() + " -in '" +
                             FileOf("MainData").string() + "' | gunzip -c");
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_EQ(out.output, "{\"version\":1,\"firstLogin\":true}");
}

TEST_F(DataReaderWriterTest, AFileMadeByTheToolsLoads) {
    // No save has run yet, and openssl does not create the folder of its output file.
    fs::create_directories(Folder());
    const fs::path json = dir.path() / "record.json";
    // Members are in another order than the record declares, and one is unknown, so the file
    // passes only if members are matched by name.
    WriteBytes(json, "{\"firstLogin\":true,\"version\":3,\"unknown\":[]}");
    // A short key string, padded with full stops, is what the tools must be given.
    auto* padded = AddStore(engine, "short", "iv", "PaddedStore");
    // The padded lengths are worked out by hand: "short" is 5 characters plus 27 stops, making 32,
    // and "iv" is 2 plus 14, making 16.
    ToolResult out = RunTool("gzip -c -9 '" + json.string() + "' | openssl enc -aes-256-cbc -K " +
                             Hex("short" + std::string(27, '.')) + " -iv " +
                             Hex("iv" + std::string(14, '.')) + " -out '" + FileOf("Tools").string() + "'");
    ASSERT_EQ(out.exitCode, 0) << out.output;
    ASSERT_TRUE(padded->Load<PlayerRecord>("Tools"));
    auto r = padded->Get<PlayerRecord>("Tools");
    EXPECT_EQ(r->version, 3);
    EXPECT_TRUE(r->firstLogin);
}

// --- atomic save ------------------------------------------------------------------------------

// Counts the write's system calls and fails (or stops the process at) one of them.
class FaultyOps : public engine::FileOps {
  public:
    enum class Mode { Fail, Kill };
    FaultyOps(int failAt, Mode mode) : _failAt(failAt), _mode(mode) {}
    int calls = 0;
    bool fired = false;

    int Open(const char* p, int f, unsigned m) override { return Fault() ? -1 : FileOps::Open(p, f, m); }
    // A failing write leaves half of the data behind, the worst case for a save: the temporary
    // file then exists but is incomplete, and must not replace the good one.
    long Write(int fd, const void* d, std::size_t n) override {
        if (!Due()) return FileOps::Write(fd, d, n);
        FileOps::Write(fd, d, n / 2);  // half the bytes reach the file first
        Fire();
        return -1;
    }
    int Fsync(int fd) override { return Fault() ? -1 : FileOps::Fsync(fd); }
    int Close(int fd) override {
        if (!Due()) return FileOps::Close(fd);
        FileOps::Close(fd);  // a failing close still releases the descriptor
        Fire();
        return -1;
    }
    int Rename(const char* a, const char* b) override { return Fault() ? -1 : FileOps::Rename(a, b); }

  private:
    // Counting starts at zero and moves on with each call, so an operation must ask exactly once,
    // either here or through Fault(). A second question would shift the numbers of the steps after
    // it.
    bool Due() { return calls++ == _failAt; }
    // In Kill mode raise does not return, so nothing after it runs, not even destructors. In Fail
    // mode errno is set last, after any real call that might have changed it.
    void Fire() {
        fired = true;
        if (_mode == Mode::Kill) ::raise(SIGKILL);
        errno = EIO;
    }
    bool Fault() {
        if (!Due()) return false;
        Fire();
        return true;
    }
    int _failAt;
    Mode _mode;
};

TEST_F(DataReaderWriterTest, AFailureAtAnyStepOfSaveKeepsTheOldFile) {
    auto r = Player(1);
    store->Store("MainData", r);
    store->Save("MainData");
    int steps = 0;
    // Moves the fault one call further in each round until a save finishes without meeting it.
    // Steps 0 to 4 fail; at 5 nothing fires, the file holds version 105 and the loop ends.
    for (int failAt = 0;; ++failAt) {
        r->version = 100 + failAt;
        FaultyOps ops(failAt, FaultyOps::Mode::Fail);
        store->UseFileOps(&ops);
        bool threw = false;
        try {
            store->Save("MainData");
        } catch (const SaveDataError& e) {
            threw = true;
            EXPECT_EQ(e.kind(), SaveDataError::Kind::Io);
        }
        store->UseFileOps(nullptr);
        // An injected failure has to reach the caller as an exception, including one from close,
        // and a save without a fault must not throw.
        EXPECT_EQ(threw, ops.fired) << "step " << failAt;
        if (!ops.fired) {
            EXPECT_EQ(DecodeSaveFile(FileOf("MainData")),
                      "{\"version\":" + std::to_string(100 + failAt) + ",\"firstLogin\":false}");
            break;
        }
        ++steps;
        EXPECT_EQ(DecodeSaveFile(FileOf("MainData")), "{\"version\":1,\"firstLogin\":false}")
            << "step " << failAt;
        EXPECT_FALSE(fs::exists(TemporaryPathFor(FileOf("MainData")))) << "step " << failAt;
    }
    // The kill test below loops over the same five calls with a fixed bound, so a change in the
    // number of calls has to be made in both places.
    EXPECT_EQ(steps, 5) << "open, write, fsync, close and rename were each failed once";
}

TEST_F(DataReaderWriterTest, AKillAtAnyStepOfSaveLeavesTheOldOrTheNewFile) {
    auto r = Player(1);
    store->Store("MainData", r);
    store->Save("MainData");
    const std::string oldText = "{\"version\":1,\"firstLogin\":false}";
    const std::string newText = "{\"version\":2,\"firstLogin\":false}";
    r->version = 2;
    for (int killAt = 0; killAt < 5; ++killAt) {
        // The child works on a copy of the store and the record, so its replaced operations do not
        // affect the parent. It must leave by the kill or _exit: returning would run the rest of
        // the tests twice.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FaultyOps ops(killAt, FaultyOps::Mode::Kill);
            store->UseFileOps(&ops);
            try {
                store->Save("MainData");
            } catch (...) {
            }
            ::_exit(3);  // not reached: the ops kill the process
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Ending through _exit(3) would mean the chosen call was never reached, so death by
        // SIGKILL itself is required.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << killAt;
        std::string text = DecodeSaveFile(FileOf("MainData"));
        // Killed before the rename: the old record; the rename is the moment the new one appears.
        EXPECT_EQ(text, oldText) << "step " << killAt;
    }
    store->Save("MainData");
    EXPECT_EQ(DecodeSaveFile(FileOf("MainData")), newText)
        << "a stale temporary file does not get in the way";
}

TEST_F(DataReaderWriterTest, SavesKilledAtRandomMomentsNeverLeaveADamagedFile) {
    auto r = Player(0);
    store->Store("MainData", r);
    store->Save("MainData");
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on the machine.
    std::mt19937 rng(12345);
    int sawNewer = 0;
    for (int round = 0; round < 25; ++round) {
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng));
        ASSERT_TRUE(KillChildWhileItSaves(
            [&](auto ready) {
                for (int v = 1;; ++v) {
                    // This changes the child's copy; the parent's record stays at 0. A version
                    // above 0 in the file can therefore only come from a child's save.
                    r->version = v;
                    store->Save("MainData");
                    if (v == 1) ready();
                }
            },
            delay));
        std::string text;
        ASSERT_NO_THROW(text = DecodeSaveFile(FileOf("MainData"))) << "round " << round;
        // Reads the text with the field table directly, leaving the parent's store out of the
        // check.
        auto loaded = RecordFields<PlayerRecord>::Get().Read(text);
        sawNewer += loaded.version > 0;
    }
    EXPECT_EQ(sawNewer, 25) << "every child finished one save before it was killed";
}

}  // namespace
}  // namespace pourpaw
