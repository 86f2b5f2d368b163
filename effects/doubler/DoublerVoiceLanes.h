#pragma once

#include "effects/doubler/DoublerSettings.h"

#include <array>
#include <cstddef>
#include <vector>

namespace corvane::doubler
{
/** One step of a one-pole glide; true when the step changed the value, so a caller knows when
    every glide has come to rest. */
inline bool glideMoves (double& value, double to, double coefficient)
{
    const double next = value + (to - value) * coefficient;
    const bool moved = next != value;
    value = next;
    return moved;
}

/** The eight voices' gliding values and tone filters side by side, stepped a frame at a time while
    they glide and a run of frames at a time once they stand still: in AVX2 where the processor has
    it, else voice by voice. Audio thread. */
struct VoiceLanes
{
    using Lanes = std::array<double, maxVoices>;

    /** The one-pole tone filter's coefficients and how much of it is heard, shared by the voices. */
    struct Tone
    {
        double low, high, amount;
    };

    /** Where the mix's runs take each frame's voices: their weighed sum, total weight and panned
        sum, a run each so the mix loads four frames at once. */
    struct Sums
    {
        double *sum, *total, *panned;
        Sums operator+ (int frames) const noexcept
        {
            return { sum + frames, total + frames, panned + frames };
        }
    };

    /** Snaps every glide to its target and clears the filters. */
    void reset() noexcept;
    /** Sets voice k's targets; a change sets the glides going until none of them moves. */
    void retarget (std::size_t k, double toDelay, double toPanning, double toLevel, double toFade) noexcept
    {
        gliding = gliding || toDelay != toDelayMs[k] || toPanning != toPan[k] || toLevel != toLevelDb[k] ||
                  toFade != toOn[k];
        toDelayMs[k] = toDelay;
        toPan[k] = toPanning;
        toLevelDb[k] = toLevel;
        toOn[k] = toFade;
    }
    /** True once no value glides any more: read then changes nothing but the reads. */
    bool settled() const noexcept { return !gliding; }
    /** Glides each voice one frame on and reads it from the line at its delay. */
    void read (const std::vector<float>& line, std::size_t writeIndex, double sampleRate, double smoothing,
               float* delayed) noexcept;
    /** Where each frame's voices go, eight floats a frame, frames stride floats apart: straight
        into the engine's frames. */
    struct VoiceOut
    {
        float* first;
        std::size_t stride;
        float* operator[] (int frame) const noexcept { return first + (std::size_t) frame * stride; }
        VoiceOut operator+ (int frames) const noexcept { return { (*this)[frames], stride }; }
    };

    /** Tone-filters and weighs each shifted voice; writes each voice's share to voiceOut. */
    void weigh (const float* shifted, const Tone& tone, VoiceOut voiceOut, Sums sums) noexcept;
    /** read of count frames, the writer one on each, for settled voices (nothing glides); where AVX2
        runs, only the first `used` voices (2, 4 or 8) for certain. */
    void readRun (const std::vector<float>& line, std::size_t writeIndex, double sampleRate, int count,
                  float (*delayed)[maxVoices], std::size_t used = maxVoices) noexcept;
    /** weigh of count frames, each with its own tone, for settled voices. With fewer voices used
        (AVX2 only) the last four, which weigh nothing, give 0 and keep their filters; of two used,
        the next two, which weigh nothing either, are stepped on what they are given. */
    void weighRun (const float (*shifted)[maxVoices], const Tone* tones, int count, VoiceOut voiceOut,
                   Sums sums, std::size_t used = maxVoices) noexcept;

    // Current values, gliding toward the targets below (set through retarget); on is the voice's
    // fade gain, 0..1.
    alignas (32) Lanes delayMs {}, pan {}, levelDb {}, on {};
    alignas (32) Lanes toDelayMs {}, toPan {}, toLevelDb {}, toOn {};
    alignas (32) Lanes lowState {}, toneState {};

private:
    void glideAll (double smoothing) noexcept;
    void glideWide (double smoothing) noexcept;
    // The wide forms for the first `used` voices, four or eight: each a fixed count's inlined form,
    // so its loops unroll and its lanes stay in registers.
    void readRunWide (const std::vector<float>& line, std::size_t writeIndex, double sampleRate, int count,
                      float (*delayed)[maxVoices], std::size_t used) noexcept;
    void readColumnsWide (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                          int count, float (*delayed)[maxVoices], std::size_t used) noexcept;
    void weighRunWide (const float (*shifted)[maxVoices], const Tone* tones, int count, VoiceOut voiceOut,
                       Sums sums, std::size_t used) noexcept;
    template <std::size_t used>
    void readRunOf (const std::vector<float>& line, std::size_t writeIndex, double sampleRate, int count,
                    float (*delayed)[maxVoices]) noexcept;
    template <std::size_t used>
    void readColumnsOf (const std::vector<float>& line, std::size_t writeIndex, double sampleRate, int count,
                        float (*delayed)[maxVoices]) noexcept;
    template <std::size_t used>
    void weighRunOf (const float (*shifted)[maxVoices], const Tone* tones, int count, VoiceOut voiceOut,
                     Sums sums) noexcept;
    void updateGains() noexcept;

    static constexpr int maxColumn = 64;

    // 10^(levelDb / 20), worked out again only for a voice whose level moved.
    alignas (32) Lanes gain {}, gainDb {};
    bool gliding = true; // cleared once a frame's glides leave every value where it was
};
} // namespace corvane::doubler
