#include "effects/shimmer/ShimmerEngine.h"

#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::shimmer
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double tiny = 1e-12;

double sanitised (double value, double fallback, double minimum, double maximum) noexcept
{
    return std::clamp (std::isfinite (value) ? value : fallback, minimum, maximum);
}

double onePole (double hz, double sampleRate) noexcept
{
    return 1.0 - std::exp (-2.0 * pi * std::min (0.45 * sampleRate, hz) / sampleRate);
}

double towards (double value, double goal, double step) noexcept
{
    // Within rounding of the last step, land on the goal so a finished fade is exact.
    if (std::abs (goal - value) <= step * (1.0 + 1e-9))
        return goal;
    return value < goal ? std::min (goal, value + step) : std::max (goal, value - step);
}

/** The square root of a value known not to be negative, without the library's errno branch. */
double root (double value) noexcept
{
#if defined(__SSE2__)
    const __m128d v = _mm_set_sd (value);
    return _mm_cvtsd_f64 (_mm_sqrt_sd (v, v));
#else
    return std::sqrt (value);
#endif
}

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

Engine::Engine()
{
    smooth = { targetSettings.feedback,  targetSettings.mix,     targetSettings.decay, targetSettings.lowCut,
               targetSettings.highCut,   targetSettings.damping, targetSettings.rate,  targetSettings.depth,
               targetSettings.diffusion, targetSettings.output };
}

void Engine::setParameters (Settings& s) noexcept
{
    const Settings fallback;
    s.interval = sanitised (s.interval, fallback.interval, -12.0, 12.0);
    s.feedback = sanitised (s.feedback, fallback.feedback, 0.0, 0.85);
    s.mix = sanitised (s.mix, fallback.mix, 0.0, 1.0);
    s.decay = sanitised (s.decay, fallback.decay, 0.1, 8.0);
    s.lowCut = sanitised (s.lowCut, fallback.lowCut, 20.0, 1000.0);
    s.highCut = sanitised (s.highCut, fallback.highCut, 1000.0, 20000.0);
    s.damping = sanitised (s.damping, fallback.damping, 0.0, 1.0);
    s.rate = sanitised (s.rate, fallback.rate, 0.02, 5.0);
    s.depth = sanitised (s.depth, fallback.depth, 0.0, 1.0);
    s.diffusion = sanitised (s.diffusion, fallback.diffusion, 0.0, 1.0);
    s.output = sanitised (s.output, fallback.output, -18.0, 6.0);
    s.algorithm = std::clamp (s.algorithm, 0, 4);
    targetSettings = s;
}

void Engine::prepare (double sampleRate)
{
    rate = std::clamp (std::isfinite (sampleRate) ? sampleRate : 48000.0, 8000.0, 384000.0);
    smoothing = 1.0 - std::exp (-1.0 / (rate * 0.02));
    powerSmoothing = 1.0 - std::exp (-1.0 / (rate * 0.05));
    crossfadeStep = 1.0 / (rate * 0.01);
    airCoefficient = onePole (3000.0, rate);
    for (auto& line : reverseLines)
        line.assign ((std::size_t) std::floor (rate * 2.2) + 8, 0.0f);
    core.prepare (rate);
    for (auto& shifter : shifters)
        shifter.prepare (rate);
    prepared = true;
    reset();
}

void Engine::reset() noexcept
{
    const auto& t = targetSettings;
    smooth = { t.feedback,  t.mix,     t.decay, t.lowCut,
               t.highCut,   t.damping, t.rate,  t.modulation ? t.depth : 0.0,
               t.diffusion, t.output };
    energyPeak = 0.0;
    pairs = {};
    results = {};
    last = 0;
    airMix = algorithm() == Algorithm::air ? 1.0 : 0.0;
    reverseMix = algorithm() == Algorithm::reverse ? 1.0 : 0.0;
    for (auto& line : reverseLines)
        std::fill (line.begin(), line.end(), 0.0f);
    grains = {};
    writeIndex = sinceGrain = 0;
    lfoPhase = 0.0;
    silentSamples = controlCounter = 0;
    sleeping = false;
    updateCore();
    core.reset();
    for (auto& shifter : shifters)
    {
        shifter.setShift (algorithmInterval());
        shifter.clear();
    }
}

double Engine::algorithmInterval() const noexcept
{
    switch (algorithm())
    {
        case Algorithm::shimmer:
            return targetSettings.interval;
        case Algorithm::octave:
        case Algorithm::air:
            return 12.0;
        case Algorithm::fifth:
            return 7.0;
        case Algorithm::reverse:
            break;
    }
    return 0.0;
}

void Engine::updateCore() noexcept
{
    dsp::FdnReverb::Settings c;
    c.decay = smooth.decay;
    c.size = 1.0;
    c.damping = 20000.0 * std::pow (0.05, smooth.damping);
    c.preDelayMs = 0.0;
    c.mix = 1.0;
    c.width = 1.0;
    c.diffusion = smooth.diffusion;
    if (c != core.settings())
        core.setParameters (c);
    // The energy peak falls by 60 dB of power over one decay time.
    peakDecay = std::pow (10.0, -6.0 / (rate * smooth.decay));
    lowCutCoefficient = onePole (smooth.lowCut, rate);
    highCutCoefficient = onePole (smooth.highCut, rate);
}

void Engine::clearTail() noexcept
{
    core.reset();
    for (auto& shifter : shifters)
        shifter.clear();
    energyPeak = 0.0;
    // The air filters keep their state, as they always have.
    pairs.low = {};
    pairs.band = {};
    pairs.powerIn = pairs.powerShifted = pairs.powerBefore = pairs.powerAfter = {};
}

std::pair<double, double> Engine::readGrains (bool heard) noexcept
{
    const std::size_t size = reverseLines[0].size();
    const auto grainLength =
        (std::size_t) (std::clamp (smooth.decay * 0.12, 0.2, 0.9) * rate); // truncated on purpose
    if (sinceGrain == 0 || sinceGrain >= grainLength / 2)
    {
        const auto free =
            std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return !g.active; });
        if (free != grains.end())
            *free = { writeIndex, 0, grainLength, true };
        sinceGrain = 0;
    }
    ++sinceGrain;

    double left = 0.0, right = 0.0;
    for (auto& grain : grains)
    {
        if (!grain.active)
            continue;
        if (!heard)
        {
            grain.active = ++grain.age < grain.length;
            continue;
        }
        const double w = std::sin (pi * (double) grain.age / (double) grain.length);
        // Backwards from where the grain began.
        const std::size_t at = (grain.start + size - grain.age % size) % size;
        left += reverseLines[0][at] * w * w;
        right += reverseLines[1][at] * w * w;
        if (++grain.age >= grain.length)
            grain.active = false;
    }
    return { left, right };
}

std::pair<float, float> Engine::processSample (float left, float right, bool bypassed) noexcept
{
    processRun (&left, &right, 1, bypassed);
    return { left, right };
}

int Engine::processRun (float* left, float* right, int count, bool bypassed) noexcept
{
    if (!prepared || count <= 0)
        return std::clamp (count, 0, controlInterval);

    // A run ends before the next core update, so the core, the shifters' pitches and the cut
    // coefficients stand still through it.
    const auto n = (std::size_t) std::min<std::uint64_t> ((std::uint64_t) count,
                                                          controlInterval - controlCounter % controlInterval);
    std::size_t asleepFrom = n;
    const auto& t = targetSettings;
    const auto glide = [this] (double& value, double goal) { value += (goal - value) * smoothing; };
    for (std::size_t i = 0; i < n; ++i)
    {
        const double dL = finiteOrZero (left[i]), dR = finiteOrZero (right[i]);
        const double cL = std::clamp (dL, -2.0, 2.0), cR = std::clamp (dR, -2.0, 2.0);
        results.inputPower[i] = (cL * cL + cR * cR) * 0.5;
        results.monoInput[i] = (dL + dR) * 0.5;

        if (std::max (std::abs (dL), std::abs (dR)) > 1e-7)
        {
            silentSamples = 0;
            sleeping = false;
        }
        else if (!sleeping)
            ++silentSamples;

        glide (smooth.feedback, t.feedback);
        glide (smooth.mix, t.mix);
        glide (smooth.decay, t.decay);
        glide (smooth.lowCut, t.lowCut);
        glide (smooth.highCut, t.highCut);
        glide (smooth.damping, t.damping);
        glide (smooth.diffusion, t.diffusion);
        glide (smooth.output, t.output);
        glide (smooth.rate, t.rate);
        glide (smooth.depth, t.modulation ? t.depth : 0.0);

        if (controlCounter++ % controlInterval == 0)
        {
            updateCore();
            const double pitch = algorithmInterval() + std::sin (2.0 * pi * lfoPhase) * (smooth.depth * 0.15);
            for (auto& shifter : shifters)
                shifter.setShift (pitch);
        }
        lfoPhase += smooth.rate / rate;
        lfoPhase -= std::floor (lfoPhase);

        if (!sleeping && (double) silentSamples >= rate * sleepSeconds)
        {
            asleepFrom = i; // the tail is cleared there, before the core would run again
            sleeping = true;
        }

        reverseLines[0][writeIndex] = (float) cL;
        reverseLines[1][writeIndex] = (float) cR;
        // Outside Reverse and its fade the sums go unused; the grains still run so a switch finds them.
        const auto [reverseL, reverseR] = readGrains (reverseMix > 0.0 || algorithm() == Algorithm::reverse);
        writeIndex = (writeIndex + 1) % reverseLines[0].size();

        reverseMix = towards (reverseMix, algorithm() == Algorithm::reverse ? 1.0 : 0.0, crossfadeStep);
        airMix = towards (airMix, algorithm() == Algorithm::air ? 1.0 : 0.0, crossfadeStep);
        double coreL = cL, coreR = cR;
        if (reverseMix > 0.0)
        {
            coreL = cL + (reverseL - cL) * reverseMix;
            coreR = cR + (reverseR - cR) * reverseMix;
        }

        run.awake[i] = !sleeping;
        run.wetLeft[i] = sleeping ? 0.0f : (float) coreL;
        run.wetRight[i] = sleeping ? 0.0f : (float) coreR;
        run.shiftedSum[i] = run.shiftedPower[i] = 0.0;
        run.feedback[i] = smooth.feedback;
        run.decay[i] = smooth.decay;
        run.air[i] = airMix;
        run.mix[i] = smooth.mix;
        run.output[i] = smooth.output;
        run.dryLeft[i] = dL;
        run.dryRight[i] = dR;
        // Full until 58 s of silence, then a straight fade to nothing at 60 s.
        const double silentSeconds = (double) silentSamples / rate;
        run.fade[i] = std::clamp ((sleepSeconds - silentSeconds) * 0.5, 0.0, 1.0);
    }

    runCore (n, asleepFrom);

    for (std::size_t i = 0; i < n; ++i)
    {
        const float wL = (float) (run.wetLeft[i] * run.fade[i]), wR = (float) (run.wetRight[i] * run.fade[i]);
        results.wetPower[i] = ((double) wL * wL + (double) wR * wR) * 0.5;
        results.monoWet[i] = ((double) wL + wR) * 0.5;
        results.shimmerPower[i] = run.shiftedPower[i];
        results.shimmerSignal[i] = run.shiftedSum[i] * 0.125;

        const double dL = run.dryLeft[i], dR = run.dryRight[i];
        if (bypassed)
        {
            left[i] = (float) dL;
            right[i] = (float) dR;
            continue;
        }
        if (run.output[i] != gainDb)
        {
            gainDb = run.output[i];
            outputGain = std::pow (10.0, gainDb / 20.0);
        }
        const double gain = outputGain;
        const double mix = run.mix[i];
        left[i] = (float) (((1.0 - mix) * dL + mix * wL) * gain);
        right[i] = (float) (((1.0 - mix) * dR + mix * wR) * gain);
    }
    last = n - 1;
    return (int) n;
}

void Engine::runCore (std::size_t count, std::size_t asleepFrom) noexcept
{
    for (std::size_t i = 0; i < count;)
    {
        if (i == asleepFrom)
            clearTail();
        if (!run.awake[i])
        {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < count && run.awake[end])
            ++end;
        run.hookAt = i;
        float* channels[] = { run.wetLeft.data() + i, run.wetRight.data() + i };
        core.processRuns (channels, 2, (int) (end - i), &Engine::feedbackHook, this);
        i = end;
    }
}

void Engine::feedbackHook (void* context, Frame* frames, int count)
{
    static_cast<Engine*> (context)->processFeedback (frames, (std::size_t) count);
}

void Engine::processFeedback (Frame* v, std::size_t count) noexcept
{
    // A run at a time, so that the square roots and divisions of every frame and pair go four wide
    // and only the one-pole recursions are carried from frame to frame.
    const std::size_t at = run.hookAt;
    run.hookAt += count;
    auto& f = feedback;
    auto& p = pairs;
    for (std::size_t n = 0; n < count; ++n)
        for (std::size_t j = 0; j < 2; ++j)
            for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
            {
                // A one-pole high-pass at the low cut, then a one-pole low-pass at the high cut.
                const double x = v[n][2 * i + j];
                p.low[j][i] += (x - p.low[j][i]) * lowCutCoefficient;
                p.band[j][i] += ((x - p.low[j][i]) - p.band[j][i]) * highCutCoefficient;
                f.line[n][j][i] = x;
                f.band[n][j][i] = p.band[j][i];
                f.shifterIo[i][j][n] = (float) p.band[j][i];
            }
    for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
    {
        auto& io = f.shifterIo[i];
        shifters[i].processBlock (io[0].data(), io[1].data(), (int) count);
        for (std::size_t n = 0; n < count; ++n)
            for (std::size_t j = 0; j < 2; ++j)
                f.shifted[n][j][i] = io[j][n];
    }

    // The shifter's crossfades lose level; bring it back to the band's power.
    for (std::size_t n = 0; n < count; ++n)
        for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
        {
            const double b0 = f.band[n][0][i], b1 = f.band[n][1][i];
            const double s0 = f.shifted[n][0][i], s1 = f.shifted[n][1][i];
            p.powerIn[i] += ((b0 * b0 + b1 * b1) * 0.5 - p.powerIn[i]) * powerSmoothing;
            p.powerShifted[i] += ((s0 * s0 + s1 * s1) * 0.5 - p.powerShifted[i]) * powerSmoothing;
            f.over[n][i] = p.powerIn[i] + tiny;
            f.under[n][i] = p.powerShifted[i] + tiny;
        }
    const std::size_t lanes = count * (std::size_t) pairCount;
    dsp::dynamics::quotients (f.over[0].data(), f.under[0].data(), f.over[0].data(), lanes);
    dsp::dynamics::squareRoots (f.over[0].data(), f.over[0].data(), lanes);

    const double k = algorithm() == Algorithm::reverse ? 0.15 : 0.3;
    for (std::size_t n = 0; n < count; ++n)
    {
        const double amount = run.air[at + n], fed = run.feedback[at + n];
        const double stretch = k / run.decay[at + n] + 1.0;
        double sum = 0.0, power = 0.0;
        for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
        {
            const double gain = std::clamp (f.over[n][i], 0.0, 4.0);
            double e[2] = { f.shifted[n][0][i] * gain, f.shifted[n][1][i] * gain };
            if (amount > 0.0)
                for (std::size_t j = 0; j < 2; ++j)
                {
                    p.air[j][i] += (e[j] - p.air[j][i]) * airCoefficient;
                    e[j] += ((e[j] - p.air[j][i]) * 1.3 - e[j]) * amount;
                }
            sum += e[0] + e[1];
            power += (e[0] * e[0] + e[1] * e[1]) * 0.125;

            const double x0 = f.line[n][0][i], x1 = f.line[n][1][i];
            p.powerBefore[i] += ((x0 * x0 + x1 * x1) * 0.5 - p.powerBefore[i]) * powerSmoothing;
            const double y0 = x0 + fed * e[0], y1 = x1 + fed * e[1];
            p.powerAfter[i] += ((y0 * y0 + y1 * y1) * 0.5 - p.powerAfter[i]) * powerSmoothing;
            f.line[n][0][i] = y0;
            f.line[n][1][i] = y1;
            f.before[n][i] = p.powerBefore[i];
            // The added energy may only stretch the decay a little, never grow the tail.
            f.over[n][i] = stretch * (p.powerBefore[i] + tiny);
            f.under[n][i] = p.powerAfter[i] + tiny;
        }
        run.shiftedSum[at + n] = sum;
        run.shiftedPower[at + n] = power;
    }
    dsp::dynamics::quotients (f.over[0].data(), f.under[0].data(), f.over[0].data(), lanes);
    dsp::dynamics::squareRoots (f.over[0].data(), f.over[0].data(), lanes);

    for (std::size_t n = 0; n < count; ++n)
    {
        auto& lines = v[n];
        for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
        {
            const double limit = std::clamp (f.over[n][i], 0.25, 1.0);
            lines[2 * i] = f.line[n][0][i] * limit;
            lines[2 * i + 1] = f.line[n][1][i] * limit;
        }

        // While the energy sags below its slowly falling peak, lift it back a little.
        double before = 0.0;
        for (const double power : f.before[n])
            before += power;
        before /= pairCount;
        energyPeak = std::max (before, energyPeak * peakDecay);
        if (before > 1e-14 && energyPeak * 0.9 > before * 1.0001)
        {
            const double amount = std::clamp (run.feedback[at + n] / 0.4, 0.0, 1.0);
            const double ratio = energyPeak * 0.9 / before;
            // From 40 % feedback on the exponent is one half, the common case.
            const double boost =
                std::min (amount == 1.0 ? root (ratio) : std::pow (ratio, 0.5 * amount), 1.25);
            for (auto& line : lines)
                line *= boost;
        }
    }
}
} // namespace corvane::shimmer
