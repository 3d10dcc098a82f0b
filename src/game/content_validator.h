// Checks the game's scene content when a scene loads, before anything of it runs: the stage
// structure the floor controller reads, food item and fall numbers against the dish patterns
// and the fall positions, obstacle tags against their kinds, and an interface large enough
// for the largest stage. A scene that breaks a rule fails to load with one error per broken
// rule ("SCENE: /Object/Path: rule"), instead of failing with an index error in the middle
// of play. Scenes without the game's components pass untouched.
#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace pourpaw::ContentValidator {

// Every broken rule of a loaded scene, one line each: "SCENE: /Object/Path: rule".
std::vector<std::string> FindViolations(const std::string& sceneName,
                                        const std::vector<engine::GameObject*>& roots);

// Throws engine::SceneLoadError listing every broken rule; returns when there is none.
// Registered for every scene load.
void Check(const std::string& sceneName, const std::vector<engine::GameObject*>& roots);

// The scene path of an object, "/Root/Child/Leaf".
std::string PathOf(const engine::GameObject* go);

}  // namespace pourpaw::ContentValidator
