// The hub's test scene: every component of the game's main object on "Main" (the cat's part
// from the cat's own test scene), `stages` small stages of three floors (at heights 10, 0 and -10) with four
// food items each, dish patterns, fall positions, the pan, the egg, the camera, success effects and a bare
// interface (plain objects standing for images, messages and buttons).
#pragma once

#include <string>

#include "cat/cat_scene.h"

namespace pourpaw::test {

// Builds one stage as a JSON object followed by a comma, so the caller can append stage after
// stage and put further objects behind the last one. The number n goes into the stage's name and
// into the x position of its start marker, which keeps the markers of different stages apart:
// stage 2 has its marker at [2, 0.5, -1].
inline std::string HubStageJson(int n) {
    const std::string s = std::to_string(n);
    std::string items;
    // The four items share tag and type and differ in name, x position and number, all taken from
    // i: the second is Item2 at [2, 0.5, 0] with number 2. Each entry keeps its trailing comma
    // because the End block follows in the same array.
    for (int i = 1; i <= 4; ++i)
        items += R"({"name": "Item)" + std::to_string(i) + R"(", "tag": "Item01", "position": [)" +
                 std::to_string(i) + R"(, 0.5, 0], "components": {"Obstacle": {"type": 2, "number": )" +
                 std::to_string(i) + "}}},";
    // Floors 1 and 2 each finish in a FloorEndCube block, while floor 3 has the goal and a fall
    // block instead. The items are spliced into floor 1 only.
    return R"({"name": "Stage)" + s + R"(", "children": [
      {"name": "Floor1", "tag": "Floor", "position": [0, 10, 0], "children": [
        {"name": "Start", "tag": "StartFloor", "children": [
          {"name": "Marker", "tag": "StartFloor", "position": [)" +
           s + R"(, 0.5, -1]}]},
        {"name": "Blocks", "tag": "Obstacle", "children": [)" +
           items + R"(
          {"name": "End", "tag": "FloorEndCube", "position": [0, 0, 4], "components": {"Obstacle": {"type": 4}}}]}]},
      {"name": "Floor2", "tag": "Floor", "position": [0, 0, 0], "children": [
        {"name": "Blocks", "tag": "Obstacle", "children": [
          {"name": "End", "tag": "FloorEndCube", "components": {"Obstacle": {"type": 4}}}]}]},
      {"name": "Floor3", "tag": "Floor", "position": [0, -10, 0], "children": [
        {"name": "Blocks", "tag": "Obstacle", "children": [
          {"name": "Goal", "tag": "GoalCube", "components": {"Obstacle": {"type": 3}}},
          {"name": "Fall", "tag": "FallCube", "components": {"Obstacle": {"type": 5, "number": 2}}}]}]}]},)";
}

// Collects scene objects and the components of the main object as two separate texts. The
// components refer to objects by path, so renaming an object here means changing its path in the
// component text too. Stages and dishes grow with the argument; everything else is fixed.
inline std::string HubSceneJson(int stages = 2) {
    std::string stageList, dishList, objects;
    for (int n = 1; n <= stages; ++n) {
        const std::string s = std::to_string(n);
        // The separator goes before every entry but the first, since these lists are closed
        // directly by a bracket. Two stages give "/Stage1", "/Stage2".
        stageList += std::string(n > 1 ? ", " : "") + "\"/Stage" + s + "\"";
        dishList += std::string(n > 1 ? ", " : "") + "\"/Dish" + s + "\"";
        objects += HubStageJson(n);
        // One dish per stage, with as many foods as the stage has items. The food types are
        // distinct and out of order (0, 3, 5, 1), so a food's type can't be mistaken for its place
        // in the dish.
        objects += R"({"name": "Dish)" + s + R"(", "children": [
          {"name": "F1", "components": {"DishFood": {"_foodType": 0}}},
          {"name": "F2", "components": {"DishFood": {"_foodType": 3}}},
          {"name": "F3", "components": {"DishFood": {"_foodType": 5}}},
          {"name": "F4", "components": {"DishFood": {"_foodType": 1}}}]},)";
    }
    // These objects exist once, whatever the number of stages. The counter has five slots for four
    // items, and the fifth slot starts inactive.
    objects += R"(
      {"name": "FallPos1", "position": [3, -5, 2]},
      {"name": "FallPos2", "position": [-4, -6, 8]},
      {"name": "Pan", "position": [7, -14, 10], "components": {"FlyingPan": {"_gcScript": "/Main"}}},
      {"name": "Egg", "children": [{"name": "Left"}, {"name": "Right"}]},
      {"name": "Camera", "tag": "MainCamera", "components": {"Camera": {}}},
      {"name": "Success", "children": [{"name": "A", "components": {"ParticleEffect": {}}},
                                       {"name": "B", "components": {"ParticleEffect": {}}}]},
      {"name": "UI", "children": [
        {"name": "Title"}, {"name": "Game"}, {"name": "Finish"},
        {"name": "Breakfast"}, {"name": "Day"}, {"name": "DayNum", "components": {"Image": {}}},
        {"name": "Counter", "children": [
          {"name": "Slot1", "components": {"Image": {}}}, {"name": "Slot2", "components": {"Image": {}}},
          {"name": "Slot3", "components": {"Image": {}}}, {"name": "Slot4", "components": {"Image": {}}},
          {"name": "Slot5", "active": false, "components": {"Image": {}}},
          {"name": "Check1"}, {"name": "Check2"}, {"name": "Check3"}, {"name": "Check4"}, {"name": "Check5"}]},
        {"name": "PanMessage"}, {"name": "Oops"}, {"name": "Gyro"}, {"name": "Next"}, {"name": "Retry"},
        {"name": "Reset"}, {"name": "ResetGyro"}, {"name": "FinishMessage"},
        {"name": "Star0"}, {"name": "Star1"}, {"name": "Star2"}, {"name": "Star3"}, {"name": "Star4"}]},)";
    // A run of component entries without enclosing braces, meant to sit inside the main object's
    // component list. "/Solver" is not among the objects built above, so the cat scene has to
    // supply it.
    const std::string main = R"(
      "GameController": {"_panScript": "/Pan", "_fallPositionList": ["/FallPos1", "/FallPos2"],
                         "_particleSuccessList": ["/Success/A", "/Success/B"]},
      "UIController": {
        "generalUIs": ["/UI/Title", "/UI/Game", "/UI/Finish"],
        "imageBreakFast": "/UI/Breakfast", "imageDay": "/UI/Day", "imageDayNum": "/UI/DayNum",
        "spriteNumber": ["number_0", "number_1", "number_2", "number_3"],
        "foodCounterBack": "/UI/Counter",
        "foodSlotList": ["/UI/Counter/Slot1", "/UI/Counter/Slot2", "/UI/Counter/Slot3", "/UI/Counter/Slot4",
                         "/UI/Counter/Slot5"],
        "foodSpriteList": ["food_bagel", "food_bacon", "food_sausage", "food_cheese", "food_tomato", "food_broccoli"],
        "foodCheckList": ["/UI/Counter/Check1", "/UI/Counter/Check2", "/UI/Counter/Check3", "/UI/Counter/Check4",
                          "/UI/Counter/Check5"],
        "fryingPanMessage": "/UI/PanMessage", "OopesMessage": "/UI/Oops", "buttonGyro": "/UI/Gyro",
        "buttonNext": "/UI/Next", "buttonRetry": "/UI/Retry", "buttonReset": "/UI/Reset",
        "buttonResetGyro": "/UI/ResetGyro", "finishMessage": "/UI/FinishMessage",
        "resultList": ["/UI/Star0", "/UI/Star1", "/UI/Star2", "/UI/Star3", "/UI/Star4"]},
      "TouchController": {"_floorScript": "/Main"},
      "FloorController": {"_StageList": [)" +
                             stageList + R"(]},
      "CameraController": {"_mainCamera": "/Camera"},
      "EggShellController": {"_eggShellBase": "/Egg", "_eggShellLeft": "/Egg/Left", "_eggShellRight": "/Egg/Right"},
      "DishFoodController": {"_dishPatternList": [)" +
                             dishList + R"(]},
      "CollisionController": {"_solver": "/Solver"},)";
    // Both texts end in a comma, which JSON allows only if another entry follows each of them.
    // Both are also plain strings, so swapping the arguments would still compile.
    return CatSceneJson(objects, main);
}

}  // namespace pourpaw::test
