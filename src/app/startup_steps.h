// Where the time from the program's start to its first frame goes, step by step, for the
// frame stats (POURPAW_FRAME_STATS). The clock starts while the program starts up, before
// main.
#pragma once

#include <string>
#include <string_view>

namespace pourpaw::startup_steps {

// Milliseconds since the program started.
double SinceStartMs();
// Ends the step `name` now: it took the time since the previous mark (or since the start).
void Mark(std::string_view name);
// Records a step measured elsewhere, taken out of the next mark's time ("shaders" inside
// the renderer's start, say).
void Part(std::string_view name, double ms);
// "program 4, scene 41, window 85, …" in milliseconds, in the order the steps were marked.
std::string Summary();

}  // namespace pourpaw::startup_steps
