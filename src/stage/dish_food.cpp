#include "stage/dish_food.h"

#include "platform/type_registry.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(DishFood)

void DishFood::Describe(engine::TypeBuilder<DishFood>& t) {
    t.Field("_foodType", &DishFood::_foodType);
}

}  // namespace pourpaw
