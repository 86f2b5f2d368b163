/*
 * Adds a reverb with pitch-shifted feedback to stereo audio, in place. processRun handles one
 * stretch of frames, ending no later than the next control update, and returns its length so that
 * a caller can loop over a block. It builds rows of core input and settings, runs the reverb core
 * over them and mixes the result with the dry signal. The core calls back into processFeedback,
 * which filters, shifts and level-matches its eight lines. Grains read backwards from a recording
 * of the input can take the place of the core's input. prepare must come before processing.
 */
#include "effects/shimmer/ShimmerEngine.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::shimmer
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double tiny = 1e-12;

// Coefficient for the form state += (x - state) * coefficient. The corner is held to 0.45 of the
// sample rate: at 44.1 kHz a 20000 Hz cut becomes 19845 Hz, which gives about 0.94. The result
// stays between 0 and 1 for a positive corner, so the filter cannot overshoot.
double onePole (double hz, double sampleRate) noexcept
{
    return 1.0 - std::exp (-2.0 * pi * std::min (0.45 * sampleRate, hz) / sampleRate);
}

// A straight ramp of one step a call that lands exactly on the goal. The exact landing matters
// because standsStill and prepareRun compare the fades with == and !=.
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

// Keeps NaN and infinity out of the recursive filters, the reverse line and the power followers,
// where a single one would stay in the state for good.
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

Engine::Engine()
{
    // The values follow the member order of smooth, as they do in reset. A new gliding setting has
    // to be added to both lists, to the glides in prepareRun and to glidesSettled, or it would
    // jump or be missed by the steady path.
    smooth = { targetSettings.feedback,  targetSettings.mix,     targetSettings.decay, targetSettings.lowCut,
               targetSettings.highCut,   targetSettings.damping, targetSettings.rate,  targetSettings.depth,
               targetSettings.diffusion, targetSettings.output };
}

// Takes the settings by reference and writes the corrected values back, so the caller sees what is
// in force. Only the targets change here; smooth glides towards them frame by frame in prepareRun,
// while the interval and the algorithm have no glide of their own.
void Engine::setParameters (Settings& s) noexcept
{
    const Settings fallback;
    s.interval = dsp::dynamics::sanitised (s.interval, fallback.interval, { -12.0, 12.0 });
    s.feedback = dsp::dynamics::sanitised (s.feedback, fallback.feedback, { 0.0, 0.85 });
    s.mix = dsp::dynamics::sanitised (s.mix, fallback.mix, { 0.0, 1.0 });
    s.decay = dsp::dynamics::sanitised (s.decay, fallback.decay, { 0.1, 8.0 });
    s.lowCut = dsp::dynamics::sanitised (s.lowCut, fallback.lowCut, { 20.0, 1000.0 });
    s.highCut = dsp::dynamics::sanitised (s.highCut, fallback.highCut, { 1000.0, 20000.0 });
    s.damping = dsp::dynamics::sanitised (s.damping, fallback.damping, { 0.0, 1.0 });
    s.rate = dsp::dynamics::sanitised (s.rate, fallback.rate, { 0.02, 5.0 });
    s.depth = dsp::dynamics::sanitised (s.depth, fallback.depth, { 0.0, 1.0 });
    s.diffusion = dsp::dynamics::sanitised (s.diffusion, fallback.diffusion, { 0.0, 1.0 });
    s.output = dsp::dynamics::sanitised (s.output, fallback.output, { -18.0, 6.0 });
    // Five algorithms, 0 to 4, matching the cases in algorithmInterval.
    s.algorithm = std::clamp (s.algorithm, 0, 4);
    targetSettings = s;
}

// Derives all that depends on the sample rate and sizes the buffers, then calls reset. The order
// matters: reset goes through updateCore, which needs the new rate, and clears the line that is
// allocated here.
void Engine::prepare (double sampleRate)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    // Time constants of 20 ms for the settings and, on the next line, 50 ms for the power
    // followers. At 48 kHz the first is 1 - exp(-1/960), about 0.00104 a frame.
    smoothing = 1.0 - std::exp (-1.0 / (rate * 0.02));
    powerSmoothing = 1.0 - std::exp (-1.0 / (rate * 0.05));
    // A full algorithm fade takes 10 ms: at 48 kHz the step is 1/480, so 480 frames.
    crossfadeStep = 1.0 / (rate * 0.01);
    airCoefficient = onePole (3000.0, rate);
    // Interleaved stereo, 2.2 s and 8 frames long. A grain reads back one frame while the writer
    // moves on one, so after the longest grain of 0.9 s they are 1.8 s apart. The line has to be
    // longer than that, or the writer would come round to frames still to be read.
    reverseLine.assign (2 * ((std::size_t) std::floor (rate * 2.2) + 8), 0.0f);
    core.prepare (rate);
    shifters.prepare (rate);
    shifters.linkPairs (true); // voice i and i + 4 are a pair's two lines, one stereo shifter's
    prepared = true;
    reset();
}

// Returns to silence with the glides already at their targets and both algorithm fades finished,
// so nothing ramps after a reset. The smoothed values must be set before updateCore, which
// computes the core settings and cut coefficients from them.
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
    std::fill (reverseLine.begin(), reverseLine.end(), 0.0f);
    grains = {};
    writeIndex = sinceGrain = 0;
    lfoPhase = 0.0;
    silentSamples = controlCounter = 0;
    sleeping = false;
    coreInputs.fill (std::numeric_limits<double>::quiet_NaN()); // equal to nothing, so the core is set
    updateCore();
    core.reset();
    shifters.setShifts (algorithmInterval());
    shifters.clear();
}

// Base shift in semitones: the user's interval counts only for the shimmer algorithm, an octave is
// 12 and a fifth is 7. Reverse leaves the pitch at 0, and updateControl adds the modulation on
// top.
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

// Pushes the smoothed settings into the core and recomputes the coefficients that depend on them,
// skipping everything when the five inputs equal those of the last call. A further value used
// below must also join CoreInputs, or its changes would go unnoticed.
void Engine::updateCore() noexcept
{
    // Most control periods change nothing here; the powers and exponentials below are the cost.
    const CoreInputs inputs { smooth.decay, smooth.damping, smooth.diffusion, smooth.lowCut, smooth.highCut };
    if (inputs == coreInputs)
        return;
    coreInputs = inputs;
    dsp::FdnReverb::Settings c;
    c.decay = smooth.decay;
    c.size = 1.0;
    // Maps damping to a frequency on a logarithmic scale: 0 gives 20000, 0.5 about 4472 and 1
    // gives 1000.
    c.damping = 20000.0 * std::pow (0.05, smooth.damping);
    c.preDelayMs = 0.0;
    c.mix = 1.0;
    c.width = 1.0;
    c.diffusion = smooth.diffusion;
    // The cuts are not part of the core's settings, so a gliding cut alone gets past the first
    // test but leaves the core untouched.
    if (c != core.settings())
        core.setParameters (c);
    // The energy peak falls by 60 dB of power over one decay time.
    peakDecay = std::pow (10.0, -6.0 / (rate * smooth.decay));
    lowCutCoefficient = onePole (smooth.lowCut, rate);
    highCutCoefficient = onePole (smooth.highCut, rate);
}

void Engine::updateControl() noexcept
{
    updateCore();
    // The vibrato reaches at most 0.15 semitone either way, at full depth. It is evaluated once
    // per control period, so the pitch moves in small steps while lfoPhase itself advances every
    // frame.
    shifters.setShifts (algorithmInterval() + std::sin (2.0 * pi * lfoPhase) * (smooth.depth * 0.15));
}

// Keeps the phase in cycles within 0 to 1, so it loses no precision over a long session.
inline void Engine::stepLfo (double step) noexcept
{
    lfoPhase += step;
    if (lfoPhase >= 1.0) // the rate is positive, so below one the floor is 0
        lfoPhase -= std::floor (lfoPhase);
}

// Empties the reverb, the shifters and the feedback followers as the engine falls asleep, so that
// waking starts from silence and not from an old tail. The reverse line and its grains are left
// running, since they record the input even during sleep.
void Engine::clearTail() noexcept
{
    core.reset();
    shifters.clear();
    energyPeak = 0.0;
    // The air filters keep their state, as they always have.
    pairs.low = {};
    pairs.band = {};
    pairs.powerIn = pairs.powerShifted = pairs.powerBefore = pairs.powerAfter = {};
}

// Grain length in frames, 12 % of the decay held between 0.2 and 0.9 s. A 5 s decay gives 0.6 s;
// below about 1.67 s and above 7.5 s the limits apply. The upper limit must fit the line sized in
// prepare.
std::size_t Engine::grainLength() const noexcept
{
    return (std::size_t) (std::clamp (smooth.decay * 0.12, 0.2, 0.9) * rate); // truncated on purpose
}

// Starts a grain in the first free slot, reading backwards from the given frame of the line.
// Without a free slot no grain starts, yet the spacing count restarts all the same.
void Engine::startGrain (std::size_t at, std::size_t length) noexcept
{
    const auto free = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return !g.active; });
    if (free != grains.end())
    {
        // The window is a squared sine over half a turn, so two grains half a length apart add up
        // to sin² + cos² = 1 and the level holds steady. The sine and cosine of one step are
        // stored here for the rotation in readGrain.
        const double step = pi / (double) length;
        *free = { at, 0, length, true, true, 0.0, 1.0, std::sin (step), std::cos (step) };
    }
    sinceGrain = 0;
}

// Advances the grains over a whole run, writing their sum per frame, or only ageing them when sums
// is null. writeIndex must still point at the run's first frame, and for a heard run the input
// must already be in the line. The length is fixed for the call, so it is used only while the
// decay stands still.
void Engine::runGrains (std::size_t frames, std::size_t length, Stereo* sums) noexcept
{
    // From one grain's start to the next every active grain just ages, or reads on when heard, so
    // a stretch is one step a grain.
    const std::size_t half = length / 2, size = reverseFrames();
    const bool heard = sums != nullptr;
    if (heard)
        std::fill_n (sums[0].data(), 2 * frames, 0.0);
    for (std::size_t i = 0; i < frames;)
    {
        // Frames left before the next grain is due. With half at 4800 and sinceGrain at 4790, the
        // first span is 10 frames; the next pass starts a grain at frame 10 and covers the rest of
        // the run.
        std::size_t span = half - std::min (sinceGrain, half);
        if (sinceGrain == 0 || sinceGrain >= half)
        {
            const std::size_t at = writeIndex + i;
            startGrain (at >= size ? at - size : at, length);
            span = half;
        }
        // At least one frame, so the loop moves on, and no further than the end of the run.
        span = std::clamp<std::size_t> (span, 1, frames - i);
        for (auto& grain : grains)
            if (grain.active && heard)
                readGrain (grain, span, sums + i);
            else if (grain.active)
            {
                // An unheard grain keeps its place in time without touching the line. Its rotating
                // sine and cosine are now out of date, so turning is cleared and readGrain
                // computes them afresh if the grain is heard again.
                grain.age = std::min (grain.age + span, grain.length);
                grain.active = grain.age < grain.length;
                grain.turning = false;
            }
        sinceGrain += span;
        i += span;
    }
}

// Adds up to the given number of frames of one grain to the sums, resuming where it left off, and
// frees the grain at the end of its length. It adds and never clears, so the caller zeroes the
// sums first.
void Engine::readGrain (Grain& grain, std::size_t frames, Stereo* sums) noexcept
{
    if (!grain.turning)
    {
        const double angle = pi * (double) grain.age / (double) grain.length;
        grain.sine = std::sin (angle);
        grain.cosine = std::cos (angle);
        grain.turning = true;
    }
    const std::size_t size = reverseFrames(), start = grain.start, length = grain.length;
    const double stepSine = grain.stepSine, stepCosine = grain.stepCosine;
    double sine = grain.sine, cosine = grain.cosine;
    // Backwards from where the grain began; a grain is shorter than the line, so it wraps at most
    // once, and it ends at its length.
    const std::size_t reads = std::min (frames, length - grain.age);
    // The size is added before the age is taken off because these are unsigned: a grain started at
    // frame 2 with age 5 would otherwise go below zero.
    std::size_t at = start + size - grain.age;
    if (at >= size)
        at -= size;
    for (std::size_t f = 0; f < reads;)
    {
        // Splits the read where the line wraps, so the inner loop needs no test. Starting at frame
        // 2 of a 100-frame line with 5 reads, the first pass takes 2, 1 and 0 and the second takes
        // 99 and 98. The last decrement at frame 0 wraps the unsigned index, but it is set again
        // before use.
        const std::size_t end = std::min (reads, f + at + 1); // down to the line's first frame
        const float* line = reverseLine.data();
        for (; f < end; ++f, --at)
        {
            const float* frame = line + 2 * at;
            // A rotation rather than a sine a frame: the squared window strays below 5e-12 over
            // the longest grain (0.9 s at 384 kHz).
            const double w = sine;
            // Turns the pair by one step with the angle-sum formulas. Both new values need the old
            // sine, hence the temporary.
            const double turned = sine * stepCosine + cosine * stepSine;
            cosine = cosine * stepCosine - sine * stepSine;
            sine = turned;
            sums[f][0] += frame[0] * w * w;
            sums[f][1] += frame[1] * w * w;
        }
        at = size - 1;
    }
    grain.sine = sine;
    grain.cosine = cosine;
    grain.age += reads;
    grain.active = grain.age < length;
}

// The frame-by-frame form of runGrains, for a gliding decay or a fade out of Reverse. It works out
// the length each frame, so the spacing follows the glide while a started grain keeps the length
// it was given. The current input must already be in the line at writeIndex.
std::pair<double, double> Engine::readGrains (bool heard) noexcept
{
    const auto grainLength = this->grainLength();
    if (sinceGrain == 0 || sinceGrain >= grainLength / 2)
        startGrain (writeIndex, grainLength);
    ++sinceGrain;

    Stereo sum {};
    for (auto& grain : grains)
    {
        if (!grain.active)
            continue;
        if (!heard)
        {
            grain.active = ++grain.age < grain.length;
            grain.turning = false;
            continue;
        }
        readGrain (grain, 1, &sum);
    }
    return { sum[0], sum[1] };
}

// A run of one frame. The frame is passed by value and comes back processed, or as zeros for the
// non-finite parts when bypassed or processed.
std::pair<float, float> Engine::processSample (float left, float right, bool bypassed) noexcept
{
    processRun (&left, &right, 1, bypassed);
    return { left, right };
}

// Tells whether another glide step would leave every smoothed value as it is, by exact comparison.
// prepareRun then skips the glides, and standsStill uses it to allow the steady path.
bool Engine::glidesSettled() const noexcept
{
    const auto& t = targetSettings;
    // A glide that reached its goal adds a positive zero from then on, which changes only a
    // negative zero; a negative level below 0 dB stands as it is.
    const auto still = [] (double value, double goal)
    { return value == goal && (value != 0.0 || !std::signbit (value)); };
    return still (smooth.feedback, t.feedback) && still (smooth.mix, t.mix) &&
           still (smooth.decay, t.decay) && still (smooth.lowCut, t.lowCut) &&
           still (smooth.highCut, t.highCut) && still (smooth.damping, t.damping) &&
           still (smooth.diffusion, t.diffusion) && still (smooth.output, t.output) &&
           still (smooth.rate, t.rate) && still (smooth.depth, t.modulation ? t.depth : 0.0);
}

// Fills the rows of a run frame by frame: core input, dry input and the settings each frame needs
// later. The template argument says who moves the grains: this loop, or a runGrains call already
// made. Returns the frame at which the engine falls asleep, or n if it does not, for runCore to
// clear the tail there.
template <Engine::Grains grainsBy>
std::size_t Engine::prepareRun (const float* left, const float* right, std::size_t n) noexcept
{
    std::size_t asleepFrom = n;
    const auto& t = targetSettings;
    const auto glide = [this] (double& value, double goal) { value += (goal - value) * smoothing; };
    const double depthGoal = t.modulation ? t.depth : 0.0;
    const bool settled = glidesSettled();
    double lfoStep = smooth.rate / rate;
    const double reverseGoal = algorithm() == Algorithm::reverse ? 1.0 : 0.0,
                 airGoal = algorithm() == Algorithm::air ? 1.0 : 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The dry path keeps the full finite level; only what goes to the core, the reverse line
        // and the input power is held to ±2.
        const double dL = finiteOrZero (left[i]), dR = finiteOrZero (right[i]);
        const double cL = std::clamp (dL, -2.0, 2.0), cR = std::clamp (dR, -2.0, 2.0);
        results.inputPower[i] = (cL * cL + cR * cR) * 0.5;
        results.monoInput[i] = (dL + dR) * 0.5;

        // Louder than 1e-7, or -140 dB, on either channel wakes the engine at this very frame.
        // While asleep the count stands still, so the fade stays at zero.
        if (std::max (std::abs (dL), std::abs (dR)) > 1e-7)
        {
            silentSamples = 0;
            sleeping = false;
        }
        else if (!sleeping)
            ++silentSamples;

        if (!settled)
        {
            glide (smooth.feedback, t.feedback);
            glide (smooth.mix, t.mix);
            glide (smooth.decay, t.decay);
            glide (smooth.lowCut, t.lowCut);
            glide (smooth.highCut, t.highCut);
            glide (smooth.damping, t.damping);
            glide (smooth.diffusion, t.diffusion);
            glide (smooth.output, t.output);
            glide (smooth.rate, t.rate);
            glide (smooth.depth, depthGoal);
            lfoStep = smooth.rate / rate;
        }

        // Comes after the glides, so the core sees this frame's values. processRun cuts its runs
        // so that this can only fall on the first frame, which lets the core process the whole run
        // afterwards with one set of coefficients.
        if (controlCounter++ % controlInterval == 0)
            updateControl();
        stepLfo (lfoStep);

        if (!sleeping && (double) silentSamples >= rate * sleepSeconds)
        {
            asleepFrom = i; // the tail is cleared there, before the core would run again
            sleeping = true;
        }

        // A heard run's input is in the lines already, written before its grains read them.
        if constexpr (grainsBy != Grains::heardRun)
        {
            reverseLine[2 * writeIndex] = (float) cL;
            reverseLine[2 * writeIndex + 1] = (float) cR;
        }
        // Outside Reverse and its fade the sums go unused; the grains still run so a switch finds them.
        double reverseL = 0.0, reverseR = 0.0;
        // Reverse is asked for as well as the fade, because on the first frame after a switch
        // reverseMix is still 0 and the grains must already sound.
        if constexpr (grainsBy == Grains::frame)
            std::tie (reverseL, reverseR) =
                readGrains (reverseMix > 0.0 || algorithm() == Algorithm::reverse);
        else if constexpr (grainsBy == Grains::heardRun)
            reverseL = run.reverse[i][0], reverseR = run.reverse[i][1];
        // Only moved once the grains have used it, as a new grain starts at the frame just
        // written.
        if (++writeIndex == reverseFrames())
            writeIndex = 0;

        if (reverseMix != reverseGoal)
            reverseMix = towards (reverseMix, reverseGoal, crossfadeStep);
        if (airMix != airGoal)
            airMix = towards (airMix, airGoal, crossfadeStep);
        double coreL = cL, coreR = cR;
        if (reverseMix > 0.0)
        {
            coreL = cL + (reverseL - cL) * reverseMix;
            coreR = cR + (reverseR - cR) * reverseMix;
        }

        run.awake[i] = !sleeping;
        // Sleeping frames get a zero wet signal here because runCore skips them and would leave
        // whatever the row held.
        run.wetLeft[i] = sleeping ? 0.0f : (float) coreL;
        run.wetRight[i] = sleeping ? 0.0f : (float) coreR;
        run.shiftedSum[i] = run.shiftedPower[i] = 0.0;
        // The settings are kept per frame because the feedback hook and the output loop run after
        // this loop, when smooth already holds the values of the last frame.
        run.feedback[i] = smooth.feedback;
        run.decay[i] = smooth.decay;
        run.air[i] = airMix;
        run.mix[i] = smooth.mix;
        run.output[i] = smooth.output;
        run.dryLeft[i] = dL;
        run.dryRight[i] = dR;
        // Full until 58 s of silence, then a straight fade to nothing at 60 s.
        run.fade[i] = silentSamples == 0
                          ? 1.0
                          : std::clamp ((sleepSeconds - (double) silentSamples / rate) * 0.5, 0.0, 1.0);
    }

    return asleepFrom;
}

// True when no glide or algorithm fade is under way, so one value of each setting holds for the
// whole run.
bool Engine::standsStill() const noexcept
{
    const bool reverse = algorithm() == Algorithm::reverse;
    return reverseMix == (reverse ? 1.0 : 0.0) && airMix == (algorithm() == Algorithm::air ? 1.0 : 0.0) &&
           glidesSettled();
}

// Tries the fast path: writes the input rows in one go and returns true if each frame is above the
// silence threshold. On false the reverse line and the counters are untouched, so the slower path
// can start over from the same input.
bool Engine::steadyFrames (const float* left, const float* right, std::size_t n) noexcept
{
    std::size_t i = 0;
    bool sounding = true;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        i = steadyFramesWide (left, right, n, sounding);
#endif
    for (; i < n; ++i)
    {
        const double dL = finiteOrZero (left[i]), dR = finiteOrZero (right[i]);
        sounding &= std::max (std::abs (dL), std::abs (dR)) > 1e-7;
        const double cL = std::clamp (dL, -2.0, 2.0), cR = std::clamp (dR, -2.0, 2.0);
        results.inputPower[i] = (cL * cL + cR * cR) * 0.5;
        results.monoInput[i] = (dL + dR) * 0.5;
        run.dryLeft[i] = dL;
        run.dryRight[i] = dR;
        run.wetLeft[i] = (float) cL;
        run.wetRight[i] = (float) cR;
    }
    // A quiet frame may wake the engine or count towards its sleep: the run takes the frame loop,
    // which writes these rows again.
    if (!sounding)
        return false;
    // The clamped input is a float as it was, so the lines take the core's input as it stands.
    const std::size_t size = reverseFrames();
    // Copies the run into the ring in at most two stretches, wrapping at the end. This is done
    // only once the run is known to be steady.
    for (std::size_t k = 0, at = writeIndex; k < n;)
    {
        const std::size_t end = std::min (n, k + size - at); // up to the line's end
        for (float* frame = reverseLine.data() + 2 * at; k < end; ++k, frame += 2)
        {
            frame[0] = run.wetLeft[k];
            frame[1] = run.wetRight[k];
        }
        at = 0;
    }
    return true;
}

// Does for a steady run what prepareRun does per frame for the counters, the LFO and the settings
// rows. It must follow runGrains, which still needs writeIndex at the run's start.
void Engine::finishSteadyRun (std::size_t n) noexcept
{
    // No frame wakes, sleeps or fades, only the first can update the core, and the run's
    // settings stand throughout.
    silentSamples = 0;
    sleeping = false;
    // Before the LFO moves on, as in prepareRun, so both paths give the shifters the same phase.
    if (controlCounter % controlInterval == 0)
        updateControl();
    controlCounter += n;
    const double lfoStep = smooth.rate / rate;
    // Added step by step and not as n times the step, so the rounding matches the frame loop.
    for (std::size_t i = 0; i < n; ++i)
        stepLfo (lfoStep);
    const std::size_t size = reverseFrames();
    writeIndex = writeIndex + n >= size ? writeIndex + n - size : writeIndex + n;

    // Whole rows, a fixed length of stores; the frames past the run are not read.
    run.shiftedSum.fill (0.0);
    run.shiftedPower.fill (0.0);
    run.feedback.fill (smooth.feedback);
    run.decay.fill (smooth.decay);
    run.air.fill (airMix);
    run.mix.fill (smooth.mix);
    run.output.fill (smooth.output);
    run.fade.fill (1.0);
}

// Crossfades the clamped input in the wet rows towards the grains' sum. The wide version takes
// groups of four frames and this loop the remainder.
void Engine::mixReverse (std::size_t n) noexcept
{
    std::size_t i = 0;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        i = mixReverseWide (n);
#endif
    const double mixing = reverseMix;
    for (; i < n; ++i)
    {
        const double cL = run.wetLeft[i], cR = run.wetRight[i];
        run.wetLeft[i] = (float) (cL + (run.reverse[i][0] - cL) * mixing);
        run.wetRight[i] = (float) (cR + (run.reverse[i][1] - cR) * mixing);
    }
}

// Processes frames in place and returns how many it took, which may be fewer than asked. With a
// control interval of 32 and the counter at 30, for instance, a request for 100 would take 2
// frames. The input is copied into rows first, so overwriting left and right at the end loses
// nothing.
int Engine::processRun (float* left, float* right, int count, bool bypassed) noexcept
{
    // Before prepare the audio passes untouched, but a positive count is still reported so that a
    // caller's loop ends. A negative count gives 0.
    if (!prepared || count <= 0)
        return std::clamp (count, 0, controlInterval);

    // A run ends before the next core update, so the core, the shifters' pitches and the cut
    // coefficients stand still through it.
    const auto n = (std::size_t) std::min<std::uint64_t> ((std::uint64_t) count,
                                                          controlInterval - controlCounter % controlInterval);
    // With a settled decay the grains take the run at once: heard throughout in Reverse, once its
    // input is in the lines (a grain reads no later than the writer), or only ageing when unheard.
    const bool settledDecay = smooth.decay == targetSettings.decay;
    std::size_t asleepFrom = n;
    // steadyFrames comes last because it writes rows, and the cheaper tests can rule it out first.
    const bool steady = settledDecay && standsStill() && steadyFrames (left, right, n);
    if (steady)
    {
        // The lines took the run's input before its grains read it; heard, they are then mixed in.
        if (algorithm() == Algorithm::reverse)
        {
            runGrains (n, grainLength(), run.reverse.data());
            mixReverse (n);
        }
        else
            runGrains (n, grainLength(), nullptr);
        finishSteadyRun (n);
    }
    else if (settledDecay && algorithm() == Algorithm::reverse)
    {
        // The whole run goes into the line before the grains read it, since a grain may start in
        // the middle of the run and reads from its own start frame. writeIndex itself moves later,
        // in prepareRun.
        const std::size_t size = reverseFrames();
        for (std::size_t i = 0, at = writeIndex; i < n; ++i, at = at + 1 == size ? 0 : at + 1)
        {
            reverseLine[2 * at] = (float) std::clamp ((double) finiteOrZero (left[i]), -2.0, 2.0);
            reverseLine[2 * at + 1] = (float) std::clamp ((double) finiteOrZero (right[i]), -2.0, 2.0);
        }
        runGrains (n, grainLength(), run.reverse.data());
        asleepFrom = prepareRun<Grains::heardRun> (left, right, n);
    }
    else if (settledDecay && reverseMix == 0.0)
    {
        // Reverse is not heard, so the grains only age; they stay in step for a later switch. A
        // fade out of Reverse still has reverseMix above 0 and falls to the frame-by-frame case
        // below.
        runGrains (n, grainLength(), nullptr);
        asleepFrom = prepareRun<Grains::unheardRun> (left, right, n);
    }
    else
        asleepFrom = prepareRun<Grains::frame> (left, right, n);

    // The steady path does not write run.awake, so runCore, which reads it, must not be used here.
    if (steady)
        runCoreOver (0, n); // every frame is awake
    else
        runCore (n, asleepFrom);

    // Remembers the last level and its gain, so the conversion from decibels runs only when the
    // level changes and a settled output costs one comparison a frame.
    const auto gainOf = [this] (double db)
    {
        if (db != gainDb)
        {
            gainDb = db;
            outputGain = dsp::dynamics::dbToGain (gainDb, dsp::dynamics::DbForm::pow);
        }
        return outputGain;
    };
    if (!bypassed && steady) // the output level stands through the run
        run.gain.fill (gainOf (smooth.output));
    else if (!bypassed)
        for (std::size_t i = 0; i < n; ++i)
            run.gain[i] = gainOf (run.output[i]);
    std::size_t i = 0;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        i = finishRunWide (left, right, n, bypassed);
#endif
    for (; i < n; ++i)
    {
        // Rounded to float before measuring, so the wet meters see the same values as the mix.
        const float wL = (float) (run.wetLeft[i] * run.fade[i]), wR = (float) (run.wetRight[i] * run.fade[i]);
        results.wetPower[i] = ((double) wL * wL + (double) wR * wR) * 0.5;
        results.monoWet[i] = ((double) wL + wR) * 0.5;
        results.shimmerPower[i] = run.shiftedPower[i];
        // The sum covers eight lines, so an eighth of it is their mean; shiftedPower was already
        // scaled the same way.
        results.shimmerSignal[i] = run.shiftedSum[i] * 0.125;

        const double dL = run.dryLeft[i], dR = run.dryRight[i];
        // The core has run all the same, so the tail and the meters carry on under bypass.
        // run.gain is not filled in this case and must not be read.
        if (bypassed)
        {
            left[i] = (float) dL;
            right[i] = (float) dR;
            continue;
        }
        const double gain = run.gain[i];
        const double mix = run.mix[i];
        // A linear blend: the output gain acts on dry and wet alike, so at a mix of 0 the level
        // control still works.
        left[i] = (float) (((1.0 - mix) * dL + mix * wL) * gain);
        right[i] = (float) (((1.0 - mix) * dR + mix * wR) * gain);
    }
    // Index of the newest frame in the result rows, which is valid since n is at least 1 here.
    last = n - 1;
    return (int) n;
}

// Runs the core over each unbroken stretch of awake frames and skips the sleeping ones. The frame
// that falls asleep is itself not awake, so a stretch always ends just before it and the loop
// lands on it exactly to clear the tail.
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
        runCoreOver (i, end);
        i = end;
    }
}

void Engine::runCoreOver (std::size_t from, std::size_t to) noexcept
{
    // Tells the hook which row the core's first frame belongs to. processFeedback moves it on by
    // each count, so the core may hand over the stretch in several pieces, as long as they come in
    // order.
    run.hookAt = from;
    float* channels[] = { run.wetLeft.data() + from, run.wetRight.data() + from };
    core.processRuns (channels, 2, (int) (to - from), &Engine::feedbackHook, this);
}

void Engine::feedbackHook (void* context, Frame* frames, int count)
{
    static_cast<Engine*> (context)->processFeedback (frames, (std::size_t) count);
}

// Replaces the core's line values with the lines plus their shifted, level-matched feedback. Three
// stages share the feedback scratch rows: limiting the band, shifting it, and matching powers.
// pairs carries the filter and follower state on to the next call.
void Engine::processFeedback (Frame* v, std::size_t count) noexcept
{
    // A run at a time, so that the square roots and divisions of every frame and pair go four wide
    // and only the one-pole recursions are carried from frame to frame.
    const std::size_t at = run.hookAt;
    run.hookAt += count;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        // The wide power match reads the shifters' floats as they come.
        limitBandsWide (v, count);
        shifters.processBlock (feedback.shifterIn[0].data(), feedback.shifterOut[0].data(), (int) count);
        matchPowersWide (v, count, at);
        return;
    }
#endif
    limitBands (v, count);
    shiftBands (count);
    matchPowers (v, count, at);
}

// Splits the eight lines into four pairs of two channels and band-limits what goes to the
// shifters, while the untouched lines are kept for the mix later.
void Engine::limitBands (const Frame* v, std::size_t count) noexcept
{
    auto& f = feedback;
    auto& p = pairs;
    for (std::size_t n = 0; n < count; ++n)
        for (std::size_t j = 0; j < 2; ++j)
            for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
            {
                // A one-pole high-pass at the low cut, then a one-pole low-pass at the high cut.
                const double x = v[n][2 * i + j];
                // The low state is updated first and the high-pass is x minus its new value;
                // swapping the two lines would change the filter.
                p.low[j][i] += (x - p.low[j][i]) * lowCutCoefficient;
                p.band[j][i] += ((x - p.low[j][i]) - p.band[j][i]) * highCutCoefficient;
                f.line[n][j][i] = x;
                f.band[n][j][i] = p.band[j][i];
                f.shifterIn[n][j * pairCount + i] = (float) p.band[j][i];
            }
}

void Engine::shiftBands (std::size_t count) noexcept
{
    auto& f = feedback;
    shifters.processBlock (f.shifterIn[0].data(), f.shifterOut[0].data(), (int) count);
    for (std::size_t n = 0; n < count; ++n)
    {
        for (std::size_t j = 0; j < 2; ++j)
            for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
                f.shifted[n][j][i] = f.shifterOut[n][j * pairCount + i];
    }
}

// Sums the four pairs' powers from 0 in order, just as sumInOrder does for the wide path.
double Engine::sustainBoost (const Lanes& powers, double fed) noexcept
{
    double before = 0.0;
    for (const double power : powers)
        before += power;
    return sustainBoost (before, fed);
}

// Works on the mean power of the lines before the feedback is added. Each call lets the peak fall
// by one frame, so it must be called exactly once a frame. Near silence, or within 10 % of the
// peak, the boost is exactly 1.
inline double Engine::sustainBoost (double sum, double fed) noexcept
{
    // While the energy sags below its slowly falling peak, lift it back a little.
    const double before = sum / pairCount;
    energyPeak = std::max (before, energyPeak * peakDecay);
    if (before > 1e-14 && energyPeak * 0.9 > before * 1.0001)
        return liftOf (before, fed);
    return 1.0;
}

// Turns the power shortfall into an amplitude gain. With feedback at 0.4 or more, a power at 72 %
// of the peak gives a ratio of 1.25 and a gain of about 1.118. Less feedback weakens the exponent,
// down to no lift at 0, and the gain never exceeds 1.25.
double Engine::liftOf (double before, double fed) const noexcept
{
    const double amount = std::clamp (fed / 0.4, 0.0, 1.0);
    const double ratio = energyPeak * 0.9 / before;
    // From 40 % feedback on the exponent is one half, the common case.
    return std::min (amount == 1.0 ? root (ratio) : std::pow (ratio, 0.5 * amount), 1.25);
}

// Three passes over the frames, so the divisions and roots can be done for all lanes together:
// follow the band and shifted powers, apply the makeup gain and mix the feedback in, then limit
// and write back. over and under are scratch, used first for the makeup gain and then again for
// the limit.
void Engine::matchPowers (Frame* v, std::size_t count, std::size_t at) noexcept
{
    auto& f = feedback;
    auto& p = pairs;
    // The shifter's crossfades lose level; bring it back to the band's power.
    for (std::size_t n = 0; n < count; ++n)
        for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
        {
            const double b0 = f.band[n][0][i], b1 = f.band[n][1][i];
            const double s0 = f.shifted[n][0][i], s1 = f.shifted[n][1][i];
            p.powerIn[i] += ((b0 * b0 + b1 * b1) * 0.5 - p.powerIn[i]) * powerSmoothing;
            p.powerShifted[i] += ((s0 * s0 + s1 * s1) * 0.5 - p.powerShifted[i]) * powerSmoothing;
            // The tiny term keeps the division defined: in silence both sides are equal to it and
            // the gain is 1.
            f.over[n][i] = p.powerIn[i] + tiny;
            f.under[n][i] = p.powerShifted[i] + tiny;
        }
    const std::size_t lanes = count * (std::size_t) pairCount;
    dsp::dynamics::quotients (f.over[0].data(), f.under[0].data(), f.over[0].data(), lanes);
    dsp::dynamics::squareRoots (f.over[0].data(), f.over[0].data(), lanes);

    // Reverse is allowed half the stretch of the other algorithms.
    const double k = algorithm() == Algorithm::reverse ? 0.15 : 0.3;
    for (std::size_t n = 0; n < count; ++n)
    {
        const double amount = run.air[at + n], fed = run.feedback[at + n];
        // Power the feedback may add relative to the line's own. With k at 0.3 and a 2 s decay it
        // is 1.15, and a longer decay allows less.
        const double stretch = k / run.decay[at + n] + 1.0;
        double sum = 0.0, power = 0.0;
        for (std::size_t i = 0; i < (std::size_t) pairCount; ++i)
        {
            // Makeup of at most 4, or 12 dB, so a shifter output that is almost silent is not
            // blown up.
            const double gain = std::clamp (f.over[n][i], 0.0, 4.0);
            double e[2] = { f.shifted[n][0][i] * gain, f.shifted[n][1][i] * gain };
            if (amount > 0.0)
                for (std::size_t j = 0; j < 2; ++j)
                {
                    // Subtracting the low-pass leaves what lies above about 3 kHz, raised by 1.3
                    // and blended in by the air fade. While the fade is at 0 this state is not
                    // updated.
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
            // Kept per frame because the last pass runs after powerBefore has moved on to the end
            // of the run.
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
            // Only ever turns down, and by no more than 12 dB. If the smoothed power doubles where
            // 1.15 is allowed, the limit is sqrt(1.15 / 2), about 0.76. Both lines of a pair share
            // it, so their balance is kept.
            const double limit = std::clamp (f.over[n][i], 0.25, 1.0);
            lines[2 * i] = f.line[n][0][i] * limit;
            lines[2 * i + 1] = f.line[n][1][i] * limit;
        }
        // Runs in frame order because the peak is carried from frame to frame; the boost applies
        // to all eight lines alike.
        const double boost = sustainBoost (f.before[n], run.feedback[at + n]);
        if (boost != 1.0)
            for (auto& line : lines)
                line *= boost;
    }
}

#if CORVANE_DSP_WIDE
namespace
{
/** The four pairs' values of each channel of a frame's eight lines. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void loadChannels (const double* lines, __m256d& first,
                                                              __m256d& second)
{
    const __m256d low = _mm256_loadu_pd (lines), high = _mm256_loadu_pd (lines + 4);
    first = _mm256_permute4x64_pd (_mm256_unpacklo_pd (low, high), 0xd8);
    second = _mm256_permute4x64_pd (_mm256_unpackhi_pd (low, high), 0xd8);
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void storeChannels (double* lines, __m256d first, __m256d second)
{
    // The same swap undoes itself, so the unpacking below restores the order 0 to 7.
    const __m256d a = _mm256_permute4x64_pd (first, 0xd8), b = _mm256_permute4x64_pd (second, 0xd8);
    _mm256_storeu_pd (lines, _mm256_unpacklo_pd (a, b));
    _mm256_storeu_pd (lines + 4, _mm256_unpackhi_pd (a, b));
}

/** value += (goal - value) * coefficient, the state kept in a register through the run. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d follow (__m256d& value, __m256d goal, __m256d coefficient)
{
    value = _mm256_add_pd (value, _mm256_mul_pd (_mm256_sub_pd (goal, value), coefficient));
    return value;
}

/** (a * a + b * b) * scale. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d powerOf (__m256d a, __m256d b, __m256d scale)
{
    return _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (a, a), _mm256_mul_pd (b, b)), scale);
}

/** std::clamp (x, low, high), a value that is not a number included. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d clampFour (__m256d x, __m256d low, __m256d high)
{
    // The operand order matters: these instructions return their second operand when either is
    // NaN, so x has to be second for a NaN to pass through as it does in std::clamp.
    return _mm256_max_pd (low, _mm256_min_pd (high, x));
}

/** (float) ((dry * d + mix * w) * gain). */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m128 mixed (__m256d d, __m256d w, __m256d dry, __m256d mix,
                                                         __m256d gain)
{
    return _mm256_cvtpd_ps (
        _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (dry, d), _mm256_mul_pd (mix, w)), gain));
}

/** The lanes summed in order from 0, as a loop over them would. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE double sumInOrder (__m256d x)
{
    alignas (32) double lanes[4];
    _mm256_store_pd (lanes, x);
    return (((0.0 + lanes[0]) + lanes[1]) + lanes[2]) + lanes[3];
}

/** finiteOrZero of four floats, widened. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d finiteFour (const float* values)
{
    // x - x is 0 only for a finite x.
    const __m256d x = _mm256_cvtps_pd (_mm_loadu_ps (values));
    return _mm256_and_pd (x, _mm256_cmp_pd (_mm256_sub_pd (x, x), _mm256_setzero_pd(), _CMP_EQ_OQ));
}
} // namespace

// Returns the number of frames done, a multiple of four, and mixReverse finishes the rest. The
// other wide loops that return a count work the same way.
CORVANE_DSP_TARGET_AVX2 std::size_t Engine::mixReverseWide (std::size_t n) noexcept
{
    const __m256d mixing = _mm256_set1_pd (reverseMix);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m256d rL, rR;
        // Four interleaved stereo frames have the same layout as four pairs of lines, so the same
        // shuffle separates left from right.
        loadChannels (run.reverse[0].data() + 2 * i, rL, rR);
        const __m256d cL = _mm256_cvtps_pd (_mm_loadu_ps (run.wetLeft.data() + i)),
                      cR = _mm256_cvtps_pd (_mm_loadu_ps (run.wetRight.data() + i));
        _mm_storeu_ps (run.wetLeft.data() + i,
                       _mm256_cvtpd_ps (_mm256_add_pd (cL, _mm256_mul_pd (_mm256_sub_pd (rL, cL), mixing))));
        _mm_storeu_ps (run.wetRight.data() + i,
                       _mm256_cvtpd_ps (_mm256_add_pd (cR, _mm256_mul_pd (_mm256_sub_pd (rR, cR), mixing))));
    }
    return i;
}

CORVANE_DSP_TARGET_AVX2 std::size_t Engine::steadyFramesWide (const float* left, const float* right,
                                                              std::size_t n, bool& sounding) noexcept
{
    const __m256d half = _mm256_set1_pd (0.5), low = _mm256_set1_pd (-2.0), high = _mm256_set1_pd (2.0);
    const __m256d sign = _mm256_set1_pd (-0.0), floor = _mm256_set1_pd (1e-7);
    __m256d quiet = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d dL = finiteFour (left + i), dR = finiteFour (right + i);
        const __m256d loudest = _mm256_max_pd (_mm256_andnot_pd (sign, dL), _mm256_andnot_pd (sign, dR));
        // Collects any frame at or below the threshold over the whole run, so the test is a single
        // one at the end with no branch in the loop.
        quiet = _mm256_or_pd (quiet, _mm256_cmp_pd (loudest, floor, _CMP_LE_OQ));
        const __m256d cL = clampFour (dL, low, high), cR = clampFour (dR, low, high);
        _mm256_storeu_pd (results.inputPower.data() + i, powerOf (cL, cR, half));
        _mm256_storeu_pd (results.monoInput.data() + i, _mm256_mul_pd (_mm256_add_pd (dL, dR), half));
        _mm256_storeu_pd (run.dryLeft.data() + i, dL);
        _mm256_storeu_pd (run.dryRight.data() + i, dR);
        _mm_storeu_ps (run.wetLeft.data() + i, _mm256_cvtpd_ps (cL));
        _mm_storeu_ps (run.wetRight.data() + i, _mm256_cvtpd_ps (cR));
    }
    // True when no group of four ran; the scalar loop then decides alone, and otherwise it can
    // only turn this false.
    sounding = _mm256_movemask_pd (quiet) == 0;
    return i;
}

CORVANE_DSP_TARGET_AVX2 std::size_t Engine::finishRunWide (float* left, float* right, std::size_t n,
                                                           bool bypassed) noexcept
{
    // The output loop's arithmetic four frames at a time; the frames left over take the loop.
    const __m256d half = _mm256_set1_pd (0.5), eighth = _mm256_set1_pd (0.125), one = _mm256_set1_pd (1.0);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d fade = _mm256_loadu_pd (run.fade.data() + i);
        // The trip through float repeats the rounding of the scalar loop, so a frame gives the
        // same result whichever loop takes it.
        const __m256d wL = _mm256_cvtps_pd (
            _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (run.wetLeft.data() + i)), fade)));
        const __m256d wR = _mm256_cvtps_pd (
            _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (run.wetRight.data() + i)), fade)));
        _mm256_storeu_pd (results.wetPower.data() + i, powerOf (wL, wR, half));
        _mm256_storeu_pd (results.monoWet.data() + i, _mm256_mul_pd (_mm256_add_pd (wL, wR), half));
        _mm256_storeu_pd (results.shimmerPower.data() + i, _mm256_loadu_pd (run.shiftedPower.data() + i));
        _mm256_storeu_pd (results.shimmerSignal.data() + i,
                          _mm256_mul_pd (_mm256_loadu_pd (run.shiftedSum.data() + i), eighth));

        const __m256d dL = _mm256_loadu_pd (run.dryLeft.data() + i),
                      dR = _mm256_loadu_pd (run.dryRight.data() + i);
        if (bypassed)
        {
            _mm_storeu_ps (left + i, _mm256_cvtpd_ps (dL));
            _mm_storeu_ps (right + i, _mm256_cvtpd_ps (dR));
            continue;
        }
        const __m256d gain = _mm256_loadu_pd (run.gain.data() + i),
                      mix = _mm256_loadu_pd (run.mix.data() + i);
        const __m256d dry = _mm256_sub_pd (one, mix);
        _mm_storeu_ps (left + i, mixed (dL, wL, dry, mix, gain));
        _mm_storeu_ps (right + i, mixed (dR, wR, dry, mix, gain));
    }
    return i;
}

// limitBands with four pairs at a time. The filter states stay in registers through the frames and
// must be written back at the end, or the next call would start from old ones.
CORVANE_DSP_TARGET_AVX2 void Engine::limitBandsWide (const Frame* v, std::size_t count) noexcept
{
    auto& f = feedback;
    auto& p = pairs;
    const __m256d lowCut = _mm256_set1_pd (lowCutCoefficient), highCut = _mm256_set1_pd (highCutCoefficient);
    __m256d lows[2], bands[2];
    for (std::size_t j = 0; j < 2; ++j)
    {
        lows[j] = _mm256_loadu_pd (p.low[j].data());
        bands[j] = _mm256_loadu_pd (p.band[j].data());
    }
    for (std::size_t n = 0; n < count; ++n)
    {
        __m256d x[2];
        loadChannels (v[n].data(), x[0], x[1]);
        for (std::size_t j = 0; j < 2; ++j)
        {
            // follow returns the updated state, so the band filter sees x minus the new low value,
            // as in the scalar version.
            const __m256d low = follow (lows[j], x[j], lowCut);
            const __m256d band = follow (bands[j], _mm256_sub_pd (x[j], low), highCut);
            _mm256_storeu_pd (f.line[n][j].data(), x[j]);
            _mm256_storeu_pd (f.band[n][j].data(), band);
            _mm_storeu_ps (f.shifterIn[n].data() + j * pairCount, _mm256_cvtpd_ps (band));
        }
    }
    for (std::size_t j = 0; j < 2; ++j)
    {
        _mm256_storeu_pd (p.low[j].data(), lows[j]);
        _mm256_storeu_pd (p.band[j].data(), bands[j]);
    }
}

// The same steps as matchPowers in one pass, since here a frame's four divisions and roots already
// go together. It reads shifterOut directly, so f.shifted stays unused on this path.
CORVANE_DSP_TARGET_AVX2 void Engine::matchPowersWide (Frame* v, std::size_t count, std::size_t at) noexcept
{
    auto& f = feedback;
    auto& p = pairs;
    const __m256d half = _mm256_set1_pd (0.5), eighth = _mm256_set1_pd (0.125), small = _mm256_set1_pd (tiny);
    const __m256d smoothingFour = _mm256_set1_pd (powerSmoothing), airFour = _mm256_set1_pd (airCoefficient);
    const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd (4.0), quarter = _mm256_set1_pd (0.25),
                  one = _mm256_set1_pd (1.0), lift = _mm256_set1_pd (1.3);
    const double k = algorithm() == Algorithm::reverse ? 0.15 : 0.3;
    // The follower states live in registers for the whole call. Anything called inside the loop
    // sees the old values in pairs, which is why sustainBoost is handed its sum.
    __m256d in = _mm256_loadu_pd (p.powerIn.data()), shifted = _mm256_loadu_pd (p.powerShifted.data()),
            before = _mm256_loadu_pd (p.powerBefore.data()), after = _mm256_loadu_pd (p.powerAfter.data()),
            air[2] = { _mm256_loadu_pd (p.air[0].data()), _mm256_loadu_pd (p.air[1].data()) };
    for (std::size_t n = 0; n < count; ++n)
    {
        const __m256d b0 = _mm256_loadu_pd (f.band[n][0].data()), b1 = _mm256_loadu_pd (f.band[n][1].data());
        const __m256d s0 = _mm256_cvtps_pd (_mm_loadu_ps (f.shifterOut[n].data())),
                      s1 = _mm256_cvtps_pd (_mm_loadu_ps (f.shifterOut[n].data() + pairCount));
        // The shifter's crossfades lose level; bring it back to the band's power.
        const __m256d powerIn = follow (in, powerOf (b0, b1, half), smoothingFour);
        const __m256d powerShifted = follow (shifted, powerOf (s0, s1, half), smoothingFour);
        const __m256d gain = clampFour (_mm256_sqrt_pd (_mm256_div_pd (_mm256_add_pd (powerIn, small),
                                                                       _mm256_add_pd (powerShifted, small))),
                                        zero, four);
        __m256d e0 = _mm256_mul_pd (s0, gain), e1 = _mm256_mul_pd (s1, gain);

        const double amount = run.air[at + n], fed = run.feedback[at + n];
        if (amount > 0.0)
        {
            const __m256d amountFour = _mm256_set1_pd (amount);
            const __m256d air0 = follow (air[0], e0, airFour), air1 = follow (air[1], e1, airFour);
            e0 = _mm256_add_pd (
                e0, _mm256_mul_pd (_mm256_sub_pd (_mm256_mul_pd (_mm256_sub_pd (e0, air0), lift), e0),
                                   amountFour));
            e1 = _mm256_add_pd (
                e1, _mm256_mul_pd (_mm256_sub_pd (_mm256_mul_pd (_mm256_sub_pd (e1, air1), lift), e1),
                                   amountFour));
        }
        // Each pair's two channels are added first and the pairs then in order, the same grouping
        // as the scalar sum, so rounding agrees.
        run.shiftedSum[at + n] = sumInOrder (_mm256_add_pd (e0, e1));
        run.shiftedPower[at + n] = sumInOrder (powerOf (e0, e1, eighth));

        const __m256d x0 = _mm256_loadu_pd (f.line[n][0].data()), x1 = _mm256_loadu_pd (f.line[n][1].data());
        const __m256d powerBefore = follow (before, powerOf (x0, x1, half), smoothingFour);
        const __m256d fedFour = _mm256_set1_pd (fed);
        const __m256d y0 = _mm256_add_pd (x0, _mm256_mul_pd (fedFour, e0)),
                      y1 = _mm256_add_pd (x1, _mm256_mul_pd (fedFour, e1));
        const __m256d powerAfter = follow (after, powerOf (y0, y1, half), smoothingFour);
        // The added energy may only stretch the decay a little, never grow the tail.
        const __m256d stretch = _mm256_set1_pd (k / run.decay[at + n] + 1.0);
        const __m256d limit = clampFour (
            _mm256_sqrt_pd (_mm256_div_pd (_mm256_mul_pd (stretch, _mm256_add_pd (powerBefore, small)),
                                           _mm256_add_pd (powerAfter, small))),
            quarter, one);
        __m256d out0 = _mm256_mul_pd (y0, limit), out1 = _mm256_mul_pd (y1, limit);

        // Uses the line power from before the feedback, and runs once a frame like the scalar
        // path, since it moves energyPeak.
        const double boost = sustainBoost (sumInOrder (powerBefore), fed);
        if (boost != 1.0)
        {
            const __m256d boostFour = _mm256_set1_pd (boost);
            out0 = _mm256_mul_pd (out0, boostFour);
            out1 = _mm256_mul_pd (out1, boostFour);
        }
        storeChannels (v[n].data(), out0, out1);
    }
    // Written back once after the last frame; the air states come back unchanged if the air fade
    // was at 0 throughout.
    _mm256_storeu_pd (p.powerIn.data(), in);
    _mm256_storeu_pd (p.powerShifted.data(), shifted);
    _mm256_storeu_pd (p.powerBefore.data(), before);
    _mm256_storeu_pd (p.powerAfter.data(), after);
    _mm256_storeu_pd (p.air[0].data(), air[0]);
    _mm256_storeu_pd (p.air[1].data(), air[1]);
}
#endif
} // namespace corvane::shimmer
