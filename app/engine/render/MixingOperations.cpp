/*
 * Mixes audio into buffers, with a steady or moving gain or while measuring the source's peak, and
 * passes automation values to a device. The functions keep no state between calls, so a caller
 * that wants a continuous ramp or meter has to carry the values from block to block itself.
 */
#include "app/engine/render/MixingOperations.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <xmmintrin.h>
#endif

namespace mirelo
{
void addWithGainRamp (juce::AudioBuffer<float>& destination, int destinationChannel,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int n, float startGain,
                      float endGain) noexcept
{
    if (n <= 0)
        return;
    if (startGain == endGain)
    {
        // Returning before getWritePointer leaves a destination that was marked clear still
        // marked.
        if (source.hasBeenCleared())
            return;
        // Has to be read first, because getWritePointer removes the clear mark.
        const bool destinationWasClear = destination.hasBeenCleared();
        auto* d = destination.getWritePointer (destinationChannel);
        const auto* s = source.getReadPointer (sourceChannel);
        if (destinationWasClear)
            juce::FloatVectorOperations::copyWithMultiply (d, s, startGain, n);
        else
            juce::FloatVectorOperations::addWithMultiply (d, s, startGain, n);
        return;
    }

    auto* d = destination.getWritePointer (destinationChannel);
    const auto* s = source.getReadPointer (sourceChannel);
    // Dividing by n leaves the last sample one step short of endGain: from 0 to 1 over 4 samples
    // the gains are 0, 0.25, 0.5 and 0.75, so a next block that starts at 1 continues the line.
    const float step = (endGain - startGain) / (float) n;
    float gain = startGain;
    for (int i = 0; i < n; ++i)
    {
        d[i] += s[i] * gain;
        gain += step;
    }
}

float addWithGainAndPeak (float* destination, const float* source, float gain, int n) noexcept
{
    int i = 0;
    float peak = 0.0f;
#if JUCE_USE_SSE_INTRINSICS
    // The compiler keeps a float maximum scalar, as it must for NaN; here the order cannot matter.
    const __m128 multiplier = _mm_set1_ps (gain);
    // Negative zero has only its sign bit set; masking that bit out below turns -0.5 into 0.5.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    __m128 peaks = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        const __m128 s = _mm_loadu_ps (source + i);
        _mm_storeu_ps (destination + i,
                       _mm_add_ps (_mm_loadu_ps (destination + i), _mm_mul_ps (s, multiplier)));
        peaks = _mm_max_ps (peaks, _mm_andnot_ps (signBit, s));
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    peak = juce::jmax (lanes[0], lanes[1], lanes[2], lanes[3]);
#endif
    // Takes what the groups of four left over, for n = 10 samples 8 and 9, or the whole block
    // without SSE.
    for (; i < n; ++i)
    {
        destination[i] += source[i] * gain;
        peak = juce::jmax (peak, std::abs (source[i]));
    }
    return peak;
}

void applyParamLanes (Device& device, const std::vector<PlaybackSnapshot::ParamLane>& lanes,
                      double tick) noexcept
{
    for (const auto& lane : lanes)
    {
        const double value = lane.overlay != nullptr && lane.overlay->isActive()
                                 ? lane.overlay->getValue()
                                 : AutomationCurve::valueAt (lane.points, tick, 0.0);
        device.setParameterFromAutomation (lane.paramIndex, (float) juce::jlimit (0.0, 1.0, value));
    }
}
} // namespace mirelo
