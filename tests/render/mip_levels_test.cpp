// Built with the window back end only.
#ifdef POURPAW_HAS_WINDOW
#include "app/gl/mip_levels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The table covers even, odd and one-pixel sizes. The whole output is compared, so a wrong size
// fails as well as a wrong value.
TEST(MipLevels, EachPixelOfTheNextLevelIsTheMeanOfThePixelsItCovers) {
    struct Case {
        const char* what;
        int width, height, channels;
        Bytes pixels;
        Bytes expected;  // (width / 2) × (height / 2), at least 1 × 1
    };
    // In the first case the left block's first channel is (0 + 10 + 20 + 30) / 4 = 15. In the
    // rounding case 2 / 4 = 0.5 becomes 1. With a width of 5, the two output pixels average 0, 2
    // and 4, 6, 8.
    const Case cases[] = {
        {"2 × 2 blocks, two channels", 4, 2, 2, {0, 100, 10, 100, 200, 0, 250, 1, 20, 100, 30, 100, 200, 0, 250, 1},
         {15, 100, 225, 1}},
        {"rounded to nearest", 2, 2, 1, {0, 0, 1, 1}, {1}},
        {"an odd width: the last column takes in three", 5, 2, 1, {0, 2, 4, 6, 8, 0, 2, 4, 6, 8}, {1, 6}},
        {"odd both ways: one pixel for all nine", 3, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {5}},
        {"one column stays one column", 1, 4, 1, {10, 20, 30, 50}, {15, 40}},
        {"one pixel stays", 1, 1, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        pourpaw::gl::HalfSize(c.pixels.data(), c.width, c.height, c.channels, out);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
