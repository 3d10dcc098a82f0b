/*
 * Checks the rules a scene's content must keep by breaking one small valid scene, kept here as
 * JSON text, one text edit at a time. Each edited text is loaded, its parentless objects are
 * handed to ContentValidator::Inspect, and the error or warning lines are compared with the
 * expected ones. Tables of edits drive two parameterized tests, one for errors and one for
 * warnings. Other tests inspect the game's real scene files, or write scenes to a temporary folder
 * and load them through an Engine, to show what a finding does to a load: a warning is logged, an
 * error refuses the scene.
 */
#include "game/content_validator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "support/process_tag.h"

namespace pourpaw {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// A small game that keeps every rule: two stages (two floors, then one; a sliding block and a
// shrink gate on the second floor), two dish patterns, one fall position, the cat's body and
// an interface just large enough.
constexpr const char* kValidGame = R"({
  "objects": [
    { "name": "Main", "components": {
        "GameController": { "_panScript": "/Pan", "_fallPositionList": ["/FallPos1"], "_particleSuccessList": [] },
        "UIController": {
          "generalUIs": ["/UI/Title", "/UI/Game", "/UI/Finish"],
          "imageBreakFast": "/UI/Breakfast", "imageDay": "/UI/Day", "imageDayNum": "/UI/DayNum",
          "spriteNumber": ["n0", "n1", "n2"],
          "foodCounterBack": "/UI/Counter",
          "foodSlotList": ["/UI/Counter/Slot1", "/UI/Counter/Slot2"],
          "foodSpriteList": ["f0", "f1", "f2", "f3", "f4", "f5"],
          "foodCheckList": ["/UI/Counter/Check1", "/UI/Counter/Check2"],
          "fryingPanMessage": "/UI/Pan", "OopesMessage": "/UI/Oops", "buttonNext": "/UI/Next",
          "buttonRetry": "/UI/Retry", "finishMessage": "/UI/Finish",
          "resultList": ["/UI/Star0", "/UI/Star1", "/UI/Star2"],
          "resultSlotList": ["/UI/Slot0", "/UI/Slot1", "/UI/Slot2"] },
        "TouchController": { "_floorScript": "/Main" }, "FloorController": { "_StageList": ["/Stage1", "/Stage2"] },
        "CatPartsUvChanger": {},
        "CatFluidController": { "_solver": "/Cat", "_actor": "/Cat/Body", "_catPartsBase": "/Parts",
                                "_catParts": "/Parts/Head", "_catTail": "/Parts/Tail" },
        "CameraController": { "_mainCamera": "/Camera" },
        "EggShellController": { "_eggShellBase": "/Egg", "_eggShellLeft": "/Egg/Left", "_eggShellRight": "/Egg/Right" },
        "DishFoodController": { "_dishPatternList": ["/Dish1", "/Dish2"] }, "CollisionController": {} } },
    { "name": "Stage1", "children": [
      { "name": "Floor1", "tag": "Floor", "position": [0, 10, 0], "children": [
        { "name": "Start", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [0, 1, 0] } ] },
        { "name": "Blocks", "tag": "Obstacle", "children": [
          { "name": "Item1", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 1 }, "StageItemFood": {} } },
          { "name": "Item2", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 2 }, "StageItemFood": {} } },
          { "name": "Grow", "tag": "AddCube", "components": { "Obstacle": { "type": 0 } } },
          { "name": "Shrink", "tag": "ReduceCube", "components": { "Obstacle": { "type": 1 } } },
          { "name": "End", "tag": "FloorEndCube", "components": { "Obstacle": { "type": 4 } } } ] } ] },
      { "name": "Floor2", "tag": "Floor", "children": [
        { "name": "Blocks", "tag": "Obstacle", "children": [
          { "name": "Trigger", "tag": "FallTriggerCube", "position": [-4.2, 0.7, 0],
            "components": { "Obstacle": { "type": 6 }, "BoxCollider": { "size": [0.4, 1, 2], "isTrigger": true } } },
          { "name": "Fall", "tag": "FallCube", "position": [-5.3, -2.5, 0],
            "components": { "Obstacle": { "type": 5, "number": 1 }, "BoxCollider": { "size": [4, 0.4, 4], "isTrigger": true } } },
          { "name": "Goal", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } } ] },
        { "name": "Slider", "components": { "StageSlider": { "travel": [2, 0, 0], "period": 4, "_block": "Block" } },
          "children": [ { "name": "Block" } ] },
        { "name": "Gate", "position": [0, 0.6, 3], "components": { "ShrinkGate": { "opening": 0.65, "passScale": 0.6, "_postLeft": "L", "_postRight": "R" } },
          "children": [ { "name": "L" }, { "name": "R" } ] },
        { "name": "WallBeside", "position": [-2, 0.6, 3], "components": { "BoxCollider": { "size": [2.7, 0.8, 0.25] } } } ] } ] },
    { "name": "Stage2", "children": [
      { "name": "Floor1", "tag": "Floor", "children": [
        { "name": "Start", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [2, 1, 0] } ] },
        { "name": "Blocks", "tag": "Obstacle", "children": [
          { "name": "Item1", "tag": "Item01", "components": { "Obstacle": { "type": 2, "number": 1 }, "StageItemFood": {} } },
          { "name": "Goal2", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } } ] } ] } ] },
    { "name": "Dish1", "children": [
      { "name": "Bagel", "components": { "DishFood": { "_foodType": 0 } } },
      { "name": "Decor" },
      { "name": "Cheese", "components": { "DishFood": { "_foodType": 3 } } } ] },
    { "name": "Dish2", "children": [ { "name": "Tomato", "components": { "DishFood": { "_foodType": 4 } } } ] },
    { "name": "FallPos1", "position": [0, -20, 0] },
    { "name": "Pan", "components": { "FlyingPan": { "_gcScript": "/Main" } } },
    { "name": "Cat", "components": { "FluidSolver": {} }, "children": [
      { "name": "Body", "components": { "FluidActor": { "blobShape": "sphere", "blobSize": [0.6, 0.6, 0.6] } } } ] },
    { "name": "Parts", "children": [ { "name": "Head" }, { "name": "Tail" } ] },
    { "name": "Camera", "components": { "Camera": {} } },
    { "name": "Egg", "children": [ { "name": "Left" }, { "name": "Right" } ] },
    { "name": "UI", "children": [
      { "name": "Title" }, { "name": "Game" }, { "name": "Finish" }, { "name": "Breakfast" }, { "name": "Day" },
      { "name": "DayNum", "components": { "Image": {} } },
      { "name": "Counter", "children": [
        { "name": "Slot1", "components": { "Image": {} } }, { "name": "Slot2", "components": { "Image": {} } },
        { "name": "Check1" }, { "name": "Check2" } ] },
      { "name": "Pan" }, { "name": "Oops" }, { "name": "Next" }, { "name": "Retry" },
      { "name": "Star0" }, { "name": "Star1" }, { "name": "Star2" },
      { "name": "Slot0" }, { "name": "Slot1" }, { "name": "Slot2" } ] }
  ]
})";

// What the check finds in a scene; a reference the loader itself refuses (a component's required
// field) is the one error then.
ContentValidator::Findings Inspected(const std::string& json, const std::string& scene = "GameScene") {
    // Owns the objects: the roots below are bare pointers into it, so it must stay alive until
    // Inspect has returned. The findings are plain text and outlive it.
    LoadedScene loaded;
    try {
        loaded = LoadSceneText(json, scene, fs::path(POURPAW_ASSET_DIR) / "scenes");
    } catch (const SceneLoadError& e) {
        // The load stops at its first refusal, so Inspect never runs here and no warnings are
        // known. A table case that trips the loader must therefore expect the loader's own
        // wording, for example the lines that name "/objects/0/components/GameController" instead
        // of an object path such as "/Stage1/Floor2/Gate".
        return {{e.what()}, {}};
    }
    // The loaded list holds children as well as top objects, so only those without a parent are
    // passed on. Handing over a child too would present it as a root beside the tree it already
    // belongs to.
    std::vector<GameObject*> roots;
    for (auto& go : loaded.objects)
        if (!go->transform()->parent()) roots.push_back(go.get());
    return ContentValidator::Inspect(scene, roots);
}
// Loads and inspects the text anew on each call and drops the warnings, so a test that wants both
// kinds pays for two loads but shares no state between them.
std::vector<std::string> Violations(const std::string& json) { return Inspected(json).errors; }
std::vector<std::string> Warnings(const std::string& json) { return Inspected(json).warnings; }

// The fixture with one piece of text replaced; the piece must occur exactly once.
std::string Edited(std::string json, const std::string& from, const std::string& to) {
    // The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
    // which a function returning a string cannot do. A missing piece is reported and the text goes
    // back unchanged.
    size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture has no '" << from << "'";
    // A second match would leave it unclear which object a case breaks. That is why the item cases
    // edit number 2: `"type": 2, "number": 1 }` stands in both stages, while number 2 occurs only
    // in stage 1. When nothing was found, at + 1 wraps round to 0 and the search fails again, so
    // only the first check reports.
    EXPECT_EQ(json.find(from, at + 1), std::string::npos) << "fixture has '" << from << "' twice";
    // Without this guard a missing piece would make replace throw std::out_of_range, as npos lies
    // beyond the end of the text.
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return json;
}

// Puts a newline after each line, the last included, and gives "" for an empty list. Comparing the
// joined text with "" instead of asking for emptiness makes a failure print the findings
// themselves.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// The ground the tables stand on: if the unedited scene broke a rule, its line would turn up in
// every edited one as well. Warnings are not looked at here; the exact comparison in
// ContentValidatorWarns covers those.
TEST(ContentValidator, AcceptsAGameThatKeepsEveryRule) {
    EXPECT_EQ(Joined(Violations(kValidGame)), "");
}

// Stricter than the engine, which loads a scene that has only warnings: the game's own scenes must
// have none of either kind. A SceneLoadError is not caught here, so gtest fails the test at that
// file and the scenes after it are not looked at.
TEST(ContentValidator, EverySceneOfTheGameKeepsTheRules) {
    const fs::path dir = fs::path(POURPAW_ASSET_DIR) / "scenes";
    // Counts the files really inspected. With a wrong folder or one without .json files the loop
    // would check nothing and pass, which the last expectation turns into a failure.
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++scenes;
        const std::string name = entry.path().stem().string();
        // Declared inside the loop so that each scene's objects live through their own inspection
        // and are gone before the next file is loaded.
        LoadedScene loaded = LoadSceneFile(entry.path(), dir);
        std::vector<GameObject*> roots;
        for (auto& go : loaded.objects)
            if (!go->transform()->parent()) roots.push_back(go.get());
        const ContentValidator::Findings found = ContentValidator::Inspect(name, roots);
        EXPECT_EQ(Joined(found.errors), "") << name;
        EXPECT_EQ(Joined(found.warnings), "") << name;
    }
    EXPECT_GT(scenes, 0);
}

// One edit of kValidGame and the line it must cause, for errors and warnings alike. `from` has to
// match the fixture to the character, newlines and indentation included, so reformatting the
// fixture breaks the cases that span two lines. `to` has to leave valid JSON: a removed entry
// takes its comma along, as the case that deletes the "Shrink" block does. `what` is only printed
// when a case fails.
struct BrokenCase {
    const char* what;
    const char* from;
    const char* to;
    const char* expected;  // the whole line, scene and object path included
};

// Holds nothing of its own; it gives the error table a suite name apart from the warning one, so
// that the same BrokenCase type can feed two tests with different demands.
class ContentValidatorBroken : public ::testing::TestWithParam<BrokenCase> {};

// Passes when the expected line is among the errors, wherever it stands and whatever else is
// reported, since a single edit may break more than one rule. The comparison is of whole lines, so
// changing a message's wording, or renaming an object in the fixture, means changing the table
// too.
TEST_P(ContentValidatorBroken, NamesTheObjectAndTheRule) {
    const BrokenCase& c = GetParam();
    std::vector<std::string> lines = Violations(Edited(kValidGame, c.from, c.to));
    bool found = false;
    for (const std::string& l : lines) found = found || l == c.expected;
    EXPECT_TRUE(found) << c.what << "\nexpected: " << c.expected << "\ngot:\n" << Joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ContentValidatorBroken,
    ::testing::Values(
        BrokenCase{"item number beyond the stage's items", R"("type": 2, "number": 2 })",
                   R"("type": 2, "number": 3 })",
                   "GameScene: /Stage1/Floor1/Blocks/Item2: food item number 3 is outside 1 … 2 (the stage's "
                   "food items)"},
        BrokenCase{"item number beyond the dish pattern",
                   R"("Cheese", "components": { "DishFood": { "_foodType": 3 } })", R"("Cheese")",
                   "GameScene: /Stage1/Floor1/Blocks/Item2: food item number 2 has no food in stage 1's dish "
                   "pattern "
                   "(1 foods)"},
        BrokenCase{
            "item number used twice", R"("type": 2, "number": 2 })", R"("type": 2, "number": 1 })",
            "GameScene: /Stage1/Floor1/Blocks/Item2: food item number 1 is used twice in stage 1 (also "
            "/Stage1/Floor1/Blocks/Item1)"},
        BrokenCase{
            "fall number beyond the fall positions", R"("type": 5, "number": 1)", R"("type": 5, "number": 2)",
            "GameScene: /Stage1/Floor2/Blocks/Fall: fall number 2 is outside the fall positions (1 … 1)"},
        BrokenCase{
            "fall number zero", R"("type": 5, "number": 1)", R"("type": 5, "number": 0)",
            "GameScene: /Stage1/Floor2/Blocks/Fall: fall number 0 is outside the fall positions (1 … 1)"},
        BrokenCase{
            "obstacle tag without the component",
            R"({ "name": "Goal2", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } })",
            R"({ "name": "Goal2", "tag": "GoalCube" })",
            "GameScene: /Stage2/Floor1/Blocks/Goal2: tagged \"GoalCube\" but has no Obstacle component (a "
            "contact with it fails)"},
        BrokenCase{"food item without its animation", R"("number": 2 }, "StageItemFood": {} })",
                   R"("number": 2 } })",
                   "GameScene: /Stage1/Floor1/Blocks/Item2: a food item needs a StageItemFood component"},
        BrokenCase{"stage without a floor",
                   R"({ "name": "Stage2", "children": [
      { "name": "Floor1", "tag": "Floor", )",
                   R"({ "name": "Stage2", "children": [
      { "name": "Floor1", )",
                   "GameScene: /Stage2: stage 2 has no floor 1 (no child tagged \"Floor\")"},
        BrokenCase{
            "stage without a start marker",
            R"({ "name": "Marker", "tag": "StartFloor", "position": [2, 1, 0] })",
            R"({ "name": "Marker", "position": [2, 1, 0] })",
            "GameScene: /Stage2: stage 2 has no start marker (a \"StartFloor\" child of a \"StartFloor\" "
            "container on a floor)"},
        BrokenCase{"start marker at the origin", R"("StartFloor", "position": [0, 1, 0] })",
                   R"("StartFloor", "position": [0, -10, 0] })",
                   "GameScene: /Stage1: stage 1's start marker lies at the world origin, which the stage "
                   "build reads "
                   "as none"},
        BrokenCase{
            "floor end on the last floor",
            R"({ "name": "Goal2", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } })",
            R"({ "name": "Goal2", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } },
                      { "name": "End2", "tag": "FloorEndCube", "components": { "Obstacle": { "type": 4 } } })",
            "GameScene: /Stage2/Floor1/Blocks/End2: a floor end on the stage's last floor (floor 1) leads to "
            "no floor"},
        BrokenCase{"floor without its end",
                   R"({ "name": "End", "tag": "FloorEndCube", "components": { "Obstacle": { "type": 4 } } })",
                   R"({ "name": "End", "tag": "AddCube", "components": { "Obstacle": { "type": 0 } } })",
                   "GameScene: /Stage1/Floor1: floor 1 has no floor end, so the cat cannot go on to floor 2"},
        BrokenCase{"stage without a goal",
                   R"({ "name": "Goal", "tag": "GoalCube", "components": { "Obstacle": { "type": 3 } } })",
                   R"({ "name": "Goal", "tag": "AddCube", "components": { "Obstacle": { "type": 0 } } })",
                   "GameScene: /Stage1: stage 1 has no goal"},
        BrokenCase{"no pan", R"("_panScript": "/Pan")", R"("_panScript": null)",
                   "GameScene: /objects/0/components/GameController: GameController on '/Main': _panScript is not set "
                   "(the component cannot work without it)"},
        BrokenCase{"fall position not set", R"("_fallPositionList": ["/FallPos1"])",
                   R"("_fallPositionList": [null])",
                   "GameScene: /objects/0/components/GameController: GameController on '/Main': _fallPositionList "
                   "element 0 is not set (the component cannot work without it)"},
        BrokenCase{"hub without its dispatcher", R"(, "CollisionController": {} } },)", R"( } },)",
                   "GameScene: /Main: GameController needs a CollisionController on the same object"},
        BrokenCase{
            "dish pattern missing", R"("_dishPatternList": ["/Dish1", "/Dish2"])",
            R"("_dishPatternList": ["/Dish1"])",
            "GameScene: /Main: DishFoodController._dishPatternList holds 1 dish patterns for 2 stages"},
        BrokenCase{"food type out of range", R"("_foodType": 4)", R"("_foodType": 6)",
                   "GameScene: /Dish2/Tomato: DishFood _foodType 6 is no food (0 … 5)"},
        BrokenCase{
            "too few stars", R"("resultList": ["/UI/Star0", "/UI/Star1", "/UI/Star2"])",
            R"("resultList": ["/UI/Star0", "/UI/Star1"])",
            "GameScene: /Main: UIController.resultList holds 2 stars; stage 1 with 2 food items shows 3"},
        BrokenCase{"a star without its empty slot", R"("resultSlotList": ["/UI/Slot0", "/UI/Slot1", "/UI/Slot2"])",
                   R"("resultSlotList": ["/UI/Slot0", "/UI/Slot1"])",
                   "GameScene: /Main: UIController.resultSlotList holds 2 empty stars; resultList holds 3 stars"},
        BrokenCase{"too few slots", R"("foodSlotList": ["/UI/Counter/Slot1", "/UI/Counter/Slot2"])",
                   R"("foodSlotList": ["/UI/Counter/Slot1"])",
                   "GameScene: /Main: UIController.foodSlotList holds 1 slots; stage 1's dish has 2 foods"},
        BrokenCase{
            "too few check marks", R"("foodCheckList": ["/UI/Counter/Check1", "/UI/Counter/Check2"])",
            R"("foodCheckList": ["/UI/Counter/Check1"])",
            "GameScene: /Main: UIController.foodCheckList holds 1 check marks; stage 1's dish has 2 foods"},
        BrokenCase{
            "a food picture missing", R"(["f0", "f1", "f2", "f3", "f4", "f5"])",
            R"(["f0", "f1", "f2", "f3", "f4"])",
            "GameScene: /Main: UIController.foodSpriteList holds 5 pictures; every food (6) needs one"},
        BrokenCase{
            "no number for the last stage", R"(["n0", "n1", "n2"])", R"(["n0", "n1"])",
            "GameScene: /Main: UIController.spriteNumber holds 2 number sprites; the title of stage 2 needs "
            "element 2"},
        BrokenCase{"a message not set", R"("OopesMessage": "/UI/Oops", )", R"()",
                   "GameScene: /objects/0/components/UIController: UIController on '/Main': OopesMessage is not set "
                   "(the component cannot work without it)"},
        BrokenCase{"a gate a full-size cat passes", R"("opening": 0.65,)", R"("opening": 0.9,)",
                   "GameScene: /Stage1/Floor2/Gate: a shrink gate's opening 0.90 lets the cat through at full size "
                   "(at most 0.66: 0.55 of its 1.20 width)"},
        BrokenCase{"a gate even a shrunk cat cannot pass", R"("opening": 0.65,)", R"("opening": 0.5,)",
                   "GameScene: /Stage1/Floor2/Gate: a shrink gate's opening 0.50 stops the cat at size 0.60 too "
                   "(at least 0.65: 0.90 of its width there)"},
        BrokenCase{"a gate with nothing to shrink the cat before it",
                   R"({ "name": "Shrink", "tag": "ReduceCube", "components": { "Obstacle": { "type": 1 } } },)", "",
                   "GameScene: /Stage1/Floor2/Gate: a shrink gate on floor 2 with no shrink block on that floor or "
                   "above: the cat never passes it"},
        BrokenCase{"a gate's pass size the cat never has", R"("passScale": 0.6,)", R"("passScale": 1.0,)",
                   "GameScene: /Stage1/Floor2/Gate: a shrink gate's passScale 1.00 is no size the cat shrinks to "
                   "(0.10 … below 1.00)"},
        BrokenCase{"a wall in a gate's gap", R"("position": [-2, 0.6, 3])", R"("position": [-1.5, 0.6, 3])",
                   "GameScene: /Stage1/Floor2/Gate: a shrink gate's opening is blocked by /Stage1/Floor2/WallBeside "
                   "(walls beside a gate end at its posts)"},
        BrokenCase{"a fall block that starts beyond its gap", R"([-5.3, -2.5, 0])", R"([-5.8, -2.5, 0])",
                   "GameScene: /Stage1/Floor2/Blocks/Trigger: no fall block on floor 2 reaches from below this fall "
                   "gap to 0.5 under the floor's edge (a cat sliding slowly off the edge would rest in the gap)"},
        BrokenCase{"a fall gap with no fall block", R"("tag": "FallCube", "position")", R"("tag": "Untagged", "position")",
                   "GameScene: /Stage1/Floor2/Blocks/Trigger: no fall block on floor 2 reaches from below this fall "
                   "gap to 0.5 under the floor's edge (a cat sliding slowly off the edge would rest in the gap)"},
        BrokenCase{"a slider running askew", R"("travel": [2, 0, 0])", R"("travel": [2, 0, 1])",
                   "GameScene: /Stage1/Floor2/Slider: a sliding block runs along x or z of its floor; travel is "
                   "(2.00, 0.00, 1.00)"},
        BrokenCase{"a slider that never comes back", R"("period": 4,)", R"("period": 0,)",
                   "GameScene: /Stage1/Floor2/Slider: a sliding block needs a period above 0 s (it is 0.00)"},
        BrokenCase{"a slider without its block", R"(, "_block": "Block")", "",
                   "GameScene: /Stage1/Floor2/Slider: a sliding block needs its _block, the part that moves"}));

// What the game itself ignores is a warning: the scene loads and plays, the line names the
// object and the rule.
class ContentValidatorWarns : public ::testing::TestWithParam<BrokenCase> {};

// Asks for more than the error test: no error at all, and the warnings equal to the one expected
// line and nothing else. This also proves that the unedited parts of the fixture raise no warning,
// so a new warning rule that the fixture trips fails every case here.
TEST_P(ContentValidatorWarns, NamesTheObjectAndTheRuleAndTheSceneStillLoads) {
    const BrokenCase& c = GetParam();
    const std::string json = Edited(kValidGame, c.from, c.to);
    EXPECT_EQ(Joined(Violations(json)), "") << c.what;
    EXPECT_EQ(Joined(Warnings(json)), std::string(c.expected) + "\n") << c.what;
}

// The first two cases edit the "Grow" block, the only one whose Obstacle is written with type 0 in
// the fixture: type 1 is a known kind that disagrees with its "AddCube" tag, while 9 lies outside
// 0 … 6. The third finds stage 2 by its marker at [2, 1, 0] and puts "Loose" beside the "Blocks"
// group instead of in it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ContentValidatorWarns,
    ::testing::Values(
        BrokenCase{"tag and kind disagree", R"("Obstacle": { "type": 0 })", R"("Obstacle": { "type": 1 })",
                   "GameScene: /Stage1/Floor1/Blocks/Grow: Obstacle type ReduceCube needs the tag "
                   "\"ReduceCube\", the object is tagged \"AddCube\" (it acts as its type says)"},
        BrokenCase{"kind out of range", R"("Obstacle": { "type": 0 })", R"("Obstacle": { "type": 9 })",
                   "GameScene: /Stage1/Floor1/Blocks/Grow: Obstacle type 9 is no kind (0 … 6); a contact with it "
                   "does nothing"},
        BrokenCase{
            "block directly under a floor", R"({ "name": "Start", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [2, 1, 0] } ] },)",
            R"({ "name": "Start", "tag": "StartFloor", "children": [
          { "name": "Marker", "tag": "StartFloor", "position": [2, 1, 0] } ] },
        { "name": "Loose", "tag": "AddCube", "components": { "Obstacle": { "type": 0 } } },)",
            "GameScene: /Stage2/Floor1/Loose: a \"AddCube\" block that the stage build never reads (it must "
            "be a child of a floor's \"Obstacle\" group)"}));

// Through the engine: the scene loads, each warning is one line of the log at warning level.
TEST(ContentValidator, ASceneWithWarningsLoadsAndLogsEachOnce) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("pourpaw_warn_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the engine reads it.
    std::ofstream(dir / "scenes" / "Warned.json")
        << Edited(kValidGame, R"("Obstacle": { "type": 0 })", R"("Obstacle": { "type": 9 })");
    {
        // Declared before the engine, so it is destroyed after it. The block ends both before the
        // folder is removed.
        LogCapture log;
        Engine engine;
        engine.assetDir = dir;
        engine.LoadSceneNow("Warned");
        EXPECT_EQ(engine.sceneName(), "Warned");
        // Compares the complete list, so a warning logged twice fails as well as a missing one.
        // The scene is named "Warned" here, after its file, where the table's lines say
        // "GameScene".
        EXPECT_EQ(log.Texts(LogLevel::Warning),
                  std::vector<std::string>{"warning: Warned: /Stage1/Floor1/Blocks/Grow: Obstacle type 9 is no kind "
                                           "(0 … 6); a contact with it does nothing"});
    }
    fs::remove_all(dir);
}

// Shows that the check goes on after its first finding. Fall number 4 with a single fall position
// gives one line. Cutting the number sprites to one leaves both stages without theirs, yet the
// total must be 2, so the short list counts as one finding and not one per stage.
TEST(ContentValidator, ReportsEveryBrokenRuleOfAScene) {
    std::string json = Edited(kValidGame, R"("type": 5, "number": 1)", R"("type": 5, "number": 4)");
    // Works on the text already edited, so this piece must still occur exactly once after the
    // first change.
    json = Edited(json, R"(["n0", "n1", "n2"])", R"(["n0"])");
    EXPECT_EQ(Violations(json).size(), 2u) << Joined(Violations(json));
}

// Through the engine: a broken scene file fails its load with the rule, and the scene that
// was running stays.
TEST(ContentValidator, ABrokenSceneFailsToLoadAndTheRunningSceneStays) {
    const fs::path dir = fs::temp_directory_path() / ("pourpaw_content_" + ::pourpaw::test::ProcessTag());
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Good.json") << R"({"objects": [{"name": "Keep"}]})";
    std::ofstream(dir / "scenes" / "Broken.json")
        << Edited(kValidGame, R"("type": 2, "number": 2 })", R"("type": 2, "number": 7 })");
    {
        Engine engine;
        engine.assetDir = dir;
        // A valid scene has to be running first; otherwise there would be nothing for the failed
        // load to leave in place.
        engine.LoadSceneNow("Good");
        try {
            engine.LoadSceneNow("Broken");
            // Reached only when the load did not throw. A content error arrives as the same
            // SceneLoadError that a refused reference gives, so a caller needs one handler for
            // both.
            ADD_FAILURE() << "the broken scene loaded";
        } catch (const SceneLoadError& e) {
            // Compares only the start of the line, up to the number 7 that the edit put in; the
            // full wording of the rule is held by the table above.
            EXPECT_NE(std::string(e.what()).find("Broken: /Stage1/Floor1/Blocks/Item2: food item number 7"),
                      std::string::npos)
                << e.what();
        }
        // The name alone could survive while the objects were already torn down, so the root
        // object is checked as well. The count is an ASSERT because the next line indexes element
        // 0.
        EXPECT_EQ(engine.sceneName(), "Good");
        ASSERT_EQ(engine.Roots().size(), 1u);
        EXPECT_EQ(engine.Roots()[0]->name, "Keep");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pourpaw
