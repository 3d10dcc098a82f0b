#include "game/text_format.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace pourpaw::TextFormat {

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    // The exact decimal expansion first, then half away from zero on its first dropped digit
    // (the expansion is exact to 40 more digits, enough to tell a tie from its neighbours).
    char exact[512];
    std::snprintf(exact, sizeof exact, "%.*f", decimals + 40, std::fabs(value));
    std::string digits(exact);
    size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1);
    std::string kept = intPart + frac.substr(0, static_cast<size_t>(decimals));
    bool roundUp = frac[static_cast<size_t>(decimals)] >= '5';
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
            } else {
                ++kept[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    size_t intDigits = kept.size() - static_cast<size_t>(decimals);
    std::string out = kept.substr(0, intDigits);
    if (decimals > 0) out += "." + kept.substr(intDigits);
    // A negative value keeps its sign even when it rounds to zero ("-0.0").
    if (std::signbit(value)) out.insert(out.begin(), '-');
    return out;
}

std::string Vector(engine::Vector3 v, int decimals) {
    return "(" + Fixed(v.x, decimals) + ", " + Fixed(v.y, decimals) + ", " + Fixed(v.z, decimals) + ")";
}

}  // namespace pourpaw::TextFormat
