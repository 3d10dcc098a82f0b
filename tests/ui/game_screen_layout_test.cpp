// The game screen on every screen shape a player may have, in each moment of a stage, also when the
// window changes shape in the middle of one: everything shown (the title, the food counter, the
// messages, Next and Retry, the stars, the hint's line, the swipe guides, the tilt gauge, the
// buttons) lies on the screen, and no two of them cover each other. And what tells about
// tilting (the guides, the gauge) is out of sight whenever the floors cannot be tilted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "stage/floor_controller.h"
#include "support/scoped_language.h"
#include "support/screen_shapes.h"
#include "support/test_world.h"
#include "ui/ui_controller.h"

namespace pourpaw {
namespace {

using engine::GameObject;
using engine::Rect;

// The groups whose children are the screen's elements (the full-screen groups themselves are not).
const char* const kGroups[] = {"/Canvas/Game", "/Canvas/Game/Tilting", "/Canvas/Game/Hint", "/Canvas/PauseMenu"};

bool Drawn(const GameObject* go) { return go->activeInHierarchy() && engine::Ui::GroupAlpha(go) > 0; }

struct Element {
    const GameObject* object;
    Rect rect;
};

class GameScreenLayout : public testing::Test {
protected:
    void SetUp() override {
        w.SetScreen(1125, 2436);
        w.LoadScene("GameScene");
        w.Step();
        gc = w.Get<GameController>("/Main");
        fc = w.Get<FloorController>("/Main");
        ui = w.Get<UIController>("/Main");
    }

    std::vector<Element> ShownElements() {
        std::vector<Element> shown;
        for (const char* group : kGroups) {
            for (const engine::Transform* child : w.Find(group)->transform()->children()) {
                const GameObject* go = child->gameObject();
                bool isGroup = false;
                for (const char* g : kGroups) isGroup |= go == w.Find(g);
                // The hint's finger moves over the play area: it is meant to pass over things.
                if (isGroup || go->name == "Finger" || !Drawn(go)) continue;
                Rect r;
                if (!engine::Ui::ScreenRect(go, r)) continue;
                if (r.width >= screen.width && r.height >= screen.height) continue;  // a full-screen layer
                shown.push_back({go, r});
            }
        }
        return shown;
    }

    // On every shape, as the window takes it: each element and all on it on the screen, no
    // two elements over each other (a star on its empty slot is one picture over another of
    // the same place), and every name in `expected` among them.
    void CheckEveryShape(const char* moment, const std::vector<std::string>& expected) {
        SCOPED_TRACE(moment);
        for (const test::ScreenShape& shape : test::kScreenShapes) {
            SCOPED_TRACE(shape.name());
            for (auto [width, height] : {std::pair{shape.width, shape.height}, std::pair{shape.shownWidth(), shape.shownHeight()}}) {
                w.SetScreen(width, height);
                w.Step();
            }
            screen = {0, 0, static_cast<float>(shape.shownWidth()), static_cast<float>(shape.shownHeight())};
            const std::vector<Element> shown = ShownElements();
            for (const std::string& name : expected) {
                bool found = false;
                for (const Element& e : shown) found |= e.object->name == name;
                EXPECT_TRUE(found) << name << " is not shown";
            }
            for (size_t i = 0; i < shown.size(); ++i) {
                const Element& a = shown[i];
                EXPECT_TRUE(test::Inside(a.rect, screen)) << a.object->name << " leaves the screen";
                for (const engine::RectTransform* part : a.object->GetComponentsInChildren<engine::RectTransform>(false)) {
                    Rect r;
                    if (Drawn(part->gameObject()) && engine::Ui::ScreenRect(part->gameObject(), r)) {
                        EXPECT_TRUE(test::Inside(r, screen)) << part->gameObject()->name << " on " << a.object->name;
                    }
                }
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    const Element& b = shown[j];
                    const bool samePlace = a.rect.x == b.rect.x && a.rect.y == b.rect.y &&
                                           a.rect.width == b.rect.width && a.rect.height == b.rect.height;
                    EXPECT_FALSE(!samePlace && test::Overlap(a.rect, b.rect))
                        << a.object->name << " and " << b.object->name << " cover each other";
                }
            }
        }
    }

    bool GuideShown() {
        for (const char* guide : {"GuideRight", "GuideLeft", "GuideUp", "GuideDown"})
            if (Drawn(w.Find(std::string("/Canvas/Game/Tilting/") + guide))) return true;
        return false;
    }

    test::ScopedLanguage english{"en"};
    test::TestWorld w;
    Rect screen;
    GameController* gc = nullptr;
    FloorController* fc = nullptr;
    UIController* ui = nullptr;
};

TEST_F(GameScreenLayout, EveryMomentOfAStageFitsEveryScreenAndTheTiltPartsOnlyShowWhileTilting) {
    const std::vector<std::string> always{"TitleBreakfast", "TitleDay", "TitleDayNum", "Reset", "ResetGyro",
                                          "GyroToggle", "Debug", "PauseButton"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), always.begin(), always.end());
        return more;
    };
    // The opening: the floors cannot be tilted yet, a swipe held already shows no guide.
    fc->OnSwipeL();
    w.Step();
    EXPECT_FALSE(fc->moveEnabled());
    EXPECT_FALSE(GuideShown()) << "during the opening";

    // Play on stage 1 with the hint, a swipe held up and left: both guides and the gauge.
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60));
    fc->OnSwipeU();
    w.Step();
    EXPECT_TRUE(GuideShown());
    CheckEveryShape("play", with({"FoodCounter", "GuideLeft", "GuideUp", "TiltGauge", "Label"}));
    fc->OnSwipeVRelease();
    fc->OnSwipeD();
    fc->OnSwipeR();
    w.Step();
    CheckEveryShape("play, guides right and down", with({"FoodCounter", "GuideRight", "GuideDown", "TiltGauge"}));

    // A fall with the swipe still held: "Oops!" and Retry, no guide and no gauge.
    gc->OnFall(1);
    w.StepSeconds(2.5f);
    ASSERT_TRUE(ui->buttonRetry->activeInHierarchy());
    EXPECT_FALSE(GuideShown()) << "during the fall";
    EXPECT_FALSE(Drawn(w.Find("/Canvas/Game/Tilting/TiltGauge")));
    CheckEveryShape("fall", with({"OopsMessage", "Retry"}));

    // Retry: play again, and the held swipe's guide is back with tilting.
    gc->OnButtonRetry();
    w.Step();
    EXPECT_TRUE(GuideShown()) << "after Retry, the swipe still held";
    fc->OnSwipeHRelease();
    fc->OnSwipeVRelease();

    // The pan, then the serve and the result: the stars, Next and the stages button.
    gc->OnGoal();
    fc->OnSwipeL();
    gc->OnFlyingPan();
    w.Step();
    EXPECT_FALSE(GuideShown()) << "on the pan";
    CheckEveryShape("pan", with({"PanMessage", "FoodCounter"}));
    gc->EndRollPan();
    ASSERT_TRUE(w.StepUntil([&] { return ui->buttonNext->activeInHierarchy(); }, 15 * 60));
    EXPECT_FALSE(GuideShown()) << "at the result";
    CheckEveryShape("result", with({"FinishMessage", "Star0", "StarSlot0", "Next", "ResultStages"}));
}

}  // namespace
}  // namespace pourpaw
