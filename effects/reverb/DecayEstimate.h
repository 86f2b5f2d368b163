#pragma once

#include "dsp/reverb/FdnReverb.h"

#include <functional>
#include <vector>

namespace corvane::reverb
{
/** One point of a curve, one per 10 ms frame. */
struct DecayPoint
{
    double seconds, decibels;
};

/** What one impulse response tells of the decay. */
struct DecayEstimate
{
    /** Backward-integrated energy relative to its value at time 0. */
    std::vector<DecayPoint> decayCurve;
    /** Each frame's peak relative to the largest frame peak. */
    std::vector<DecayPoint> impulseEnvelope;
    double rt60 = 0.0;       ///< seconds; 0 unless valid
    double fitQuality = 0.0; ///< squared correlation of the line fit; 0 when none was tried
    bool valid = false;
    bool aborted = false;
};

/** Runs the engine (or whatever the caller hooks in) over the private core, in place. */
using DecayRender = std::function<void (dsp::FdnReverb& core, float* const* channels, int count)>;
/** True when the render is to be abandoned; asked before every block of 1024 samples. */
using DecayAbortCheck = std::function<bool()>;

/** Renders the impulse response of a private core with these settings (mix 1, bypass off) for
    predelay + 3 × decay + 0.5 s, through render when given, and estimates RT60 from a line fit to
    the Schroeder backward-integrated energy between -5 and -35 dB. Allocates; any thread. */
DecayEstimate measureDecay (const dsp::FdnReverb::Settings& coreSettings, double sampleRate,
                            const DecayAbortCheck& abortCheck = {}, const DecayRender& render = {});

} // namespace corvane::reverb
