/*
 * Shows and hides the game screen's objects on request and runs the timed count-up of a result's
 * stars. SetStageInitUI resets the screen and fills the food counter for a stage, while
 * SetStageResetUI does the same reset but keeps the food already listed. The food count stored on
 * the way later sets how many star slots ShowResult lays out. The count-up runs as a routine that
 * ends by telling the GameController, and ResetStageUI stops it if a new attempt begins first.
 */
#include "ui/ui_controller.h"

#include <algorithm>

#include "game/game_controller.h"
#include "game/scene_content.h"
#include "game/sounds.h"
#include "input/touch_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/dish_food.h"
#include "ui/all_cleared_card.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(UIController)

void UIController::Describe(TypeBuilder<UIController>& t) {
    t.Required("generalUIs", &UIController::generalUIs)
        .Required("imageBreakFast", &UIController::imageBreakFast)
        .Required("imageDay", &UIController::imageDay)
        .Required("imageDayNum", &UIController::imageDayNum)
        .Field("spriteNumber", &UIController::spriteNumber)
        .Required("foodCounterBack", &UIController::foodCounterBack)
        .Required("foodSlotList", &UIController::foodSlotList)
        .Field("foodSpriteList", &UIController::foodSpriteList)
        .Required("foodCheckList", &UIController::foodCheckList)
        .Required("fryingPanMessage", &UIController::fryingPanMessage)
        .Required("OopesMessage", &UIController::OopesMessage)
        .Field("buttonGyro", &UIController::buttonGyro)
        .Required("buttonNext", &UIController::buttonNext)
        .Required("buttonRetry", &UIController::buttonRetry)
        .Field("buttonReset", &UIController::buttonReset)
        .Field("buttonResetGyro", &UIController::buttonResetGyro)
        .Required("finishMessage", &UIController::finishMessage)
        .Required("resultList", &UIController::resultList)
        .Field("resultSlotList", &UIController::resultSlotList)
        .Field("allClearedCard", &UIController::allClearedCard);
    t.RequireSibling<GameController>();
    t.Method("InitUI", &UIController::InitUI)
        .Method("SwitchScreenGame", &UIController::SwitchScreenGame)
        .Method("HideStageTitle", &UIController::HideStageTitle)
        .Method("SetOopsMessageVisible", &UIController::SetOopsMessageVisible)
        .Method("SetButtonNextVisible", &UIController::SetButtonNextVisible)
        .Method("SetButtonRetryVisible", &UIController::SetButtonRetryVisible)
        .Method("SetFinishMessageVisible", &UIController::SetFinishMessageVisible);
}

void UIController::OnCreate() {
    _gcScript = GetComponent<GameController>();
    _tcScript = GetComponent<TouchController>();
    // Other methods use each of these without a null test, so they are checked here once.
    // allClearedCard is optional and is tested where it is used.
    const std::pair<const void*, const char*> required[] = {{imageBreakFast, "imageBreakFast"},
                                                            {imageDay, "imageDay"},
                                                            {imageDayNum, "imageDayNum"},
                                                            {foodCounterBack, "foodCounterBack"},
                                                            {fryingPanMessage, "fryingPanMessage"},
                                                            {OopesMessage, "OopesMessage"},
                                                            {buttonNext, "buttonNext"},
                                                            {buttonRetry, "buttonRetry"},
                                                            {finishMessage, "finishMessage"},
                                                            {_gcScript, "the sibling GameController"}};
    for (const auto& [value, field] : required) SceneContent::Require(this, value, field);
    // The places must be read before any result is shown, because ShowResultSlots moves the stars
    // and the layout could not be recovered from them afterwards.
    for (const GameObject* star : resultList) {
        const RectTransform* rect = star ? star->GetComponent<RectTransform>() : nullptr;
        // A star without a RectTransform still gets an entry, which keeps _starHome matched index
        // for index with resultList.
        _starHome.push_back(rect ? rect->anchoredPosition : Vector2{});
    }
}

void UIController::OnStart() {
    SwitchScreenUI(DefineSet::ScreenType::Game);
}

void UIController::SwitchScreenUI(DefineSet::ScreenType type) {
    // The numeric value of the ScreenType is the index of its root, so generalUIs must follow the
    // order of the enum. A value beyond the list hides every root.
    for (size_t i = 0; i < generalUIs.size(); ++i)
        generalUIs[i]->SetActive(static_cast<int>(i) == static_cast<int>(type));
}

// --- stage set-up and reset -------------------------------------------------------------------

void UIController::SetStageInitUI(int stage, const std::vector<DishFood*>& foodList) {
    ResetStageUI(stage);
    SetFoodList(foodList);
}

// The slots and _foodCount are left as they were, so this suits a stage whose food has already
// been set through SetFoodList.
void UIController::SetStageResetUI(int stage) {
    ResetStageUI(stage);
    ResetCheckFood();
}

void UIController::ResetStageUI(int stage) {
    // A result still counting up belongs to the attempt being replaced: its stars and its
    // Next button must not appear over the new one.
    StopRoutine(_starRoutine);
    ShowStageTitle(stage);
    fryingPanMessage->SetActive(false);
    OopesMessage->SetActive(false);
    HideResult();
    buttonNext->SetActive(false);
    buttonRetry->SetActive(false);
    // ShowFallUI hides the counter, so a new attempt after a fall needs it switched back on.
    foodCounterBack->SetActive(true);
}

void UIController::ShowStageTitle(int stageNum) {
    imageBreakFast->SetActive(true);
    imageDay->SetActive(true);
    imageDayNum->gameObject()->SetActive(true);
    // The stage number is the index itself, with no 1 taken off: stage 3 uses the fourth sprite. A
    // number without a sprite makes at throw std::out_of_range.
    imageDayNum->sprite = spriteNumber.at(static_cast<size_t>(stageNum));
}

void UIController::HideStageTitle() {
    imageBreakFast->SetActive(false);
    imageDay->SetActive(false);
    imageDayNum->gameObject()->SetActive(false);
}

// --- food counter -----------------------------------------------------------------------------

// Slots past the stage's food are hidden, or they would still show a larger stage's food.
void UIController::SetFoodList(const std::vector<DishFood*>& foodList) {
    for (size_t i = 0; i < foodList.size(); ++i) {
        // More food than slots makes at throw here, and a food type without a sprite does so on
        // the next line, leaving the slots before it already changed.
        Image* slot = foodSlotList.at(i);
        slot->sprite = foodSpriteList.at(static_cast<size_t>(foodList[i]->_foodType));
        slot->gameObject()->SetActive(true);
    }
    for (size_t i = foodList.size(); i < foodSlotList.size(); ++i) foodSlotList[i]->gameObject()->SetActive(false);
    // ShowResult sizes its row from this, so the food must be set before a result is shown.
    _foodCount = static_cast<int>(foodList.size());
    ResetCheckFood();
}

void UIController::ResetCheckFood() {
    for (GameObject* check : foodCheckList) check->SetActive(false);
}

// num counts from 1, so 1 ticks the first check mark. A num of 0 wraps to a huge index, which at
// rejects with an exception.
void UIController::SetFoodGet(int num) {
    foodCheckList.at(static_cast<size_t>(num - 1))->SetActive(true);
}

void UIController::SetFoodCounterVisible(bool b) {
    foodCounterBack->SetActive(b);
}

// --- messages and buttons ---------------------------------------------------------------------

void UIController::SetFryingPanMessageVisible(bool b) {
    fryingPanMessage->SetActive(b);
}
void UIController::SetOopsMessageVisible(bool b) {
    OopesMessage->SetActive(b);
}
void UIController::SetButtonNextVisible(bool b) {
    buttonNext->SetActive(b);
}
void UIController::SetButtonRetryVisible(bool b) {
    buttonRetry->SetActive(b);
}
void UIController::SetFinishMessageVisible(bool b) {
    finishMessage->SetActive(b);
}

void UIController::ShowFallUI() {
    OopesMessage->SetActive(true);
    buttonRetry->SetActive(true);
    foodCounterBack->SetActive(false);
}

// Does not bring back the food counter that ShowFallUI hid; that is left to ResetStageUI or
// SetFoodCounterVisible.
void UIController::HideFallUI() {
    OopesMessage->SetActive(false);
    buttonRetry->SetActive(false);
}

// --- result -----------------------------------------------------------------------------------

void UIController::ShowResult(int star) {
    finishMessage->SetActive(true);
    // One slot more than the food, in step with ShowStarAction, which fills star + 1 of them: with
    // 3 food and a star value of 2, three of four slots fill. The row is placed before the routine
    // starts, so each star comes up where it belongs.
    ShowResultSlots(_foodCount + 1);
    _starRoutine = StartRoutine(ShowStarAction(static_cast<float>(star)));
}

// The row of all the stage's stars, empty until earned, centred where the whole row was laid out.
void UIController::ShowResultSlots(int stars) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number. The row cannot be longer than resultList.
    const size_t shown = std::min(static_cast<size_t>(std::max(stars, 0)), resultList.size());
    if (shown == 0 || _starHome.size() != resultList.size()) return;
    // The gap between the first two stars is taken as the spacing of the whole row, so the layout
    // must be evenly spaced.
    const float step = _starHome.size() > 1 ? _starHome[1].x - _starHome[0].x : 0;
    const float middle = (_starHome.front().x + _starHome.back().x) / 2;
    for (size_t i = 0; i < shown; ++i) {
        // With homes at x = -150, -50, 50 and 150 and three stars to show, the middle is 0 and the
        // step 100, which gives -100, 0 and 100. shown is at least 1 here, so shown - 1 cannot
        // wrap.
        const Vector2 place{middle + (static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * step, _starHome[i].y};
        GameObject* slot = i < resultSlotList.size() ? resultSlotList[i] : nullptr;
        // A star and the empty slot behind it get the same place, so the filled one covers its own
        // outline.
        for (GameObject* go : {resultList[i], slot})
            if (RectTransform* rect = go ? go->GetComponent<RectTransform>() : nullptr) rect->anchoredPosition = place;
        if (slot) slot->SetActive(true);
    }
}

void UIController::HideResult() {
    finishMessage->SetActive(false);
    HideResultStar();
    buttonNext->SetActive(false);
    if (allClearedCard) allClearedCard->Hide();
}

void UIController::HideResultStar() {
    for (GameObject* star : resultList) star->SetActive(false);
    for (GameObject* slot : resultSlotList)
        if (slot) slot->SetActive(false);
}

// Stars 0 … count come up one by one (count + 1 stars: star 0 shows even for no items).
Routine UIController::ShowStarAction(float count) {
    Debug::Log("1:Show Result Star Count=" + ToString(count));
    co_await WaitSeconds(1.0f);
    int i = 0;
    co_await WaitSeconds(0.5f);
    // A count of 2 turns on stars 0, 1 and 2 at about 1.5, 2 and 2.5 seconds after the start, and
    // the closing steps follow at about 4.5. A negative count shows none, and one reaching past
    // resultList makes at throw.
    while (count >= static_cast<float>(i)) {
        Debug::Log("2:Show Result Star index=" + std::to_string(i));
        resultList.at(static_cast<size_t>(i))->SetActive(true);
        Sounds::Play(Sounds::kStar);
        ++i;
        co_await WaitSeconds(0.5f);
    }
    co_await WaitSeconds(1.5f);
    // The controller is told that the result is over before the card or the Next button appears.
    _gcScript->EndShowResult();
    // After the last stage, with every stage cleared, the card says so and goes on as Next does.
    if (!allClearedCard || !allClearedCard->ShowIfAllCleared(_gcScript->NowStage())) buttonNext->SetActive(true);
}

}  // namespace pourpaw
