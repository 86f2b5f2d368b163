#pragma once

#include "dsp/pitchshift/PitchShifter.h"
#include "dsp/reverb/FdnReverb.h"

#include <cstdint>
#include <vector>

namespace corvane::strings
{
/** What the space stage plays: the choices of "spacetype" and "spaceroom" and the four amounts. */
struct SpaceSettings
{
    std::int32_t type = 0; ///< 0 Hall, 1 Room, 2 Delay, 3 Shimmer
    std::int32_t room = 0; ///< 0 Scoring Stage, 1 Concert Hall, 2 Cathedral, 3 Studio, 4 Chamber
    double preDelayMs = 20.0;
    double size = 50.0;    ///< percent
    double damping = 50.0; ///< percent
    double mix = 0.0;      ///< percent: -30 dB near 0 up to 0 dB at 100

    bool operator== (const SpaceSettings& o) const
    {
        return type == o.type && room == o.room && preDelayMs == o.preDelayMs && size == o.size &&
               damping == o.damping && mix == o.mix;
    }
    bool operator!= (const SpaceSettings& o) const { return !(*this == o); }
};

/** The end of the strings' signal path: a hall or room reverb, a stereo echo, or a hall whose tail
    carries a copy an octave up, added to the block at the mix's wet gain. It fades in from silence
    and switches itself off one tail after the mix went to 0. Audio thread; no locks, and process
    allocates nothing. */
class SpaceStage
{
public:
    SpaceStage();

    /** A rate that is not positive counts as 48000; the block is at least 1. */
    void prepare (double sampleRate, int maximumBlock);
    void setSettings (const SpaceSettings& settings);
    void reset();
    /** Adds the space in place; nothing while inactive, without a right channel or for no samples.
        Blocks larger than the prepared one are worked in pieces. */
    void process (float* left, float* right, int numSamples);

    const SpaceSettings& settings() const { return current; }
    bool isActive() const { return active; }
    double targetWetGain() const { return targetWet; }
    double currentWetGain() const { return wet; }
    const dsp::FdnReverb& reverb() const { return hall; }
    double echoSeconds() const { return echoTime; }
    double echoFeedback() const { return feedback; }
    std::uint64_t tailSamples() const { return tailLength; }

private:
    static void shimmerHook (void* context, dsp::FdnReverb::OutputFrame& frame);
    void clearTails();
    void echo (float* left, float* right, int n);

    SpaceSettings current;
    double rate = 48000.0;
    double smoothing = 0.0;
    double wet = 0.0, targetWet = 0.0;
    dsp::FdnReverb hall;
    dsp::PitchShifter octave;
    bool shimmer = false;
    bool active = false;
    std::uint64_t silence = 0, tailLength = 0;
    std::vector<float> scratchLeft, scratchRight;

    // The stereo feedback echo.
    std::vector<float> echoLeft, echoRight;
    std::size_t echoWrite = 0;
    double echoTime = 0.45, feedback = 0.4;
};
} // namespace corvane::strings
