/*
 * Renders a shimmer reverb one stereo frame at a time. Each frame glides the smoothed settings
 * towards their targets, picks the core's input from the direct sound or backward-read grains,
 * then runs the core. The core calls back through feedbackHook into processFeedback, which
 * rewrites the delay lines in place and leaves the shimmer sums in members that processSample has
 * zeroed beforehand. New settings alter only the targets, so they are heard gradually, while reset
 * jumps straight to them. prepare must run before any frame is rendered, because it sizes the
 * reverse lines and derives the rate-dependent steps.
 */
#include "effects/shimmer/tests/FormerEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::shimmer::former
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Added above and below each power ratio, so two silent powers give a ratio of one instead of zero
// over zero.
constexpr double tiny = 1e-12;

// NaN and both infinities take the fallback rather than the nearest limit.
double sanitised (double value, double fallback, double minimum, double maximum) noexcept
{
    return std::clamp (std::isfinite (value) ? value : fallback, minimum, maximum);
}

// The cutoff is held at 0.45 of the sample rate: at 8 kHz a 20 kHz cut acts as 3.6 kHz, with a
// coefficient of about 0.94.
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

// The caller's record is corrected too, so it ends up equal to the target. The smoothed values
// stay where they are and catch up in processSample.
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
    // algorithm() casts this integer straight to the enum, so it has to be in range here.
    s.algorithm = std::clamp (s.algorithm, 0, 4);
    targetSettings = s;
}

void Engine::prepare (double sampleRate)
{
    rate = std::clamp (std::isfinite (sampleRate) ? sampleRate : 48000.0, 8000.0, 384000.0);
    // Time constants are 20 ms for settings and 50 ms for powers. The crossfade is linear and
    // takes 10 ms, which is 480 frames at 48 kHz.
    smoothing = 1.0 - std::exp (-1.0 / (rate * 0.02));
    powerSmoothing = 1.0 - std::exp (-1.0 / (rate * 0.05));
    crossfadeStep = 1.0 / (rate * 0.01);
    airCoefficient = onePole (3000.0, rate);
    // A grain reads backwards while the writer moves forwards, so at its end it reads twice its
    // length behind the writer. The longest grain is 0.9 s, hence 1.8 s back, which 2.2 s covers;
    // a shorter line would let the writer overtake the reads.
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
    inPower = outPower = shiftedPower = inMono = wetMono = shiftedSignal = shiftedSum = 0.0;
    // Both crossfades start at their end points, so a reset engine does not fade into its
    // algorithm.
    airMix = algorithm() == Algorithm::air ? 1.0 : 0.0;
    reverseMix = algorithm() == Algorithm::reverse ? 1.0 : 0.0;
    for (auto& line : reverseLines)
        std::fill (line.begin(), line.end(), 0.0f);
    grains = {};
    // Zero in sinceGrain makes the next readGrains call start a grain at once.
    writeIndex = sinceGrain = 0;
    lfoPhase = 0.0;
    // A zero controlCounter makes the first frame refresh the core and the pitch.
    silentSamples = controlCounter = 0;
    sleeping = false;
    // Reads the smoothed values, so it has to follow their jump to the targets above.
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
    // Reverse leaves the pitch alone apart from the LFO, though its signal still passes through
    // the shifters.
    return 0.0;
}

void Engine::updateCore() noexcept
{
    dsp::FdnReverb::Settings c;
    c.decay = smooth.decay;
    c.size = 1.0;
    // Damping maps exponentially to a cutoff: 0 gives 20 kHz, 0.5 about 4.5 kHz and 1 gives 1 kHz.
    c.damping = 20000.0 * std::pow (0.05, smooth.damping);
    c.preDelayMs = 0.0;
    // The core returns only the wet signal; processSample blends in the dry one.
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

// The reverse lines and grains are left out, since they keep running while the engine sleeps.
void Engine::clearTail() noexcept
{
    core.reset();
    for (auto& shifter : shifters)
        shifter.clear();
    energyPeak = 0.0;
    for (auto& pair : pairs)
    {
        pair.low = {};
        pair.band = {};
        pair.powerIn = pair.powerShifted = pair.powerBefore = pair.powerAfter = 0.0;
    }
}

// Two grains overlap by half. Their squared sine windows, half a length apart, add up to one, so
// the level stays even.
std::pair<double, double> Engine::readGrains (bool heard) noexcept
{
    const std::size_t size = reverseLines[0].size();
    const auto grainLength =
        (std::size_t) (std::clamp (smooth.decay * 0.12, 0.2, 0.9) * rate); // truncated on purpose
    // A decay of 1 s gives the shortest grain, 0.2 s: 9600 frames at 48 kHz, with a start due
    // every 4800. A grain keeps the length it began with, so if both are still running when a
    // start is due, none begins and the count restarts.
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
            // Ages exactly as a heard grain does, so the positions are right when Reverse fades
            // in.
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
    // Until prepare the reverse lines are empty, and the index arithmetic below would take a
    // remainder by zero.
    if (!prepared)
        return { left, right };

    const double dL = finiteOrZero (left), dR = finiteOrZero (right);
    // Only the wet path is limited to ±2. The dry path keeps the finite input, so a sample of 10
    // still passes through dry at 10.
    const double cL = std::clamp (dL, -2.0, 2.0), cR = std::clamp (dR, -2.0, 2.0);
    inPower = (cL * cL + cR * cR) * 0.5;

    // Either channel above the threshold wakes the engine. Once asleep the count stands still,
    // past the limit, which holds the fade at zero.
    if (std::max (std::abs (dL), std::abs (dR)) > 1e-7)
    {
        silentSamples = 0;
        sleeping = false;
    }
    else if (!sleeping)
        ++silentSamples;

    const auto& t = targetSettings;
    const auto glide = [this] (double& value, double goal) { value += (goal - value) * smoothing; };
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
        // The LFO sways the pitch by at most 0.15 semitones either way.
        const double pitch = algorithmInterval() + std::sin (2.0 * pi * lfoPhase) * (smooth.depth * 0.15);
        for (auto& shifter : shifters)
            shifter.setShift (pitch);
    }
    lfoPhase += smooth.rate / rate;
    lfoPhase -= std::floor (lfoPhase);

    if (!sleeping && (double) silentSamples >= rate * sleepSeconds)
    {
        // Cleared on falling asleep, so the next sound starts from an empty tail.
        clearTail();
        sleeping = true;
    }

    reverseLines[0][writeIndex] = (float) cL;
    reverseLines[1][writeIndex] = (float) cR;
    // Outside Reverse and its fade the sums go unused; the grains still run so a switch finds them.
    const auto [reverseL, reverseR] = readGrains (reverseMix > 0.0 || algorithm() == Algorithm::reverse);
    // Advances only after the read, because a new grain takes writeIndex as its start and must
    // point at the frame just written.
    writeIndex = (writeIndex + 1) % reverseLines[0].size();

    // Moves after the grains are read. On the first frame of a switch to Reverse the mix is still
    // zero, which is why the read above also tests the algorithm.
    reverseMix = towards (reverseMix, algorithm() == Algorithm::reverse ? 1.0 : 0.0, crossfadeStep);
    airMix = towards (airMix, algorithm() == Algorithm::air ? 1.0 : 0.0, crossfadeStep);
    double coreL = cL, coreR = cR;
    if (reverseMix > 0.0)
    {
        coreL = cL + (reverseL - cL) * reverseMix;
        coreR = cR + (reverseR - cR) * reverseMix;
    }

    // processFeedback adds to these, and it does not run during sleep, so they must be zeroed here
    // to report silence then.
    shiftedPower = shiftedSum = 0.0;
    float wL = 0.0f, wR = 0.0f;
    if (!sleeping)
    {
        wL = (float) coreL;
        wR = (float) coreR;
        float* channels[] = { &wL, &wR };
        core.process (channels, 2, 1, &Engine::feedbackHook, this);
    }

    // Full until 58 s of silence, then a straight fade to nothing at 60 s.
    const double silentSeconds = (double) silentSamples / rate;
    // For example, 59 s of silence gives a factor of 0.5.
    const double fade = std::clamp ((sleepSeconds - silentSeconds) * 0.5, 0.0, 1.0);
    wL = (float) (wL * fade);
    wR = (float) (wR * fade);

    outPower = ((double) wL * wL + (double) wR * wR) * 0.5;
    inMono = (dL + dR) * 0.5;
    wetMono = ((double) wL + wR) * 0.5;
    shiftedSignal = shiftedSum * 0.125;

    // Returns only after all state has advanced, so the tail is current when bypass ends. The
    // output gain is not applied to bypassed sound.
    if (bypassed)
        return { (float) dL, (float) dR };
    // The power is recomputed only while the output level is still gliding.
    if (smooth.output != gainDb)
    {
        gainDb = smooth.output;
        outputGain = std::pow (10.0, gainDb / 20.0);
    }
    const double gain = outputGain;
    const double mix = smooth.mix;
    return { (float) (((1.0 - mix) * dL + mix * wL) * gain), (float) (((1.0 - mix) * dR + mix * wR) * gain) };
}

void Engine::feedbackHook (void* context, std::array<double, dsp::FdnReverb::lineCount>& lines)
{
    static_cast<Engine*> (context)->processFeedback (lines);
}

void Engine::processFeedback (std::array<double, dsp::FdnReverb::lineCount>& v) noexcept
{
    // Sets how much power feedback may add per pass: at 3 s of decay, 0.3 allows a factor of 1.1,
    // and Reverse's 0.15 allows 1.05.
    const double k = algorithm() == Algorithm::reverse ? 0.15 : 0.3;
    // Every shifter runs first, so the square roots and divisions below of one pair need not
    // wait for the next pair's shifter.
    std::array<std::array<double, 2>, pairCount> band;
    std::array<dsp::PitchShifter::Frame, pairCount> shifted;
    for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
    {
        auto& pair = pairs[i];
        for (std::size_t j = 0; j < 2; ++j)
        {
            // A one-pole high-pass at the low cut, then a one-pole low-pass at the high cut.
            const double x = v[2 * i + j];
            pair.low[j] += (x - pair.low[j]) * lowCutCoefficient;
            pair.band[j] += ((x - pair.low[j]) - pair.band[j]) * highCutCoefficient;
            band[i][j] = pair.band[j];
        }
        shifted[i] = shifters[i].processSample ((float) band[i][0], (float) band[i][1]);
    }
    for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
    {
        auto& pair = pairs[i];
        const double x[2] = { v[2 * i], v[2 * i + 1] };
        const auto& b = band[i];
        const double s0 = shifted[i].left, s1 = shifted[i].right;

        // The shifter's crossfades lose level; bring it back to the band's power.
        pair.powerIn += ((b[0] * b[0] + b[1] * b[1]) * 0.5 - pair.powerIn) * powerSmoothing;
        pair.powerShifted += ((s0 * s0 + s1 * s1) * 0.5 - pair.powerShifted) * powerSmoothing;
        // Shifted power at a quarter of the band's gives a gain of 2. The cap of 4 keeps a nearly
        // silent shifter output from being blown up.
        const double gain = std::clamp (root ((pair.powerIn + tiny) / (pair.powerShifted + tiny)), 0.0, 4.0);
        double e[2] = { s0 * gain, s1 * gain };

        if (airMix > 0.0)
            for (std::size_t j = 0; j < 2; ++j)
            {
                // Subtracting this low-pass leaves the part above about 3 kHz, raised by 1.3 and
                // blended in by airMix.
                pair.air[j] += (e[j] - pair.air[j]) * airCoefficient;
                e[j] += ((e[j] - pair.air[j]) * 1.3 - e[j]) * airMix;
            }

        shiftedSum += e[0] + e[1];
        shiftedPower += (e[0] * e[0] + e[1] * e[1]) * 0.125;

        pair.powerBefore += ((x[0] * x[0] + x[1] * x[1]) * 0.5 - pair.powerBefore) * powerSmoothing;
        const double y0 = x[0] + smooth.feedback * e[0], y1 = x[1] + smooth.feedback * e[1];
        // Measured before the limit is applied, so it shows what the feedback would do unchecked.
        pair.powerAfter += ((y0 * y0 + y1 * y1) * 0.5 - pair.powerAfter) * powerSmoothing;
        // The added energy may only stretch the decay a little, never grow the tail.
        const double limit = std::clamp (
            root ((k / smooth.decay + 1.0) * (pair.powerBefore + tiny) / (pair.powerAfter + tiny)), 0.25,
            1.0);
        // With power 1 before, 2 after and an allowance of 1.1, both lines are scaled by the root
        // of 0.55, about 0.74. The limit never exceeds one, so it cannot amplify.
        v[2 * i] = y0 * limit;
        v[2 * i + 1] = y1 * limit;
    }

    // While the energy sags below its slowly falling peak, lift it back a little.
    double before = 0.0;
    for (const auto& pair : pairs)
        before += pair.powerBefore;
    before /= pairCount;
    energyPeak = std::max (before, energyPeak * peakDecay);
    // The first test skips a practically silent tail, and the second keeps the ratio below above
    // one, so the boost never attenuates.
    if (before > 1e-14 && energyPeak * 0.9 > before * 1.0001)
    {
        // Feedback scales the lift. For energy at 0.45 of the peak the ratio is 2: feedback of 0.2
        // gives 2 to the power 0.25, about 1.19, while 0.4 gives 1.41, capped at 1.25. Without
        // feedback the boost is exactly one.
        const double amount = std::clamp (smooth.feedback / 0.4, 0.0, 1.0);
        const double ratio = energyPeak * 0.9 / before;
        // From 40 % feedback on the exponent is one half, the common case.
        const double boost = std::min (amount == 1.0 ? root (ratio) : std::pow (ratio, 0.5 * amount), 1.25);
        // One factor for all lines keeps their balance.
        for (auto& line : v)
            line *= boost;
    }
}
} // namespace corvane::shimmer::former
