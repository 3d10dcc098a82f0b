/*
 * Holds the float math functions to two standards: closeness to the double-precision C library
 * over wide ranges, and exact results at special inputs. The sweeps walk a table of ranges, round
 * each double result to float and count the representable steps between it and the function's own
 * answer. Zeros, infinities and domain errors are checked separately, because there the sign or
 * the NaN matters more than a distance.
 */
#include "platform/math_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace engine::Mathf {
namespace {

// Distance in units in the last place between two finite floats of the same sign.
int64_t UlpDistance(float a, float b) {
    // Also covers +0 against -0, which are equal although their bit patterns have different signs.
    if (a == b) return 0;
    int32_t ia, ib;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules that a pointer
    // cast would violate.
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Bit patterns of opposite signs cannot be subtracted meaningfully, so a wrong sign is
    // reported as a huge distance and fails the one-step limit.
    if ((ia < 0) != (ib < 0)) return std::numeric_limits<int32_t>::max();
    // For floats of one sign, neighbouring values have neighbouring bit patterns, so the integer
    // difference counts the steps between them.
    return std::abs(static_cast<int64_t>(ia) - ib);
}

// One range to sample, with the float function under test next to its double reference. Functions
// of two arguments are wrapped in lambdas that fix one of them.
struct Sweep {
    const char* name;
    float lo, hi;
    std::function<float(float)> ours;
    std::function<double(double)> reference;
};

TEST(MathFunctionsTest, WithinOneUlpOfTheExactValueAcrossTheirRange) {
    const Sweep sweeps[] = {
        {"Sin", -40, 40, Sin, [](double x) { return std::sin(x); }},
        {"Sin big", -3e5f, 3e5f, Sin, [](double x) { return std::sin(x); }},
        {"Cos", -40, 40, Cos, [](double x) { return std::cos(x); }},
        {"Tan", -1.5f, 1.5f, Tan, [](double x) { return std::tan(x); }},
        {"Asin", -1, 1, Asin, [](double x) { return std::asin(x); }},
        {"Acos", -1, 1, Acos, [](double x) { return std::acos(x); }},
        {"Atan", -1e4f, 1e4f, Atan, [](double x) { return std::atan(x); }},
        {"Atan2 left", -50, 50, [](float y) { return Atan2(y, -3.5f); }, [](double y) { return std::atan2(y, -3.5); }},
        {"Atan2 right", -50, 50, [](float x) { return Atan2(0.25f, x); }, [](double x) { return std::atan2(0.25, x); }},
        {"Exp", -80, 80, Exp, [](double x) { return std::exp(x); }},
        {"Log2", 1e-30f, 1e30f, Log2, [](double x) { return std::log2(x); }},
        {"Pow", 0.001f, 50, [](float x) { return Pow(x, 3.75f); }, [](double x) { return std::pow(x, 3.75); }},
    };
    // An odd count gives an even number of intervals, so both ends and the middle are sampled:
    // from -40 to 40, i = 100000 lands on 0.
    constexpr int kSteps = 200001;
    for (const Sweep& s : sweeps) {
        int64_t worst = 0;
        float worstAt = 0;
        for (int i = 0; i < kSteps; ++i) {
            float x = s.lo + (s.hi - s.lo) * static_cast<float>(i) / (kSteps - 1);
            // The reference gets the same already rounded x as the tested function, so rounding in
            // the sample position adds no error to the comparison.
            float want = static_cast<float>(s.reference(x));
            int64_t d = UlpDistance(s.ours(x), want);
            // Keeps the first x that reached the worst distance, for the failure message.
            if (d > worst) worst = d, worstAt = x;
        }
        EXPECT_LE(worst, 1) << s.name << " is " << worst << " ulp off at " << worstAt;
    }
}

TEST(MathFunctionsTest, SpecialValuesFollowTheCLibrary) {
    const float inf = std::numeric_limits<float>::infinity();
    // Halving or quartering this float only changes its exponent, so pi / 2 and pi / 4 below add
    // no rounding and can be compared exactly.
    const float pi = 3.14159265f;
    struct Case {
        const char* what;
        float got, want;
    } cases[] = {
        {"atan2(+0, -0)", Atan2(0.0f, -0.0f), pi},
        {"atan2(-0, -1)", Atan2(-0.0f, -1.0f), -pi},
        {"atan2(-0, +1)", Atan2(-0.0f, 1.0f), -0.0f},
        {"atan2(1, 0)", Atan2(1.0f, 0.0f), pi / 2},
        {"atan2(-inf, inf)", Atan2(-inf, inf), -pi / 4},
        {"atan2(1, -inf)", Atan2(1.0f, -inf), pi},
        {"asin(1)", Asin(1.0f), pi / 2},
        {"acos(-1)", Acos(-1.0f), pi},
        {"sin(-0)", Sin(-0.0f), -0.0f},
        {"cos(0)", Cos(0.0f), 1.0f},
        {"exp(0)", Exp(0.0f), 1.0f},
        {"exp(200)", Exp(200.0f), inf},
        {"log2(0)", Log2(0.0f), -inf},
        {"log2(1024)", Log2(1024.0f), 10.0f},
        {"pow(-2, 3)", Pow(-2.0f, 3.0f), -8.0f},
        {"pow(0, -1)", Pow(0.0f, -1.0f), inf},
        {"pow(x, 0)", Pow(-7.0f, 0.0f), 1.0f},
        {"pow(2, 10)", Pow(2.0f, 10.0f), 1024.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
        // Equality treats -0 and +0 as the same, so the sign needs its own check; sin(-0)
        // returning +0 would pass the line above.
        EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN differs from everything, itself included, so these inputs cannot go into the table
    // above. They are arguments outside the domain, an infinite angle and NaN passed straight in.
    for (float v : {Asin(1.5f), Acos(-1.0001f), Log2(-1.0f), Pow(-2.0f, 0.5f), Sin(inf), Cos(nan), Atan2(nan, 1.0f)})
        EXPECT_TRUE(std::isnan(v));
}

}  // namespace
}  // namespace engine::Mathf
