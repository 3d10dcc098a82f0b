// Feeds arbitrary bytes to the scene loader: it must either build a scene or throw
// SceneLoadError, never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine.h"
#include "platform/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine engine;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        engine::LoadedScene scene = engine::LoadSceneText(text, "fuzz.json", POURPAW_ASSET_DIR "/scenes");
        engine.Adopt(std::move(scene.objects));
        engine.Frame(1.0f / 60);
        for (engine::GameObject* root : engine.Roots()) engine::Destroy(root);
        engine.Frame(1.0f / 60);
    } catch (const engine::SceneLoadError&) {
    }
    return 0;
}
