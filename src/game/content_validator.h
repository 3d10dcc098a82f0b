// Checks the game's scene content when a scene loads, before anything of it runs: the stage
// structure the floor controller reads, food item and fall numbers against the dish patterns
// and the fall positions, obstacle tags against their kinds, and an interface large enough
// for the largest stage. A scene that breaks a rule fails to load with one error per broken
// rule ("SCENE: /Object/Path: rule"), instead of failing with an index error in the middle
// of play; what the game merely ignores is a warning. Scenes without the game's components
// pass untouched.
#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace pourpaw::ContentValidator {

// One line each, "SCENE: /Object/Path: rule". Errors are what would fail in play; warnings
// are content the game ignores or reads otherwise than it looks (the scene still plays).
struct Findings {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
Findings Inspect(const std::string& sceneName, const std::vector<engine::GameObject*>& roots);

// The errors of Inspect only.
std::vector<std::string> FindViolations(const std::string& sceneName,
                                        const std::vector<engine::GameObject*>& roots);

// Logs each warning as one line ("warning: SCENE: /Object/Path: rule"), then throws
// engine::SceneLoadError listing every error; returns when there is none. Registered for
// every scene load.
void Check(const std::string& sceneName, const std::vector<engine::GameObject*>& roots);

// The scene path of an object, "/Root/Child/Leaf".
std::string PathOf(const engine::GameObject* go);

}  // namespace pourpaw::ContentValidator
