// The whole program in a real window under the current display (Xvfb in CI, where no window
// manager runs): opening the window, the X server takes focus from it and gives it back in the
// same batch of events (when the window opens under the pointer, which starts in the middle
// of the screen: the window is made big enough to cover it). Only where focus ends up may
// reach the game; otherwise every window opened there starts behind the pause menu. The
// recorded run says what the game heard.
#ifdef POURPAW_HAS_WINDOW
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "replay/replay_file.h"
#include "support/process_tag.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowFocus, FocusTakenAndGivenBackBetweenFramesNeverReachesTheGame) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under Xvfb)";
    const fs::path dir = fs::temp_directory_path() / ("pourpaw_focus_" + ::pourpaw::test::ProcessTag());
    fs::create_directories(dir);
    const fs::path record = dir / "run.replay";
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + POURPAW_BINARY +
                            "\" --scene GameScene --seconds 1 --size 720x1440 --data-dir \"" + (dir / "data").string() +
                            "\" --record \"" + record.string() + "\" > \"" + (dir / "log.txt").string() + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const pourpaw::ReplayFile run = pourpaw::ReplayFile::Load(record.string());
    ASSERT_FALSE(run.changes.empty());
    for (const auto& change : run.changes)
        EXPECT_TRUE(change.input.focusChanges.empty()) << "the game heard of a focus change at frame " << change.frame;
    fs::remove_all(dir);
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
