// A back end drives the engine: it owns the frame clock, feeds input and (if it can) draws.
#pragma once

#include "app/command_line.h"
#include "platform/engine.h"

namespace pourpaw {

class BackEnd {
public:
    virtual ~BackEnd() = default;
    // Runs frames until the game quits or the options' time is up; returns the exit code.
    virtual int Run(engine::Engine& engine, const Options& options) = 0;
};

// No window, no GL: fixed frame rate, as fast as the machine goes.
class HeadlessBackEnd final : public BackEnd {
public:
    int Run(engine::Engine& engine, const Options& options) override;
};

// The window back end, when the program was built with one (null otherwise).
std::unique_ptr<BackEnd> MakeWindowBackEnd();

// Things the program plugs in before the first scene (the automatic player, say).
using StartupHook = void (*)(engine::Engine&, const Options&);
void AddStartupHook(StartupHook hook);
void RunStartupHooks(engine::Engine& engine, const Options& options);

}  // namespace pourpaw
