#include "effects/gain/BlockLevel.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace corvane::gain
{
namespace
{
using Vector = juce::dsp::SIMDRegister<float>;
constexpr int width = static_cast<int> (Vector::size());

/** Peak and sum of squares in vector lanes, plus the scalar head and tail of a run. */
struct Accumulator
{
    Vector peak = Vector::expand (0.0f);
    Vector squares = Vector::expand (0.0f);
    float scalarPeak = 0.0f;
    float scalarSquares = 0.0f;

    void add (Vector x) noexcept
    {
        squares += x * x;
        peak = Vector::max (peak, x & Vector::vMaskType::expand (0x7fffffffu)); // clears the sign bit
    }

    void add (float x) noexcept
    {
        scalarSquares += x * x;
        const float magnitude = std::abs (x);
        scalarPeak = scalarPeak < magnitude ? magnitude : scalarPeak;
    }

    BlockLevel result() const noexcept
    {
        BlockLevel level { scalarPeak, static_cast<double> (scalarSquares) + squares.sum() };
        for (size_t lane = 0; lane < Vector::size(); ++lane)
            level.peak = level.peak < peak.get (lane) ? peak.get (lane) : level.peak;
        return level;
    }
};

/** Samples before the first vector-aligned one, at most numSamples. */
int unalignedHead (const float* samples, int numSamples) noexcept
{
    auto* aligned = Vector::getNextSIMDAlignedPtr (const_cast<float*> (samples));
    return juce::jmin (numSamples, static_cast<int> (aligned - samples));
}
} // namespace

BlockLevel measure (const float* samples, int numSamples) noexcept
{
    Accumulator acc;
    int i = 0;
    for (const int head = unalignedHead (samples, numSamples); i < head; ++i)
        acc.add (samples[i]);
    for (; i + width <= numSamples; i += width)
        acc.add (Vector::fromRawArray (samples + i));
    for (; i < numSamples; ++i)
        acc.add (samples[i]);
    return acc.result();
}

void scale (float* samples, int numSamples, float factor, BlockLevel& before, BlockLevel& after) noexcept
{
    Accumulator in, out;
    const auto step = [&] (int i)
    {
        in.add (samples[i]);
        samples[i] *= factor;
        out.add (samples[i]);
    };
    const auto factors = Vector::expand (factor);
    int i = 0;
    for (const int head = unalignedHead (samples, numSamples); i < head; ++i)
        step (i);
    for (; i + width <= numSamples; i += width)
    {
        const auto x = Vector::fromRawArray (samples + i);
        const auto y = x * factors;
        y.copyToRawArray (samples + i);
        in.add (x);
        out.add (y);
    }
    for (; i < numSamples; ++i)
        step (i);
    before = in.result();
    after = out.result();
}

void mix (float* left, float* right, int numSamples, const StereoMix& c, BlockLevel before[2],
          BlockLevel after[2]) noexcept
{
    Accumulator in[2], out[2];
    const auto step = [&] (int i)
    {
        const float l = left[i], r = right[i];
        in[0].add (l);
        in[1].add (r);
        left[i] = c.leftFromLeft * l + c.leftFromRight * r;
        right[i] = c.rightFromLeft * l + c.rightFromRight * r;
        out[0].add (left[i]);
        out[1].add (right[i]);
    };

    int i = 0;
    const int head = unalignedHead (left, numSamples);
    if (head == unalignedHead (right, numSamples)) // channels of one buffer share their alignment
    {
        for (; i < head; ++i)
            step (i);
        const auto ll = Vector::expand (c.leftFromLeft), lr = Vector::expand (c.leftFromRight);
        const auto rl = Vector::expand (c.rightFromLeft), rr = Vector::expand (c.rightFromRight);
        for (; i + width <= numSamples; i += width)
        {
            const auto l = Vector::fromRawArray (left + i);
            const auto r = Vector::fromRawArray (right + i);
            const auto newLeft = ll * l + lr * r;
            const auto newRight = rl * l + rr * r;
            newLeft.copyToRawArray (left + i);
            newRight.copyToRawArray (right + i);
            in[0].add (l);
            in[1].add (r);
            out[0].add (newLeft);
            out[1].add (newRight);
        }
    }
    for (; i < numSamples; ++i)
        step (i);
    for (int channel = 0; channel < 2; ++channel)
    {
        before[channel] = in[channel].result();
        after[channel] = out[channel].result();
    }
}
} // namespace corvane::gain
