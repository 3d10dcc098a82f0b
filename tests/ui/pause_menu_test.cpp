// The pause menu in the real game scene: keys, the pause button, focus loss, the settings
// rows, Quit, and the stages list opening stages in order.
#include <gtest/gtest.h>

#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "stage/floor_controller.h"
#include "support/scoped_language.h"
#include "support/screen_shapes.h"
#include "support/test_world.h"
#include "ui/localization.h"
#include "ui/pause_menu.h"
#include "ui/stage_list.h"
#include "ui/ui_controller.h"

namespace pourpaw {
namespace {

using engine::GameObject;
using engine::KeyCode;

class PauseMenuTest : public testing::Test {
  protected:
    void SetUp() override {
        w.LoadScene("GameScene");
        w.StepSeconds(4.5f);  // the cat is on floor 1 and play has begun
        menu = w.Get<PauseMenu>("/Canvas/PauseMenu");
    }

    bool Shown(const char* path) { return w.Find(path)->activeInHierarchy(); }
    // A tap where the object is on the screen.
    void Tap(const char* path) {
        engine::Rect r;
        ASSERT_TRUE(engine::Ui::ScreenRect(w.Find(path), r)) << path;
        w.TouchDown(r.center());
        w.Step();
        w.TouchUp();
        w.Step();
    }
    std::string Label(const char* path) { return w.Get<engine::Text>(path)->text; }
    engine::Vector4 FirstParticle() { return w.Get<engine::FluidSolver>("/CatSolver")->positions()[0]; }

    test::ScopedLanguage english{"en"};
    test::TestWorld w;
    PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, EscapeAndPPauseTheGameClockAndResumeIt) {
    for (KeyCode key : {KeyCode::Escape, KeyCode::P}) {
        w.PressKey(key);
        w.Step();
        ASSERT_TRUE(menu->isPaused());
        EXPECT_TRUE(w.engine().paused());
        EXPECT_TRUE(Shown("/Canvas/PauseMenu/Menu"));
        EXPECT_FALSE(Shown("/Canvas/PauseMenu/PauseButton"));
        w.Step();  // the frame that took the key still ran
        const double t = w.time();
        const engine::Vector4 p = FirstParticle();
        w.Step(30);
        EXPECT_EQ(w.time(), t);
        EXPECT_TRUE(FirstParticle() == p) << "the fluid moved while paused";
        w.PressKey(key);
        w.Step(2);
        EXPECT_FALSE(menu->isPaused());
        EXPECT_FALSE(Shown("/Canvas/PauseMenu/Menu"));
        EXPECT_TRUE(Shown("/Canvas/PauseMenu/PauseButton"));
        EXPECT_GT(w.time(), t);
    }
}

TEST_F(PauseMenuTest, ThePauseButtonOpensTheMenuAndTheGameBehindItTakesNoTaps) {
    Tap("/Canvas/PauseMenu/PauseButton");
    ASSERT_TRUE(menu->isPaused());
    // The Reset control lies under the dimmed screen, outside the menu's card.
    w.Get<FloorController>("/Main")->SetTouchEnabled(false);
    Tap("/Canvas/Game/Reset");
    EXPECT_FALSE(w.Get<FloorController>("/Main")->moveEnabled()) << "Reset restarted the stage behind the menu";
    EXPECT_TRUE(menu->isPaused());
    Tap("/Canvas/PauseMenu/Menu/Card/Continue");
    EXPECT_FALSE(menu->isPaused());
}

TEST_F(PauseMenuTest, LosingFocusOpensTheMenuAndItStaysOpenWhenFocusReturns) {
    w.engine().SetFocused(false);
    EXPECT_TRUE(menu->isPaused());
    w.engine().SetFocused(true);
    w.Step(5);
    EXPECT_TRUE(menu->isPaused());
    EXPECT_TRUE(Shown("/Canvas/PauseMenu/Menu"));
}

TEST_F(PauseMenuTest, SoundVolumeAndLanguageRowsChangeTheKeptSettings) {
    const ProgressData& data = ProgressManager::Ensure().data();
    menu->Pause();
    w.Step();
    EXPECT_EQ(Label("/Canvas/PauseMenu/Menu/Card/Sound/Label"), "Sound: On");
    Tap("/Canvas/PauseMenu/Menu/Card/Sound");
    EXPECT_FALSE(data.soundOn);
    EXPECT_EQ(Label("/Canvas/PauseMenu/Menu/Card/Sound/Label"), "Sound: Off");
    for (int expected : {90, 100, 100}) {
        Tap("/Canvas/PauseMenu/Menu/Card/VolumeUp");
        EXPECT_EQ(data.volume, expected);
    }
    Tap("/Canvas/PauseMenu/Menu/Card/VolumeDown");
    EXPECT_EQ(Label("/Canvas/PauseMenu/Menu/Card/Volume"), "Volume 90%");

    Tap("/Canvas/PauseMenu/Menu/Card/Language");
    EXPECT_EQ(data.language, "ja");
    w.Step();
    EXPECT_EQ(Label("/Canvas/PauseMenu/Menu/Card/Continue/Label"), "つづける");
    EXPECT_EQ(Label("/Canvas/PauseMenu/Menu/Card/Language/Label"), "言語: 日本語");
    Tap("/Canvas/PauseMenu/Menu/Card/Language");
    EXPECT_EQ(Localization::Get().language(), "en");
    EXPECT_EQ(Label("/Canvas/PauseMenu/Menu/Card/Continue/Label"), "Continue");
}

TEST_F(PauseMenuTest, QuitEndsTheProgram) {
    menu->Pause();
    w.Step();
    ASSERT_TRUE(Shown("/Canvas/PauseMenu/Menu/Card/Quit"));
    Tap("/Canvas/PauseMenu/Menu/Card/Quit");
    EXPECT_TRUE(w.engine().quitRequested());
}

TEST_F(PauseMenuTest, TheStagesListOpensStagesInOrderAsTheOnesBeforeAreCleared) {
    const int stages = w.Get<FloorController>("/Main")->GetStageNum();
    ASSERT_GE(stages, 2);
    for (int stage = 1; stage <= stages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        menu = w.Get<PauseMenu>("/Canvas/PauseMenu");
        menu->Pause();
        menu->OnButtonStages();
        w.Step();
        const auto& cells = w.Get<StageList>("/Canvas/PauseMenu/Stages")->cells();
        ASSERT_EQ(static_cast<int>(cells.size()), stages);
        for (int i = 0; i < stages; ++i)
            EXPECT_EQ(cells[i]->GetComponent<engine::Button>()->interactable, i < stage) << "cell " << i + 1;
        if (stage < stages) {
            // A locked stage does nothing.
            cells[stage]->GetComponent<engine::Button>()->onClick.Invoke();
            w.Step(2);
            EXPECT_EQ(w.Get<GameController>("/Main")->NowStage(), std::max(1, stage - 1));
        }
        // The open stage starts the game scene on it, with its stars shown in its cell.
        cells[stage - 1]->GetComponent<engine::Button>()->onClick.Invoke();
        w.Step(2);
        EXPECT_FALSE(w.engine().paused());
        EXPECT_EQ(w.Get<GameController>("/Main")->NowStage(), stage);
        ProgressManager::Ensure().RecordResult(stage, 2, 1);
    }
    menu = w.Get<PauseMenu>("/Canvas/PauseMenu");
    menu->OnButtonStages();
    w.Step();
    const auto& cells = w.Get<StageList>("/Canvas/PauseMenu/Stages")->cells();
    EXPECT_EQ(cells[0]->transform()->Find("Stars")->gameObject()->GetComponent<engine::Text>()->text.substr(0, 6),
              "★★");
}

// The menu's cards (and the all-cleared card) on every screen shape a player may have, also when
// the window changes shape after the scene was laid out (while paused): every card inside the
// screen, everything on it inside the card; the stages list's cells apart from each other and
// from Back, with numbers large enough to read.
TEST(MenuCardsLayout, EveryCardAndEverythingOnItFitsTheScreenOfAnyShape) {
    test::ScopedLanguage english{"en"};
    using test::Inside;
    using test::Overlap;
    for (const test::ScreenShape size : test::kScreenShapes) {
        const int width = size.shownWidth(), height = size.shownHeight();
        SCOPED_TRACE(size.name());
        test::TestWorld w;
        w.SetScreen(size.width, size.height);
        w.LoadScene("GameScene");
        w.Step();
        auto* menu = w.Get<PauseMenu>("/Canvas/PauseMenu");
        menu->Pause();
        w.Step();
        w.SetScreen(width, height);
        w.Step();
        const engine::Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
        // Every picture, text and button of a card lies on the card, and the card on the screen.
        auto cardFits = [&](const char* path) {
            SCOPED_TRACE(path);
            engine::Rect card;
            ASSERT_TRUE(engine::Ui::ScreenRect(w.Find(path), card));
            EXPECT_TRUE(Inside(card, screen));
            int parts = 0;
            for (const engine::RectTransform* part : w.Find(path)->GetComponentsInChildren<engine::RectTransform>(false)) {
                engine::Rect r;
                if (!engine::Ui::ScreenRect(part->gameObject(), r)) continue;
                EXPECT_TRUE(Inside(r, card)) << part->gameObject()->name << " leaves the card";
                ++parts;
            }
            EXPECT_GT(parts, 3);
        };
        cardFits("/Canvas/PauseMenu/Menu/Card");
        w.Find("/Canvas/AllCleared/Panel")->SetActive(true);
        w.Step();
        cardFits("/Canvas/AllCleared/Panel/Card");
        w.Find("/Canvas/AllCleared/Panel")->SetActive(false);

        menu->OnButtonStages();
        w.Step();
        cardFits("/Canvas/PauseMenu/Stages/Card");
        const auto& cells = menu->stageList->cells();
        ASSERT_EQ(static_cast<int>(cells.size()), w.Get<FloorController>("/Main")->GetStageNum());
        engine::Rect back;
        ASSERT_TRUE(engine::Ui::ScreenRect(w.Find("/Canvas/PauseMenu/Stages/Card/Back"), back));
        std::vector<engine::Rect> rects;
        for (const GameObject* cell : cells) {
            engine::Rect r;
            ASSERT_TRUE(engine::Ui::ScreenRect(cell, r)) << cell->name;
            EXPECT_FALSE(Overlap(r, back)) << cell->name << " is under Back";
            for (const engine::Rect& other : rects) EXPECT_FALSE(Overlap(r, other)) << cell->name << " covers another";
            rects.push_back(r);
            // A stage number at least a twentieth of the screen's shorter side high.
            engine::Rect number;
            ASSERT_TRUE(engine::Ui::ScreenRect(cell->transform()->Find("Number")->gameObject(), number));
            EXPECT_GE(number.height, std::min(width, height) / 20.0f) << cell->name;
        }
        // A tap on a cell's middle reaches that cell.
        EXPECT_EQ(engine::Ui::ButtonAt(rects.front().center()), cells.front()->GetComponent<engine::Button>());
    }
}

TEST_F(PauseMenuTest, TheResultsStagesButtonComesWithNextAndBackReturnsToTheResult) {
    GameObject* next = w.Get<UIController>("/Main")->buttonNext;
    next->SetActive(true);
    w.Step();
    ASSERT_TRUE(Shown("/Canvas/PauseMenu/ResultStages"));
    Tap("/Canvas/PauseMenu/ResultStages");
    EXPECT_TRUE(menu->isPaused());
    EXPECT_TRUE(Shown("/Canvas/PauseMenu/Stages"));
    EXPECT_FALSE(Shown("/Canvas/PauseMenu/Menu"));
    Tap("/Canvas/PauseMenu/Stages/Card/Back");
    EXPECT_FALSE(menu->isPaused());
    EXPECT_TRUE(Shown("/Canvas/PauseMenu/ResultStages"));
    next->SetActive(false);
    w.Step();
    EXPECT_FALSE(Shown("/Canvas/PauseMenu/ResultStages"));
}

}  // namespace
}  // namespace pourpaw
