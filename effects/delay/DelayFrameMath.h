#pragma once

#include "dsp/delay/RingRead.h"
#include "effects/delay/DelaySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// What the engine's sample step and its run kernels both work out per frame, so they stay the same.
namespace corvane::delay::framemath
{
/** A filter state or line sum that is not finite or too small to matter becomes 0. */
inline double flush (double x)
{
    return std::isfinite (x) && std::abs (x) > 1e-25 ? x : 0.0;
}

/** One step of a one-pole low-pass toward x; the state, flushed, is also the result. */
inline double onePole (double& state, double x, double coefficient)
{
    state = flush (state + (x - state) * coefficient);
    return state;
}

/** A ring's sample delay samples behind at, weighed as the wide kernels weigh it; delay is clamped
    to 1..length - 2. The length comes as a double too, converted once by the caller rather than at
    every read. */
inline double readRing (const float* line, std::int64_t length, double lengthAsDouble, double delay,
                        std::int64_t at)
{
    return dsp::readBehind (line, (std::size_t) length, (std::size_t) at,
                            std::clamp (delay, 1.0, lengthAsDouble - 2.0), dsp::Blend::weigh);
}

/** What a line takes back: its own repeat crossed with the other side's, fed back on the dry input,
    held within +-32. */
inline float lineSample (double own, double other, double crossed, double feedback, double dry)
{
    return (float) std::clamp (flush ((own * (1.0 - crossed) + other * crossed) * feedback + dry), -32.0,
                               32.0);
}

/** The echoes' stereo width: the side scaled, the mid kept. */
inline void widen (double& left, double& right, double width)
{
    const double mid = (left + right) * 0.5, side = (left - right) * 0.5 * width;
    left = mid + side;
    right = mid - side;
}

/** The gains and mode a frame's output is mixed with. */
struct OutputMix
{
    double mix, outputGain, masterGain;
    std::int32_t mode; // an OutputMode
};

struct MixedFrame
{
    float left, right;
};

/** A frame's output from its echoes (already ducked) and its dry input. */
inline MixedFrame mixOutput (const OutputMix& m, double wetL, double wetR, double xL, double xR)
{
    double yL = wetL * m.outputGain, yR = wetR * m.outputGain;
    if (m.mode != wetOnlyOutput)
    {
        yL = xL * (1.0 - m.mix) + yL * m.mix;
        yR = xR * (1.0 - m.mix) + yR * m.mix;
    }
    auto outL = (float) (yL * m.masterGain), outR = (float) (yR * m.masterGain);
    if (m.mode == monoOutput)
        outL = outR = (outL + outR) * 0.5f;
    return { outL, outR };
}
} // namespace corvane::delay::framemath
