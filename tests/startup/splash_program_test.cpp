// The program itself: `pourpaw --headless --seconds 6` from the splash, run twice on one data
// directory, with a stand-in game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "save/save_test_support.h"

namespace pourpaw {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Splits captured output for exact comparison. A final newline adds no empty entry, and empty text
// gives an empty list, which is what the checks for a silent stderr rely on.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The first n lines (the start-up; the stand-in scene logs more afterwards).
std::vector<std::string> Head(const std::vector<std::string>& lines, std::size_t n) {
    // The limit keeps the range inside the list: if the program printed only three lines and five
    // were wanted, three come back and the comparison fails with a readable difference.
    return {lines.begin(), lines.begin() + static_cast<long>(std::min(n, lines.size()))};
}

// Gives each test its own asset and data folders and runs the real binary on them through a shell.
// Both folders last for the whole test, so a second Run sees the save file the first one left.
class SplashProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "assets" / "scenes");
        fs::copy_file(fs::path(POURPAW_ASSET_DIR) / "scenes" / "Splash.json",
                      dir.path() / "assets" / "scenes" / "Splash.json");
        // The stand-in game scene says where it is when it starts.
        WriteBytes(dir.path() / "assets" / "scenes" / "GameScene.json",
                   R"({"objects": [{"name": "StandIn", "components": {"EngineDemo": {"ticks": 0}}}]})");
    }
    // Runs the program; stdout and stderr in separate files so the order within each is exact.
    std::pair<std::vector<std::string>, std::vector<std::string>> Run() {
        const fs::path out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
        // Single quotes keep paths with spaces in one piece. The redirections overwrite the two
        // files, so each Run returns only its own lines. Six seconds leave room for the splash,
        // which takes a little over four.
        ToolResult r =
            RunTool(std::string("{ '") + POURPAW_BINARY + "' --headless --seconds 6 --assets '" +
                    (dir.path() / "assets").string() + "' --data-dir '" + (dir.path() / "data").string() +
                    "' >'" + out.string() + "' 2>'" + err.string() + "'; }");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return {Lines(ReadText(out)), Lines(ReadText(err))};
    }
    fs::path File() const { return dir.path() / "data" / "SaveData" / "MainData.dat"; }
    ScratchDir dir;
};

const std::vector<std::string> kFacebook = {"[Facebook]Init", "[Facebook]InitCallback",
                                            "[Facebook]ActivateApp"};

TEST_F(SplashProgramTest, ReachesTheGameSceneAndTheSecondRunLoadsTheRecord) {
    auto [out, err] = Run();
    std::vector<std::string> expected = {"[DB]:InitMainData:Create"};
    expected.insert(expected.end(), kFacebook.begin(), kFacebook.end());
    expected.push_back("demo: created StandIn");
    EXPECT_EQ(Head(out, expected.size()), expected);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(err.empty()) << err.front();
    EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":false}");

    auto [out2, err2] = Run();
    // Same data folder as before: the create line gives way to the six lines of the load, while
    // the SDK lines and the scene start stay the same.
    expected = {"InitPlayerData:Load", "----------------------", "[Load Data [MainData]]",
                "version [1]",         "firstLogin [False]",     "----------------------"};
    expected.insert(expected.end(), kFacebook.begin(), kFacebook.end());
    expected.push_back("demo: created StandIn");
    EXPECT_EQ(Head(out2, expected.size()), expected);
    EXPECT_TRUE(err2.empty()) << err2.front();
}

TEST_F(SplashProgramTest, ADamagedSaveIsReportedOnceKeptAndTheGameStarts) {
    // The text is 23 bytes long, so it fails the length rule of 16-byte blocks that the error
    // message names.
    WriteBytes(File(), "this is not a save file");
    auto [out, err] = Run();
    // Exactly one line is required, and the test must stop otherwise because the checks below
    // index into the list.
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find(File().string()), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("multiple of 16"), std::string::npos) << err[0];
    ASSERT_FALSE(out.empty());
    // After the damaged file the program starts as on a first run, with a new record.
    EXPECT_EQ(out.front(), "[DB]:InitMainData:Create");
    EXPECT_EQ(std::count(out.begin(), out.end(), "demo: created StandIn"), 1) << "the game scene was reached";
    // The unreadable bytes are kept under an added suffix, so the fresh record written at the old
    // path does not destroy them.
    EXPECT_EQ(ReadText(File().string() + ".damaged"), "this is not a save file");
    EXPECT_EQ(DecodeSaveFile(File()), "{\"version\":1,\"firstLogin\":false}");
}

}  // namespace
}  // namespace pourpaw
