/*
 * Turns a food type into a texture name and puts that texture on a mesh, either the dish food's
 * own at creation or that of an object passed to ShowPicture.
 */
#include "stage/dish_food.h"

#include "platform/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/type_registry.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(DishFood)

void DishFood::Describe(engine::TypeBuilder<DishFood>& t) {
    t.Field("_foodType", &DishFood::_foodType);
}

std::string DishFood::PictureName(DefineSet::FoodType type) {
    // Indexed by the enumerator's value, so the order must follow FoodType.
    static const char* const kNames[] = {"food_bagel", "food_bacon", "food_sausage",
                                         "food_cheese", "food_tomato", "food_broccoli"};
    const auto i = static_cast<size_t>(type);
    // A value past the table falls back to the bagel; a negative one becomes a huge size_t and
    // does too.
    return i < std::size(kNames) ? kNames[i] : kNames[0];
}

void DishFood::ShowPicture(engine::GameObject* look, DefineSet::FoodType type) {
    auto* mr = look ? look->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!mr) return;
    mr->material.texture = PictureName(type);
    mr->material.color = engine::Color::white();
}

void DishFood::OnCreate() {
    auto* mr = gameObject()->GetComponent<engine::MeshRenderer>();
    if (mr && mr->material.texture.empty()) ShowPicture(gameObject(), _foodType);
}

}  // namespace pourpaw
