// A picture by name: assets/art/NAME.svg, rendered to PNG at build time. Empty means none.
#pragma once

#include <string>

#include "platform/math.h"

namespace engine {

struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// "#rrggbb" or "#rrggbbaa".
bool ParseColor(const std::string& text, Color& out);

}  // namespace engine
