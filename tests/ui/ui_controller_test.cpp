// The result in the real game scene: the row of every star the stage has, the earned ones
// filled (with their sound and confetti); and after the last stage, with every stage cleared,
// the card that says so in Next's place and goes on to stage 1 again.
#include "ui/ui_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/game_controller.h"
#include "platform/audio/audio_recorder.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "stage/floor_controller.h"
#include "support/scoped_language.h"
#include "support/test_world.h"
#include "ui/all_cleared_card.h"
#include "ui/star_confetti.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }

int CountShown(const std::vector<GameObject*>& objects) {
    int n = 0;
    for (const GameObject* go : objects) n += Shown(go) ? 1 : 0;
    return n;
}

float CentreX(const GameObject* go) {
    Rect r;
    EXPECT_TRUE(Ui::ScreenRect(go, r)) << go->name;
    return r.center().x;
}

class UIControllerResult : public testing::Test {
protected:
    // The game scene opened on `stage`, the cat in play.
    void Open(int stage) {
        auto recorder = std::make_unique<AudioRecorder>();
        audio = recorder.get();
        w.engine().audio().SetDevice(std::move(recorder));
        GameController::RequestStartStage(stage);
        w.LoadScene("GameScene");
        w.Step();
        gc = w.Get<GameController>("/Main");
        ui = w.Get<UIController>("/Main");
        fc = w.Get<FloorController>("/Main");
        ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
        ASSERT_EQ(gc->NowStage(), stage);
    }
    void Tap(const GameObject* go) {
        Rect r;
        ASSERT_TRUE(Ui::ScreenRect(go, r)) << go->name;
        w.TouchDown(r.center());
        w.Step();
        w.TouchUp();
        w.Step();
    }

    test::ScopedLanguage english{"en"};
    TestWorld w;
    AudioRecorder* audio = nullptr;
    GameController* gc = nullptr;
    UIController* ui = nullptr;
    FloorController* fc = nullptr;
};

TEST_F(UIControllerResult, ShowsEveryStarOfTheStageCentredAndFillsOnlyTheEarnedOnes) {
    Open(1);
    const int food = fc->GetItemNum();
    ASSERT_GE(food, 2);
    const int stars = 2;  // of food + 1
    audio->Clear();
    ui->ShowResult(stars - 1);
    w.Step();
    // At once: the whole row, empty, centred on the screen.
    ASSERT_EQ(CountShown(ui->resultSlotList), food + 1);
    EXPECT_EQ(CountShown(ui->resultList), 0);
    const float middle = static_cast<float>(w.engine().screen().width) / 2;
    EXPECT_NEAR((CentreX(ui->resultSlotList[0]) + CentreX(ui->resultSlotList[food])) / 2, middle, 1.0f);

    ASSERT_TRUE(w.StepUntil([&] { return Shown(ui->buttonNext); }, 8 * 60));
    EXPECT_EQ(CountShown(ui->resultSlotList), food + 1);
    EXPECT_EQ(CountShown(ui->resultList), stars);
    for (int i = 0; i < stars; ++i)
        EXPECT_NEAR(CentreX(ui->resultList[i]), CentreX(ui->resultSlotList[i]), 0.01f) << "star " << i << " fills its slot";
    EXPECT_EQ(audio->Count("star"), stars);
    EXPECT_EQ(w.Get<StarConfetti>("/StarConfetti")->bursts(), stars);
    EXPECT_FALSE(ui->allClearedCard->isShown()) << "not the last stage";

    ui->HideResult();
    w.Step();
    EXPECT_EQ(CountShown(ui->resultSlotList) + CountShown(ui->resultList), 0);
}

// The last stage's result: the card comes in Next's place only when every stage is cleared,
// with the best stars of all of them out of all there are, and its button goes on as Next.
TEST_F(UIControllerResult, AfterTheLastStageWithEveryStageClearedTheCardGoesOnToStageOne) {
    Open(15);
    ProgressManager& progress = ProgressManager::Ensure();
    const int stages = fc->GetStageNum();
    ASSERT_EQ(stages, 15) << "the scene's last stage";
    int most = 0;
    for (int s = 1; s <= stages; ++s) most += fc->GetStageItemNum(s) + 1;
    for (int s = 1; s < stages; ++s) progress.RecordResult(s, 2, 1);
    progress.RecordResult(stages - 1, 99, 1);  // more than a stage has counts as its most

    // Stage 14 is cleared, 15 not yet: Next as after any stage.
    ui->ShowResult(0);
    ASSERT_TRUE(w.StepUntil([&] { return Shown(ui->buttonNext); }, 8 * 60));
    EXPECT_FALSE(ui->allClearedCard->isShown());
    ui->HideResult();

    progress.RecordResult(stages, 3, 2);
    ui->ShowResult(2);
    ASSERT_TRUE(w.StepUntil([&] { return ui->allClearedCard->isShown(); }, 8 * 60));
    EXPECT_FALSE(Shown(ui->buttonNext));
    EXPECT_FALSE(Shown(w.Find("/Canvas/PauseMenu/ResultStages")));
    const int total = 2 * (stages - 2) + (fc->GetStageItemNum(stages - 1) + 1) + 3;
    EXPECT_EQ(ui->allClearedCard->totalLabel->text, std::to_string(total) + " / " + std::to_string(most));
    EXPECT_EQ(AllClearedCard::TotalStars(progress.data(), *fc), total);

    // The backdrop takes taps meant for the game's controls.
    Tap(w.Find("/Canvas/Game/Reset"));
    EXPECT_TRUE(ui->allClearedCard->isShown());
    Tap(ui->allClearedCard->goOnButton);
    EXPECT_FALSE(ui->allClearedCard->isShown());
    EXPECT_FALSE(Shown(ui->finishMessage));
    ASSERT_TRUE(w.StepUntil([&] { return gc->NowStage() == 1; }, 3 * 60)) << "on to stage 1, as Next goes";
}

}  // namespace
}  // namespace pourpaw
