// `--autoplay`: an automatic player on an object that survives every scene change, created
// before the first scene so that it reads the game's state before anything else each frame.
#include "app/back_end.h"
#include "autoplay/auto_player.h"
#include "platform/game_object.h"

namespace pourpaw {
namespace {

void InstallAutoPlayer(engine::Engine& engine, const Options& options) {
    if (!options.autoplay) return;
    engine::GameObject* go = engine.CreateObject("AutoPlayer");
    engine::DontDestroyOnLoad(go);
    AutoPlayer* player = go->AddComponent<AutoPlayer>();
    // The window back end writes the touches from the mouse every frame, and a person may
    // be there to pause and continue.
    player->pressByEvent = !options.headless;
    player->leavesPersonsPause = !options.headless;
}

[[maybe_unused]] const bool g_installed = (AddStartupHook(&InstallAutoPlayer), true);

}  // namespace
}  // namespace pourpaw
