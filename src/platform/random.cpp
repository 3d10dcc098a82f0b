/*
 * Generates a repeatable number sequence from a seed. InitState spreads the seed over four state
 * words, and the other methods draw through NextUInt, which also counts the draws.
 */
#include "platform/random.h"

#include "platform/engine.h"

namespace engine {

void Random::InitState(std::uint64_t seed) {
    auto splitmix = [&seed]() {
        std::uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    std::uint64_t a = splitmix(), b = splitmix();
    _s[0] = static_cast<std::uint32_t>(a);
    _s[1] = static_cast<std::uint32_t>(a >> 32);
    _s[2] = static_cast<std::uint32_t>(b);
    _s[3] = static_cast<std::uint32_t>(b >> 32) | 1u;  // never all zero
    _draws = 0;
}

std::uint32_t Random::NextUInt() {
    ++_draws;
    std::uint32_t t = _s[0] ^ (_s[0] << 11);
    _s[0] = _s[1];
    _s[1] = _s[2];
    _s[2] = _s[3];
    _s[3] = _s[3] ^ (_s[3] >> 19) ^ t ^ (t >> 8);
    return _s[3];
}

int Random::Range(int min, int max) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (max <= min) return min;
    // Subtracting in 64 bits avoids overflow for wide ranges. For Range(3, 7) the span is 4, and a
    // draw of 10 gives 3 + 2 = 5.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
}

// A float holds 24-bit integers exactly, so both 0 and 1 can occur.
float Random::value() { return static_cast<float>(NextUInt() & 0xffffff) / static_cast<float>(0xffffff); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
