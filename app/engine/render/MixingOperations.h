#pragma once

#include "app/engine/playback/PlaybackSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelo
{
/** Adds n samples of one source channel into one destination channel under a gain that moves in
    a straight line from startGain (first sample) towards endGain (reached one sample after the
    last). A steady gain skips a source marked clear and copies into a destination marked clear.
    Audio thread, allocates nothing. */
void addWithGainRamp (juce::AudioBuffer<float>& destination, int destinationChannel,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int n, float startGain,
                      float endGain) noexcept;

/** destination[i] += source[i] x gain for i = 0 .. n - 1, and returns the largest magnitude of the
    source: one pass where a meter needs the peak of what it mixes. Audio thread. */
float addWithGainAndPeak (float* destination, const float* source, float gain, int n) noexcept;

/** Hands the device every lane's value at the tick, clamped to 0..1: the touch value while the
    lane is being touched, else the curve (0 without points). Every block, changed or not, so a
    device that was reset still follows its lanes. Audio thread, allocates nothing. */
void applyParamLanes (Device& device, const std::vector<PlaybackSnapshot::ParamLane>& lanes,
                      double tick) noexcept;
} // namespace mirelo
