#pragma once

#include "effects/doubler/DoublerSettings.h"

#include <array>
#include <cstddef>
#include <vector>

namespace corvane::doubler
{
/** The eight voices' gliding values and tone filters side by side, stepped a frame at a time: in
    AVX2 where the processor has it, else voice by voice. Audio thread. */
struct VoiceLanes
{
    using Lanes = std::array<double, maxVoices>;

    /** The one-pole tone filter's coefficients and how much of it is heard, shared by the voices. */
    struct Tone
    {
        double low, high, amount;
    };

    /** What the mix needs of one frame's voices. */
    struct Sums
    {
        double sum, total, panned;
    };

    /** Snaps every glide to its target and clears the filters. */
    void reset() noexcept;
    /** After a target moves: the glides run again until none of them moves. */
    void retarget() noexcept { gliding = true; }
    /** Glides each voice one frame on and reads it from the line at its delay. */
    void read (const std::vector<float>& line, std::size_t writeIndex, double sampleRate, double smoothing,
               float* delayed) noexcept;
    /** Tone-filters and weighs each shifted voice; writes each voice's share to voiceOut. */
    Sums weigh (const float* shifted, const Tone& tone, float* voiceOut) noexcept;

    // Current values, gliding toward the targets below; on is the voice's fade gain, 0..1.
    alignas (32) Lanes delayMs {}, pan {}, levelDb {}, on {};
    alignas (32) Lanes toDelayMs {}, toPan {}, toLevelDb {}, toOn {};
    alignas (32) Lanes lowState {}, toneState {};

private:
    void readPlain (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                    double smoothing, float* delayed) noexcept;
    void readWide (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                   double smoothing, float* delayed) noexcept;
    Sums weighPlain (const float* shifted, const Tone& tone, float* voiceOut) noexcept;
    Sums weighWide (const float* shifted, const Tone& tone, float* voiceOut) noexcept;
    void updateGains() noexcept;

    // 10^(levelDb / 20), worked out again only for a voice whose level moved.
    alignas (32) Lanes gain {}, gainDb {};
    bool gliding = true; // cleared once a frame's glides leave every value where it was
};
} // namespace corvane::doubler
