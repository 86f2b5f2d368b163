/*
 * Shapes a chunk of audio in place through a fixed run of stages, each gliding towards a target.
 * apply() turns the percent settings into those targets, and the tail counters decide which stages
 * run: setParameters refills a tail while its target is away from zero, and the stage's own run
 * counts it down once the target is zero. A spent tail clears that stage's memory, so a later
 * start does not pick up old audio. Note starts wait in a small list with block offsets until the
 * chunk that contains them. prepare has to come first, because it derives the coefficients from
 * the sample rate and allocates the width delay line.
 */
#include "instruments/qbass/VoiceChain.h"

#include "dsp/biquad/BiquadPair.h"
#include "dsp/simd/TanhBlock.h"
#include <algorithm>
#include <cmath>

namespace corvane::qbass
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The fraction of the remaining distance a smoother covers per sample, so that about 63 % is
// covered after the given time. For 0.02 s at 48000 Hz it is 1 - exp(-1/960), about 0.00104. A
// cutoff frequency f is passed as the time 1 / (2 pi f).
double onePole (double seconds, double rate)
{
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}

double percent (double value)
{
    // The finite test comes first because std::clamp would let a NaN through; an infinity also
    // becomes 0, not 100.
    return std::isfinite (value) ? std::clamp (value, 0.0, 100.0) : 0.0;
}

/** The drive block's output level that keeps a driven tone near its dry loudness. */
double driveLevelDb (double amount)
{
    static constexpr std::array<double, 6> table { 0.0, 1.3, 4.5, 7.8, 10.1, 11.8 };
    // The table has a point at each 0.2 of the amount, with straight lines between. An amount of
    // 0.5 gives x = 2.5 and i = 2, so 4.5 + 3.3 * 0.5 = 6.15 dB. Capping i at 4 keeps i + 1 inside
    // the table when the amount is 1.
    const double x = std::clamp (amount, 0.0, 1.0) * 5.0;
    const int i = std::min ((int) std::floor (x), 4);
    return table[(std::size_t) i] + (table[(std::size_t) i + 1] - table[(std::size_t) i]) * (x - i);
}
} // namespace

void softClip (float* samples, int n)
{
    dsp::simd::softCeiling (samples, n);
}

void VoiceChain::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    tail = (int) std::floor (0.4 * rate);
    a20 = onePole (0.02, rate);
    a05 = onePole (0.0005, rate);
    a120 = onePole (0.12, rate);
    a1 = onePole (0.001, rate);
    // The shelves glide once per 16 samples, so one step covers what 16 steps of a20 would.
    shelfGlide = 1.0 - std::exp (-(double) shelfBlock / (0.02 * rate));
    k400 = onePole (1.0 / (twoPi * 400.0), rate);
    k2000 = onePole (1.0 / (twoPi * 2000.0), rate);
    k200 = onePole (1.0 / (twoPi * 200.0), rate);
    noiseDecay = std::exp (-1.0 / (0.015 * rate));
    // 9 ms of delay, 432 samples at 48000 Hz. At least one sample is kept, so an empty line means
    // prepare has not run.
    widthLine.assign ((std::size_t) std::max (1, (int) std::lround (0.009 * rate)), 0.0f);
    driveBlock.prepare (rate);
    toneStage.prepare (rate);
    clearState();
}

void VoiceChain::reset()
{
    // This must come before the glides are set, since it zeroes them. It also empties the tails,
    // so the stages wait for the next setParameters to refill them.
    clearState();
    // After a reset or restore the glides start at their targets: a reopened song never glides.
    punchAmountValue = punchTarget;
    bodyGlided = bodyTarget;
    characterGlided = characterTarget;
    widthGlided = widthTarget;
}

// Clears signal memory but keeps the targets and the applied flag, so unchanged settings need no
// new apply() afterwards.
void VoiceChain::clearState()
{
    driveTail = punchTail = bodyTail = characterTail = widthTail = 0;
    triggerCount = 0;
    punchAmountValue = fast = slow = 0.0;
    punchGainValue = 1.0;
    clearShelf (bodyFilter, bodyGlided, bodyDesigned);
    clearShelf (characterFilter, characterGlided, characterDesigned);
    for (auto& burst : bursts)
        burst = {};
    burstsSounding = 0;
    // The seed must not be zero, since the shift and xor steps in runNoise would then give zero
    // forever. Restoring it makes the noise repeat after a reset.
    noiseState = 0x2545F491u;
    std::fill (widthLine.begin(), widthLine.end(), 0.0f);
    widthIndex = 0;
    widthL1 = widthL2 = widthGlided = 0.0;
    driveBlock.reset();
    toneStage.reset();
}

void VoiceChain::clearShelf (std::array<dsp::BiquadState, 2>& filter, double& glided, double& designed)
{
    for (auto& state : filter)
        state = {};
    glided = designed = 0.0;
}

void VoiceChain::apply (const Settings& settings)
{
    // The raw values are kept for the comparison in setParameters; against the cleaned ones, a
    // steady 120 would differ from its clamped 100 and be applied again each block.
    received = settings;
    applied = true;
    current = { percent (settings.drive), percent (settings.body),      percent (settings.punch),
                percent (settings.tone),  percent (settings.character), percent (settings.noise),
                percent (settings.width) };
    // Character also adds up to 40 points of drive and 30 of punch. With character 50 and drive
    // 20, the drive target is (20 + 20) / 100 = 0.4.
    const double c = current.character / 100.0;
    driveTarget = std::min (40.0 * c + current.drive, 100.0) / 100.0;
    punchTarget = std::min (30.0 * c + current.punch, 100.0) / 100.0;
    bodyTarget = (current.body - 50.0) / 50.0 * 8.0;
    // The tail logic compares with exactly 0, so a nearly centred knob has to land there: body
    // 49.98 gives -0.0032 dB, which becomes 0.
    if (std::abs (bodyTarget) < 0.005)
        bodyTarget = 0.0;
    characterTarget = 3.0 * c;
    noiseTarget = current.noise / 100.0;
    widthTarget = current.width / 100.0;

    driveBlock.setParameters (driveTarget, 1.0, -driveLevelDb (driveTarget));
    toneStage.setParameters ({ current.tone / 100.0, 0, 20000.0, 0.2 });
}

void VoiceChain::triggerNoise (int velocity, int sampleOffset)
{
    if (triggerCount >= maxTriggers)
        return;
    triggers[(std::size_t) triggerCount++] = { std::max (sampleOffset, 0), std::clamp (velocity, 1, 127) };
}

void VoiceChain::processActive (float* left, float* right, int n, int position)
{
    if (left == nullptr || n <= 0 || widthLine.empty())
        return; // not prepared yet

    // Punch runs ahead of drive, so its gain lift reaches the drive block's input.
    if (punchTail > 0)
        runPunch (left, right, n);
    if (driveTail > 0)
    {
        driveBlock.process (left, right, n, false);
        // With a tail of 19200 and chunks of 512, the block runs for 38 more chunks after the
        // amount reaches 0, then is reset.
        if (driveTarget == 0.0)
            driveTail -= n;
        if (driveTail < 1)
            driveBlock.reset();
    }
    if (bodyTail > 0 || characterTail > 0)
        runShelves (left, right, n);
    toneStage.process (left, right, n);
    if (triggerCount > 0 || burstsSounding > 0)
        runNoise (left, right, n, position);
    if (widthTail > 0 && right != nullptr)
        runWidth (left, right, n);
    // Clipping comes last because noise and width both add to the samples.
    softClip (left, n);
    if (right != nullptr)
        softClip (right, n);
}

void VoiceChain::runPunch (float* left, float* right, int n)
{
    if (right != nullptr)
        runPunchOn<true> (left, right, n);
    else
        runPunchOn<false> (left, left, n);
    if (punchTarget == 0.0)
        punchTail -= n;
    if (punchTail < 1)
    {
        slow = fast = punchAmountValue = 0.0;
        punchGainValue = 1.0;
    }
}

template <bool stereo>
void VoiceChain::runPunchOn (float* left, float* right, int n)
{
    // One channel feeds the detector twice, so mono and stereo lift alike. The state lives in
    // locals: the stores to the members were on every step of the recursions.
    const double target = punchTarget, glide = a1, attack = a05, release = a20, slowRelease = a120;
    double amount = punchAmountValue, f = fast, s = slow, gain = punchGainValue;
    for (int i = 0; i < n; ++i)
    {
        const double x = (std::abs ((double) left[i]) + std::abs ((double) right[i])) * 0.5;
        amount += (target - amount) * a20;
        // The fast follower rises in 0.5 ms and falls in 20 ms; the slow one rises in 20 ms and
        // falls in 120 ms. An attack therefore pulls them apart, and a steady tone brings them
        // together.
        f += (x - f) * (f < x ? attack : release);
        s += (x - s) * (x > s ? release : slowRelease);
        // How far the fast level leads the slow one, from 0 to 2; the small constant avoids
        // dividing by zero in silence. With f = 0.3 and s = 0.1 it is about 2, and an amount of
        // 0.5 then aims for a gain of about 1.8. The limit at full amount is 2.6.
        const double r = std::clamp ((f - s) / (s + 0.0001), 0.0, 2.0);
        gain += (1.0 + 0.8 * amount * r - gain) * glide;
        left[i] = (float) (left[i] * gain);
        // In mono, right is the same pointer as left, so writing it too would apply the gain
        // twice.
        if constexpr (stereo)
            right[i] = (float) (right[i] * gain);
    }
    punchAmountValue = amount;
    fast = f;
    slow = s;
    punchGainValue = gain;
}

void VoiceChain::runShelves (float* left, float* right, int n)
{
    for (int start = 0; start < n; start += shelfBlock)
    {
        const int count = std::min (shelfBlock, n - start);
        const bool bodyOn = bodyTail > 0, characterOn = characterTail > 0;
        bodyGlided += (bodyTarget - bodyGlided) * shelfGlide;
        characterGlided += (characterTarget - characterGlided) * shelfGlide;
        // Compared with the gain last designed, not with the previous step, so slow drift still
        // adds up to a redesign while tiny steps cost none.
        if (bodyOn && std::abs (bodyGlided - bodyDesigned) > 0.002)
        {
            bodyDesigned = bodyGlided;
            const auto c =
                dsp::Biquad::section (dsp::BiquadShape::lowShelf, 110.0, bodyGlided,
                                      dsp::Biquad::shelfQ (bodyGlided, 1.0), rate, dsp::nyquistClamp);
            // Replaces just the coefficients; the filter memories carry on, so the signal is not
            // interrupted.
            bodyFilter[0].coefficients = bodyFilter[1].coefficients = c;
        }
        if (characterOn && std::abs (characterGlided - characterDesigned) > 0.002)
        {
            characterDesigned = characterGlided;
            const auto c = dsp::Biquad::section (dsp::BiquadShape::peak, 2000.0, characterGlided, 0.8, rate,
                                                 dsp::nyquistClamp);
            characterFilter[0].coefficients = characterFilter[1].coefficients = c;
        }
#if defined(__SSE2__)
        if (right != nullptr)
        {
            // Both channels in the two lanes, each rounding as it would alone.
            auto body = dsp::BiquadPair::load (bodyFilter[0], bodyFilter[1]);
            auto character = dsp::BiquadPair::load (characterFilter[0], characterFilter[1]);
            for (int i = start; i < start + count; ++i)
            {
                // _mm_set_pd takes the high lane first, so left sits in the low lane and comes
                // back as out[0].
                __m128d x = _mm_set_pd ((double) right[i], (double) left[i]);
                if (bodyOn)
                    x = body.processFlushingTiny (x);
                if (characterOn)
                    x = character.processFlushingTiny (x);
                alignas (16) double out[2];
                _mm_store_pd (out, x);
                left[i] = (float) out[0];
                right[i] = (float) out[1];
            }
            // Stored after each sub-block, because the next one may write new coefficients into
            // these states before loading them again.
            body.store (bodyFilter[0], bodyFilter[1]);
            character.store (characterFilter[0], characterFilter[1]);
            continue;
        }
#endif
        for (int channel = 0; channel < (right != nullptr ? 2 : 1); ++channel)
        {
            float* samples = (channel == 0 ? left : right) + start;
            for (int i = 0; i < count; ++i)
            {
                double x = samples[i];
                if (bodyOn)
                    x = bodyFilter[(std::size_t) channel].processFlushingTiny (x);
                if (characterOn)
                    x = characterFilter[(std::size_t) channel].processFlushingTiny (x);
                samples[i] = (float) x;
            }
        }
    }
    // Counted after the whole chunk, so a stage does not switch off between sub-blocks.
    if (bodyTarget == 0.0)
        bodyTail -= n;
    if (characterTarget == 0.0)
        characterTail -= n;
    if (bodyTail < 1)
        clearShelf (bodyFilter, bodyGlided, bodyDesigned);
    if (characterTail < 1)
        clearShelf (characterFilter, characterGlided, characterDesigned);
}

void VoiceChain::runNoise (float* left, float* right, int n, int position)
{
    for (int t = 0; t < triggerCount;)
    {
        const auto trigger = triggers[(std::size_t) t];
        // Due in a later chunk, so it stays listed. With 64-sample chunks, offset 100 waits for
        // the chunk at position 64 and starts there with a delay of 36.
        if (trigger.offset >= position + n)
        {
            ++t;
            continue;
        }
        // The last trigger fills the gap, so t stays put to examine it next. Removal comes before
        // the noise test, so triggers are used up even with noise at 0.
        triggers[(std::size_t) t] = triggers[(std::size_t) --triggerCount];
        if (!(noiseTarget > 0.0))
            continue;
        auto* voice = &bursts[0];
        const auto idle =
            std::find_if (bursts.begin(), bursts.end(), [] (const Burst& b) { return !b.active; });
        if (idle != bursts.end())
            voice = &*idle;
        else
            voice = &*std::min_element (bursts.begin(), bursts.end(),
                                        [] (const Burst& a, const Burst& b) { return a.level < b.level; });
        *voice = {};
        voice->active = true;
        voice->level = 1.0;
        voice->delay = std::max (trigger.offset - position, 0);
        voice->gain = noiseTarget * 1.2 * trigger.velocity / 127.0;
    }
    for (auto& voice : bursts)
    {
        if (!voice.active)
            continue;
        for (int i = 0; i < n && voice.active; ++i)
        {
            if (voice.delay >= 1)
            {
                --voice.delay;
                continue;
            }
            noiseState ^= noiseState << 13;
            noiseState ^= noiseState >> 17;
            noiseState ^= noiseState << 5;
            // Maps the 32-bit state to the range -1 to 1.
            const double w = noiseState / 2147483648.0 - 1.0;
            // Taking away the part below 400 Hz and smoothing three times at 2000 Hz leaves a band
            // of noise between them.
            voice.lp400 += (w - voice.lp400) * k400;
            const double h = w - voice.lp400;
            voice.s1 += (h - voice.s1) * k2000;
            voice.s2 += (voice.s1 - voice.s2) * k2000;
            voice.s3 += (voice.s2 - voice.s3) * k2000;
            const auto add = (float) (voice.s3 * voice.gain * voice.level);
            left[i] += add;
            if (right != nullptr)
                right[i] += add;
            voice.level *= noiseDecay;
            // With the 15 ms decay this is reached after about 104 ms, which frees the voice.
            if (voice.level < 0.001)
                voice.active = false;
        }
    }
    burstsSounding =
        (int) std::count_if (bursts.begin(), bursts.end(), [] (const Burst& b) { return b.active; });
}

void VoiceChain::runWidth (float* left, float* right, int n)
{
    const int length = (int) widthLine.size();
    float* line = widthLine.data();
    const double target = widthTarget, glide = a20, k = k200;
    double w = widthGlided, l1 = widthL1, l2 = widthL2;
    int index = widthIndex;
    for (int i = 0; i < n; ++i)
    {
        w += (target - w) * glide;
        // Read before the slot is overwritten, so it holds the mono sum from one full line length
        // ago.
        const double d = line[index];
        line[index] = (left[i] + right[i]) * 0.5f;
        if (++index == length)
            index = 0;
        l1 += (d - l1) * k;
        l2 += ((d - l1) - l2) * k;
        // Two low-cut steps at 200 Hz keep the bass out of the side signal. It is added left and
        // subtracted right, so the sum of both channels stays the same.
        const double side = (d - l1 - l2) * w * 0.5;
        left[i] = (float) (left[i] + side);
        right[i] = (float) (right[i] - side);
    }
    widthGlided = w;
    widthL1 = l1;
    widthL2 = l2;
    widthIndex = index;
    if (widthTarget == 0.0)
        widthTail -= n;
    if (widthTail < 1)
    {
        // Without this, switching width on again would play the old contents of the line.
        std::fill (widthLine.begin(), widthLine.end(), 0.0f);
        widthL1 = widthL2 = widthGlided = 0.0;
    }
}
} // namespace corvane::qbass
