// The whole game played headless by the automatic player, through the real input path:
// every stage from the egg to its stars, Next on to the following stage and back to stage 1
// after the last, a fall and its Retry, a stage in gyro mode, and the same log for the same
// seed from the splash on. The runs of several stages are the GamePlayLong suite, which the
// slow sanitizer build leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cat/cat_fluid_controller.h"
#include "e2e/play_world.h"
#include "e2e/program_run.h"
#include "platform/audio/audio_recorder.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/physics/box_collider.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/dish_food.h"
#include "stage/dish_food_controller.h"
#include "stage/floor_controller.h"
#include "stage/obstacle.h"
#include "ui/all_cleared_card.h"
#include "ui/ui_controller.h"
#include "support/scoped_language.h"
#include "support/process_tag.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::PlayWorld;

bool Visible(const GameObject* go) { return go && go->activeInHierarchy(); }

template <class List>
int CountVisible(const List& objects) {
    return static_cast<int>(std::count_if(objects.begin(), objects.end(), [](const auto* o) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*o)>, GameObject>) return Visible(o);
        else return Visible(o->gameObject());
    }));
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int CountLinesStarting(const LogCapture& log, const char* prefix) {
    int n = 0;
    for (const std::string& s : log.Infos()) n += StartsWith(s, prefix) ? 1 : 0;
    return n;
}

AudioRecorder* RecordAudio(Engine& engine) {
    auto recorder = std::make_unique<AudioRecorder>();
    AudioRecorder* raw = recorder.get();
    engine.audio().SetDevice(std::move(recorder));
    return raw;
}

// The effects of one stage's attempt, in the order they fired, with their times.
std::vector<AudioEvent> EffectsSince(const AudioRecorder& rec, size_t from) {
    std::vector<AudioEvent> out;
    for (size_t i = from; i < rec.events().size(); ++i)
        if (rec.events()[i].kind == AudioEvent::Kind::Effect) out.push_back(rec.events()[i]);
    return out;
}

int CountNamed(const std::vector<AudioEvent>& events, const std::string& name) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const AudioEvent& e) { return e.name == name; }));
}

double FirstTime(const std::vector<AudioEvent>& events, const std::string& name) {
    for (const AudioEvent& e : events)
        if (e.name == name) return e.time;
    return -1;
}

Vector3 CatCentre(const CatFluidController& cat) {
    const Transform* space = cat.solver()->transform();
    const Vector4 c = cat.GetCenterOfMass();
    return space->position() + Vector3{c.x, c.y, c.z} * space->lossyScale().x;
}

TEST(GamePlayLong, EveryStageIsPlayedToItsStarsAndNextGoesOnToTheNextAndBackToStageOne) {
    PlayWorld w;
    AudioRecorder* audio = RecordAudio(w.engine());
    w.Load("GameScene");
    w.Step();
    GameController* gc = w.hub();
    ASSERT_NE(gc, nullptr);
    auto* fc = w.OnHub<FloorController>();
    auto* ui = w.OnHub<UIController>();
    auto* dish = w.OnHub<DishFoodController>();
    auto* cat = w.OnHub<CatFluidController>();
    const int stages = fc->GetStageNum();
    ASSERT_GE(stages, 2);

    for (int s = 1; s <= stages; ++s) {
        SCOPED_TRACE("stage " + std::to_string(s));
        ASSERT_EQ(gc->NowStage(), s);
        const size_t soundsBefore = audio->events().size();
        // The egg opens, the camera settles on floor 1 and tilting begins.
        ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 10));
        EXPECT_EQ(gc->nowFloor(), 1);
        const int floors = fc->GetFloorNum();
        // After the last stage the card that says every stage is cleared goes on in Next's place.
        const GameObject* next = s < stages ? ui->buttonNext : ui->allClearedCard->goOnButton;
        ASSERT_TRUE(w.StepUntil([&] { return Visible(next); }, 200))
            << "no result; floor " << gc->nowFloor() << ", cat at " << CatCentre(*cat);
        w.Step();  // the player notes the result before it taps Next

        // Down every floor to the goal, with food on the dish and one star more than food.
        EXPECT_TRUE(gc->isGoal());
        EXPECT_FALSE(gc->isFall());
        EXPECT_EQ(gc->nowFloor(), floors);
        const int food = gc->GetStarCount();
        EXPECT_EQ(food, fc->GetItemNum()) << "every food of the stage collected";
        EXPECT_EQ(CountVisible(ui->resultList), food + 1);
        EXPECT_EQ(CountVisible(dish->dishFoodList()), food);
        EXPECT_TRUE(w.log().Contains("1:Show Result Star Count=" + std::to_string(food)));
        EXPECT_TRUE(gc->isOnFlyingPan);
        ASSERT_FALSE(w.player()->results().empty());
        EXPECT_EQ(w.player()->results().back().stage, s);
        EXPECT_EQ(w.player()->results().back().stars, food + 1);

        // Its sounds: one per food, one per floor left, the pan with its sizzle, the toss to
        // the dish, then one per star, half a second apart.
        const std::vector<AudioEvent> heard = EffectsSince(*audio, soundsBefore);
        EXPECT_EQ(CountNamed(heard, "collect"), food);
        EXPECT_EQ(CountNamed(heard, "floor"), floors - 1);
        EXPECT_EQ(CountNamed(heard, "pan"), 1);
        EXPECT_EQ(CountNamed(heard, "sizzle"), 1);
        EXPECT_EQ(CountNamed(heard, "serve"), 1);
        EXPECT_EQ(CountNamed(heard, "star"), food + 1);
        EXPECT_EQ(CountNamed(heard, "fall"), 0);
        EXPECT_LT(FirstTime(heard, "collect"), FirstTime(heard, "pan"));
        EXPECT_LT(FirstTime(heard, "pan"), FirstTime(heard, "serve"));
        EXPECT_LT(FirstTime(heard, "serve"), FirstTime(heard, "star"));
        std::vector<double> stars;
        for (const AudioEvent& e : heard)
            if (e.name == "star") stars.push_back(e.time);
        for (size_t i = 1; i < stars.size(); ++i) EXPECT_NEAR(stars[i] - stars[i - 1], 0.5, 0.02);

        EXPECT_EQ(Visible(ui->buttonNext), s < stages);

        // Next, tapped on the screen: the result goes and the following stage is set up.
        const int clicks = audio->Count("button");
        ASSERT_TRUE(w.StepUntil([&] { return !Visible(next); }, 1));
        EXPECT_EQ(audio->Count("button"), clicks + 1);
        EXPECT_FALSE(Visible(ui->finishMessage));
        ASSERT_TRUE(w.StepUntil([&] { return gc->NowStage() != s; }, 3));
    }
    EXPECT_EQ(gc->NowStage(), 1);
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 10));
    EXPECT_EQ(gc->nowFloor(), 1);
    EXPECT_EQ(static_cast<int>(w.player()->results().size()), stages);
    EXPECT_EQ(w.player()->falls(), 0);
    EXPECT_EQ(w.log().Count("Goal!"), stages);
    ASSERT_FALSE(audio->events().empty());
    EXPECT_EQ(audio->events().front().kind, AudioEvent::Kind::MusicStart) << "the loop plays from the start";
    EXPECT_EQ(w.engine().audio().music(), "music");
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
    for (const auto& r : w.player()->results())
        RecordProperty("stage" + std::to_string(r.stage),
                       std::to_string(r.food) + "/" + std::to_string(r.foodTotal) + " food, " +
                           std::to_string(r.seconds) + " s");
}

TEST(GamePlay, AFallShowsTheFallMessageAndRetryRestartsFloorOneWithTheFoodBack) {
    PlayWorld w;
    AudioRecorder* audio = RecordAudio(w.engine());
    w.player()->fallOnStage = 1;
    w.Load("GameScene");
    GameController* gc = w.hub();
    auto* fc = w.OnHub<FloorController>();
    auto* ui = w.OnHub<UIController>();
    auto* dish = w.OnHub<DishFoodController>();
    auto* cat = w.OnHub<CatFluidController>();
    ASSERT_TRUE(w.StepUntil([&] { return fc->moveEnabled(); }, 10));

    ASSERT_TRUE(w.StepUntil([&] { return Visible(ui->buttonRetry); }, 150))
        << "no fall; floor " << gc->nowFloor() << ", cat at " << CatCentre(*cat);
    EXPECT_TRUE(gc->isFall());
    EXPECT_FALSE(gc->isGoal());
    EXPECT_EQ(CountLinesStarting(w.log(), "OnFall:"), 1);
    EXPECT_EQ(audio->Count("fall"), 1);
    EXPECT_EQ(audio->Count("pan"), 0);
    EXPECT_TRUE(Visible(ui->OopesMessage));
    EXPECT_FALSE(Visible(ui->foodCounterBack));
    EXPECT_FALSE(fc->moveEnabled());
    const int collected = gc->GetStarCount();
    EXPECT_GE(collected, 1) << "the way to the fall passes food";
    EXPECT_GE(gc->nowFloor(), 2);

    // Retry, tapped on the screen: floor 1 again at once, every food back.
    ASSERT_TRUE(w.StepUntil([&] { return !Visible(ui->buttonRetry); }, 1));
    EXPECT_FALSE(Visible(ui->OopesMessage));
    EXPECT_TRUE(Visible(ui->foodCounterBack));
    EXPECT_EQ(gc->nowFloor(), 1);
    EXPECT_FALSE(gc->isFall());
    EXPECT_TRUE(fc->moveEnabled());
    EXPECT_EQ(gc->GetStarCount(), 0);
    EXPECT_EQ(CountVisible(ui->foodCheckList), 0);
    EXPECT_EQ(CountVisible(dish->dishFoodList()), 0);
    int items = 0;
    for (const Obstacle* o : fc->obstacleList()) {
        if (o->type != Obstacle::ObstacleType::Item01) continue;
        ++items;
        EXPECT_TRUE(o->gameObject()->activeSelf()) << o->gameObject()->name << " is not back";
    }
    EXPECT_EQ(items, fc->GetItemNum());
    for (const Transform* floor : fc->floorTransList()) EXPECT_TRUE(floor->gameObject()->activeSelf());
    EXPECT_EQ(gc->NowStage(), 1);

    // The body re-forms above the start and the second attempt plays through.
    w.Step(60);
    const Vector3 start = fc->GetStartPosition();
    const Vector3 c = CatCentre(*cat);
    EXPECT_LT(std::hypot(c.x - start.x, c.z - start.z), 2.5f) << "cat at " << c << ", start " << start;
    ASSERT_TRUE(w.StepUntil([&] { return Visible(ui->buttonNext); }, 150));
    w.Step();
    ASSERT_EQ(w.player()->results().size(), 1u);
    EXPECT_EQ(w.player()->results()[0].attempts, 2);
    EXPECT_EQ(w.player()->falls(), 1);
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

TEST(GamePlay, StageOneCanBePlayedWithTheDeviceTilt) {
    PlayWorld w;
    w.player()->gyroMode = true;
    test::ScopedLanguage japanese("ja");
    w.Load("GameScene");
    GameController* gc = w.hub();
    auto* fc = w.OnHub<FloorController>();
    auto* ui = w.OnHub<UIController>();
    ASSERT_TRUE(w.StepUntil([&] { return Visible(ui->buttonNext); }, 150));
    w.Step();
    // The toggle's button was tapped into gyro mode, and the floors followed the gravity vector.
    EXPECT_TRUE(w.log().Contains("OnToggleGyroOn"));
    EXPECT_FALSE(fc->swipeEnable());
    const auto* gyroText = FieldValue<Text*>(*fc, "_textGyro01");
    ASSERT_TRUE(gyroText && *gyroText);
    EXPECT_TRUE(StartsWith((*gyroText)->text, "傾き値:X=")) << (*gyroText)->text;
    EXPECT_TRUE(gc->isGoal());
    EXPECT_EQ(w.player()->results().size(), 1u);
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

// A body that comes to rest higher above its floor than one lying on it (on a ledge, or piled
// into a corner of a tilted floor) has landed all the same: the automatic player steers it on.
// (The random player once left the floors leaning fully into a corner of floor 2 as its time
// ran out; the coarse cat piled up there, and the player waited for its landing to the end.)
TEST(GamePlay, ABodyRestingHighAboveItsFloorIsSteeredOnToTheResult) {
    PlayWorld w;
    w.UseCoarseCat(0.28f);
    w.Load("GameScene");
    GameController* gc = w.hub();
    auto* fc = w.OnHub<FloorController>();
    auto* ui = w.OnHub<UIController>();
    auto* cat = w.OnHub<CatFluidController>();
    ASSERT_TRUE(w.StepUntil([&] { return gc->nowFloor() == 2; }, 150));

    // A ledge on floor 2 right under the body as it drops; the player stands aside (its finger
    // already lifted for the drop) until the body rests on it.
    Transform* floor2 = fc->floorTransList()[1];
    const Vector3 drop = floor2->InverseTransformPoint(CatCentre(*cat));
    GameObject* ledge = w.engine().CreateObject("Ledge", floor2);
    ledge->transform()->SetLocalPosition({drop.x, 0.8f, drop.z});
    ledge->AddComponent<BoxCollider>()->size = {2.4f, 1.2f, 2.4f};
    w.Step(3);
    w.player()->SetEnabled(false);
    w.engine().input().touches.clear();
    w.Step(240);
    w.player()->SetEnabled(true);
    const float height = floor2->InverseTransformPoint(CatCentre(*cat)).y;
    ASSERT_GT(height, AutoPlayer::kLandedHeight) << "the body is not on the ledge";
    ASSERT_LT(height, 3.0f) << "the body is not on the ledge";

    const Vector3 tilt = floor2->localEulerAngles();
    ASSERT_TRUE(w.StepUntil([&] { return floor2->localEulerAngles() != tilt; }, 5)) << "the player waits for a landing";
    ledge->SetActive(false);
    ASSERT_TRUE(w.StepUntil([&] { return Visible(ui->buttonNext); }, 120))
        << "no result; floor " << gc->nowFloor() << ", cat at " << CatCentre(*cat);
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
}

// The program from the splash: `pourpaw --headless --autoplay --seed S`, its whole output.
std::string PlayFromTheSplash(std::uint64_t seed, double seconds) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("pourpaw_e2e_run_" + ::pourpaw::test::ProcessTag() + "_" + std::to_string(seed));
    std::filesystem::remove_all(data);
    const std::string out = test::RunPourpaw("--headless --autoplay --seed " + std::to_string(seed) + " --seconds " +
                                             std::to_string(seconds) + " --data-dir \"" + data.string() + "\"");
    std::filesystem::remove_all(data);
    return out;
}

TEST(GamePlayLong, ARunFromTheSplashThroughTwoStagesLogsTheSameForTheSameSeed) {
    const std::string first = PlayFromTheSplash(7, 240);
    EXPECT_NE(first.find("[Facebook]Init"), std::string::npos) << "the run did not start at the splash";
    EXPECT_NE(first.find("[AutoPlay] stage 1 cleared"), std::string::npos) << first;
    EXPECT_NE(first.find("[AutoPlay] stage 2 cleared"), std::string::npos) << first;
    EXPECT_EQ(first.find("(exit status"), std::string::npos);
    const std::string second = PlayFromTheSplash(7, 240);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace pourpaw
