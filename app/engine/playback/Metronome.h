#pragma once

#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace mirelo
{
/** The click track: a short decaying sine burst on every beat (one beat is one denominator
    note), higher and louder on bar starts, added to every channel. A click that starts near the
    end of a block carries on into the next one. Audio thread, except where noted. */
class Metronome
{
public:
    /** A click starting inside the block being rendered. */
    struct Click
    {
        std::int32_t offset = 0; ///< sample index within the block
        bool accent = false;     ///< a bar start
    };

    /** Reserves the room for 256 clicks, which process never exceeds. Message thread. */
    Metronome();

    /** Rate at which clicks are placed; ignored unless above 0. */
    void setSampleRate (double rate) noexcept;

    /** Each value is taken only when above 0. */
    void setTimeSignature (std::int32_t newNumerator, std::int32_t newDenominator) noexcept;

    /** Adds the clicks of [start, start + buffer length) into the buffer. Disabled, no click starts
        but a sounding one finishes. The maps are the snapshot's (the meter map only when its time
        base is valid) and need only live through the call; without a tempo map the tempo is
        fixed. Allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer, bool enabled, std::int64_t startSample,
                  const TempoMap* tempo, const MeterMap* meter, std::int32_t newNumerator,
                  std::int32_t newDenominator) noexcept;

    /** Fills the list with the clicks of [start, start + count) in order, never beyond the list's
        reserved room (a list without any gets room for 64 first, which allocates). */
    void renderClicks (std::int64_t startSample, std::int32_t count, std::vector<Click>& list) const noexcept;

    // Written by the Engine at device start and stop, while the callback does not run: the
    // oscillator rate, and remaining and amplitude set to 0 to cut a sounding click.
    double clickSampleRate = 48000.0;
    std::int32_t remaining = 0; ///< samples left in the sounding click
    double amplitude = 0.0;

private:
    void startClick (bool accent) noexcept;
    void fixedTempoClicks (std::int64_t start, std::int64_t end, std::vector<Click>& list) const noexcept;
    void meterMapClicks (std::int64_t start, std::int64_t end, std::vector<Click>& list) const noexcept;
    void beatLengthClicks (std::int64_t start, std::int64_t end, std::vector<Click>& list) const noexcept;

    const TempoMap* tempoMap = nullptr;
    const MeterMap* meterMap = nullptr;
    double sampleRate = 48000.0;
    double fixedBpm = 120.0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::vector<Click> clicks;
    double phase = 0.0; ///< radians
    double phaseIncrement = 0.0;
    double decay = 1.0; ///< amplitude factor per sample
};
} // namespace mirelo
