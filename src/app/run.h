#pragma once

#include <string>
#include <vector>

namespace pourpaw {
// The whole program: parse, set up the engine, load the first scene, run. Returns the exit code.
int RunProgram(const std::vector<std::string>& args);
}  // namespace pourpaw
