// Numbers in the game's log lines and texts: fixed-point with a given number of decimals,
// a point as separator, ties rounded away from zero (1.25 with one decimal is "1.3").
#pragma once

#include <cstddef>
#include <string>

#include "platform/math.h"

namespace pourpaw::TextFormat {

// Writes the text into out (always terminated) and returns its length; no allocation, for
// texts rewritten every step.
std::size_t Fixed(char* out, std::size_t capacity, double value, int decimals);
std::string Fixed(double value, int decimals);
// "(x, y, z)" with each component in Fixed(…, decimals).
std::string Vector(engine::Vector3 v, int decimals);

}  // namespace pourpaw::TextFormat
