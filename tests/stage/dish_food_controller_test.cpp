/*
 * Exercises DishFoodController on a scene of five dish patterns built as JSON text. SetUp loads
 * the scene and fetches the controller, and the tests then call SetStage before they use its food
 * list. SetStage shows one pattern and returns a reference to the list, while ShowDishFood and
 * ResetDishFoodList switch the foods in it. Stage and food numbers both count from 1.
 */
#include "stage/dish_food_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "stage/dish_food.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using test::TestWorld;

// Five dish patterns; pattern 3 holds food A, a decoration and food B.
std::string Patterns() {
    std::string objects;
    for (int i = 1; i <= 5; ++i) {
        std::string children = i == 3 ? R"({ "name": "A", "components": { "DishFood": { "_foodType": 4 } } },
                       { "name": "Leaf" },
                       { "name": "B", "components": { "DishFood": { "_foodType": 1 } } })"
                                      : R"({ "name": "F", "components": { "DishFood": {} } })";
        // The leading comma is needed because these objects follow "Main" in the same JSON array.
        objects += R"(, { "name": "Dish)" + std::to_string(i) + R"(", "children": [ )" + children + " ] }";
    }
    return R"({"objects": [ { "name": "Main", "components": { "DishFoodController": {
        "_dishPatternList": ["/Dish1", "/Dish2", "/Dish3", "/Dish4", "/Dish5"] } } })" +
           objects + "]}";
}

class DishFoodControllerTest : public ::testing::Test {
  protected:
    TestWorld w;
    DishFoodController* dc = nullptr;
    void SetUp() override {
        w.LoadText(Patterns());
        w.Step();
        dc = w.Get<DishFoodController>("/Main");
    }
    bool Active(const char* path) { return w.Find(path)->activeSelf(); }
};

TEST_F(DishFoodControllerTest, OnlyTheStagesPatternIsShown) {
    dc->SetStage(3);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Active(("/Dish" + std::to_string(i)).c_str()), i == 3) << "pattern " << i;
}

TEST_F(DishFoodControllerTest, ListHoldsTheFoodsInOrderAllHidden) {
    std::vector<DishFood*>& list = dc->SetStage(3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->gameObject()->name, "A");
    EXPECT_EQ(list[1]->gameObject()->name, "B");
    EXPECT_EQ(list[0]->_foodType, DefineSet::FoodType::Tomato);
    EXPECT_FALSE(Active("/Dish3/A"));
    EXPECT_FALSE(Active("/Dish3/B"));
    EXPECT_TRUE(Active("/Dish3/Leaf"));
}

TEST_F(DishFoodControllerTest, CollectedFoodAppearsAloneAndResetHidesAll) {
    dc->SetStage(3);
    // Food 2 is list index 1, so B appears while A stays hidden.
    dc->ShowDishFood(2);
    EXPECT_FALSE(Active("/Dish3/A"));
    EXPECT_TRUE(Active("/Dish3/B"));
    dc->ShowDishFood(1);
    dc->ResetDishFoodList();
    EXPECT_FALSE(Active("/Dish3/A"));
    EXPECT_FALSE(Active("/Dish3/B"));
    EXPECT_TRUE(Active("/Dish3/Leaf"));
    // The list holds two foods, so 3 is the first number past its end.
    EXPECT_THROW(dc->ShowDishFood(3), std::out_of_range);
}

TEST_F(DishFoodControllerTest, EveryStageGetsTheSameListObject) {
    std::vector<DishFood*>* first = &dc->SetStage(3);
    std::vector<DishFood*>* second = &dc->SetStage(1);
    EXPECT_EQ(first, second);
    // One entry, not three: the shared list is emptied before the new pattern's foods go in.
    ASSERT_EQ(second->size(), 1u);
    // Four patterns name their food "F", so the parent's name is what tells which dish it came
    // from.
    EXPECT_EQ((*second)[0]->gameObject()->transform()->parent()->gameObject()->name, "Dish1");
    EXPECT_THROW(dc->SetStage(6), std::out_of_range);
}

}  // namespace
}  // namespace pourpaw
