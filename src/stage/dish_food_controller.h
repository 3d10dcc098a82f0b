// The breakfast dish: one pattern per stage, the current stage's ordered list of food
// models (all hidden at set-up), and showing a food when its item is collected.
#pragma once

#include <vector>

#include "platform/component.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class DishFood;

class DishFoodController : public engine::Component {
  public:
    void SelectStageDishFood(int stage);  // only pattern `stage` (1-based) is active
    // Refills the food list from pattern `stage` (foods hidden) and returns the same list object.
    std::vector<DishFood*>& CreateStageDishFoodList(int stage);
    std::vector<DishFood*>& SetStage(int stage);
    void ShowDishFood(int num);  // food `num` (1-based) appears on the dish
    void ResetDishFoodList();    // every food of the list hidden

    const std::vector<engine::GameObject*>& dishPatternList() const { return _dishPatternList; }
    std::vector<DishFood*>& dishFoodList() { return _dishFoodList; }

    static void Describe(engine::TypeBuilder<DishFoodController>& t);

  private:
    std::vector<engine::GameObject*> _dishPatternList;
    std::vector<DishFood*> _dishFoodList;
};

}  // namespace pourpaw
