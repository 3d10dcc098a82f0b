/*
 * Switches the dish to one stage's pattern and gathers the DishFood children of that pattern into
 * a list, hiding them as it goes. ShowDishFood and ResetDishFoodList work on that list, so
 * SetStage has to come first.
 */
#include "stage/dish_food_controller.h"

#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "stage/dish_food.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(DishFoodController)

void DishFoodController::Describe(TypeBuilder<DishFoodController>& t) {
    t.Required("_dishPatternList", &DishFoodController::_dishPatternList);
}

void DishFoodController::SelectStageDishFood(int stage) {
    // Index 0 is stage 1. A stage outside the list simply hides all patterns here, while
    // CreateStageDishFoodList throws std::out_of_range for it.
    for (size_t i = 0; i < _dishPatternList.size(); ++i)
        _dishPatternList[i]->SetActive(static_cast<int>(i) + 1 == stage);
}

std::vector<DishFood*>& DishFoodController::CreateStageDishFoodList(int stage) {
    _dishFoodList.clear();
    GameObject* pattern = _dishPatternList.at(static_cast<size_t>(stage - 1));
    // The order of the children sets the food numbers; children without a DishFood take no number
    // and stay as they are.
    for (Transform* child : pattern->transform()->children()) {
        if (auto* food = child->gameObject()->GetComponent<DishFood>()) {
            _dishFoodList.push_back(food);
            child->gameObject()->SetActive(false);
        }
    }
    return _dishFoodList;
}

std::vector<DishFood*>& DishFoodController::SetStage(int stage) {
    SelectStageDishFood(stage);
    return CreateStageDishFoodList(stage);
}

void DishFoodController::ShowDishFood(int num) {
    _dishFoodList.at(static_cast<size_t>(num - 1))->gameObject()->SetActive(true);
}

void DishFoodController::ResetDishFoodList() {
    for (DishFood* food : _dishFoodList) food->gameObject()->SetActive(false);
}

}  // namespace pourpaw
