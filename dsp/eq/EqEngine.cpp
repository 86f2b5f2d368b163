#include "dsp/eq/EqEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double defaultQ = 0.7071067811865476;
constexpr double flushBelow = 1e-15;
constexpr double floorDb = -300.0;
// Far beyond what any design uses, yet small enough that gliding between two of them never overflows.
constexpr double gainLimitDb = 1000.0;

double smoothingCoefficient (double sampleRate, double seconds)
{
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}

/** log2 of a positive frequency or Q; infinity is taken as the largest double so glides stay finite. */
double finiteLog2 (double value)
{
    return std::log2 (std::min (value, std::numeric_limits<double>::max()));
}

double boundedDb (double gainDb)
{
    return std::isnan (gainDb) ? 0.0 : std::clamp (gainDb, -gainLimitDb, gainLimitDb);
}

/** (b0 + b1 z1 + b2 z2) / (1 + a1 z1 + a2 z2), divided with Smith's method so that neither part of
    the denominator overflows when squared (R. L. Smith, CACM 1962). */
std::complex<double> responseAt (const BiquadCoefficients& c, std::complex<double> z1,
                                 std::complex<double> z2)
{
    const double nr = c[0] + c[1] * z1.real() + c[2] * z2.real();
    const double ni = c[1] * z1.imag() + c[2] * z2.imag();
    const double dr = 1.0 + c[3] * z1.real() + c[4] * z2.real();
    const double di = c[3] * z1.imag() + c[4] * z2.imag();
    if (dr == 0.0 && di == 0.0)
        return { 0.0, 0.0 };
    if (!std::isfinite (dr) || !std::isfinite (di))
        return { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
    if (std::abs (dr) >= std::abs (di))
    {
        const double r = di / dr, d = dr + di * r;
        return { (nr + ni * r) / d, (ni - nr * r) / d };
    }
    const double r = dr / di, d = dr * r + di;
    return { (nr * r + ni) / d, (ni * r - nr) / d };
}

std::complex<double> cascadeAt (const BiquadCoefficients* sets, int setCount, std::complex<double> z1,
                                std::complex<double> z2)
{
    std::complex<double> h { 1.0, 0.0 };
    for (int i = 0; i < setCount; ++i)
        h *= responseAt (sets[i], z1, z2);
    return h;
}

double decibels (std::complex<double> h)
{
    const double magnitude = std::hypot (h.real(), h.imag());
    return magnitude > 0.0 ? std::max (20.0 * std::log10 (magnitude), floorDb) : floorDb;
}

std::complex<double> unitDelay (double normalisedFrequency, double delays)
{
    return std::polar (1.0, -2.0 * pi * normalisedFrequency * delays);
}

/** A cascade of N transposed-direct-form-II biquads over one buffer; the states stay in registers for
    the length of the buffer. */
template <int N>
void runCascade (BiquadState* const* filters, double* samples, int n)
{
    double b0[N], b1[N], b2[N], a1[N], a2[N], s1[N], s2[N];
    for (int k = 0; k < N; ++k)
    {
        const auto& c = filters[k]->coefficients;
        b0[k] = c[0], b1[k] = c[1], b2[k] = c[2], a1[k] = c[3], a2[k] = c[4];
        s1[k] = filters[k]->s1, s2[k] = filters[k]->s2;
    }
    for (int i = 0; i < n; ++i)
    {
        double x = samples[i];
        for (int k = 0; k < N; ++k)
        {
            const double y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        samples[i] = x;
    }
    for (int k = 0; k < N; ++k)
    {
        filters[k]->s1 = std::abs (s1[k]) < flushBelow ? 0.0 : s1[k];
        filters[k]->s2 = std::abs (s2[k]) < flushBelow ? 0.0 : s2[k];
    }
}

void runFilters (BiquadState* const* filters, int count, double* samples, int n)
{
    switch (count)
    {
        case 1:
            runCascade<1> (filters, samples, n);
            break;
        case 2:
            runCascade<2> (filters, samples, n);
            break;
        case 3:
            runCascade<3> (filters, samples, n);
            break;
        case 4:
            runCascade<4> (filters, samples, n);
            break;
        case 5:
            runCascade<5> (filters, samples, n);
            break;
        case 6:
            runCascade<6> (filters, samples, n);
            break;
        default:
            break;
    }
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
    chunkDecay = perSample >= 1.0 ? 0.0 : std::pow (1.0 - perSample, chunkSize);
}

void EqEngine::SmoothedValue::advance (int n)
{
    if (n < 1)
        return;
    if (coefficient >= 1.0)
    {
        current = target;
        return;
    }
    const double decay = n == chunkSize ? chunkDecay : std::pow (1.0 - coefficient, n);
    current = target + (current - target) * decay;
    if (std::abs (current - target) < 1e-9)
        current = target;
}

EqEngine::EqEngine()
{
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
    if (auto* band = bandAt (index); band != nullptr && band->type != type)
    {
        band->type = type;
        band->dirty = true;
    }
}

void EqEngine::setLogFrequency (int index, double frequencyHz)
{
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
    for (auto& band : bands)
        if (band.proportionalQ != isAnalog)
        {
            band.proportionalQ = isAnalog;
            band.dirty = true;
        }
    autoGainDirty = true;
}

void EqEngine::setOutputGain (double gainDb)
{
    outputGain.target = boundedDb (gainDb);
}

void EqEngine::setSaturation (double percent)
{
    saturation.target = std::isnan (percent) ? 0.0 : std::clamp (percent, 0.0, 100.0) / 100.0;
}

void EqEngine::setWidth (double percent)
{
    width.target = std::isnan (percent) ? 1.0 : std::clamp (percent, 0.0, 200.0) / 100.0;
}

void EqEngine::setMonitorBand (int index)
{
    const std::int32_t chosen = bandAt (index) != nullptr ? index : -1;
    if (chosen == monitorBand)
        return;
    monitorBand = chosen;
    listenLeft.reset();
    listenRight.reset();
}

void EqEngine::prepare (double newSampleRate, int)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const double glide = smoothingCoefficient (sampleRate, 0.02);
    for (auto& band : bands)
    {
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
    autoGainDb.setCoefficient (smoothingCoefficient (sampleRate, 0.05));
    autoGainDb.current = autoGainDb.target = 0.0;
    autoGainDirty = true;
    outputLinear = std::pow (10.0, outputGain.target / 20.0);

    const double top = std::min (0.45 * sampleRate, 16000.0);
    for (int j = 0; j < autoGainPoints; ++j)
    {
        const double f = 40.0 * std::pow (top / 40.0, j / double (autoGainPoints - 1)) / sampleRate;
        autoGainZ1[static_cast<std::size_t> (j)] = unitDelay (f, 1.0);
        autoGainZ2[static_cast<std::size_t> (j)] = unitDelay (f, 2.0);
    }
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

BiquadCoefficients EqEngine::bandDesign (const Band& band, double logFrequency, double gainDb, double logQ)
{
    double q = std::exp2 (logQ);
    if (band.proportionalQ && band.type >= bell && band.type <= highShelf)
        q *= 1.0 + 0.04 * std::abs (gainDb);
    return Biquad::coefficients ({ band.type, std::exp2 (logFrequency), gainDb, q }, band.sampleRate);
}

void EqEngine::recompute (Band& band)
{
    band.coefficients = bandDesign (band, band.logFrequency.current, band.gain.current, band.logQ.current);
    band.dirty = false;
}

void EqEngine::processBlock (float* const* channels, int numChannels, int numSamples)
{
    if (numChannels < 1 || numSamples < 1 || channels == nullptr || channels[0] == nullptr)
        return;
    if (bypass)
    {
        clearAllStates();
        return;
    }
    float* left = channels[0];
    float* right = numChannels >= 2 ? channels[1] : nullptr;
    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right != nullptr ? right + start : nullptr,
                      std::min (chunkSize, numSamples - start));
}

void EqEngine::processChunk (float* left, float* right, int n)
{
    bool anyRecomputed = false;
    for (auto& band : bands)
    {
        const auto gliding = [] (const SmoothedValue& v) { return std::abs (v.current - v.target) > 1e-7; };
        if (gliding (band.logFrequency) || gliding (band.gain) || gliding (band.logQ))
        {
            band.logFrequency.advance (n);
            band.gain.advance (n);
            band.logQ.advance (n);
            recompute (band);
            anyRecomputed = true;
        }
        else if (band.dirty)
        {
            recompute (band);
            anyRecomputed = true;
        }
    }
    if (anyRecomputed)
        autoGainDirty = true;
    updateAutoGain();
    autoGainDb.advance (n);

    if (monitorBand >= 0)
    {
        const auto& band = bands[static_cast<std::size_t> (monitorBand)];
        listenCoefficients = Biquad::design (
            { band.type, std::exp2 (band.logFrequency.current), 0.0, std::exp2 (band.logQ.current) },
            sampleRate);
    }

    float dryLeft[chunkSize], dryRight[chunkSize];
    if (monitorMode == monitorDelta)
    {
        std::copy (left, left + n, dryLeft);
        if (right != nullptr)
            std::copy (right, right + n, dryRight);
    }

    if (monitorBand >= 0)
        filterListening (left, right, n);
    else
        filterBands (left, right, n);

    applyOutputGain (left, right, n);
    applySaturation (left, right, n);
    applyWidth (left, right, n);
    if (monitorMode == monitorMono && right != nullptr)
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = static_cast<float> ((double (left[i]) + double (right[i])) * 0.5);
    else if (monitorMode == monitorDelta)
        for (int i = 0; i < n; ++i)
        {
            left[i] -= dryLeft[i];
            if (right != nullptr)
                right[i] -= dryRight[i];
        }
}

void EqEngine::updateAutoGain()
{
    if (!autoGain)
    {
        autoGainDb.target = 0.0;
        // Measured afresh when it is switched back on.
        autoGainDirty = true;
        return;
    }
    if (!autoGainDirty)
        return;
    autoGainDirty = false;
    BiquadCoefficients sets[bandCount];
    int count = 0;
    for (const auto& band : bands)
        if (band.enabled && !Biquad::isFlat (band.coefficients))
            sets[count++] = band.coefficients;
    double sum = 0.0;
    for (std::size_t j = 0; j < autoGainPoints; ++j)
        sum += decibels (cascadeAt (sets, count, autoGainZ1[j], autoGainZ2[j]));
    autoGainDb.target = std::clamp (-sum / autoGainPoints, -12.0, 12.0);
}

void EqEngine::filterBands (float* left, float* right, int n)
{
    // Filters that do not run in this chunk start again from silence, so a band that comes back (on,
    // off flat, or on the side once more) never replays an old tail.
    BiquadState* midPath[bandCount];
    BiquadState* sidePath[bandCount];
    int midCount = 0, sideCount = 0;
    for (auto& band : bands)
    {
        band.midFilter.coefficients = band.coefficients;
        band.sideFilter.coefficients = band.coefficients;
        const bool active = band.enabled && !Biquad::isFlat (band.coefficients);
        const bool onMid = active && (band.channel == channelStereo || band.channel == channelMid);
        const bool onSide =
            active && right != nullptr && (band.channel == channelStereo || band.channel == channelSide);
        if (onMid)
            midPath[midCount++] = &band.midFilter;
        else
            band.midFilter.reset();
        if (onSide)
            sidePath[sideCount++] = &band.sideFilter;
        else
            band.sideFilter.reset();
    }
    if (midCount == 0 && sideCount == 0)
        return;

    double midSamples[chunkSize], sideSamples[chunkSize];
    if (right == nullptr)
    {
        std::copy (left, left + n, midSamples);
        runFilters (midPath, midCount, midSamples, n);
        std::copy (midSamples, midSamples + n, left);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        midSamples[i] = (double (left[i]) + double (right[i])) * 0.5;
        sideSamples[i] = (double (left[i]) - double (right[i])) * 0.5;
    }
    runFilters (midPath, midCount, midSamples, n);
    runFilters (sidePath, sideCount, sideSamples, n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = static_cast<float> (midSamples[i] + sideSamples[i]);
        right[i] = static_cast<float> (midSamples[i] - sideSamples[i]);
    }
}

void EqEngine::filterListening (float* left, float* right, int n)
{
    for (auto& band : bands)
    {
        band.midFilter.coefficients = band.sideFilter.coefficients = band.coefficients;
        band.midFilter.reset();
        band.sideFilter.reset();
    }
    listenLeft.coefficients = listenRight.coefficients = listenCoefficients;
    double samples[chunkSize];
    for (auto [channel, filter] : { std::pair { left, &listenLeft }, std::pair { right, &listenRight } })
    {
        if (channel == nullptr)
            continue;
        std::copy (channel, channel + n, samples);
        BiquadState* const path[] = { filter };
        runFilters (path, 1, samples, n);
        std::copy (samples, samples + n, channel);
    }
}

void EqEngine::applyOutputGain (float* left, float* right, int n)
{
    outputGain.advance (n);
    const double target = std::pow (10.0, (autoGainDb.current + outputGain.current) / 20.0);
    if (outputLinear == 1.0 && target == 1.0)
        return;
    const double step = (target - outputLinear) / n;
    for (int i = 0; i < n; ++i)
    {
        const double g = outputLinear + i * step;
        left[i] = static_cast<float> (left[i] * g);
        if (right != nullptr)
            right[i] = static_cast<float> (right[i] * g);
    }
    outputLinear = target;
}

void EqEngine::applySaturation (float* left, float* right, int n)
{
    const double from = saturation.current;
    saturation.advance (n);
    const double to = saturation.current;
    if (from <= 0.0 && to <= 0.0)
        return;
    const double step = (to - from) / n;
    for (float* channel : { left, right })
    {
        if (channel == nullptr)
            continue;
        for (int i = 0; i < n; ++i)
        {
            // Cubic soft clip c - c^3/3 of the clamped sample, plus the overshoot beyond full scale.
            const double x = channel[i], t = from + i * step, c = std::clamp (x, -1.0, 1.0);
            channel[i] = static_cast<float> (x + t * ((c - c * c * c / 3.0) - c));
        }
    }
}

void EqEngine::applyWidth (float* left, float* right, int n)
{
    const double from = width.current;
    width.advance (n);
    const double to = width.current;
    if (right == nullptr || (from == 1.0 && to == 1.0))
        return;
    const double step = (to - from) / n;
    for (int i = 0; i < n; ++i)
    {
        const double w = from + i * step;
        const double m = (double (left[i]) + double (right[i])) * 0.5;
        const double s = (double (left[i]) - double (right[i])) * 0.5 * w;
        left[i] = static_cast<float> (m + s);
        right[i] = static_cast<float> (m - s);
    }
}

void EqEngine::responseCurve (const double* frequenciesHz, int frequencyCount, double* outDb,
                              int outCount) const
{
    BiquadCoefficients sets[bandCount];
    int count = 0;
    for (const auto& band : bands)
        if (band.enabled)
        {
            const auto c = bandDesign (band, band.logFrequency.target, band.gain.target, band.logQ.target);
            if (!Biquad::isFlat (c))
                sets[count++] = c;
        }
    magnitudeResponse (sets, count, frequenciesHz, frequencyCount, outDb, outCount, sampleRate);
}

void EqEngine::magnitudeResponse (const BiquadCoefficients* sets, int setCount, const double* frequenciesHz,
                                  int frequencyCount, double* outDb, int outCount, double rate)
{
    const int count = std::min (frequencyCount, outCount);
    for (int i = 0; i < count; ++i)
        outDb[i] = responseDb (sets, setCount, frequenciesHz[i], rate);
}

std::complex<double> EqEngine::bandResponse (const BiquadCoefficients& coefficients,
                                             double normalisedFrequency)
{
    return responseAt (coefficients, unitDelay (normalisedFrequency, 1.0),
                       unitDelay (normalisedFrequency, 2.0));
}

double EqEngine::responseDb (const BiquadCoefficients* sets, int setCount, double frequencyHz, double rate)
{
    const double f = rate > 0.0 ? frequencyHz / rate : 0.0;
    return decibels (cascadeAt (sets, setCount, unitDelay (f, 1.0), unitDelay (f, 2.0)));
}
} // namespace corvane::dsp
