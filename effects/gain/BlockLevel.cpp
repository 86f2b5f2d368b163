#include "effects/gain/BlockLevel.h"

#include <cmath>

namespace corvane::gain
{
namespace
{
// Eight independent lanes let the compiler vectorise the sums without reassociating one chain.
constexpr int lanes = 8;

struct Lanes
{
    float peak[lanes] {};
    float squares[lanes] {};

    void add (int lane, float x) noexcept
    {
        squares[lane] += x * x;
        const float magnitude = std::abs (x);
        peak[lane] = peak[lane] < magnitude ? magnitude : peak[lane];
    }

    BlockLevel result() const noexcept
    {
        BlockLevel level;
        for (int lane = 0; lane < lanes; ++lane)
        {
            level.peak = level.peak < peak[lane] ? peak[lane] : level.peak;
            level.sumOfSquares += squares[lane];
        }
        return level;
    }
};
} // namespace

BlockLevel measure (const float* samples, int numSamples) noexcept
{
    Lanes acc;
    int i = 0;
    for (; i + lanes <= numSamples; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            acc.add (lane, samples[i + lane]);
    for (; i < numSamples; ++i)
        acc.add (0, samples[i]);
    return acc.result();
}

BlockLevel scaleAndMeasure (float* samples, int numSamples, float factor) noexcept
{
    Lanes acc;
    int i = 0;
    for (; i + lanes <= numSamples; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
        {
            samples[i + lane] *= factor;
            acc.add (lane, samples[i + lane]);
        }
    for (; i < numSamples; ++i)
    {
        samples[i] *= factor;
        acc.add (0, samples[i]);
    }
    return acc.result();
}
} // namespace corvane::gain
