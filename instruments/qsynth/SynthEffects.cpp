/*
 * Runs a stereo block in place through chorus, then delay, then hall, so each stage colours what
 * the one before left. Settings are clamped and pushed to the three units by setSettings, which
 * also refills the tail counters that process runs down. Prepare must come first, as it gives the
 * units their rate.
 */
#include "instruments/qsynth/SynthEffects.h"

#include <algorithm>

namespace corvane::synth
{
void Effects::prepare (double sampleRate, std::uint64_t maximumBlock)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    chorus.prepare (rate);
    delay.prepare (rate);
    reverb.prepare (rate, (int) std::clamp<std::uint64_t> (maximumBlock, 1, 1u << 20));
    reset();
    // Pushes the kept settings again, since tail lengths depend on the rate and reset has just
    // zeroed the counters.
    setSettings (settings);
}

void Effects::reset()
{
    chorus.reset();
    delay.reset();
    reverb.reset();
    chorusTail = delayTail = 0;
}

void Effects::setSettings (const FxSettings& s)
{
    // Must be read before the settings are overwritten. A running tail counts as on, so switching
    // back on mid-tail keeps the sounding echoes.
    const bool chorusWasOn = chorusTail > 0 || chorusLive();
    const bool delayWasOn = delayTail > 0 || delayLive();
    settings = s;
    settings.chorusMix = std::clamp (s.chorusMix, 0.0, 1.0);
    settings.delayMix = std::clamp (s.delayMix, 0.0, 1.0);
    settings.reverbMix = std::clamp (s.reverbMix, 0.0, 100.0);

    // An effect that was fully off starts from silence.
    const bool chorusNow = chorusLive();
    if (chorusNow && !chorusWasOn)
        chorus.reset();
    dsp::TempoModulator::Settings modulation;
    modulation.rate = std::clamp (settings.chorusRate, 0.05, 8.0);
    modulation.depth = 1.0 + 5.0 * std::clamp (settings.chorusDepth, 0.0, 1.0);
    modulation.delay = 12.0;
    modulation.spread = 0.75;
    modulation.mix = chorusNow ? settings.chorusMix : 0.0;
    modulation.voices = 2;
    modulation.feedback = 0.0;
    modulation.stereoWidth = 1.0;
    modulation.tone = 20000.0;
    modulation.input = 0.0;
    modulation.output = 0.0;
    modulation.phase = 90.0;
    modulation.eqLow = modulation.eqMid = modulation.eqHigh = 0.0;
    modulation.colour = 0.0;
    modulation.shape = 0;
    modulation.character = 0;
    modulation.division = 1;
    modulation.tempoBpm = 120.0;
    modulation.sync = false;
    chorus.setParameters (modulation);
    // Refilled on every call while live, so the full second remains at switch-off: 48000 samples
    // at 48 kHz, or 94 blocks of 512.
    if (chorusNow)
        chorusTail = (std::uint64_t) rate;

    const bool delayNow = delayLive();
    if (delayNow && !delayWasOn)
        delay.reset();
    // Milliseconds become seconds: 250 gives 0.25. Feedback stays below 1 so that repeats fade.
    delay.setParameters (delayNow ? settings.delayMix * 0.8 : 0.0,
                         std::clamp (settings.delayTime, 50.0, 1000.0) / 1000.0,
                         std::clamp (settings.delayFeedback, 0.0, 0.9));
    if (delayNow)
        delayTail = (std::uint64_t) (8.0 * rate);

    // This mix runs to 100, not 1. The hall needs no counter here, as idle asks it directly.
    reverb.setMode (std::clamp (settings.reverbHall, 0, 4), reverbLive() ? settings.reverbMix : 0.0);
}

void Effects::process (float* left, float* right, int count)
{
    if (count <= 0 || left == nullptr || right == nullptr || idle())
        return;
    const auto n = (std::uint64_t) count;
    if (chorusTail > 0 || chorusLive())
    {
        chorus.processStereo (left, right, count);
        // Taking the smaller value stops the unsigned counter wrapping below 0.
        if (!chorusLive())
            chorusTail -= std::min (chorusTail, n);
    }
    if (delayTail > 0 || delayLive())
    {
        delay.process (left, right, count);
        if (!delayLive())
            delayTail -= std::min (delayTail, n);
    }
    reverb.process (left, right, count);
}
} // namespace corvane::synth
