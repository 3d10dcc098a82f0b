// Scene files: assets/scenes/NAME.json.
//
//   {
//     "settings": { "fixedStep": 0.02, "defaultEase": "OutQuad" },
//     "objects": [ OBJECT, ... ]
//   }
//   OBJECT = {
//     "name": "Main", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z] or s,
//     "components": { "TypeName": { "field": value, ... }, ... },
//     "children": [ OBJECT, ... ]
//   }
//   A prefab instance: { "prefab": "NAME", ...keys as above..., "overrides": {
//       "Child/Path": { ...keys as above, applied to that descendant... } } }
//   with the prefab in assets/scenes/prefabs/NAME.json holding one OBJECT.
//
// References are object paths: "/Root/Child" from the scene's roots, or relative to the
// object that owns the field ("Child", "../Sibling", "."). A component field takes the
// object's component of that type. Event fields hold bindings:
//   [{ "target": PATH, "component": "GameController", "method": "OnButtonNext" }]
// Anything wrong (malformed or too deeply nested JSON, unknown key, type or field, wrong value
// type, broken reference, missing or cyclic prefab, a file that cannot be read, too many
// objects) throws SceneLoadError naming the file and location; nothing of a failed load
// reaches the engine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

// A scene or prefab file larger than this is not read.
inline constexpr std::size_t kMaxSceneFileBytes = 16u << 20;
// The most objects one load may build, prefab instances included.
inline constexpr std::size_t kMaxObjectsPerScene = 50000;

struct LoadedScene {
    std::vector<std::unique_ptr<GameObject>> objects;  // every object, parents before children
    SceneSettings settings;
};

LoadedScene LoadSceneFile(const std::filesystem::path& file, const std::filesystem::path& sceneDir);
// The same from text; `sourceName` stands for the file in messages.
LoadedScene LoadSceneText(std::string_view text, const std::string& sourceName,
                          const std::filesystem::path& sceneDir);

}  // namespace engine
