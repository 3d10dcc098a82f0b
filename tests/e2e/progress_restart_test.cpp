// Kept progress across a restart, through the scenes a player goes through: the game started
// at the splash (whose save store and progress owner survive into the game scene), stage 1
// cleared by the automatic player, the program ended; then started again on the same data
// folder, where the stages list shows stage 1's stars and stage 2 open, and the play time
// goes on from the first run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/play_world.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "support/process_tag.h"
#include "ui/pause_menu.h"
#include "ui/stage_list.h"
#include "ui/ui_controller.h"

namespace pourpaw::test {
namespace {

namespace fs = std::filesystem;

constexpr float kCoarseCat = 0.28f;

struct Kept {
    int stars = 0, clears = 0, playSeconds = 0;
    bool stage2Open = false;
};

Kept Read(const ProgressData& d) { return {d.BestStars(1), d.stageClears.empty() ? 0 : d.stageClears[0], d.playSeconds, d.IsOpen(2)}; }

PauseMenu* Menu(PlayWorld& w) {
    for (const auto& go : w.engine().objects())
        if (auto* m = go->GetComponent<PauseMenu>(); m && go->activeInHierarchy()) return m;
    return nullptr;
}

TEST(ProgressRestart, AStageClearedBeforeARestartStaysClearedAndOpensTheNext) {
    const fs::path data = fs::temp_directory_path() / ("pourpaw_progress_restart_" + ProcessTag());
    fs::remove_all(data);
    Kept first;
    {
        PlayWorld w;
        w.engine().dataDir = data;
        w.UseCoarseCat(kCoarseCat);
        w.Load("Splash");
        ASSERT_TRUE(w.StepUntil([&] { return !w.player()->results().empty(); }, 150)) << "stage 1 was not cleared";
        ASSERT_NE(ProgressManager::Instance(), nullptr);
        ASSERT_TRUE(ProgressManager::Instance()->keepsFile());
        first = Read(ProgressManager::Instance()->data());
        EXPECT_EQ(first.stars, w.player()->results()[0].stars);
        EXPECT_EQ(first.clears, 1);
        EXPECT_TRUE(first.stage2Open);
        EXPECT_GT(first.playSeconds, 30);
        EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
    }  // the program ends: the record is written

    PlayWorld w(2, nullptr, false);
    w.engine().dataDir = data;
    w.UseCoarseCat(kCoarseCat);
    w.Load("Splash");
    ASSERT_TRUE(w.StepUntil([&] { return Menu(w) != nullptr; }, 10)) << "the game scene did not come";
    const Kept second = Read(ProgressManager::Instance()->data());
    EXPECT_EQ(second.stars, first.stars);
    EXPECT_EQ(second.clears, 1);
    EXPECT_GE(second.playSeconds, first.playSeconds);

    // The stages list shows it: stage 1 with its stars, stage 2 open, stage 3 locked.
    PauseMenu* menu = Menu(w);
    menu->Pause();
    menu->OnButtonStages();
    w.Step();
    const auto& cells = menu->stageList->cells();
    ASSERT_GE(cells.size(), 3u);
    EXPECT_TRUE(cells[1]->GetComponent<engine::Button>()->interactable);
    EXPECT_FALSE(cells[2]->GetComponent<engine::Button>()->interactable);
    const std::string stars = cells[0]->transform()->Find("Stars")->gameObject()->GetComponent<engine::Text>()->text;
    int shown = 0;
    for (size_t at = stars.find("★"); at != std::string::npos; at = stars.find("★", at + 1)) ++shown;
    EXPECT_EQ(shown, first.stars) << stars;
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
    fs::remove_all(data);
}

}  // namespace
}  // namespace pourpaw::test
