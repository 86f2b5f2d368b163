#pragma once

#include "dsp/delay/PingPongDelay.h"
#include "dsp/modulation/TempoModulator.h"
#include "dsp/reverb/FxChain.h"
#include "instruments/qsynth/SynthSettings.h"

#include <cstdint>

namespace corvane::synth
{
/** qSynth's stereo effects: chorus, ping-pong delay and hall, behind one power switch and a switch
    each. An effect switched off gets a wet level of 0 at once but keeps running for its tail (the
    chorus 1 s, the delay 8 s) so its smoothing and echoes die away inside it; with nothing live and
    no tail left a block passes untouched. Audio thread; allocates only in prepare. */
class Effects
{
public:
    /** Rates not above 0 run as 48000. */
    void prepare (double sampleRate, std::uint64_t maximumBlock);
    void setSettings (const FxSettings& settings);
    /** In place; nothing for a null pointer or an empty block. */
    void process (float* left, float* right, int count);
    void reset();

    bool chorusLive() const { return settings.fxOn && settings.chorusOn && settings.chorusMix > 0.0; }
    bool delayLive() const { return settings.fxOn && settings.delayOn && settings.delayMix > 0.0; }
    bool reverbLive() const { return settings.fxOn && settings.reverbOn && settings.reverbMix > 0.0; }
    /** Nothing live, no tail left and the hall asleep: process returns at once. */
    bool idle() const
    {
        return chorusTail == 0 && delayTail == 0 && !chorusLive() && !delayLive() && !reverbLive() &&
               !reverb.isActive();
    }

    const FxSettings& currentSettings() const { return settings; }
    std::uint64_t chorusTailSamples() const { return chorusTail; }
    std::uint64_t delayTailSamples() const { return delayTail; }
    const dsp::TempoModulator& chorusBlock() const { return chorus; }
    const dsp::PingPongDelay& delayBlock() const { return delay; }
    const dsp::FxChain& hall() const { return reverb; }

private:
    FxSettings settings;
    double rate = 48000.0;
    dsp::TempoModulator chorus;
    dsp::PingPongDelay delay;
    dsp::FxChain reverb;
    std::uint64_t chorusTail = 0, delayTail = 0;
};
} // namespace corvane::synth
