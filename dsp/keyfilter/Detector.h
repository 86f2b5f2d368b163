#pragma once

#include "dsp/biquad/Biquad.h"

#include <cmath>
#include <utility>

namespace corvane::deesser
{
/** The stereo key filter of the sidechain effects: a one-pole high-pass and low-pass pair (type 0,
    coefficients set by the owner), a band-pass of constant 0 dB peak (type 1) or a first-order
    high-pass (type 2). A plain record owned by its engine and used by one thread; nothing allocates. */
struct Detector
{
    /** One channel's history: the one-pole pair's and the transposed-direct-form-II states. */
    struct Channel
    {
        double highPass = 0.0, lowPass = 0.0;
        dsp::BiquadState filter { { 0.0, 0.0, 0.0, 0.0, 0.0 } };
    };

    int type = 0;
    /** Hz; the owner sets it before asking for coefficients. */
    double sampleRate = 48000.0;
    /** Type 0 only: one-pole coefficients; 0 or less switches that stage off. */
    double highPassCoefficient = 0.0, lowPassCoefficient = 0.0;
    /** Types 1 and 2: b0, b1, b2, a1, a2. */
    dsp::BiquadCoefficients coefficients { 0.0, 0.0, 0.0, 0.0, 0.0 };
    Channel left, right;

    /** Sets the type (clearing every state only when it changes) and the coefficients of types 1 and
        2. The frequency is limited to 20 Hz .. 0.45 x rate, min (0.45 x rate, 6200) when not finite;
        q to 0.5 .. 10, 3 when not finite. */
    void bandCoefficients (int newType, double frequencyHz, double q);

    /** Audio thread. One stereo sample through the filter in double; non-finite input counts as 0.
        Inline, since the sidechain effects run it for every sample. */
    std::pair<float, float> process (float leftSample, float rightSample)
    {
        return { (float) processChannel (left, leftSample), (float) processChannel (right, rightSample) };
    }

private:
    double processChannel (Channel& channel, float sample) const
    {
        double x = std::isfinite (sample) ? (double) sample : 0.0;
        if (type != 0)
            return channel.filter.process (x);
        if (highPassCoefficient > 0.0)
        {
            channel.highPass += (x - channel.highPass) * highPassCoefficient;
            x -= channel.highPass;
        }
        else
            channel.highPass = 0.0;
        if (lowPassCoefficient > 0.0)
        {
            channel.lowPass += (x - channel.lowPass) * lowPassCoefficient;
            return channel.lowPass;
        }
        channel.lowPass = 0.0;
        return x;
    }
};
} // namespace corvane::deesser
