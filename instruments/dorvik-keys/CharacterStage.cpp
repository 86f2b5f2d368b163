/*
 * Turns the clamped macros into stereo sound, one block at a time and in place. Setters only move
 * targets. process then either leaves a neutral block alone or runs blend, wood and warmth
 * shelves, saturation, tone shelves, chorus, tremolo and reverb in that order. The shaping step
 * also fills the LFO phases, tremolo gains and reverb sends that the later steps read. Gliding
 * values take a sample-by-sample path, landed ones a cheaper block path, and both share the same
 * filter states so they can swap between blocks. prepare must come first, since buffer sizes,
 * filter designs and smoothing depend on the sample rate.
 */
#include "instruments/dorvik-keys/CharacterStage.h"

#include "dsp/biquad/BiquadPair.h"

#include <algorithm>
#include <cmath>

namespace corvane::keys
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double shelfQ = 0.70710678;
// Compared with the peak of the reverb send: at or below it the send counts as silent and no
// longer renews the tail.
constexpr double silenceThreshold = 1e-12;
constexpr double idleLevel = 1e-7;
// How many samples of reverb output below idleLevel end the tail early; with 512-sample blocks
// that is four quiet blocks.
constexpr int idleSamples = 2048;

// Infinities go to the fallback too, not to the nearer limit. The finite test has to come first
// because std::clamp would hand a NaN straight back.
double clampOr (double value, double low, double high, double fallback)
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}

/** One smoothing step that lands exactly on its goal once within 1e-9. */
void glide (double& value, double goal, double k)
{
    // An exponential approach alone may never equal its goal. The snap matters because the rest of
    // the stage picks its paths by exact comparison, such as smoothed blend against 0.5 or
    // smoothed wood against 0.
    value += (goal - value) * k;
    if (std::abs (goal - value) < 1e-9)
        value = goal;
}

dsp::BiquadCoefficients shelf (dsp::BiquadShape shape, double hz, double gainDb, double rate)
{
    return dsp::Biquad::coefficients ({ (std::int32_t) shape, hz, gainDb, shelfQ }, rate);
}
} // namespace

// Clamps first, then adds the mode's offsets and caps again, so wood 0.9 in mode 0 ends at 1.0 and
// not 1.1. The offsets also keep modes 0 and 2 from ever being neutral: mode 0 has wood of at
// least 0.2, mode 2 motion of at least 0.12. Any other mode value adds nothing.
CharacterStage::Values CharacterStage::sanitise (const CharacterSettings& s)
{
    Values v {};
    v[warmth] = clampOr (s.warmth, 0.0, 1.0, 0.0);
    v[wood] = clampOr (s.wood, 0.0, 1.0, 0.0);
    v[motion] = clampOr (s.motion, 0.0, 1.0, 0.0);
    v[space] = clampOr (s.space, 0.0, 1.0, 0.0);
    v[attack] = clampOr (s.attackMs, 0.0, 2000.0, 0.0);
    v[tone] = clampOr (s.tone, 0.0, 1.0, 0.5);
    v[release] = clampOr (s.releaseMs, 0.0, 5000.0, 50.0);
    v[blend] = clampOr (s.blend, 0.0, 1.0, 0.5);
    if (s.mode == 0)
    {
        v[wood] = std::min (v[wood] + 0.2, 1.0);
        v[attack] = std::min (v[attack] + 8.0, 2000.0);
    }
    else if (s.mode == 2)
    {
        v[motion] = std::min (v[motion] + 0.12, 1.0);
        v[space] = std::min (v[space] + 0.15, 1.0);
        v[blend] = std::min (v[blend] + 0.1, 1.0);
    }
    return v;
}

void CharacterStage::prepare (double rate, int maximumBlockSize, const CharacterSettings& settings)
{
    sampleRate = rate;
    maximumBlock = std::max (1, maximumBlockSize);
    // The per-sample step of a one-pole glide with a 10 ms time constant: at 48000 Hz it is 1 -
    // exp(-1/480), about 0.00208.
    smoothing = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
    for (auto* buffer : { &workLeft, &workRight, &reverbLeft, &reverbRight, &gainLeft, &gainRight, &send })
        buffer->assign ((std::size_t) maximumBlock, 0.0f);
    phases.assign ((std::size_t) maximumBlock, 0.0);

    saturator.setParameters (0.0, 1.0, 0.0);
    saturator.prepare (sampleRate);
    lfo.prepare (sampleRate);
    chorus.prepare (sampleRate);
    // Enough for any replay a neutral stretch needs (see catchUpChorus).
    historyLeft.assign ((std::size_t) chorus.lineLength() * 2, 0.0f);
    historyRight.assign (historyLeft.size(), 0.0f);
    dsp::FdnReverb::Settings room;
    room.decay = 1.8;
    room.size = 0.85;
    room.damping = 6000.0;
    room.preDelayMs = 12.0;
    room.mix = 1.0;
    room.width = 1.0;
    room.diffusion = 1.0;
    reverb.setParameters (room);
    reverb.prepare (sampleRate);

    prepared = true;
    // Needs the sample rate and the prepared parts above, since it designs filters and resets the
    // saturator, LFO, chorus and reverb.
    applySettingsNow (settings);

    // The saturator's first block builds what it caches; do that here, not on the first note.
    float silentLeft = 0.0f, silentRight = 0.0f;
    saturator.process (&silentLeft, &silentRight, 1, false);
    // Drops whatever state the silent sample left, so the first real block starts from rest.
    saturator.reset();
}

void CharacterStage::setSettings (const CharacterSettings& settings)
{
    // Called every block: the shelves' designs (powers and sines) only when a target moved.
    const auto next = sanitise (settings);
    // The comparison is made after sanitising, so two settings that clamp to the same values count
    // as no change.
    if (next == target)
        return;
    settled = false;
    target = next;
    // Only the goals move here; smoothShelf walks the running coefficients there sample by sample.
    designShelves();
}

void CharacterStage::applySettingsNow (const CharacterSettings& settings)
{
    // All three stages of the glide get the same values, which is what makes settled true below.
    // The modulation goal is zeroed as well, so the wheel has to be set again afterwards.
    target = firstStage = smoothed = sanitise (settings);
    modulation = modulationGoal = 0.0;
    settled = true;
    tailSamples = 0;
    silentSamples = 0;

    const double woodHz[] = { 180.0, 500.0, 1100.0 };
    for (std::size_t band = 0; band < 3; ++band)
        for (std::size_t side = 0; side < 2; ++side)
        {
            // Left filters sit at even indices and right ones at odd, the pairing that
            // BiquadPair::load relies on in the block path. These coefficients stay fixed; only
            // the amount mixed in changes with the macro.
            auto& filter = woodFilters[band * 2 + side];
            filter.coefficients = dsp::Biquad::design ({ 0, woodHz[band], 0.0, 2.0 }, sampleRate);
            filter.reset();
        }

    designShelves();
    // With middle, current and goal equal, shelvesSettled holds at once and the next block need
    // not glide.
    shelfMiddle = shelfNow = shelfGoal;
    for (std::size_t stage = 0; stage < 4; ++stage)
        for (std::size_t side = 0; side < 2; ++side)
        {
            shelfFilters[stage * 2 + side].coefficients = shelfNow[stage];
            shelfFilters[stage * 2 + side].reset();
        }

    saturator.setParameters (0.004 * target[warmth] * target[warmth], 1.0, 0.0);
    saturator.reset();
    // Motion and modulation lie in 0..1, so -1 matches neither and forces updateChorus to send its
    // settings again.
    chorusMotionFor = chorusModulationFor = -1.0;
    updateChorus (0.0);
    chorus.reset();
    chorusFedSamples = 0;
    // With nothing counted as skipped, catchUpChorus replays nothing, so old samples in the
    // history buffers can stay there.
    chorusSkipped = 0;
    historyWrite = 0;
    lfo.reset();
    reverb.reset();
}

void CharacterStage::setModulation (double value)
{
    modulationGoal = std::isfinite (value) ? std::clamp (value, 0.0, 1.0) : 0.0;
    // Compared with the current value, not the previous goal, because what matters is whether a
    // glide is still needed.
    if (modulationGoal != modulation)
        settled = false;
}

// Jumping is possible for these two because process never uses them on the audio; they are only
// read through attackSeconds and releaseSeconds.
void CharacterStage::snapEnvelopeTimes()
{
    for (const auto macro : { attack, release })
        if (firstStage[macro] != target[macro] || smoothed[macro] != target[macro])
        {
            firstStage[macro] = smoothed[macro] = target[macro];
            settled = false; // the others may have settled with them; the next step finds out
        }
}

double CharacterStage::attackSeconds() const
{
    // The exact test works because glide lands on 0 exactly. An attack of 8 ms gives 0.008.
    return smoothed[attack] == 0.0 ? -1.0 : smoothed[attack] / 1000.0;
}

double CharacterStage::releaseSeconds() const
{
    // Only exactly 50 ms gives -1: a release of 0 ms returns 0.0, and 200 ms returns 0.2.
    return smoothed[release] == 50.0 ? -1.0 : smoothed[release] / 1000.0;
}

double CharacterStage::tremoloDepth() const
{
    // The wheel fills the range that motion leaves free, so the depth never passes 0.2. Motion 0.5
    // with the wheel at 0.5 gives (0.25 + 0.5) * 0.2 = 0.15.
    return ((1.0 - smoothed[motion]) * modulation + smoothed[motion]) * 0.2;
}

void CharacterStage::designShelves()
{
    using dsp::BiquadShape;
    // Full warmth lifts the lows by 3 dB and cuts the highs by 3 dB. The tone pair tilts around
    // 1000 Hz: tone 1.0 gives -6 dB below and +6 dB above, tone 0.5 gives 0 dB on both.
    shelfGoal[0] = shelf (BiquadShape::lowShelf, 180.0, 3.0 * target[warmth], sampleRate);
    shelfGoal[1] = shelf (BiquadShape::highShelf, 4000.0, -3.0 * target[warmth], sampleRate);
    shelfGoal[2] = shelf (BiquadShape::lowShelf, 1000.0, -(target[tone] - 0.5) * 12.0, sampleRate);
    shelfGoal[3] = shelf (BiquadShape::highShelf, 1000.0, (target[tone] - 0.5) * 12.0, sampleRate);
}

void CharacterStage::smoothParameters()
{
    if (settled)
        return;
    for (std::size_t i = 0; i < macroCount; ++i)
    {
        // Two glides in a row, the second chasing the first, so a change starts gently instead of
        // with a sudden slope. The first must step before the second reads it.
        glide (firstStage[i], target[i], smoothing);
        glide (smoothed[i], firstStage[i], smoothing);
    }
    glide (modulation, modulationGoal, smoothing);
    // Covers the macros and the modulation only; the shelves land on their own and are asked
    // through shelvesSettled.
    settled = smoothed == target && firstStage == target && modulation == modulationGoal;
}

void CharacterStage::smoothShelf (std::size_t stage)
{
    // A settled stage would move by nothing.
    if (shelfNow[stage] == shelfGoal[stage] && shelfMiddle[stage] == shelfGoal[stage])
        return;
    dsp::Biquad::smoothTowards (shelfMiddle[stage], shelfGoal[stage], smoothing);
    dsp::Biquad::smoothTowards (shelfNow[stage], shelfMiddle[stage], smoothing);
    // Both channels of a stage get the same coefficients; their states are left alone, so the
    // sound carries on through the change.
    shelfFilters[stage * 2].coefficients = shelfNow[stage];
    shelfFilters[stage * 2 + 1].coefficients = shelfNow[stage];
}

void CharacterStage::updateChorus (double modulationTargetValue)
{
    // Uses the target and not the smoothed motion, because the chorus glides its own values and
    // recomputing per sample would be wasted.
    const double m = target[motion];
    if (m == chorusMotionFor && modulationTargetValue == chorusModulationFor)
        return;
    chorusMotionFor = m;
    chorusModulationFor = modulationTargetValue;
    // The same mix of motion and wheel as in tremoloDepth. Motion 0.5 with the wheel at 0.5 gives
    // 0.75, hence depth 1.5 and mix 0.09; with both at 0 the mix is 0.
    const double h = m + (1.0 - m) * modulationTargetValue;
    dsp::TempoModulator::Settings s;
    // Runs from 0.5 at motion 0 to 6 at motion 1, the same curve updateLfoRate uses for the
    // tremolo.
    s.rate = 0.5 * std::pow (12.0, m);
    s.depth = 2.0 * h;
    s.delay = 8.0;
    s.spread = 1.0;
    s.mix = 0.12 * h;
    s.voices = 2;
    // catchUpChorus depends on this being 0: the lines then hold plain input and can be rebuilt
    // from remembered samples.
    s.feedback = 0.0;
    s.stereoWidth = 1.0;
    s.tone = 20000.0;
    s.input = 0.0;
    s.output = 0.0;
    s.phase = 90.0;
    s.eqLow = s.eqMid = s.eqHigh = 0.0;
    s.colour = 0.0;
    s.shape = dsp::TempoModulator::sine;
    s.character = dsp::TempoModulator::clean;
    s.division = 1;
    s.tempoBpm = 120.0;
    s.sync = false;
    chorusTarget = s;
    chorus.setParameters (s);
}

bool CharacterStage::shelvesSettled() const
{
    return shelfNow == shelfGoal && shelfMiddle == shelfGoal;
}

void CharacterStage::updateBlendGains (double b0)
{
    if (b0 == blendFor)
        return;
    blendFor = b0;
    const double b = clampOr (b0, 0.0, 1.0, 0.5);
    // At the centre both sources play in full, and moving to one side fades only the other: 0.25
    // leaves the first at 1 and the second at sin(pi / 4), about 0.707, while 0.75 swaps them. The
    // ends are set to exactly 0 rather than left to rounding in the sine and cosine.
    blendGain1 = blendGain2 = 1.0;
    if (b <= 0.0)
        blendGain2 = 0.0;
    else if (b >= 1.0)
        blendGain1 = 0.0;
    else if (b < 0.5)
        blendGain2 = std::sin (pi * b);
    else if (b > 0.5)
        blendGain1 = std::cos (pi * (b - 0.5));
}

void CharacterStage::updateWoodAmount (double w)
{
    if (w == woodFor)
        return;
    woodFor = w;
    // The curve keeps low settings subtle: 0.25 gives 0.18 * 0.125 = 0.0225, and 1.0 gives the
    // full 0.18.
    woodAmount = 0.18 * std::pow (w, 1.5);
}

void CharacterStage::updateSendLevel()
{
    double s = smoothed[space];
    if (smoothed[blend] > 0.5)
    {
        // Past the centre, blend adds reverb of its own even with space at 0: blend 0.75 adds 0.5
        // * 0.5 * 0.1 = 0.025, and blend 1.0 adds 0.1.
        const double dream = 2.0 * smoothed[blend] - 1.0;
        s += dream * dream * 0.1;
    }
    if (s != sendFor)
    {
        sendFor = s;
        // The cap comes before the power, so space 1.0 plus the blend's extra still gives no more
        // than 0.25.
        sendLevel = std::pow (std::min (s, 1.0), 1.5) * 0.25;
    }
}

void CharacterStage::updateLfoRate()
{
    // A power per sample while nothing moves cost more than the LFO itself.
    if (smoothed[motion] == lfoMotionFor)
        return;
    lfoMotionFor = smoothed[motion];
    lfo.setSettings ({ MotionLfo::sine, false, 0.5 * std::pow (12.0, lfoMotionFor), 1.0, 0.0, false });
}

void CharacterStage::shapeGliding (const sampler::StereoBus* sources, bool twoSources, bool warm,
                                   const float* left, const float* right, int n)
{
    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    for (int k = 0; k < n; ++k)
    {
        // Goes first so that everything below reads this sample's values; once settled it returns
        // at once.
        smoothParameters();
        double x = left[k];
        double y = right != nullptr ? right[k] : left[k];

        // The blend replaces the incoming signal with a fresh mix of the two sources. At exactly
        // 0.5, or with fewer than two sources, the input passes as it is.
        if (const double b0 = smoothed[blend]; b0 != 0.5 && twoSources)
        {
            updateBlendGains (b0);
            x = blendGain1 * sources[0].left[k] + blendGain2 * sources[1].left[k];
            y = blendGain1 * sources[0].right[k] + blendGain2 * sources[1].right[k];
            if (right == nullptr)
                x = y = (x + y) * 0.5;
        }

        if (const double w = smoothed[wood]; w != 0.0)
        {
            updateWoodAmount (w);
            const double amount = woodAmount;
            // The three resonances run side by side on the unaltered sample and are added to it,
            // so none of them hears another's output.
            const double xl = x, yr = y;
            x += (woodFilters[0].process (xl) + 0.8 * woodFilters[2].process (xl) +
                  0.6 * woodFilters[4].process (xl)) *
                 amount;
            y += (woodFilters[1].process (yr) + 0.8 * woodFilters[3].process (yr) +
                  0.6 * woodFilters[5].process (yr)) *
                 amount;
        }

        if (warm)
            for (std::size_t stage = 0; stage < 2; ++stage)
            {
                smoothShelf (stage);
                x = shelfFilters[stage * 2].process (x);
                y = shelfFilters[stage * 2 + 1].process (y);
            }

        wl[k] = (float) x;
        wr[k] = (float) y;

        updateLfoRate();
        const double v = lfo.advance();
        const double p = lfo.phase();
        // Kept for the chorus, which process runs later with the same phases as this tremolo.
        phases[(std::size_t) k] = p;

        const double d = tremoloDepth();
        // The gain swings between 1 - d and 1, so the tremolo only lowers the level. The right
        // side runs a quarter cycle ahead of the left.
        gainLeft[(std::size_t) k] = (float) (1.0 - (0.5 * v + 0.5) * d);
        gainRight[(std::size_t) k] = (float) (1.0 - (0.5 * std::sin (2.0 * pi * (p + 0.25)) + 0.5) * d);

        updateSendLevel();
        send[(std::size_t) k] = (float) sendLevel;
    }
}

void CharacterStage::toneGliding (int n)
{
    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    for (int k = 0; k < n; ++k)
        for (std::size_t stage = 2; stage < 4; ++stage)
        {
            // Moves the coefficients before filtering the sample, as the warmth stages do. These
            // two stages have their own loop because the saturator comes between them and the
            // warmth shelves.
            smoothShelf (stage);
            wl[k] = (float) shelfFilters[stage * 2].process (wl[k]);
            wr[k] = (float) shelfFilters[stage * 2 + 1].process (wr[k]);
        }
}

#if defined(__SSE2__)
namespace
{
/** One step of both lanes as BiquadState::process takes it, with no test for tiny states: that
    test sat on each filter's loop-carried path, so it runs once a block instead (flushTiny). */
__m128d stepPair (dsp::BiquadPair& f, __m128d x)
{
    const __m128d y = _mm_add_pd (_mm_mul_pd (f.b0, x), f.s1);
    // The order matters: y needs the old s1, and s1 needs the old s2, so s2 is rewritten last.
    f.s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (f.b1, x), _mm_mul_pd (f.a1, y)), f.s2);
    f.s2 = _mm_sub_pd (_mm_mul_pd (f.b2, x), _mm_mul_pd (f.a2, y));
    return y;
}

/** States below 1e-30 cleared, as processFlushingTiny does each sample; a state takes far more than
    a block to fall from there to a denormal. */
void flushTiny (dsp::BiquadPair& f)
{
    f.s1 = dsp::BiquadPair::flushed (f.s1);
    f.s2 = dsp::BiquadPair::flushed (f.s2);
}

void storePair (__m128d values, float* left, float* right)
{
    // The low lane is left and the high lane right, which is why _mm_set_pd calls here name the
    // right sample first.
    const auto narrowed = _mm_cvtpd_ps (values);
    *left = _mm_cvtss_f32 (narrowed);
    *right = _mm_cvtss_f32 (_mm_shuffle_ps (narrowed, narrowed, 1));
}
} // namespace

void CharacterStage::shapeSteady (const sampler::StereoBus* sources, bool twoSources, bool warm,
                                  const float* left, const float* right, int n)
{
    // Every value sits on its target: the gains are constants, both channels' filters step side by
    // side, and the tremolo's sines follow one rotation seeded from the LFO's phase.
    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    const bool blending = smoothed[blend] != 0.5 && twoSources;
    if (blending)
        updateBlendGains (smoothed[blend]);
    const bool woody = smoothed[wood] != 0.0;
    if (woody)
        updateWoodAmount (smoothed[wood]);
    const auto g1 = _mm_set1_pd (blendGain1), g2 = _mm_set1_pd (blendGain2), half = _mm_set1_pd (0.5);
    const auto amount = _mm_set1_pd (woodAmount), second = _mm_set1_pd (0.8), third = _mm_set1_pd (0.6);
    std::array<dsp::BiquadPair, 3> woodLanes {};
    for (std::size_t band = 0; band < 3; ++band)
        woodLanes[band] = dsp::BiquadPair::load (woodFilters[band * 2], woodFilters[band * 2 + 1]);
    auto lowShelf = dsp::BiquadPair::load (shelfFilters[0], shelfFilters[1]);
    auto highShelf = dsp::BiquadPair::load (shelfFilters[2], shelfFilters[3]);
    for (int k = 0; k < n; ++k)
    {
        __m128d x;
        if (blending)
        {
            x = _mm_add_pd (_mm_mul_pd (g1, _mm_set_pd (sources[0].right[k], sources[0].left[k])),
                            _mm_mul_pd (g2, _mm_set_pd (sources[1].right[k], sources[1].left[k])));
            // Adds the swapped lanes and halves, putting the mono mean in both: 0.6 and 0.2 become
            // 0.4 and 0.4.
            if (right == nullptr)
                x = _mm_mul_pd (_mm_add_pd (x, _mm_shuffle_pd (x, x, 1)), half);
        }
        else
            x = _mm_set_pd (right != nullptr ? right[k] : left[k], left[k]);
        if (woody)
        {
            const auto resonance = _mm_add_pd (
                _mm_add_pd (stepPair (woodLanes[0], x), _mm_mul_pd (second, stepPair (woodLanes[1], x))),
                _mm_mul_pd (third, stepPair (woodLanes[2], x)));
            x = _mm_add_pd (x, _mm_mul_pd (resonance, amount));
        }
        if (warm)
            x = stepPair (highShelf, stepPair (lowShelf, x));
        storePair (x, wl + k, wr + k);
    }
    for (auto* lanes : { &woodLanes[0], &woodLanes[1], &woodLanes[2], &lowShelf, &highShelf })
        flushTiny (*lanes);
    // The states must go back to the filters, or the next block, whichever path it takes, would
    // continue from old ones.
    for (std::size_t band = 0; band < 3; ++band)
        woodLanes[band].store (woodFilters[band * 2], woodFilters[band * 2 + 1]);
    lowShelf.store (shelfFilters[0], shelfFilters[1]);
    highShelf.store (shelfFilters[2], shelfFilters[3]);

    // Has to precede lfo.run, which fills the phases at the rate set here. The turn below repeats
    // the same rate formula and must stay in step with it.
    updateLfoRate();
    const double d = tremoloDepth();
    const double turn = 2.0 * pi * 0.5 * std::pow (12.0, smoothed[motion]) / sampleRate;
    const double stepSin = std::sin (turn), stepCos = std::cos (turn);
    lfo.run (phases.data(), n);
    // Seeding from the real phase each block keeps rounding in the rotation from building up
    // beyond one block. Reading the first phase needs n of at least 1, which process ensures.
    double sine = std::sin (2.0 * pi * phases[0]), cosine = std::cos (2.0 * pi * phases[0]);
    for (int k = 0; k < n; ++k)
    {
        if (k > 0)
        {
            // Held in a temporary because the cosine's step still needs the old sine. The cosine
            // serves the right channel, being the sine a quarter cycle on.
            const double turned = sine * stepCos + cosine * stepSin;
            cosine = cosine * stepCos - sine * stepSin;
            sine = turned;
        }
        gainLeft[(std::size_t) k] = (float) (1.0 - (0.5 * sine + 0.5) * d);
        gainRight[(std::size_t) k] = (float) (1.0 - (0.5 * cosine + 0.5) * d);
    }

    updateSendLevel();
    std::fill_n (send.begin(), n, (float) sendLevel);
}

void CharacterStage::toneSteady (int n)
{
    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    auto low = dsp::BiquadPair::load (shelfFilters[4], shelfFilters[5]);
    auto high = dsp::BiquadPair::load (shelfFilters[6], shelfFilters[7]);
    for (int k = 0; k < n; ++k)
        storePair (stepPair (high, stepPair (low, _mm_set_pd (wr[k], wl[k]))), wl + k, wr + k);
    flushTiny (low);
    flushTiny (high);
    low.store (shelfFilters[4], shelfFilters[5]);
    high.store (shelfFilters[6], shelfFilters[7]);
}
#else
// Without SSE2 the sample-by-sample path does this work too; with everything landed, its smoothing
// calls return early.
void CharacterStage::shapeSteady (const sampler::StereoBus* sources, bool twoSources, bool warm,
                                  const float* left, const float* right, int n)
{
    shapeGliding (sources, twoSources, warm, left, right, n);
}

void CharacterStage::toneSteady (int n)
{
    toneGliding (n);
}
#endif

std::int64_t CharacterStage::chorusLandingSamples() const
{
    // The chorus's values glide with a 20 ms time constant and land within 1e-12 in under 30 of
    // them from anything the macros set; a second at the chorus's own rate is 50.
    return (std::int64_t) chorus.sampleRate();
}

void CharacterStage::remember (const float* left, const float* right, int n)
{
    const auto size = (int) historyLeft.size();
    for (int done = 0; done < n;)
    {
        // A run stops at the end of the ring and the rest wraps: size 1000, position 900 and 300
        // samples copy 100, then 200, leaving the position at 200.
        const int run = std::min (n - done, size - historyWrite);
        std::copy_n (left + done, run, historyLeft.data() + historyWrite);
        std::copy_n (right + done, run, historyRight.data() + historyWrite);
        historyWrite = historyWrite + run == size ? 0 : historyWrite + run;
        done += run;
    }
    // Counts every skipped sample, even those already overwritten, because the chorus's write
    // position depends on the full number.
    chorusSkipped += n;
}

void CharacterStage::catchUpChorus()
{
    if (chorusSkipped == 0)
        return;
    // A landed chorus with its wet at 0 only writes its input into its lines, one slot on per
    // sample: replaying the last lineLength samples, and as many more as put the write position where
    // every skipped sample would have, leaves lines and position as they would have been.
    const auto line = (std::int64_t) chorus.lineLength();
    const auto size = (std::int64_t) historyLeft.size();
    // With a line of 1000 and 2500 skipped this replays 1500, which ends at the same position
    // modulo 1000. The result stays below two lines, the size of the history, and never exceeds
    // what was skipped.
    auto replay = chorusSkipped < line ? chorusSkipped : line + chorusSkipped % line;
    // Adding the size keeps the difference from going negative before the remainder: position 200,
    // replay 1500, size 2000 starts at 700.
    auto read = ((std::int64_t) historyWrite - replay + size) % size;
    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    while (replay > 0)
    {
        const int run = (int) std::min ({ replay, (std::int64_t) maximumBlock, size - read });
        std::copy_n (historyLeft.data() + read, run, wl);
        std::copy_n (historyRight.data() + read, run, wr);
        // The output is thrown away; only the chorus's inner state counts. The work buffers are
        // scratch here, so this must run before the shaping step fills them.
        chorus.process (wl, wr, run);
        read = read + run == size ? 0 : read + run;
        replay -= run;
    }
    chorusSkipped = 0;
}

void CharacterStage::process (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                              float* right, int count)
{
    if (!prepared || left == nullptr || count <= 0)
        return;
    // Samples beyond the maximum block are left untouched, so a longer count has to be split by
    // the caller.
    const int n = std::min (maximumBlock, count);
    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    double* const phase = phases.data();

    // Smoothed values and targets must both be neutral, so a glide that is starting or ending
    // still gets processed. The tail count keeps the stage active until the reverb has rung out.
    // Attack and release are not tested because they do not touch the audio here.
    const bool neutral = smoothed[warmth] == 0.0 && smoothed[wood] == 0.0 && smoothed[motion] == 0.0 &&
                         smoothed[space] == 0.0 && smoothed[tone] == 0.5 && smoothed[blend] == 0.5 &&
                         target[warmth] == 0.0 && target[wood] == 0.0 && target[motion] == 0.0 &&
                         target[space] == 0.0 && target[tone] == 0.5 && target[blend] == 0.5 &&
                         modulation == 0.0 && modulationGoal == 0.0 && tailSamples <= 0;
    if (neutral)
    {
        // The chorus and LFO keep their course, so leaving neutral never jumps.
        if (!settled)
            for (int k = 0; k < n; ++k)
                smoothParameters();
        lfo.run (phase, n);
        if (chorusFedSamples < chorusLandingSamples())
        {
            // Until its own glides have landed the chorus runs on a copy.
            std::copy_n (left, n, wl);
            std::copy_n (right != nullptr ? right : left, n, wr);
            chorus.process (wl, wr, n, phase);
            chorusFedSamples += n;
        }
        else
            remember (left, right != nullptr ? right : left, n);
        return;
    }

    // The order counts: the replay needs the chorus still at its landed neutral settings, so the
    // new ones follow only after it. Zeroing the fed count makes the next neutral stretch let the
    // chorus land again.
    chorusFedSamples = 0;
    catchUpChorus();
    updateChorus (modulationGoal);
    saturator.setParameters (0.004 * target[warmth] * target[warmth], 1.0, 0.0);
    const bool twoSources = sources != nullptr && sourceCount >= 2;
    // Both as the block starts: a filter stage runs the whole block or none of it.
    const bool warm = warmthActive(), toned = toneActive();
    // Settled only once every glide, the shelves' included, has landed; until then sample by sample.
    const bool steady = settled && shelvesSettled();
    if (steady)
        shapeSteady (sources, twoSources, warm, left, right, n);
    else
        shapeGliding (sources, twoSources, warm, left, right, n);

    if (warm)
        saturator.process (wl, wr, n, false);

    if (toned)
    {
        if (steady)
            toneSteady (n);
        else
            toneGliding (n);
    }

    // Runs in every active block, even with its mix at 0, so its lines stay filled with recent
    // sound.
    chorus.process (wl, wr, n, phase);

    float* const rl = reverbLeft.data();
    float* const rr = reverbRight.data();
    double peak = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // The tremolo comes before the send is taken, so the reverb hears it too.
        wl[k] *= gainLeft[(std::size_t) k];
        wr[k] *= gainRight[(std::size_t) k];
        rl[k] = send[(std::size_t) k] * wl[k];
        rr[k] = send[(std::size_t) k] * wr[k];
        peak = std::max (peak, (double) std::max (std::abs (rl[k]), std::abs (rr[k])));
    }

    // Each block with an audible send starts the full tail length again; silent blocks then count
    // it down while the reverb keeps running.
    if (peak > silenceThreshold)
        tailSamples = (std::int64_t) std::llround (reverb.tailLengthSeconds() * sampleRate);
    bool reverbRan = false;
    if (peak > silenceThreshold || tailSamples > 0)
    {
        float* channels[] = { rl, rr };
        reverb.process (channels, 2, n);
        tailSamples = std::max<std::int64_t> (0, tailSamples - n);
        reverbRan = true;
    }

    for (int k = 0; k < n; ++k)
    {
        // If the reverb did not run, these buffers still hold the raw send, which must not be
        // mixed in as wet sound.
        const float wetLeft = reverbRan ? rl[k] : 0.0f;
        const float wetRight = reverbRan ? rr[k] : 0.0f;
        if (right != nullptr)
        {
            left[k] = wl[k] + wetLeft;
            right[k] = wr[k] + wetRight;
        }
        else
            left[k] = (wl[k] + wr[k] + wetLeft + wetRight) * 0.5f;
    }

    // Ends a tail before its nominal length once the reverb's output has faded. Clearing
    // tailSamples is also what lets the stage become neutral again.
    if (peak <= silenceThreshold && reverbRan)
    {
        bool audible = false;
        for (int k = 0; k < n && !audible; ++k)
            audible = std::abs (rl[k]) >= idleLevel || std::abs (rr[k]) >= idleLevel;
        if (audible)
            silentSamples = 0;
        else if ((silentSamples += n) >= idleSamples)
        {
            tailSamples = 0;
            silentSamples = 0;
            reverb.reset();
        }
    }
}
} // namespace corvane::keys
