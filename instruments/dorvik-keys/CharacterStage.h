#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/modulation/TempoModulator.h"
#include "dsp/reverb/FdnReverb.h"
#include "instruments/dorvik-keys/CharacterSettings.h"
#include "instruments/dorvik-keys/MotionLfo.h"
#include "sampler/engine/Sampler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::keys
{
/** The stereo stage that turns the macros into sound, run over every rendered segment: the
    Pure/Dream blend of the two sources, wood resonances, warmth shelves and saturation, the tone
    tilt, chorus and tremolo on one LFO, and a reverb send. Neutral macros leave the audio
    untouched bit for bit. Audio thread (prepare and reset under the processor's callback lock);
    allocates only in prepare. */
class CharacterStage
{
public:
    enum Macro : std::size_t
    {
        warmth,
        wood,
        motion,
        space,
        attack,
        tone,
        release,
        blend,
        macroCount
    };
    using Values = std::array<double, macroCount>;

    /** Sizes the buffers for blocks of up to maximumBlock and applies the settings at once. */
    void prepare (double sampleRate, int maximumBlock, const CharacterSettings& settings);
    /** New targets, once per block; smoothing carries the change. */
    void setSettings (const CharacterSettings& settings);
    /** The settings without smoothing, every filter, LFO, chorus and reverb state cleared. */
    void applySettingsNow (const CharacterSettings& settings);
    /** The modulation wheel, 0..1; a value that is not finite turns it off. */
    void setModulation (double value);
    /** The smoothed attack and release jump to their targets. */
    void snapEnvelopeTimes();
    /** The smoothed attack in seconds, -1 while it is exactly 0 ms (the pack's own). */
    double attackSeconds() const;
    /** The smoothed release in seconds, -1 while it is exactly 50 ms (the pack's own). */
    double releaseSeconds() const;

    /** In place over the first min(count, maximum block) samples of left and right (null for a
        mono output), reading the sources for the blend. Nothing before prepare. */
    void process (const sampler::StereoBus* sources, std::size_t sourceCount, float* left, float* right,
                  int count);

    /** The macros after clamping and the mode's offsets. */
    static Values sanitise (const CharacterSettings& settings);

    bool isPrepared() const { return prepared; }
    const Values& targets() const { return target; }
    const Values& smoothedValues() const { return smoothed; }
    double smoothedModulation() const { return modulation; }
    double modulationTarget() const { return modulationGoal; }
    const dsp::TempoModulator::Settings& chorusSettings() const { return chorusTarget; }
    /** The tremolo depth the current values give. */
    double tremoloDepth() const;
    std::int64_t reverbTailSamples() const { return tailSamples; }
    const dsp::BiquadCoefficients& woodCoefficients (std::size_t band) const
    {
        return woodFilters[band * 2].coefficients;
    }
    const dsp::BiquadCoefficients& shelfTarget (std::size_t stage) const { return shelfGoal[stage]; }
    const dsp::BiquadCoefficients& shelfCurrent (std::size_t stage) const { return shelfNow[stage]; }

private:
    void designShelves();
    void smoothParameters();
    void smoothShelf (std::size_t stage);
    void updateChorus (double modulationTargetValue);
    bool shelvesSettled() const;
    bool warmthActive() const { return smoothed[warmth] != 0.0 || target[warmth] != 0.0; }
    bool toneActive() const { return smoothed[tone] != 0.5 || target[tone] != 0.5; }
    void updateBlendGains (double smoothedBlend);
    void updateWoodAmount (double smoothedWood);
    void updateSendLevel();
    void updateLfoRate();
    /** The blend, wood and warmth shelves into the work buffers, with the LFO phases, tremolo gains
        and reverb sends of n samples: sample by sample while values glide, in lanes once settled. */
    void shapeGliding (const sampler::StereoBus* sources, bool twoSources, bool warm, const float* left,
                       const float* right, int n);
    void shapeSteady (const sampler::StereoBus* sources, bool twoSources, bool warm, const float* left,
                      const float* right, int n);
    /** Samples a neutral stretch feeds the chorus before it stands still. */
    std::int64_t chorusLandingSamples() const;
    /** Keeps a neutral block's input for catchUpChorus instead of running the chorus over it. */
    void remember (const float* left, const float* right, int n);
    /** Brings the chorus to where running it over every remembered sample would have. */
    void catchUpChorus();
    /** The tone shelves over the work buffers. */
    void toneGliding (int n);
    void toneSteady (int n);

    std::array<dsp::BiquadState, 6> woodFilters {};
    std::array<dsp::BiquadState, 8> shelfFilters {};
    static constexpr std::array<dsp::BiquadCoefficients, 4> flatShelves { dsp::passThroughCoefficients,
                                                                          dsp::passThroughCoefficients,
                                                                          dsp::passThroughCoefficients,
                                                                          dsp::passThroughCoefficients };
    std::array<dsp::BiquadCoefficients, 4> shelfNow = flatShelves, shelfMiddle = flatShelves,
                                           shelfGoal = flatShelves;
    dsp::ToneBlock saturator;
    MotionLfo lfo;
    dsp::TempoModulator chorus;
    dsp::TempoModulator::Settings chorusTarget;
    dsp::FdnReverb reverb;

    Values smoothed { 0, 0, 0, 0, 0, 0.5, 50, 0.5 };
    Values firstStage = smoothed;
    Values target = smoothed;
    double sampleRate = 48000.0;
    double smoothing = 0.0;
    double modulation = 0.0, modulationGoal = 0.0;
    int maximumBlock = 512;
    std::vector<float> workLeft, workRight, reverbLeft, reverbRight, gainLeft, gainRight, send;
    std::vector<double> phases;
    // A neutral stretch's input once the chorus stood still: enough of it to replay on leaving.
    std::vector<float> historyLeft, historyRight;
    int historyWrite = 0;
    std::int64_t chorusFedSamples = 0, chorusSkipped = 0;
    // What the per-sample powers and sines of the active path gave for the smoothed values they
    // were last computed from: settled values cost none.
    double blendFor = -1.0, blendGain1 = 1.0, blendGain2 = 1.0;
    double woodFor = -1.0, woodAmount = 0.0;
    double sendFor = -1.0, sendLevel = 0.0;
    double lfoMotionFor = -1.0;                                ///< the motion the LFO's rate was set for
    double chorusMotionFor = -1.0, chorusModulationFor = -1.0; ///< what the chorus settings hold
    bool settled = false;                                      ///< every smoothed value sits on its target
    std::int64_t tailSamples = 0;
    std::int32_t silentSamples = 0;
    bool prepared = false;
};
} // namespace corvane::keys
