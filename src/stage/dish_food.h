// Marks one food model of a dish pattern and says which food it is.
#pragma once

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
};

}  // namespace pourpaw
