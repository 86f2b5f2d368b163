/*
 * Mixes a reverb or echo return onto a stereo block. The input is copied to scratch buffers, made
 * fully wet there by the reverb or the echo lines, and added to the dry signal under a smoothed
 * gain. setSettings derives the reverb and echo values and the target gain, and switches the stage
 * on; process switches it off once the gain has faded and a tail's length has passed. prepare
 * sizes the buffers from rate and block, then applies the current settings again.
 */
#include "instruments/strings/SpaceStage.h"

#include <algorithm>
#include <cmath>

namespace corvane::strings
{
namespace
{
// Both values apply unchanged at 50 percent size, where size01 + 0.5 and size01 * 0.8 + 0.6 are
// each 1.
struct Room
{
    double decayBase, sizeFactor;
};
// Indexed by SpaceSettings::room; the clamp to 0..4 in setSettings has to follow a change in
// length.
constexpr Room rooms[] = { { 2.2, 1.0 }, { 2.8, 1.2 }, { 5.5, 1.8 }, { 0.9, 0.6 }, { 1.5, 0.8 } };

constexpr double longestEchoSeconds = 0.8;
constexpr double delayTailSeconds = 6.0;
constexpr double silentGain = 1e-5;
} // namespace

SpaceStage::SpaceStage()
{
    prepare (48000.0, 1);
}

void SpaceStage::prepare (double sampleRate, int maximumBlock)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const auto block = (std::size_t) std::max (maximumBlock, 1);
    scratchLeft.assign (block, 0.0f);
    scratchRight.assign (block, 0.0f);
    hall.prepare (rate);
    const auto echoLength = (std::size_t) std::ceil (longestEchoSeconds * rate) + 2;
    echoLeft.assign (echoLength, 0.0f);
    echoRight.assign (echoLength, 0.0f);
    octave.prepare (rate);
    octave.setSemitones (12.0);
    hall.setOutputHook (&shimmerHook, this);
    // One-pole coefficient with a 20 ms time constant for the wet gain.
    smoothing = 1.0 - std::exp (-1.0 / (rate * 0.02));
    // The hall parameters and tail length are set again for the new rate; reset then jumps the
    // gain to its target without a fade.
    setSettings (current);
    reset();
}

void SpaceStage::clearTails()
{
    hall.reset();
    std::fill (echoLeft.begin(), echoLeft.end(), 0.0f);
    std::fill (echoRight.begin(), echoRight.end(), 0.0f);
    echoWrite = 0;
    octave.reset();
}

void SpaceStage::reset()
{
    clearTails();
    silence = 0;
    wet = targetWet;
    active = targetWet > 0.0;
}

void SpaceStage::setSettings (const SpaceSettings& settings)
{
    current = settings;
    const double size01 = std::clamp (settings.size, 0.0, 100.0) * 0.01;
    const double damp01 = std::clamp (settings.damping, 0.0, 100.0) * 0.01;
    double decay = 0.0, scale = 0.0;
    if (settings.type == 1)
    {
        decay = (size01 + 0.5) * 0.35;
        scale = 0.5;
    }
    else
    {
        const auto& room = rooms[std::clamp (settings.room, 0, 4)];
        decay = (size01 + 0.5) * room.decayBase;
        scale = room.sizeFactor;
    }
    dsp::FdnReverb::Settings reverb;
    reverb.decay = decay;
    reverb.size = (size01 * 0.8 + 0.6) * scale;
    // Falls from 12000 at 0 percent through about 5477 at 50 to 2500 at 100.
    reverb.damping = 12000.0 * std::pow (5.0 / 24.0, damp01);
    reverb.preDelayMs = std::clamp (settings.preDelayMs, 0.0, 200.0);
    reverb.mix = 1.0;
    reverb.width = 1.0;
    reverb.diffusion = 0.9;
    hall.setParameters (reverb);
    shimmer = settings.type == 3;

    echoTime = size01 * 0.7 + 0.1;
    // Runs from 0.65 down to 0.15 as damping rises, so it stays below 1 and the echoes die away.
    feedback = (1.0 - damp01) * 0.5 + 0.15;

    const double mix = std::isfinite (settings.mix) ? settings.mix : 0.0;
    // A mix of 50 gives -15 dB, a gain of about 0.178; 0 is true silence instead of -30 dB.
    targetWet = mix <= 0.0 ? 0.0 : std::pow (10.0, (std::clamp (mix, 0.0, 100.0) * 0.3 - 30.0) / 20.0);
    if (targetWet > 0.0)
    {
        if (!active)
        {
            // Fade in from silence, not from an old tail.
            clearTails();
            wet = 0.0;
        }
        active = true;
        silence = 0;
    }
    const double tail = settings.type == 2 ? delayTailSeconds : hall.tailLengthSeconds();
    tailLength = (std::uint64_t) std::ceil (tail * rate);
}

// The hook holds this object's address from prepare on, so the stage must stay in place while the
// hall can call it.
void SpaceStage::shimmerHook (void* context, dsp::FdnReverb::OutputFrame& frame)
{
    auto& stage = *static_cast<SpaceStage*> (context);
    if (!stage.shimmer)
        return;
    const auto up = stage.octave.processSample ((float) frame.wetLeft, (float) frame.wetRight);
    frame.wetLeft += 0.5 * up.left;
    frame.wetRight += 0.5 * up.right;
}

void SpaceStage::echo (float* left, float* right, int n)
{
    const auto length = echoLeft.size();
    // At least 1, because a delay of 0 would read the cell about to be overwritten, which is a
    // whole buffer old.
    const auto delay = std::clamp ((std::size_t) std::lround (echoTime * rate), (std::size_t) 1, length - 1);
    for (int i = 0; i < n; ++i)
    {
        // Adding length before subtracting keeps the unsigned index from wrapping below zero.
        const auto read = (echoWrite + length - delay) % length;
        const float l = echoLeft[read], r = echoRight[read];
        echoLeft[echoWrite] = left[i] + (float) feedback * l;
        echoRight[echoWrite] = right[i] + (float) feedback * r;
        echoWrite = (echoWrite + 1) % length;
        left[i] = l;
        right[i] = r;
    }
}

void SpaceStage::process (float* left, float* right, int numSamples)
{
    if (!active || right == nullptr || left == nullptr || numSamples <= 0)
        return;
    const int capacity = (int) scratchLeft.size();
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (capacity, numSamples - done);
        float* l = scratchLeft.data();
        float* r = scratchRight.data();
        std::copy (left + done, left + done + n, l);
        std::copy (right + done, right + done + n, r);
        if (current.type == 2)
        {
            echo (l, r, n);
        }
        else
        {
            float* channels[] = { l, r };
            hall.process (channels, 2, n);
        }
        for (int i = 0; i < n; ++i)
        {
            wet += (targetWet - wet) * smoothing;
            left[done + i] += (float) wet * l[i];
            right[done + i] += (float) wet * r[i];
        }
        done += n;
    }
    // Counts whole blocks after the gain falls below 1e-5. For the echo at 48000 Hz the tail is
    // 288000 samples, so blocks of 512 switch the stage off on the 563rd.
    if (targetWet <= 0.0 && wet < silentGain)
    {
        silence += (std::uint64_t) numSamples;
        if (silence > tailLength)
        {
            active = false;
            clearTails();
        }
    }
    else
    {
        silence = 0;
    }
}
} // namespace corvane::strings
