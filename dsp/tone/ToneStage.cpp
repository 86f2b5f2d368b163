/*
 * Turns settings into targets and lets the tilt and the filter glide there while they process in
 * place. apply only sets targets, weights and flags; step16 moves the gliding values once per
 * stride and is what switches a finished half off; processActive calls it before each stretch of
 * samples. prepare and reset skip the glide by putting the values at their targets.
 */
#include "dsp/tone/ToneStage.h"

#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double tiltOff = 1e-4; // dB
constexpr int stride = 16;

/** A state this small only ever decays further; zero keeps a silent filter off denormals. */
void flushTiny (double& state)
{
    if (std::abs (state) < 1e-30)
        state = 0.0;
}
} // namespace

// apply runs again because the open cutoff depends on the rate; reset follows it because it copies
// the targets that apply sets.
void ToneStage::prepare (double sampleRate, int)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    // The share of the remaining distance covered per stride: at 48 kHz 1 - exp(-16 / 960), about
    // 0.0165.
    smooth16 = 1.0 - std::exp (-(double) stride / (0.02 * rate));
    k1000 = 1.0 - std::exp (-2.0 * pi * 1000.0 / rate);
    apply (settings);
    reset();
}

// The margins of 0.5 Hz count a cutoff at the open end of its range as no filter. A band-pass has
// no open end, so it is always wanted.
bool ToneStage::filterWanted() const
{
    switch (settings.mode)
    {
        case 0:
            return settings.cutoff < 19999.5;
        case 1:
            return settings.cutoff > 20.5;
        case 2:
            return true;
        default:
            return false;
    }
}

void ToneStage::apply (const Settings& newSettings)
{
    // Kept as given, before clamping, so that a repeated out-of-range value still matches in
    // setParameters.
    requested = newSettings;
    using dynamics::sanitised;
    settings.amount = sanitised (newSettings.amount, 0.5, { 0.0, 1.0 });
    settings.mode = newSettings.mode;
    settings.cutoff = sanitised (newSettings.cutoff, 20000.0, { 20.0, 20000.0 });
    settings.resonance = sanitised (newSettings.resonance, 0.0, { 0.0, 1.0 });

    // An amount of 0.75 gives +3 dB.
    tiltTargetDb = (settings.amount - 0.5) * 12.0;
    k = 1.0 / (9.4 * settings.resonance * settings.resonance + 0.6);
    if (settings.mode >= 0 && settings.mode <= 2)
    {
        filterMode = settings.mode;
        lowWeight = filterMode == 0 ? 1.0 : 0.0;
        highWeight = filterMode == 1 ? 1.0 : 0.0;
        bandWeight = filterMode == 2 ? 1.0 : 0.0;
    }

    // openCutoff reads filterMode, so the mode has to be taken over before this.
    const bool wanted = filterWanted();
    cutoffTarget = wanted ? settings.cutoff : openCutoff();
    // A half that was off starts from its neutral point, 0 dB or the open cutoff, so that it
    // glides in instead of jumping.
    if (!tiltOn && std::abs (tiltTargetDb) > tiltOff)
    {
        tiltDb = 0.0;
        tiltGain = 1.0;
    }
    if (!filterOn && wanted)
        cutoffHz = openCutoff();
    // Flags are only raised here; a half that is no longer wanted keeps running until step16 has
    // glided it to neutral.
    tiltOn = tiltOn || std::abs (tiltTargetDb) > tiltOff;
    filterOn = filterOn || wanted;
}

void ToneStage::reset()
{
    std::fill (std::begin (tiltState), std::end (tiltState), 0.0);
    std::fill (std::begin (s1), std::end (s1), 0.0);
    std::fill (std::begin (s2), std::end (s2), 0.0);
    tiltDb = tiltTargetDb;
    tiltGain = std::pow (10.0, tiltDb / 20.0);
    tiltOn = std::abs (tiltTargetDb) > tiltOff;
    cutoffHz = cutoffTarget;
    filterOn = filterWanted();
    updateFilter (cutoffHz);
}

void ToneStage::updateFilter (double cutoff)
{
    // The trapezoidal state-variable filter (A. Simper, "Linear Trap Integrated SVF").
    const double fc = std::clamp (cutoff, 5.0, 0.45 * rate);
    // The clamp keeps the argument below pi / 2, where tan has its pole: at 0.45 x rate g is about
    // 6.3.
    const double g = std::tan (pi * fc / rate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void ToneStage::step16()
{
    if (tiltOn)
    {
        tiltDb += (tiltTargetDb - tiltDb) * smooth16;
        tiltGain = std::pow (10.0, tiltDb / 20.0);
        // Both must be near 0 dB, as a glide may cross 0 on its way to another target.
        if (std::abs (tiltTargetDb) <= tiltOff && std::abs (tiltDb) <= tiltOff)
            tiltOn = false;
        for (auto& state : tiltState)
            flushTiny (state);
    }
    if (filterOn)
    {
        cutoffHz += (cutoffTarget - cutoffHz) * smooth16;
        updateFilter (cutoffHz);
        // An exponential glide only approaches its target, so the filter counts as open a little
        // before it: above 0.4365 x rate, or below 7 Hz on the way to 5.
        const bool open = filterMode == 1 ? cutoffHz < 7.0 : cutoffHz > 0.45 * 0.97 * rate;
        if (!filterWanted() && open)
        {
            filterOn = false;
            std::fill (std::begin (s1), std::end (s1), 0.0);
            std::fill (std::begin (s2), std::end (s2), 0.0);
        }
        for (int c = 0; c < 2; ++c)
        {
            flushTiny (s1[c]);
            flushTiny (s2[c]);
        }
    }
}

void ToneStage::processActive (float* left, float* right, int count)
{
    if (left == nullptr)
        return;
    float* const channels[] = { left, right };
    const int channelCount = right == nullptr ? 1 : 2;
    // Strides count from the start of each call, so a call of 8 samples also takes a full glide
    // step. Once both halves are off the remaining samples stay as they are.
    for (int start = 0; start < count && (tiltOn || filterOn); start += stride)
    {
        step16();
        const int end = std::min (count, start + stride);
        for (int c = 0; c < channelCount; ++c)
        {
            float* const x = channels[c];
            if (tiltOn)
            {
                // Highs raised and lows lowered by the same number of dB, split at 1 kHz.
                const double up = tiltGain, down = 1.0 / tiltGain;
                double lp = tiltState[c];
                for (int i = start; i < end; ++i)
                {
                    const double in = x[i];
                    lp += (in - lp) * k1000;
                    x[i] = (float) ((in - lp) * up + lp * down);
                }
                tiltState[c] = lp;
            }
            if (filterOn)
            {
                double z1 = s1[c], z2 = s2[c];
                for (int i = start; i < end; ++i)
                {
                    const double in = x[i];
                    const double band = a1 * z1 + a2 * (in - z2);
                    const double low = z2 + a2 * z1 + a3 * (in - z2);
                    z1 = 2.0 * band - z1;
                    z2 = 2.0 * low - z2;
                    // The bracket is the high-pass output. The band output is not multiplied by k,
                    // so its gain at the cutoff is 1 / k, which is the Q.
                    x[i] = (float) ((in - k * band - low) * highWeight + low * lowWeight + band * bandWeight);
                }
                s1[c] = z1;
                s2[c] = z2;
            }
        }
    }
}
} // namespace corvane::dsp
