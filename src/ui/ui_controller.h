// The game screen's interface: stage title, food counter with check marks, pan and fall
// messages, Retry and Next buttons, and the result's stars shown one by one. It only shows
// and hides scene content when the hub tells it to.
#pragma once

#include <vector>

#include "game/define_set.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/sprite.h"

namespace engine {
class GameObject;
class Image;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class AllClearedCard;
class DishFood;
class GameController;
class TouchController;

class UIController : public engine::Component {
  public:
    std::vector<engine::GameObject*> generalUIs;  // one root per ScreenType
    engine::GameObject* imageBreakFast = nullptr;
    engine::GameObject* imageDay = nullptr;
    engine::Image* imageDayNum = nullptr;
    std::vector<engine::Sprite> spriteNumber;  // element n shows n
    engine::GameObject* foodCounterBack = nullptr;
    std::vector<engine::Image*> foodSlotList;
    std::vector<engine::Sprite> foodSpriteList;  // indexed by FoodType
    std::vector<engine::GameObject*> foodCheckList;
    engine::GameObject* fryingPanMessage = nullptr;
    engine::GameObject* OopesMessage = nullptr;
    engine::GameObject* buttonGyro = nullptr;
    engine::GameObject* buttonNext = nullptr;
    engine::GameObject* buttonRetry = nullptr;
    engine::GameObject* buttonReset = nullptr;
    engine::GameObject* buttonResetGyro = nullptr;
    engine::GameObject* finishMessage = nullptr;
    std::vector<engine::GameObject*> resultList;
    // Empty stars, one behind each of resultList: a result shows every star the stage has,
    // the earned ones filled, the row centred (optional).
    std::vector<engine::GameObject*> resultSlotList;
    AllClearedCard* allClearedCard = nullptr;  // shown instead of Next after the last stage (optional)

    void InitUI() { SwitchScreenUI(DefineSet::ScreenType::Game); }
    void SwitchScreenGame() { SwitchScreenUI(DefineSet::ScreenType::Game); }
    void SwitchScreenUI(DefineSet::ScreenType type);

    void SetStageInitUI(int stage, const std::vector<DishFood*>& foodList);
    void SetStageResetUI(int stage);
    void ResetStageUI(int stage);
    void ShowStageTitle(int stageNum);
    void HideStageTitle();

    void SetFoodList(const std::vector<DishFood*>& foodList);
    void ResetCheckFood();
    void SetFoodGet(int num);
    void SetFoodCounterVisible(bool b);

    void SetFryingPanMessageVisible(bool b);
    void SetOopsMessageVisible(bool b);
    void SetButtonNextVisible(bool b);
    void SetButtonRetryVisible(bool b);
    void SetFinishMessageVisible(bool b);

    void ShowFallUI();
    void HideFallUI();

    void ShowResult(int star);  // finish message, then the star count-up
    void HideResult();
    void HideResultStar();

    bool isShowingResult() const { return IsRoutineRunning(_starRoutine); }

    static void Describe(engine::TypeBuilder<UIController>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    engine::Routine ShowStarAction(float count);
    void ShowResultSlots(int stars);

    int _foodCount = 0;  // the food of the stage set up: its result has one star more
    std::vector<engine::Vector2> _starHome;  // the stars' places as laid out, a centred row of all of them

    GameController* _gcScript = nullptr;
    TouchController* _tcScript = nullptr;
    engine::RoutineId _starRoutine = 0;
};

}  // namespace pourpaw
