// Feeds arbitrary bytes to the game's own scene load (parse, build, the content checks the game
// registers, the switch to the new scene), then plays its first frame. Every input must either
// become the running scene or raise SceneLoadError, as the game expects; a crash, another
// exception, a leak, an out-of-bounds read or undefined behaviour is a bug.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/type_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine engine;
    static const bool ready = [] {
        engine::SetLogSink([](engine::LogLevel, std::string_view) {});
        // A scene with a save store writes here, never into the player's own data.
        engine.dataDir = std::filesystem::temp_directory_path() / ("pourpaw_fuzz_" + std::to_string(::getpid()));
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        engine.LoadSceneNowFromText("Fuzz", text);
        engine.Frame(1.0f / 60);  // the first frame: every OnStart and OnUpdate once
    } catch (const engine::SceneLoadError&) {
    }
    // An empty scene clears the loaded one at once (a frame with it alive would step its fluid);
    // then the objects kept across scene changes go too, so every input starts alike.
    engine.LoadSceneNowFromText("Empty", R"({"objects": []})");
    for (engine::GameObject* root : engine.Roots()) engine::Destroy(root);
    engine.Frame(1.0f / 60);
    return 0;
}
