/*
 * Holds the compat number writer and reader against std::to_chars and std::from_chars, and is
 * compiled only where the library offers the floating-point versions. Stand and Std turn the same
 * value into text by the two routes, and the tests require equal strings. For reading, the error
 * code, the stopping point and the parsed value must agree.
 */
#include "platform/compat/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/random.h"

// The stand-ins are held against the standard library where it has floating-point charconv.
#if POURPAW_FLOAT_CHARCONV
namespace engine {
namespace {

template <class T>
std::string Stand(T v, bool fixed) {
    // Fixed notation needs the room: 5e-324 takes 326 characters and 1e300 takes 301.
    char buf[400];
    // The value is widened to double, so the flag must say it was a float: 0.1f should give 0.1,
    // not the longer digits of its double.
    auto r = compat::ShortestToChars(buf, buf + sizeof buf, static_cast<double>(v), std::is_same_v<T, float>, fixed);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(buf, r.ptr);
}

template <class T>
std::string Std(T v, bool fixed) {
    char buf[400];
    auto r = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The browser build's stand-in must write what the standard library writes, or log lines
// and timer texts would differ between the two builds.
TEST(NumberTextTest, StandInWritesWhatTheStandardLibraryWrites) {
    std::vector<double> values = {0.0, -0.0, 1.0, -1.5, 0.1, 0.35, 1.25, 59.98, 100.0, 1e21, 1e22, 123456789.0,
                                  1e-4, 1e-5, 0.000123, 3.4e38, 1.17549435e-38, 5e-324, 1e300,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // The fixed seed repeats the same 3000 values in each run.
    Random r;
    r.InitState(7);
    for (int i = 0; i < 3000; ++i) {
        const double mantissa = r.Range(-1.0f, 1.0f);
        const int exponent = static_cast<int>(r.Range(-12.0f, 12.0f));
        values.push_back(mantissa * std::pow(10.0, exponent));
    }
    for (double v : values) {
        for (bool fixed : {false, true}) {
            const float f = static_cast<float>(v);
            // 1e300 has no finite float, so it is compared as a double alone.
            if (std::isfinite(f)) {
                EXPECT_EQ(Stand(f, fixed), Std(f, fixed)) << v << (fixed ? " fixed" : "");
            }
            EXPECT_EQ(Stand(v, fixed), Std(v, fixed)) << v << (fixed ? " fixed" : "");
        }
    }
}

TEST(NumberTextTest, StandInReadsWhatTheStandardLibraryReads) {
    const char* texts[] = {"2.5", "-0.125", "60", "1e3", "abc", "", " 1", "+1", "0x10", "1.5x", "-", "1e999", ".5"};
    for (const char* t : texts) {
        // Both start at the same odd value, which is compared only after a successful read.
        double a = -7, b = -7;
        auto ra = compat::FromChars(t, t + std::strlen(t), a);
        auto rb = std::from_chars(t, t + std::strlen(t), b);
        EXPECT_EQ(ra.ec, rb.ec) << '"' << t << '"';
        EXPECT_EQ(ra.ptr - t, rb.ptr - t) << '"' << t << '"';
        if (rb.ec == std::errc{}) {
            EXPECT_EQ(a, b) << '"' << t << '"';
        }
    }
}

TEST(NumberTextTest, StandInReportsATooSmallBuffer) {
    char buf[3];
    // "1234.5" needs six characters and the buffer holds three.
    EXPECT_EQ(compat::ShortestToChars(buf, buf + sizeof buf, 1234.5, false, false).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace engine
#endif
