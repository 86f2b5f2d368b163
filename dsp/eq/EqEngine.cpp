/*
 * Holds the settings side of the equaliser and the design of its band coefficients. Setters bound
 * what they are given and then move a target or raise a flag, without designing a filter
 * themselves. recompute turns a band's current values into coefficients, and prepare and snapBand
 * call it after jumping the glides to their targets. prepare also passes the sample rate to the
 * bands and smoothers, so it has to run again whenever the rate changes.
 */
#include "dsp/eq/EqEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double defaultQ = 0.7071067811865476;
// Far beyond what any design uses, yet small enough that gliding between two of them never overflows.
constexpr double gainLimitDb = 1000.0;

double smoothingCoefficient (double sampleRate, double seconds)
{
    // After `seconds` the distance to the target has shrunk to 1/e, about 37 %. At 48000 Hz and
    // 0.02 s the product is 960 and the coefficient about 0.00104.
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}

/** log2 of a positive frequency or Q; infinity is taken as the largest double so glides stay finite. */
double finiteLog2 (double value)
{
    return std::log2 (std::min (value, std::numeric_limits<double>::max()));
}

double boundedDb (double gainDb)
{
    // NaN needs its own test because std::clamp would pass it through; infinities are clamped to
    // 1000 dB either way.
    return std::isnan (gainDb) ? 0.0 : std::clamp (gainDb, -gainLimitDb, gainLimitDb);
}

struct DefaultBand
{
    std::int32_t type;
    double frequencyHz, q;
};

constexpr DefaultBand defaultBands[EqEngine::bandCount] = {
    { EqEngine::lowShelf, 80.0, defaultQ }, { EqEngine::bell, 200.0, 1.0 },
    { EqEngine::bell, 650.0, 1.0 },         { EqEngine::bell, 2000.0, 1.0 },
    { EqEngine::bell, 6000.0, 1.0 },        { EqEngine::highShelf, 12000.0, defaultQ },
};
} // namespace

void peakingCoefficients (BiquadCoefficients& coefficients, double sampleRate, double frequencyHz,
                          double gainDb, double q)
{
    const double w0 = 2.0 * pi * frequencyHz / sampleRate;
    // The third figure is the square root of the linear gain: 12 dB gives about 1.995, whose
    // square is 3.98. Nothing is bounded here, so q and sampleRate must not be 0.
    coefficients =
        Biquad::coefficients (static_cast<std::int32_t> (BiquadShape::peak),
                              { std::cos (w0), std::sin (w0) / (2.0 * q), std::pow (10.0, gainDb / 40.0) });
}

void EqEngine::resetBandStates (BandStates& states)
{
    for (auto& state : states)
    {
        state.fill (0.0);
        state[0] = 1.0;
    }
}

void EqEngine::SmoothedValue::setCoefficient (double perSample)
{
    coefficient = perSample;
    // advance uses this value for whole chunks, so the coefficient should be changed only through
    // here. With 0.00104 per sample a chunk keeps about 0.967 of the distance; a coefficient of 1
    // or more keeps none.
    chunkDecay = perSample >= 1.0 ? 0.0 : std::pow (1.0 - perSample, chunkSize);
}

EqEngine::EqEngine()
{
    // Target and current are set together so nothing glides at the start. Width needs 1.0
    // explicitly, since a SmoothedValue starts at 0.
    width.target = width.current = 1.0;
    for (int i = 0; i < bandCount; ++i)
    {
        auto& band = bands[static_cast<std::size_t> (i)];
        band.type = defaultBands[i].type;
        band.logFrequency.target = band.logFrequency.current = std::log2 (defaultBands[i].frequencyHz);
        band.logQ.target = band.logQ.current = std::log2 (defaultBands[i].q);
    }
}

EqEngine::Band* EqEngine::bandAt (int index)
{
    return index >= 0 && index < bandCount ? &bands[static_cast<std::size_t> (index)] : nullptr;
}

void EqEngine::setBandEnabled (int index, bool enabled)
{
    if (auto* band = bandAt (index); band != nullptr && band->enabled != enabled)
    {
        band->enabled = enabled;
        // The compensation counts enabled bands only.
        autoGainDirty = true;
    }
}

void EqEngine::setBandType (int index, int type)
{
    // A type cannot glide, so the flag is what asks for new coefficients. Setting the same type
    // again costs nothing.
    if (auto* band = bandAt (index); band != nullptr && band->type != type)
    {
        band->type = type;
        band->dirty = true;
    }
}

void EqEngine::setLogFrequency (int index, double frequencyHz)
{
    // The comparison is false for NaN, which therefore takes 1000 Hz as well. Gliding in log2
    // gives each octave equal weight: halfway from 100 to 400 Hz lies 200 Hz.
    if (auto* band = bandAt (index))
        band->logFrequency.target = finiteLog2 (frequencyHz > 0.0 ? frequencyHz : 1000.0);
}

void EqEngine::setBandGain (int index, double gainDb)
{
    if (auto* band = bandAt (index))
        band->gain.target = boundedDb (gainDb);
}

void EqEngine::setBandQ (int index, double q)
{
    if (auto* band = bandAt (index))
        band->logQ.target = finiteLog2 (q > 0.0 ? q : defaultQ);
}

void EqEngine::setBandChannel (int index, int channel)
{
    if (auto* band = bandAt (index))
        band->channel = channel;
}

void EqEngine::snapBand (int index)
{
    if (auto* band = bandAt (index))
    {
        // The jumps come before recompute because it reads the current values, not the targets.
        band->logFrequency.jump();
        band->gain.jump();
        band->logQ.jump();
        recompute (*band);
        autoGainDirty = true;
    }
}

void EqEngine::setAnalog (bool isAnalog)
{
    if (analog == isAnalog)
        return;
    analog = isAnalog;
    for (int i = 0; i < bandCount; ++i)
        setBandAnalog (i, isAnalog);
    autoGainDirty = true;
}

void EqEngine::setBandAnalog (int index, bool isAnalog)
{
    if (auto* band = bandAt (index); band != nullptr && band->proportionalQ != isAnalog)
    {
        band->proportionalQ = isAnalog;
        band->dirty = true;
    }
}

void EqEngine::setOutputGain (double gainDb)
{
    outputGain.target = boundedDb (gainDb);
}

void EqEngine::setSaturation (double percent)
{
    // Kept as a share of 0 to 1: 25 % becomes 0.25 and 150 % becomes 1.
    saturation.target = std::isnan (percent) ? 0.0 : std::clamp (percent, 0.0, 100.0) / 100.0;
}

void EqEngine::setWidth (double percent)
{
    width.target = std::isnan (percent) ? 1.0 : std::clamp (percent, 0.0, 200.0) / 100.0;
}

void EqEngine::setMonitorBand (int index)
{
    // Every index outside the bands becomes -1, so going from one such index to another counts as
    // no change and leaves the filters alone.
    const std::int32_t chosen = bandAt (index) != nullptr ? index : -1;
    if (chosen == monitorBand)
        return;
    monitorBand = chosen;
    // The history belongs to the band heard before and would otherwise ring on in the new one.
    listenLeft.reset();
    listenRight.reset();
}

void EqEngine::prepare (double newSampleRate, int)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const double glide = smoothingCoefficient (sampleRate, 0.02);
    for (auto& band : bands)
    {
        // The rate and the jumps must be in place before recompute below, which designs from both.
        band.sampleRate = sampleRate;
        for (auto* value : { &band.logFrequency, &band.gain, &band.logQ })
        {
            value->setCoefficient (glide);
            value->jump();
        }
        recompute (band);
    }
    for (auto* value : { &outputGain, &saturation, &width })
    {
        value->setCoefficient (glide);
        value->jump();
    }
    // The compensation has a slower glide of 50 ms and starts from 0 dB; the flag asks for a new
    // target.
    autoGainDb.setCoefficient (smoothingCoefficient (sampleRate, 0.05));
    autoGainDb.current = autoGainDb.target = 0.0;
    autoGainDirty = true;
    // Matches the output gain that has just jumped; the power form makes 0 dB exactly 1.
    outputLinear = dynamics::dbToGain (outputGain.target, dynamics::DbForm::pow);

    prepareAutoGainPoints();
    clearAllStates();
}

void EqEngine::reset()
{
    clearAllStates();
}

void EqEngine::clearAllStates()
{
    for (auto& band : bands)
    {
        band.midFilter.reset();
        band.sideFilter.reset();
    }
    listenLeft.reset();
    listenRight.reset();
}

BiquadSettings EqEngine::bandSettings (const Band& band, double logFrequency, double gainDb, double logQ)
{
    // Works out both powers afresh and leaves the band's kept ones alone, so asking about other
    // values, such as targets, does not disturb the audio path. For a proportional bell with a Q
    // of 1 and 10 dB the result has a Q of 1.4.
    return settingsAt (band.type, band.proportionalQ, std::exp2 (logFrequency), gainDb, std::exp2 (logQ));
}

void EqEngine::recompute (Band& band)
{
    // band.angle is handed over with the settings and stays in the band, so its cosine and sine
    // can be used again while the frequency holds.
    band.coefficients = Biquad::coefficients (currentSettings (band), band.sampleRate, band.angle);
    band.dirty = false;
}

} // namespace corvane::dsp
