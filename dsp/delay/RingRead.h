#pragma once

#include <cstddef>
#include <cstdint>

// The one linearly interpolated read of a delay line, for every product and shifter that taps a ring.
namespace corvane::dsp
{
/** Where a read lands in a ring: two neighbouring samples and the fraction between them. */
struct RingTap
{
    std::size_t whole, next;
    double fraction;
};

/** The tap samplesBack (0 .. length) behind index at (below length) of a ring of length samples. */
[[gnu::always_inline]] inline RingTap tapBehind (std::size_t at, double samplesBack,
                                                 std::size_t length) noexcept
{
    // Signed conversions: an unsigned 64-bit one to or from double is a branch and a dozen
    // instructions, and a read is taken several times a sample.
    const auto ringLength = (std::int64_t) length;
    double position = (double) (std::int64_t) at - samplesBack;
    if (position < 0.0)
        position += (double) ringLength;
    // Not negative here, so truncation is the floor. A position a hair below 0 rounds up to the
    // length once it is added, which is the ring's start.
    auto whole = (std::int64_t) position;
    const double fraction = position - (double) whole;
    if (whole == ringLength)
        whole = 0;
    const auto next = whole + 1 == ringLength ? 0 : whole + 1;
    return { (std::size_t) whole, (std::size_t) next, fraction };
}

/** The same tap found by whole samples back from a writer that stands on the next slot to write
    (1 is the newest), for samplesBack within 1 .. length - 2: whole is the newer neighbour, next
    the older, and the fraction samplesBack's own, so no position is rounded at the ring's size. */
[[gnu::always_inline]] inline RingTap tapBackFrom (std::size_t write, double samplesBack,
                                                   std::size_t length) noexcept
{
    const auto back = (std::size_t) (std::int64_t) samplesBack;
    const double fraction = samplesBack - (double) (std::int64_t) back;
    const auto behind = [write, length] (std::size_t b)
    { return write >= b ? write - b : write + length - b; };
    return { behind (back), behind (back + 1), fraction };
}

/** How a read weighs its two samples a and b: a + (b - a) f, or a (1 - f) + b f where a vector
    kernel beside it rounds that way. */
enum class Blend
{
    step,
    weigh
};

/** A line's sample between a tap's two, the line's samples lying stride apart. */
template <typename Sample>
[[gnu::always_inline]] inline double readTap (const Sample* line, const RingTap& tap, std::size_t stride = 1,
                                              Blend blend = Blend::step) noexcept
{
    const auto a = (double) line[tap.whole * stride], b = (double) line[tap.next * stride];
    return blend == Blend::step ? a + (b - a) * tap.fraction : a * (1.0 - tap.fraction) + b * tap.fraction;
}

/** A ring's sample samplesBack behind index at, linearly interpolated. */
template <typename Sample>
[[gnu::always_inline]] inline double readBehind (const Sample* line, std::size_t length, std::size_t at,
                                                 double samplesBack, Blend blend = Blend::step) noexcept
{
    return readTap (line, tapBehind (at, samplesBack, length), 1, blend);
}
} // namespace corvane::dsp
