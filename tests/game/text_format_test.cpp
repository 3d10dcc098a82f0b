/*
 * Compares formatted numbers and vectors with literal strings, so any change in rounding, padding
 * or separators fails as a text difference.
 */
#include "game/text_format.h"

#include <gtest/gtest.h>

namespace pourpaw {
namespace {

TEST(TextFormat, FixedRoundsTiesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 1.25 and 0.125 are exact ties in binary; rounding to even would give 1.2 and 0.12.
    const Case cases[] = {
        {1.5, 1, "1.5"},    {12, 1, "12.0"},    {-3, 1, "-3.0"},     {1.25, 1, "1.3"},
        {-1.25, 1, "-1.3"}, {0.125, 2, "0.13"}, {2.675, 2, "2.67"},  // 2.675 is just below the tie in binary
        {9.96, 1, "10.0"},  {-0.04, 1, "-0.0"}, {0.123f, 2, "0.12"}, {99.995, 2, "100.00"},
        {7, 0, "7"},        {0.05, 1, "0.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFormat::Fixed(c.value, c.decimals), c.text) << c.value;
}

TEST(TextFormat, VectorJoinsTheComponents) {
    EXPECT_EQ(TextFormat::Vector({1.5f, 12, -3}, 1), "(1.5, 12.0, -3.0)");
}

}  // namespace
}  // namespace pourpaw
