// The screens a player may have, from a tall phone to a tablet and square or wide desktop
// windows, also a window that changes shape after the scene was laid out; and the rectangle
// checks the layout tests make on them.
#pragma once

#include <string>

#include "platform/ui.h"

namespace pourpaw::test {

struct ScreenShape {
    int width, height;               // the screen the scene is laid out for
    int resizedW = 0, resizedH = 0;  // and the window's size afterwards (0: not resized)
    int shownWidth() const { return resizedW ? resizedW : width; }
    int shownHeight() const { return resizedH ? resizedH : height; }
    std::string name() const {
        return std::to_string(width) + "x" + std::to_string(height) + " shown at " + std::to_string(shownWidth()) +
               "x" + std::to_string(shownHeight());
    }
};

// 9:16, 9:19.5, 3:4, 7:9, square, 16:10, and four windows resized after start.
inline constexpr ScreenShape kScreenShapes[] = {
    {450, 800},           {1125, 2436},          {768, 1024},           {700, 900},
    {900, 900},           {1280, 800},           {450, 800, 700, 900},  {360, 780, 700, 900},
    {1125, 2436, 768, 1024}, {768, 1024, 360, 780},
};

// `in` lies within `out` (half a pixel of rounding allowed).
inline bool Inside(const engine::Rect& in, const engine::Rect& out) {
    const float e = 0.5f;
    return in.x >= out.x - e && in.x + in.width <= out.x + out.width + e && in.y >= out.y - e &&
           in.y + in.height <= out.y + out.height + e;
}

// The two rectangles share some area (touching edges do not count).
inline bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace pourpaw::test
