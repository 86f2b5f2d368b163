#pragma once

#include "dsp/biquad/Biquad.h"

#include <array>

namespace corvane::guitar
{
/** One amplifier model instance: tone filters around a biased tanh stage with a DC blocker. Plain
    data, so a crossfade copies the whole state into a second instance. */
class AmpModel
{
public:
    static constexpr int modelCount = 5;

    /** Filters from the model's row (their states kept), the drive (0..100) setting the stage's
        pre-gain and the output level; the DC blocker starts clear. Audio thread; allocates nothing. */
    void prepare (double sampleRate, int model, double drive);

    /** In place on both channels. */
    void process (float* left, float* right, int n);

    /** Clears every state, keeping the design. */
    void reset();

    bool isSaturating() const { return saturating; }

private:
    enum Filter
    {
        lowShelf,
        peak1,
        peak2,
        highShelf,
        highPass,
        lowPass,
        filterCount
    };
    struct Channel
    {
        std::array<dsp::BiquadState, filterCount> filters {};
        double dcIn = 0.0, dcOut = 0.0;
    };

    float processSample (Channel& channel, float x) const;

    std::array<Channel, 2> channels {};
    double preGain = 1.0, bias = 0.0, biasTanh = 0.0, normaliser = 1.0, outputGain = 1.0, dcR = 0.999;
    /** The bias's tangent as the block tangent gives it, so that silence stays exactly silent there. */
    double blockBiasTanh = 0.0;
    bool saturating = false;
};
} // namespace corvane::guitar
