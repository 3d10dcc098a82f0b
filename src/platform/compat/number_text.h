// Numbers to text and back without allocation: std::to_chars / std::from_chars where the
// standard library has them for floating point, else a stand-in with the same results (the
// browser toolchain's library lacks them). Per-frame code (timers, log text) calls these.
#pragma once

#include <charconv>
#include <system_error>
#include <type_traits>

namespace engine {

// The stand-ins, always built so that tests can hold them against the standard library.
namespace compat {
// Shortest text that reads back as the same value; `fixed` never uses an exponent.
std::to_chars_result ShortestToChars(char* first, char* last, double value, bool isFloat, bool fixed);
// Reads a whole decimal number as from_chars does (no leading space or '+', no hex).
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
}  // namespace compat

#if defined(__EMSCRIPTEN__)
#define POURPAW_FLOAT_CHARCONV 0
#else
#define POURPAW_FLOAT_CHARCONV 1
#endif

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, bool fixed = false) {
    if constexpr (std::is_floating_point_v<T>) {
#if POURPAW_FLOAT_CHARCONV
        return fixed ? std::to_chars(first, last, value, std::chars_format::fixed) : std::to_chars(first, last, value);
#else
        return compat::ShortestToChars(first, last, static_cast<double>(value), std::is_same_v<T, float>, fixed);
#endif
    } else {
        return std::to_chars(first, last, value);
    }
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
#if POURPAW_FLOAT_CHARCONV
        return std::from_chars(first, last, value);
#else
        return compat::FromChars(first, last, value);
#endif
    } else {
        return std::from_chars(first, last, value);
    }
}

}  // namespace engine
