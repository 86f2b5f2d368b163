#pragma once

#include <cmath>
#include <cstdint>

namespace corvane::guitar
{
/** 32-bit xorshift with a fixed seed, so identical input plays identically. */
struct Xorshift
{
    std::uint32_t state;

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    /** 0..1 */
    double unit() { return (double) (next() & 0xFFFFFFu) * (1.0 / 16777216.0); }
    /** -1..1 */
    double bipolar() { return (double) (next() & 0xFFFFFFu) * (1.0 / 8388608.0) - 1.0; }
};

/** Nearest integer, halves away from zero. */
inline int roundHalfAway (double x)
{
    return (int) std::lround (x);
}
} // namespace corvane::guitar
