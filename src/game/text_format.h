// Numbers in the game's log lines and texts: fixed-point with a given number of decimals,
// a point as separator, ties rounded away from zero (1.25 with one decimal is "1.3").
#pragma once

#include <string>

#include "platform/math.h"

namespace pourpaw::TextFormat {

std::string Fixed(double value, int decimals);
// "(x, y, z)" with each component in Fixed(…, decimals).
std::string Vector(engine::Vector3 v, int decimals);

}  // namespace pourpaw::TextFormat
