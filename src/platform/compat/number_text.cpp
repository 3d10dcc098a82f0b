#include "platform/compat/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::compat {

namespace {

// The shortest significant digits (no dot) and the decimal exponent of the first one, from
// printf's %e at growing precision until the text reads back as the same value.
int ShortestDigits(double value, bool isFloat, char* digits, int& exponent) {
    char text[40];
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, value);
        const bool same = isFloat ? std::strtof(text, nullptr) == static_cast<float>(value)
                                  : std::strtod(text, nullptr) == value;
        if (same || precision == 16) break;
    }
    // text: d[.ddd]e±XX
    int n = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    exponent = std::atoi(p + 1);
    while (n > 1 && digits[n - 1] == '0') --n;  // a trailing zero is never needed
    return n;
}

// Writes s[0..n) to [first, last), or reports that it does not fit.
std::to_chars_result Put(char* first, char* last, const char* s, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, s, n);
    return {first + n, std::errc{}};
}

}  // namespace

std::to_chars_result ShortestToChars(char* first, char* last, double value, bool isFloat, bool fixed) {
    char out[400];
    std::size_t len = 0;
    if (std::isnan(value)) {
        const char* s = std::signbit(value) ? "-nan" : "nan";
        return Put(first, last, s, std::strlen(s));
    }
    if (std::signbit(value)) {
        out[len++] = '-';
        value = -value;
    }
    if (std::isinf(value)) {
        std::memcpy(out + len, "inf", 3);
        return Put(first, last, out, len + 3);
    }
    if (value == 0) {
        out[len++] = '0';
        return Put(first, last, out, len);
    }
    char digits[20];
    int exponent = 0;
    const int n = ShortestDigits(value, isFloat, digits, exponent);

    // Fixed: the digits placed around the decimal point, zeros filled in.
    char fixedText[400];
    std::size_t fixedLen = 0;
    if (exponent < 0) {
        fixedText[fixedLen++] = '0';
        fixedText[fixedLen++] = '.';
        for (int i = 0; i < -exponent - 1; ++i) fixedText[fixedLen++] = '0';
        for (int i = 0; i < n; ++i) fixedText[fixedLen++] = digits[i];
    } else if (exponent >= n - 1) {
        // A whole number: its exact digits, as the standard library writes them, not the
        // shortest ones padded with zeros.
        fixedLen = static_cast<std::size_t>(std::snprintf(fixedText, sizeof fixedText, "%.0f", value));
    } else {
        for (int i = 0; i <= exponent || i < n; ++i) {
            if (i == exponent + 1) fixedText[fixedLen++] = '.';
            fixedText[fixedLen++] = i < n ? digits[i] : '0';
        }
    }
    if (!fixed) {
        // Scientific: d[.ddd]e±XX; the shorter of the two wins, fixed on a tie.
        char sci[40];
        std::size_t sciLen = 0;
        sci[sciLen++] = digits[0];
        if (n > 1) {
            sci[sciLen++] = '.';
            for (int i = 1; i < n; ++i) sci[sciLen++] = digits[i];
        }
        sciLen += static_cast<std::size_t>(std::snprintf(sci + sciLen, sizeof sci - sciLen, "e%c%02d",
                                                         exponent < 0 ? '-' : '+', std::abs(exponent)));
        if (sciLen < fixedLen) {
            std::memcpy(out + len, sci, sciLen);
            return Put(first, last, out, len + sciLen);
        }
    }
    std::memcpy(out + len, fixedText, fixedLen);
    return Put(first, last, out, len + fixedLen);
}

namespace {

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    // from_chars takes no leading space, no '+' and no hexadecimal prefix; strtod would.
    const char* digitsStart = first != last && *first == '-' ? first + 1 : first;
    if (digitsStart == last || !(std::isdigit(static_cast<unsigned char>(*digitsStart)) || *digitsStart == '.' ||
                                 *digitsStart == 'i' || *digitsStart == 'I' || *digitsStart == 'n' ||
                                 *digitsStart == 'N'))
        return {first, std::errc::invalid_argument};
    if (last - digitsStart >= 2 && digitsStart[0] == '0' && (digitsStart[1] == 'x' || digitsStart[1] == 'X')) {
        value = static_cast<T>(0);  // the "0" before the x, as from_chars reads it
        return {digitsStart + 1, std::errc{}};
    }
    char text[128];
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n >= sizeof text) return {first, std::errc::invalid_argument};
    std::memcpy(text, first, n);
    text[n] = '\0';
    char* end = nullptr;
    errno = 0;
    const T v = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text, &end)) : static_cast<T>(std::strtod(text, &end));
    if (end == text) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - text), std::errc::result_out_of_range};
    value = v;
    return {first + (end - text), std::errc{}};
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) { return Read(first, last, value); }
std::from_chars_result FromChars(const char* first, const char* last, float& value) { return Read(first, last, value); }

}  // namespace engine::compat
