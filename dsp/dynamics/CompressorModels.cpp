/*
 * Turns one settings record into the per-sample constants of six compressor characters, and bends
 * blocks of samples by their gain reduction. Each configure first stores a clamped copy of the
 * record, then derives everything from that copy, so out-of-range settings never reach the
 * logarithms, roots and divisions. Times become one-pole coefficients, except in VcaModel, which
 * turns attack and release into fixed steps per sample. The level just under the threshold is
 * converted to a linear peak or mean square, according to the model's detector.
 */
#include "dsp/dynamics/CompressorModels.h"

namespace corvane::dsp
{
namespace dynamics
{
// With clampKnee false the knee passes through exactly as given, even when out of range. The
// callers that pass false never read settings.knee below; a model that starts to use it must pass
// true.
CompressorModelParameters clampModelParameters (const CompressorModelParameters& record, bool clampKnee)
{
    CompressorModelParameters held = record;
    held.sampleRate = sanitiseSampleRate (record.sampleRate);
    held.threshold = sanitised (record.threshold, -18.0, { -80.0, 0.0 });
    held.ratio = sanitised (record.ratio, 4.0, { 1.0, 20.0 });
    held.attack = sanitised (record.attack, 10.0, { 0.01, 200.0 });
    held.release = sanitised (record.release, 100.0, { 5.0, 2000.0 });
    if (clampKnee)
        held.knee = sanitised (record.knee, 6.0, { 0.0, 24.0 });
    return held;
}

double timeCoefficient (double ms, double sampleRate)
{
    // The floor of 1e-7 s keeps the divisor above zero for a time of 0. 10 ms at 48000 Hz is 480
    // samples, giving exp (-1/480), about 0.99792.
    return std::exp (-1.0 / (std::max (1e-7, ms * 0.001) * sampleRate));
}

#if CORVANE_DSP_WIDE
namespace
{
// Handles whole groups of four and returns how many values it changed: a count of 10 returns 8,
// and the last two are left to the caller.
CORVANE_DSP_TARGET_AVX2 std::size_t oddColoursWide (double* samples, const double* gainsDb, std::size_t count,
                                                    double fullAtDb, double depth)
{
    const __m256d one = _mm256_set1_pd (1.0), sign = _mm256_set1_pd (-0.0), full = _mm256_set1_pd (fullAtDb),
                  deepest = _mm256_set1_pd (depth);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d sample = _mm256_loadu_pd (samples + i), gainDb = _mm256_loadu_pd (gainsDb + i);
        // The sign flip makes a reduction positive, and the minimum caps it at full depth. With
        // fullAtDb 12 and depth 0.1, a gain of -6 dB gives an amount of 0.05; a sample of 0.5 then
        // becomes 0.5 - 0.05 * 0.5 * 0.5 / 1.5, about 0.4917.
        const __m256d amount =
            _mm256_mul_pd (_mm256_min_pd (_mm256_div_pd (_mm256_xor_pd (gainDb, sign), full), one), deepest);
        const __m256d magnitude = _mm256_andnot_pd (sign, sample);
        const __m256d bent =
            _mm256_sub_pd (sample, _mm256_div_pd (_mm256_mul_pd (_mm256_mul_pd (amount, sample), magnitude),
                                                  _mm256_add_pd (magnitude, one)));
        // Ordered and signalling, as the two-value form's compare.
        const __m256d reduced = _mm256_cmp_pd (gainDb, _mm256_setzero_pd(), _CMP_LT_OS);
        // Samples whose gain is zero, positive or NaN are written back unchanged.
        _mm256_storeu_pd (samples + i,
                          _mm256_or_pd (_mm256_and_pd (reduced, bent), _mm256_andnot_pd (reduced, sample)));
    }
    return i;
}
} // namespace
#endif

std::size_t oddColoursFour (double* samples, const double* gainsDb, std::size_t count, double fullAtDb,
                            double depth)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        return oddColoursWide (samples, gainsDb, count, fullAtDb, depth);
#endif
    // Zero tells the caller that nothing was processed, so the whole block is still to be done.
    return 0;
}

namespace
{
/** exp (-1 / (fs * seconds)) */
double poleFor (double seconds, double sampleRate)
{
    // Has no floor, unlike timeCoefficient, so seconds must be above zero; the calls below pass
    // positive constants.
    return std::exp (-1.0 / (sampleRate * seconds));
}
} // namespace
} // namespace dynamics

using dynamics::dbToGain;
using dynamics::poleFor;
using dynamics::timeCoefficient;

void GlueModel::configure (const CompressorModelParameters& record)
{
    settings = dynamics::clampModelParameters (record, true);
    const double fs = settings.sampleRate;
    // Gain change per dB over the threshold: ratio 4 gives -0.75, so 10 dB over asks for -7.5 dB.
    // Ratio 1 gives 0.
    compression = 1.0 / settings.ratio - 1.0;
    rmsCoef = poleFor (0.01, fs);
    peakDecay = poleFor (0.005, fs);
    attackCoef = timeCoefficient (std::max (1.0, settings.attack), fs);
    fastReleaseCoef = timeCoefficient (0.4 * settings.release, fs);
    slowReleaseCoef = timeCoefficient (1.4 * settings.release, fs);
    // Must precede the two quiet levels, which sit half this width under the threshold: -18 dB
    // with a knee of 2 widens to 6 and gives -21 dB.
    kneeWidth = std::max (6.0, settings.knee);
    quietMeanSquare = dynamics::meanSquareAt (settings.threshold - kneeWidth * 0.5);
    quietPeak = dbToGain (settings.threshold - kneeWidth * 0.5);
}

void PunchModel::configure (const CompressorModelParameters& record)
{
    settings = dynamics::clampModelParameters (record, true);
    const double fs = settings.sampleRate;
    compression = 1.0 / settings.ratio - 1.0;
    peakDecay = poleFor (0.005, fs);
    attackCoef = timeCoefficient (std::max (0.1, settings.attack), fs);
    releaseCoef = timeCoefficient (settings.release, fs);
    fastReleaseCoef = timeCoefficient (0.5 * settings.release, fs);
    averageCoef = poleFor (0.1, fs);
    weightDecay = poleFor (0.15, fs);
    // 1.5 ms as whole samples: 72 at 48000 Hz, 66 at 44100 Hz.
    hold = (int) std::lround (fs * 0.0015);
    // A quarter of the knee, where GlueModel takes half: threshold -18 and knee 6 give -19.5 dB.
    quietPeak = dbToGain (settings.threshold - settings.knee * 0.25);
}

void VintageModel::configure (const CompressorModelParameters& record)
{
    settings = dynamics::clampModelParameters (record, false);
    const double fs = settings.sampleRate;
    compression = 1.0 / settings.ratio - 1.0;
    rmsCoef = poleFor (0.025, fs);
    // An attack of 10 ms becomes 40 ms; settings under 0.125 ms all end at 0.5 ms.
    attackCoef = timeCoefficient (std::max (0.5, 4.0 * settings.attack), fs);
    fastReleaseCoef = timeCoefficient (0.5 * settings.release, fs);
    slowReleaseCoef = timeCoefficient (2.2 * settings.release, fs);
    colourCoef = 1.0 - poleFor (0.05, fs);
    quietMeanSquare = dynamics::meanSquareAt (settings.threshold - 6.0);
}

void OptoModel::configure (const CompressorModelParameters& record)
{
    settings = dynamics::clampModelParameters (record, false);
    const double fs = settings.sampleRate;
    sampleRate = fs;
    rmsCoef = poleFor (0.01, fs);
    // The cell's attack bends with the fourth root of the setting: 5 ms up to 0.625, 20 ms from 160.
    const double attackSeconds =
        0.01 * std::min (2.0, std::max (0.5, std::pow (settings.attack / 10.0, 0.25)));
    attackCoef = std::exp (-1.0 / (std::max (1e-7, attackSeconds) * fs));
    // Square-root scaling held to 0.25..4, so the base release of 60 ms runs from 15 ms to 240 ms,
    // the latter from a setting of 1600 ms up.
    releaseScale = std::min (4.0, std::max (0.25, std::sqrt (settings.release / 100.0)));
    releaseCoef = std::exp (-1.0 / (std::max (1e-7, 0.06 * releaseScale) * fs));
    const double ratio = dynamics::sanitised (settings.ratio, 4.0, { 1.0, 20.0 });
    // Both branches meet at ratio 4 with an effective ratio of 3 and a knee of 18 dB. Above it the
    // ratio climbs to 20 and the knee narrows to 8 dB at a setting of 20, so changing one branch
    // alone opens a jump.
    if (ratio <= 4.0)
    {
        opticalRatio = 1.0 + (ratio - 1.0) * 0.6666666666666666;
        opticalKnee = 18.0;
    }
    else
    {
        opticalRatio = 3.0 + (ratio - 4.0) * 1.0625;
        opticalKnee = 18.0 - (ratio - 4.0) * 10.0 * 0.0625;
    }
    compression = 1.0 / opticalRatio - 1.0;
    memoryRise = 1.0 - poleFor (0.375, fs);
    memoryFall = 1.0 - poleFor (1.0, fs);
    colourCoef = 1.0 - poleFor (0.05, fs);
    quietMeanSquare = dynamics::meanSquareAt (settings.threshold - opticalKnee * 0.5);
    // Stays last, so that it runs with the new rate, release scale and coefficients already in
    // place.
    updateReleaseSteps();
}

void FetModel::configure (const CompressorModelParameters& record)
{
    settings = dynamics::clampModelParameters (record, false);
    const double fs = settings.sampleRate;
    const double ratio = settings.ratio;
    compression = 1.0 / ratio - 1.0;
    peakDecay = poleFor (0.0002, fs);
    // Attack 0.01..200 ms maps log-linearly onto 0.02..0.8 ms, release 5..2000 ms onto 50..1100 ms.
    attackCoef =
        timeCoefficient (0.02 * std::pow (40.0, std::log (settings.attack / 0.01) / std::log (20000.0)), fs);
    // The clamped release keeps the exponent within 0..1. A setting of 100 ms lies halfway on the
    // log scale and gives 50 * sqrt (22), about 235 ms.
    releaseCoef =
        timeCoefficient (50.0 * std::pow (22.0, std::log (settings.release / 5.0) / std::log (400.0)), fs);
    ratioScale = ratio >= 19.0 ? 1.05 : 1.0;
    kneeWidth = 3.0;
    // Linear in the ratio: about 0.103 at 1, 0.1575 at 4 and 0.45 at 20.
    drive = ((ratio - 4.0) * 0.65 * 0.0625 + 0.35) * 0.45;
    quietPeak = dbToGain (settings.threshold - kneeWidth * 0.5);
}

void VcaModel::configure (const CompressorModelParameters& record)
{
    settings = dynamics::clampModelParameters (record, false);
    const double fs = settings.sampleRate;
    compression = 1.0 / settings.ratio - 1.0;
    rmsCoef = poleFor (0.012, fs);
    // A linear step that covers 20 in the attack time: 10 ms at 48000 Hz gives about 0.0417 per
    // sample over 480 samples. A higher rate makes the step smaller, so the time holds.
    attackStep = 20.0 / (std::max (0.01, settings.attack) * 0.001) / fs;
    releaseStep = 20.0 / (std::max (0.01, settings.release) * 0.001) / fs;
    quietMeanSquare = dynamics::meanSquareAt (settings.threshold - 1.0);
}
} // namespace corvane::dsp
