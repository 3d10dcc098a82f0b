#include "game/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pourpaw::TextFormat {

namespace {
void Put(char* out, std::size_t capacity, std::size_t& n, char c) {
    if (n + 1 < capacity) out[n] = c;
    ++n;
}
}  // namespace

std::size_t Fixed(char* out, std::size_t capacity, double value, int decimals) {
    if (capacity == 0) return 0;
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
        std::snprintf(out, capacity, "%s", text);
        return std::strlen(text);
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    // The exact decimal expansion first, then half away from zero on its first dropped digit
    // (the expansion is exact to 40 more digits, enough to tell a tie from its neighbours).
    char exact[400];
    int len = std::snprintf(exact, sizeof exact, "%.*f", decimals + 40, std::fabs(value));
    if (len <= 0 || len >= static_cast<int>(sizeof exact)) {  // beyond 1e300: no fraction to round
        std::snprintf(out, capacity, "%.*f", decimals, value);
        return std::strlen(out);
    }
    const char* point = std::strchr(exact, '.');
    const int intLen = static_cast<int>(point - exact);
    // Kept digits (integer part, then `decimals` fraction digits) with one spare for a carry.
    char kept[400];
    int k = 1;
    kept[0] = '0';
    for (int i = 0; i < intLen; ++i) kept[k++] = exact[i];
    for (int i = 0; i < decimals; ++i) kept[k++] = point[1 + i];
    if (point[1 + decimals] >= '5') {
        for (int i = k - 1; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    std::size_t n = 0;
    // A negative value keeps its sign even when it rounds to zero ("-0.0").
    if (std::signbit(value)) Put(out, capacity, n, '-');
    int first = kept[0] == '0' ? 1 : 0;
    const int intDigits = intLen + 1;  // with the carry digit
    for (int i = first; i < intDigits; ++i) Put(out, capacity, n, kept[i]);
    if (decimals > 0) {
        Put(out, capacity, n, '.');
        for (int i = intDigits; i < k; ++i) Put(out, capacity, n, kept[i]);
    }
    out[n < capacity ? n : capacity - 1] = '\0';
    return n;
}

std::string Fixed(double value, int decimals) {
    char buf[400];
    std::size_t n = Fixed(buf, sizeof buf, value, decimals);
    return std::string(buf, n < sizeof buf ? n : sizeof buf - 1);
}

std::string Vector(engine::Vector3 v, int decimals) {
    return "(" + Fixed(v.x, decimals) + ", " + Fixed(v.y, decimals) + ", " + Fixed(v.z, decimals) + ")";
}

}  // namespace pourpaw::TextFormat
