// Marks one food model of a dish pattern and says which food it is.
#pragma once

#include <string>

#include "game/define_set.h"
#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class DishFood : public engine::Component {
  public:
    DefineSet::FoodType _foodType = DefineSet::FoodType::Bagel;

    static void Describe(engine::TypeBuilder<DishFood>& t);
    // The picture of a food ("food_bagel", …), the same the food counter shows.
    static std::string PictureName(DefineSet::FoodType type);
    // Shows `type`'s picture on the MeshRenderer of `look` (white, so it is not tinted).
    static void ShowPicture(engine::GameObject* look, DefineSet::FoodType type);

  protected:
    // A dish food without a picture of its own shows its food's.
    void OnCreate() override;
};

}  // namespace pourpaw
