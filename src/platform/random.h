// The shared random generator (xorshift128, seeded through splitmix64): deterministic for a
// given seed on every platform.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) { InitState(seed); }
    void InitState(std::uint64_t seed);

    // An integer from min (included) to max (excluded); min itself when max is not above min.
    int Range(int min, int max);
    // A float from min to max, both included.
    float Range(float min, float max);
    float value();  // 0 … 1, both included
    std::uint32_t NextUInt();
    std::uint64_t draws() const { return _draws; }

private:
    std::uint32_t _s[4];
    std::uint64_t _draws = 0;
};

}  // namespace engine
