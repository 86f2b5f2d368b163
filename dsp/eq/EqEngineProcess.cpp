/*
 * Equalizes one or two channels in place, cutting the block into pieces of at most chunkSize
 * samples. Each piece first moves the gliding parameters and redesigns the bands that changed,
 * then filters, applies gain, saturation and width, and last forms the monitor signal. Filter
 * states and the end points of the ramps carry over between pieces, so pieces must run in time
 * order. A monitored band replaces the whole cascade with a single listening filter.
 */
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/eq/EqEngine.h"

#include "dsp/biquad/BiquadCascade.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
void EqEngine::processBlock (float* const* channels, int numChannels, int numSamples)
{
    if (numChannels < 1 || numSamples < 1 || channels == nullptr || channels[0] == nullptr)
        return;
    // The samples stay as they came in; only the states are cleared.
    if (bypass)
    {
        clearAllStates();
        return;
    }
    float* left = channels[0];
    // A null second channel is treated as mono, and channels past the second are left untouched.
    float* right = numChannels >= 2 ? channels[1] : nullptr;
    // Every piece has 1 to chunkSize samples: the stack buffers rely on the upper bound, the
    // ramps' division by n on the lower.
    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right != nullptr ? right + start : nullptr,
                      std::min (chunkSize, numSamples - start));
}

void EqEngine::processChunk (float* left, float* right, int n)
{
    // The bands are designed in passes, so that the designs of different bands overlap in the processor
    // rather than each waiting on its own chain of powers, divisions and sines.
    Band* changed[bandCount];
    BiquadSettings settings[bandCount];
    int changedCount = 0;
    for (auto& band : bands)
    {
        // Within 1e-7 of its target a value counts as settled, so a resting band costs no redesign
        // unless it is dirty.
        const auto gliding = [] (const SmoothedValue& v) { return std::abs (v.current - v.target) > 1e-7; };
        if (gliding (band.logFrequency) || gliding (band.gain) || gliding (band.logQ))
        {
            // All three advance by the piece's length even if only one is moving; the design then
            // uses their values at the end of the piece.
            band.logFrequency.advance (n);
            band.gain.advance (n);
            band.logQ.advance (n);
            changed[changedCount++] = &band;
        }
        else if (band.dirty)
            changed[changedCount++] = &band;
    }
    for (int i = 0; i < changedCount; ++i)
        settings[i] = currentSettings (*changed[i]);
    for (int i = 0; i < changedCount; ++i)
    {
        changed[i]->coefficients =
            Biquad::coefficients (settings[i], changed[i]->sampleRate, changed[i]->angle);
        changed[i]->dirty = false;
    }
    // Raised once the new coefficients are in place and before updateAutoGain is called.
    if (changedCount > 0)
        autoGainDirty = true;
    updateAutoGain();
    autoGainDb.advance (n);

    if (monitorBand >= 0)
    {
        // The band's own Q, widened as its analog design widens it; the gain itself is not heard.
        const auto& band = bands[static_cast<std::size_t> (monitorBand)];
        // Designed anew for every piece from the current, not the target, values, so the listening
        // filter follows a glide.
        listenCoefficients = Biquad::design (
            bandSettings (band, band.logFrequency.current, band.gain.current, band.logQ.current), sampleRate);
    }

    float dryLeft[chunkSize], dryRight[chunkSize];
    // The input must be kept now, since everything below overwrites it.
    if (monitorMode == monitorDelta)
    {
        std::copy (left, left + n, dryLeft);
        if (right != nullptr)
            std::copy (right, right + n, dryRight);
    }

    if (monitorBand >= 0)
        filterListening (left, right, n);
    else
        filterBands (left, right, n);

    applyOutputStages (left, right, n);
    if (monitorMode == monitorMono && right != nullptr)
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = static_cast<float> ((double (left[i]) + double (right[i])) * 0.5);
    else if (monitorMode == monitorDelta)
        for (int i = 0; i < n; ++i)
        {
            // Delta leaves what the whole path changed, output stages included: 0.5 in and 0.75
            // out gives 0.25.
            left[i] -= dryLeft[i];
            if (right != nullptr)
                right[i] -= dryRight[i];
        }
}

void EqEngine::filterBands (float* left, float* right, int n)
{
    // Filters that do not run in this chunk start again from silence, so a band that comes back (on,
    // off flat, or on the side once more) never replays an old tail.
    BiquadState* midPath[bandCount];
    BiquadState* sidePath[bandCount];
    int midCount = 0, sideCount = 0;
    for (auto& band : bands)
    {
        band.midFilter.coefficients = band.coefficients;
        band.sideFilter.coefficients = band.coefficients;
        const bool active = band.enabled && !Biquad::isFlat (band.coefficients);
        // In mono the mid path carries the left channel, so mid bands still work there and side
        // bands do nothing.
        const bool onMid = active && (band.channel == channelStereo || band.channel == channelMid);
        const bool onSide =
            active && right != nullptr && (band.channel == channelStereo || band.channel == channelSide);
        if (onMid)
            midPath[midCount++] = &band.midFilter;
        else
            band.midFilter.reset();
        if (onSide)
            sidePath[sideCount++] = &band.sideFilter;
        else
            band.sideFilter.reset();
    }
    // No split and join here, so the samples keep their exact bits.
    if (midCount == 0 && sideCount == 0)
        return;

    double midSamples[chunkSize], sideSamples[chunkSize];
    if (right == nullptr)
    {
        std::copy (left, left + n, midSamples);
        biquadcascade::runChain (midPath, midCount, midSamples, n);
        std::copy (midSamples, midSamples + n, left);
        return;
    }
    eqkernels::splitMidSide (left, right, midSamples, sideSamples, n);
    // Mid and side run as one two-lane chain; the shorter chain is padded with pass-through stages,
    // which give back their input unchanged.
    BiquadState passThrough;
    // With 3 mid and 1 side stages, the side path gets two pass-through entries; at most one of
    // the two loops below adds anything.
    const int stages = std::max (midCount, sideCount);
    for (; midCount < stages; ++midCount)
        midPath[midCount] = &passThrough;
    for (; sideCount < stages; ++sideCount)
        sidePath[sideCount] = &passThrough;
    eqkernels::runPairedChains (midPath, sidePath, stages, midSamples, sideSamples, n);
    eqkernels::joinMidSide (midSamples, sideSamples, left, right, n);
}

// Filters left and right directly, not as mid and side. The listening states are kept from piece
// to piece, while the bands' own filters are held at silence for when the cascade returns.
void EqEngine::filterListening (float* left, float* right, int n)
{
    for (auto& band : bands)
    {
        band.midFilter.coefficients = band.sideFilter.coefficients = band.coefficients;
        band.midFilter.reset();
        band.sideFilter.reset();
    }
    listenLeft.coefficients = listenRight.coefficients = listenCoefficients;
    BiquadState* const leftPath[] = { &listenLeft };
    BiquadState* const rightPath[] = { &listenRight };
    double leftSamples[chunkSize], rightSamples[chunkSize];
    std::copy (left, left + n, leftSamples);
    if (right == nullptr)
    {
        biquadcascade::runChain (leftPath, 1, leftSamples, n);
        std::copy (leftSamples, leftSamples + n, left);
        return;
    }
    std::copy (right, right + n, rightSamples);
    biquadcascade::runPairedChains (leftPath, rightPath, 1, leftSamples, rightSamples, n);
    std::copy (leftSamples, leftSamples + n, left);
    std::copy (rightSamples, rightSamples + n, right);
}

void EqEngine::applyOutputStages (float* left, float* right, int n)
{
    using eqkernels::Ramp;
    outputGain.advance (n);
    const double totalDb = autoGainDb.current + outputGain.current;
    // The conversion from decibels is repeated only when the sum has changed.
    if (totalDb != linearGainDb)
    {
        linearGainDb = totalDb;
        linearGain = dynamics::dbToGain (totalDb, dynamics::DbForm::pow);
    }
    // Starts where the last piece ended and stops one step short of the new gain, which the next
    // piece's first sample takes: from 1.0 to 0.5 over 4 samples gives 1.0, 0.875, 0.75, 0.625.
    // The stage is left out only if both ends are exactly 1.
    const Ramp gainRamp { outputLinear, (linearGain - outputLinear) / n,
                          outputLinear != 1.0 || linearGain != 1.0 };
    outputLinear = linearGain;

    // Read before advancing, as the ramp needs the value at both ends of the piece.
    const double saturationFrom = saturation.current;
    saturation.advance (n);
    const Ramp saturationRamp { saturationFrom, (saturation.current - saturationFrom) / n,
                                saturationFrom > 0.0 || saturation.current > 0.0 };

    const double widthFrom = width.current;
    width.advance (n);
    // Neutral width is 1, not 0; it advances in mono too, though the stage is then skipped.
    const Ramp widthRamp { widthFrom, (width.current - widthFrom) / n,
                           widthFrom != 1.0 || width.current != 1.0 };

    eqkernels::outputStages (left, right, n, gainRamp, saturationRamp, widthRamp);
}

} // namespace corvane::dsp
