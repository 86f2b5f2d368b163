#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace corvane::plugin
{
/** One float parameter of a product's table: its id, name, range, default, skew and unit. */
struct FloatRow
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, skew;
    const char* unit;
};

/** A parameter's raw value as the audio thread reads it: a relaxed load, since each value stands
    alone. */
inline float rawValue (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

/** The raw values of a fixed list of parameters, each read with rawValue. Audio thread. */
template <std::size_t count>
std::array<float, count> rawValues (const std::array<const std::atomic<float>*, count>& sources) noexcept
{
    std::array<float, count> values;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = rawValue (sources[i]);
    return values;
}

namespace detail
{
inline std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

template <std::size_t count, std::size_t... at>
bool holdTheirBits (const std::array<const std::atomic<float>*, count>& sources,
                    const std::array<float, count>& taken, std::index_sequence<at...>) noexcept
{
    return ((bitsOf (rawValue (sources[at])) ^ bitsOf (taken[at])) | ...) == 0;
}
} // namespace detail

/** True when every source still holds the bits of its value in `taken`: a NaN a host left matches
    itself, so values that would give the same settings always count as unmoved. Audio thread. */
template <std::size_t count>
bool stillHold (const std::array<const std::atomic<float>*, count>& sources,
                const std::array<float, count>& taken) noexcept
{
    // Unrolled, with no copy of the values: a block that finds nothing moved pays one load apiece.
    return detail::holdTheirBits (sources, taken, std::make_index_sequence<count> {});
}
} // namespace corvane::plugin
