#pragma once

#include <cstdint>

namespace corvane::dsp
{
/** SplitMix64 (Steele, Lea and Flood), one step from `state`, as a double in 0 .. below 1: the
    same state always gives the same value, so an oscillator can hold one per cycle. */
inline double splitMixUnit (std::uint64_t state) noexcept
{
    std::uint64_t z = state + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (double) (z >> 11) * 0x1.0p-53;
}
} // namespace corvane::dsp
