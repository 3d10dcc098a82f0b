#include "app/run.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "app/back_end.h"
#include "platform/log.h"
#include "platform/type_registry.h"

namespace pourpaw {

int RunProgram(const std::vector<std::string>& args) {
    Options options;
    try {
        options = ParseCommandLine(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    std::unique_ptr<BackEnd> backEnd;
    if (!options.headless) {
        backEnd = MakeWindowBackEnd();
        if (!backEnd) {
            std::fprintf(stderr, "pourpaw: this build has no window; run with --headless\n");
            return 2;
        }
    } else {
        if (options.screenshot) {
            std::fprintf(stderr, "pourpaw: --screenshot needs a window (drop --headless)\n");
            return 2;
        }
        backEnd = std::make_unique<HeadlessBackEnd>();
    }

    engine::Engine engine;
    engine.random().InitState(options.seed);
    if (options.dataDir) engine.dataDir = *options.dataDir;
    if (options.assetDir) engine.assetDir = *options.assetDir;
    engine.screen().width = options.width;
    engine.screen().height = options.height;
    RunStartupHooks(engine, options);
    try {
        engine.LoadSceneNow(options.scene);
    } catch (const engine::SceneLoadError& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        return 1;
    }
    return backEnd->Run(engine, options);
}

}  // namespace pourpaw
