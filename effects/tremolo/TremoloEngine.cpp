#include "effects/tremolo/TremoloEngine.h"

#include "dsp/modulation/RaisedCosine.h"

#include <algorithm>
#include <cmath>

namespace corvane::tremolo
{
namespace
{
double finiteIn (double value, double fallback, double low, double high) noexcept
{
    return std::clamp (std::isfinite (value) ? value : fallback, low, high);
}

double fraction (double value) noexcept
{
    return value - std::floor (value);
}

/** SplitMix64 (Steele, Lea and Flood), one step from `state`, as a double in 0 .. below 1. */
double splitMix (std::uint64_t state) noexcept
{
    std::uint64_t z = state + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (double) (z >> 11) * 0x1.0p-53;
}

/** shapeValue of a cycle fraction f in 0 .. below 1, with the bias already turned into its
    exponent; bent says whether to apply it. */
double shapeAt (double f, std::uint64_t seed, int shape, bool bent, double exponent) noexcept
{
    if (shape == 4)
        return splitMix (seed); // one value a cycle: the bend has nothing to move
    if (bent)
        f = std::pow (f, exponent);
    switch (shape)
    {
        case 1:
            return std::abs (2.0 * f - 1.0);
        case 2:
            return f < 0.5 ? 1.0 : 0.0;
        case 3:
            return f;
        default:
            return 1.0 - dsp::raisedCosine (f);
    }
}

bool isBent (double bias) noexcept
{
    return std::abs (bias) > 1e-6;
}

double exponentOf (double bias) noexcept
{
    return std::exp2 (-1.5 * bias);
}

void glide (double& value, double target, double k) noexcept
{
    value += (target - value) * k;
}

/** A glide that has come within rounding of its target lands on it, so that a settled block
    can skip the glides; a one-pole glide alone stops an ulp or so short. */
bool land (double& value, double target) noexcept
{
    if (std::abs (target - value) <= 1e-12 * std::max (1.0, std::abs (target)))
        value = target;
    return value == target;
}
} // namespace

void sanitise (Settings& s) noexcept
{
    const Settings defaults;
    s.rate = finiteIn (s.rate, defaults.rate, 0.05, 30.0);
    s.depth = finiteIn (s.depth, defaults.depth, 0.0, 1.0);
    s.smooth = finiteIn (s.smooth, defaults.smooth, 0.0, 1.0);
    s.phase = finiteIn (s.phase, defaults.phase, 0.0, 360.0);
    s.width = finiteIn (s.width, defaults.width, 0.0, 1.0);
    s.bias = finiteIn (s.bias, defaults.bias, -1.0, 1.0);
    s.mix = finiteIn (s.mix, defaults.mix, 0.0, 1.0);
    s.outputDb = finiteIn (s.outputDb, defaults.outputDb, -18.0, 6.0);
    s.swing = finiteIn (s.swing, defaults.swing, 0.0, 1.0);
    s.tempo = finiteIn (s.tempo, defaults.tempo, 30.0, 300.0);
    s.shape = std::clamp (s.shape, 0, 4);
    s.division = std::clamp (s.division, 0, 4);
    s.mode = std::clamp (s.mode, 0, 2);
    for (auto& step : s.steps)
        step = finiteIn (step, 0.5, 0.0, 1.0);
}

double beatsPerCycle (int division) noexcept
{
    static constexpr double beats[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
    return beats[std::clamp (division, 0, 4)];
}

double stepGainOf (double value) noexcept
{
    const double v = std::clamp (value, 0.0, 1.0);
    if (v <= 0.5)
        return (2.0 * v) * (2.0 * v);
    return std::pow (10.0, (v - 0.5) * 12.0 / 20.0);
}

double shapeValue (double phase, std::uint64_t seed, int shape, double bias) noexcept
{
    return shapeAt (fraction (phase), seed, shape, isBent (bias), exponentOf (bias));
}

Engine::Engine() noexcept
{
    stepValueCache.fill (-1.0);
    k = 1.0 - std::exp (-1.0 / (rate * 0.02));
}

void Engine::setParameters (Settings& incoming) noexcept
{
    sanitise (incoming);
    for (int i = 0; i < stepCount; ++i)
    {
        const double value = incoming.steps[(size_t) i];
        if (value != stepValueCache[(size_t) i] || stepGain[(size_t) i] == 0.0)
        {
            stepValueCache[(size_t) i] = value;
            stepGain[(size_t) i] = stepGainOf (value);
        }
    }
    settings = incoming;
}

double Engine::effectiveRate() const noexcept
{
    if (settings.sync)
        return settings.tempo / (beatsPerCycle (settings.division) * 60.0);
    return settings.rate;
}

void Engine::prepare (double sampleRate) noexcept
{
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    k = 1.0 - std::exp (-1.0 / (rate * 0.02));
    stepValueCache.fill (-1.0);
    stepGain.fill (0.0);
    auto current = settings;
    setParameters (current);
    lfoPhase = 0.0;
    stepPosition = 0.0;
    cycleCounter = 0;
    channelGain = { 1.0, 1.0 };
    running = settings;
    running.rate = effectiveRate();
    stereoOffset = settings.mode != 0 ? settings.width * 0.5 : 0.0;
    lastStep = 0;
    shown = DisplayValues {};
}

void Engine::process (float* left, float* right, int count, bool bypassed) noexcept
{
    if (left == nullptr)
        return;
    const double beats = beatsPerCycle (settings.division);
    if (hostPositionValid && settings.sync && settings.run)
    {
        const double position = hostPpq / beats;
        lfoPhase = fraction (position);
        stepPosition = std::fmod (std::max (position, 0.0), (double) stepCount);
    }
    const double a = 1.0 - std::exp (-1.0 / ((settings.smooth * 0.04 + 0.001) * rate));
    const double stepIncrement = settings.tempo / 60.0 / beats / rate;
    const double targetRate = effectiveRate();
    const double targetOffset = settings.mode != 0 ? settings.width * 0.5 : 0.0;
    const double startPhase = settings.phase / 360.0;
    const int rightStepShift = settings.mode == 2 ? 1 : 0;
    const double perSample = 1.0 / rate;
    double peakLeft = 0.0, peakRight = 0.0;

    // The loop works on local copies, so that the glides stay in registers rather than going
    // through memory every sample.
    auto r = running;
    auto gain = channelGain;
    double offset = stereoOffset, phaseNow = lfoPhase, position = stepPosition;
    auto cycles = cycleCounter;
    int step = lastStep;
    bool settled = true;
    for (auto [value, target] :
         { std::pair { &r.rate, targetRate }, std::pair { &r.depth, settings.depth },
           std::pair { &r.bias, settings.bias }, std::pair { &r.mix, settings.mix },
           std::pair { &r.outputDb, settings.outputDb }, std::pair { &r.swing, settings.swing },
           std::pair { &offset, targetOffset } })
        settled = land (*value, target) && settled;
    for (int i = 0; i < count; ++i)
    {
        if (!settled)
        {
            glide (r.rate, targetRate, k);
            glide (r.depth, settings.depth, k);
            glide (r.bias, settings.bias, k);
            glide (r.mix, settings.mix, k);
            glide (r.outputDb, settings.outputDb, k);
            glide (r.swing, settings.swing, k);
            glide (offset, targetOffset, k);
        }

        double in[2] = { left[i], right != nullptr ? right[i] : left[i] };
        for (auto& x : in)
            if (!std::isfinite (x))
                x = 0.0;

        // The position stays in 0 .. 16 and the phases below 3 cycles, so truncation is floor.
        const int even = 2 * (int) (position * 0.5);
        const int playing = even + (position - even >= 1.0 + r.swing * 0.5 ? 1 : 0);
        step = playing & (stepCount - 1);

        const bool bent = isBent (r.bias);
        if (bent && r.bias != exponentBias)
        {
            exponentBias = r.bias;
            exponent = exponentOf (exponentBias);
        }
        for (int c = 0; c < 2; ++c)
        {
            const double p = startPhase + phaseNow + (c == 1 ? offset : 0.0);
            const int whole = (int) p;
            const double value =
                shapeAt (p - whole, (std::uint64_t) whole + cycles, settings.shape, bent, exponent);
            const int index = (playing + (c == 1 ? rightStepShift : 0)) & (stepCount - 1);
            const double target = 1.0 + (value * stepGain[(size_t) index] - 1.0) * r.depth;
            gain[(size_t) c] += (target - gain[(size_t) c]) * a;
        }

        if (r.outputDb != outputDbCache)
        {
            outputDbCache = r.outputDb;
            outputGain = std::pow (10.0, outputDbCache / 20.0);
        }
        if (!bypassed)
            for (int c = 0; c < 2; ++c)
                in[c] = (in[c] * r.mix * gain[(size_t) c] + in[c] * (1.0 - r.mix)) * outputGain;

        peakLeft = std::max (peakLeft, std::abs (in[0]));
        peakRight = std::max (peakRight, std::abs (in[1]));
        left[i] = (float) in[0];
        if (right != nullptr)
            right[i] = (float) in[1];

        if (settings.run)
        {
            phaseNow += r.rate * perSample;
            if (phaseNow >= 1.0)
            {
                ++cycles;
                phaseNow -= (int) phaseNow;
            }
            position += stepIncrement;
            if (position >= (double) stepCount)
                position -= (double) stepCount;
        }
    }
    running = r;
    channelGain = gain;
    stereoOffset = offset;
    lfoPhase = phaseNow;
    stepPosition = position;
    cycleCounter = cycles;
    lastStep = step;

    shown.currentStep = (double) lastStep;
    shown.phaseLeft = fraction (startPhase + lfoPhase);
    shown.phaseRight = fraction (shown.phaseLeft + stereoOffset);
    shown.gainLeft = channelGain[0];
    shown.gainRight = channelGain[1];
    shown.peakLeft = peakLeft;
    shown.peakRight = peakRight;
}
} // namespace corvane::tremolo
