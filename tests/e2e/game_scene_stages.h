// The number of stages in the game scene's stage list, read from the scene file, for
// whole-game tests that must cover every stage before any scene is loaded.
#pragma once

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace pourpaw::test {

inline int GameSceneStageCount() {
    std::ifstream file(std::string(POURPAW_ASSET_DIR) + "/scenes/GameScene.json");
    const nlohmann::json scene = nlohmann::json::parse(file);
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "Main") return static_cast<int>(o["components"]["FloorController"]["_StageList"].size());
    return 0;
}

}  // namespace pourpaw::test
